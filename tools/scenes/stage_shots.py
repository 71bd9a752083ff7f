#!/usr/bin/env python3
"""Pictures of the five stage maps from the stage camera, for docs/lookbook.

    python3 tools/scenes/stage_shots.py [--runway build/release/runway] [--before DIR]

Renders each map with `runway --preview stage-<map>` under Xvfb into docs/lookbook/stages/<map>.png.
With --before, a folder holding earlier pictures of the same names, it also writes
docs/lookbook/before-after/stage-<map>.png: the earlier picture on the left, the new one on the right.
"""

import argparse
import os
import struct
import subprocess
import tempfile
import zlib

MAPS = ("beach", "city", "classroom", "dreamworld", "noel")
ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA picture."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        tag, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            if depth != 8 or kind not in (2, 6) or body[12] != 0:
                raise ValueError(path + ": only 8-bit RGB or RGBA pictures, not interlaced")
        elif tag == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    bpp = 3 if kind == 2 else 4
    stride = width * bpp
    rows, prev, k = [], bytearray(stride), 0
    for _ in range(height):
        f, line = raw[k], bytearray(raw[k + 1:k + 1 + stride])
        k += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if bpp == 3 else bytes(v for i in range(0, stride, 4) for v in line[i:i + 3]))
    return width, height, rows


def write_png(path, width, rows):
    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def side_by_side(left, right, out, gap=12):
    lw, lh, lrows = read_png(left)
    rw, rh, rrows = read_png(right)
    h = max(lh, rh)
    pad = bytes([255, 255, 255])
    rows = []
    for y in range(h):
        a = lrows[y] if y < lh else pad * lw
        b = rrows[y] if y < rh else pad * rw
        rows.append(a + pad * gap + b)
    write_png(out, lw + gap + rw, rows)


def shoot(runway, name, out, seconds=3):
    with tempfile.TemporaryDirectory() as data:
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1")
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", runway, "--data-dir", data,
                        "--preview", f"stage-{name}@{seconds}", "--seconds", "60", "--screenshot", out],
                       check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runway", default=os.path.join(ROOT, "build", "release", "runway"))
    ap.add_argument("--before", help="a folder of earlier <map>.png pictures to pair with the new ones")
    args = ap.parse_args()
    stages = os.path.join(ROOT, "docs", "lookbook", "stages")
    pairs = os.path.join(ROOT, "docs", "lookbook", "before-after")
    os.makedirs(stages, exist_ok=True)
    for name in MAPS:
        after = os.path.join(stages, name + ".png")
        shoot(args.runway, name, after)
        print(after)
        if args.before:
            os.makedirs(pairs, exist_ok=True)
            out = os.path.join(pairs, f"stage-{name}.png")
            side_by_side(os.path.join(args.before, name + ".png"), after, out)
            print(out)


if __name__ == "__main__":
    main()
