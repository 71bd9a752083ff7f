#!/usr/bin/env python3
"""Writes the five stage maps, content/maps/*.json: the ground, backdrop and moving scenery around the
runway of the stage zone.

Each map is authored here in the stage zone's own metres (runway along z, the stage camera at
z = +13.5 looking toward -z, scenery behind the runway at negative z) and converted into the map's
units: the game scales, turns and places every map copy by its fixed placement (GameConfig).

    python3 tools/scenes/make_maps.py
"""

import json
import math
import os

# Placement of each map under the stage zone: (uniform scale, yaw in degrees, position).
PLACEMENTS = {
    "classroom": (20, 0, (0, -0.29, -6.47)),
    "beach": (20, 0, (0, -0.41, -6.33)),
    "dreamworld": (15, 180, (0, -0.18, -0.47)),
    "city": (15, 180, (0, -0.25, -1.3)),
    "noel": (20, 0, (0, -0.34, -7.04)),
}


def hexc(h, a=1.0):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [a]


def part(shape, pos, size, colour, rot=(0, 0, 0)):
    return {"shape": shape, "position": list(pos), "rotation": list(rot), "scale": list(size), "color": colour}


def group(pos, parts, mover=None, rot=(0, 0, 0)):
    g = {"shape": "group", "position": list(pos), "rotation": list(rot), "scale": [1, 1, 1], "parts": parts}
    if mover:
        g["mover"] = mover
    return g


def to_map(p, placement):
    """A top-level part or group from zone metres into the map's units."""
    s, yaw, origin = placement
    c, sn = math.cos(math.radians(-yaw)), math.sin(math.radians(-yaw))
    x, y, z = (p["position"][i] - origin[i] for i in range(3))
    # Yaw about y, as the runtime turns (+yaw takes +z toward +x).
    lx, lz = x * c + z * sn, -x * sn + z * c
    out = dict(p)
    out["position"] = [round(lx / s, 5), round(y / s, 5), round(lz / s, 5)]
    rx, ry, rz = p["rotation"]
    out["rotation"] = [rx, round((ry - yaw) % 360, 3), rz]
    out["scale"] = [round(v / s, 6) for v in p["scale"]]
    if p["shape"] == "group":
        # Movers turn to absolute local angles, so they start unturned in the map's own space.
        if "mover" in p:
            out["rotation"] = [0, 0, 0]
    return out


def rounded(v):
    if isinstance(v, float):
        return round(v, 4)
    if isinstance(v, list):
        return [rounded(x) for x in v]
    if isinstance(v, dict):
        return {k: rounded(x) for k, x in v.items()}
    return v


# ---- pieces -------------------------------------------------------------------------------------

def ground(colour, edge=None):
    parts = [part("box", (0, -0.07, -6), (30, 0.1, 40), colour)]
    if edge:
        # A border along the back of the stage, where the scenery starts.
        parts.append(part("box", (0, -0.06, -7.5), (30, 0.1, 1.2), edge))
    return parts


def sky(colour, sun=None):
    parts = [part("box", (0, 10, -30), (80, 40, 0.2), colour)]
    if sun:
        parts.append(part("sphere", (6, 11, -29), (4, 4, 0.5), sun))
    return parts


def cloud(pos, size=1.0, colour=None):
    colour = colour or hexc("#FFFFFF")
    s = size
    return group(pos, [
        part("sphere", (0, 0, 0), (2.2 * s, 1.3 * s, 1.2 * s), colour),
        part("sphere", (1.1 * s, -0.15 * s, 0.1), (1.6 * s, 1.0 * s, 1.0 * s), colour),
        part("sphere", (-1.1 * s, -0.2 * s, 0.1), (1.5 * s, 0.9 * s, 1.0 * s), colour),
    ], mover="cloud")


def ferris_wheel(pos, radius, rim, cabins, leg):
    # The hub is the group's origin; the wheel turns about its own z axis.
    n = 10
    wheel = []
    for i in range(n):
        a = 360.0 * i / n
        rad = math.radians(a)
        x, y = radius * math.cos(rad), radius * math.sin(rad)
        wheel.append(part("box", (x / 2, y / 2, 0), (radius, 0.08, 0.08), rim, rot=(0, 0, a)))
        # The rim: a short bar from this spoke's end toward the next.
        chord = 2 * radius * math.sin(math.pi / n)
        mid = math.radians(a + 180.0 / n)
        rr = radius * math.cos(math.pi / n)
        wheel.append(part("box", (rr * math.cos(mid), rr * math.sin(mid), 0), (chord, 0.12, 0.12), rim,
                          rot=(0, 0, a + 180.0 / n + 90)))
        wheel.append(part("box", (x, y - 0.35, 0), (0.55, 0.55, 0.55), cabins[i % len(cabins)]))
    wheel.append(part("cylinder", (0, 0, 0), (0.5, 0.4, 0.5), rim, rot=(90, 0, 0)))
    stand = [
        part("box", (pos[0] - radius * 0.35, pos[1] / 2, pos[2] - 0.4), (0.2, pos[1] * 1.15, 0.2), leg, rot=(0, 0, -18)),
        part("box", (pos[0] + radius * 0.35, pos[1] / 2, pos[2] - 0.4), (0.2, pos[1] * 1.15, 0.2), leg, rot=(0, 0, 18)),
    ]
    return stand + [group(pos, wheel, mover="ferrisWheel")]


def sky_train(centre, radius, colours, track):
    # Carriages on a circle about the group's y axis; the group turns, so the train circles.
    cars = []
    for i in range(6):
        a = math.radians(-30 + i * 11)
        x, z = radius * math.sin(a), radius * math.cos(a)
        yaw = math.degrees(a) + 90
        cars.append(part("box", (x, 0, z), (1.3, 0.8, 0.7), colours[i % len(colours)], rot=(0, yaw, 0)))
        cars.append(part("box", (x, 0.1, z), (1.32, 0.25, 0.72), hexc("#FFFFFF"), rot=(0, yaw, 0)))
    # Posts under the stretch of track the train starts on.
    posts = []
    for i in range(5):
        a = math.radians(-40 + i * 20)
        x, z = radius * math.sin(a), radius * math.cos(a)
        posts.append(part("box", (centre[0] + x, centre[1] - 0.6, centre[2] + z), (1.2, 0.12, 0.5), track,
                          rot=(0, math.degrees(a) + 90, 0)))
    return posts + [group(centre, cars, mover="skyTrain")]


def palm(x, z, h=3.5):
    return [
        part("cylinder", (x, h / 2, z), (0.3, h, 0.3), hexc("#8D6E4C"), rot=(0, 0, 4)),
        part("sphere", (x, h + 0.1, z), (2.6, 0.6, 2.6), hexc("#43A047")),
        part("sphere", (x + 0.2, h + 0.3, z), (1.5, 0.5, 1.5), hexc("#66BB6A")),
    ]


def umbrella(x, z, colour):
    return [part("cylinder", (x, 1.2, z), (0.08, 2.4, 0.08), hexc("#EEEEEE")),
            part("cone", (x, 2.5, z), (2.4, 0.7, 2.4), colour)]


def pine(x, z, h=3.0):
    return [part("cylinder", (x, 0.3, z), (0.3, 0.6, 0.3), hexc("#6D4C41")),
            part("cone", (x, 0.6 + h * 0.3, z), (h * 0.75, h * 0.6, h * 0.75), hexc("#2E7D32")),
            part("cone", (x, 0.6 + h * 0.65, z), (h * 0.55, h * 0.5, h * 0.55), hexc("#388E3C")),
            part("sphere", (x, 0.6 + h * 0.95, z), (0.3, 0.3, 0.3), hexc("#FFD54F"))]


def building(x, z, w, h, colour, window):
    parts = [part("box", (x, h / 2, z), (w, h, 2.0), colour)]
    rows = int(h / 1.4)
    for r in range(rows):
        for c in (-1, 1):
            parts.append(part("box", (x + c * w * 0.22, 0.9 + r * 1.4, z + 1.01), (w * 0.25, 0.6, 0.05), window))
    return parts


# ---- the maps -----------------------------------------------------------------------------------

def beach():
    p = []
    p += sky(hexc("#9EDCF5"), sun=hexc("#FFE082"))
    p += ground(hexc("#F5DFA0"))
    p.append(part("box", (0, -0.03, -17), (60, 0.1, 14), hexc("#3FA7D6")))
    p.append(part("box", (0, -0.02, -10.6), (60, 0.1, 1.2), hexc("#E6F7FF")))
    for x, z in ((-6.5, -6), (6.5, -6.5), (-8.5, -2), (8.5, -1)):
        p += palm(x, z)
    p += umbrella(-4, -4, hexc("#FF6F91"))
    p += umbrella(4.2, -3.2, hexc("#FFD54F"))
    p.append(part("box", (-4, 0.15, -3), (1.6, 0.1, 0.7), hexc("#FFFFFF")))
    p.append(part("box", (4.2, 0.15, -2.2), (1.6, 0.1, 0.7), hexc("#80DEEA")))
    p.append(part("sphere", (2.2, 0.3, -5), (0.6, 0.6, 0.6), hexc("#FF8A65")))
    for i, (x, y, z, s) in enumerate([(-7, 8, -20, 1.2), (-1, 9.5, -22, 1.5), (5, 8.5, -19, 1.0), (9, 10, -23, 1.3)]):
        p.append(cloud((x, y, z), s))
    return "Beach", p


def city():
    p = []
    p += sky(hexc("#FFB3A7"), sun=hexc("#FFF3C4"))
    p += ground(hexc("#5D6470"), edge=hexc("#9AA0AA"))
    p.append(part("box", (0, -0.03, -9), (30, 0.1, 3), hexc("#3C4048")))
    for i in range(8):
        p.append(part("box", (-13 + i * 3.7, -0.01, -9), (1.6, 0.05, 0.2), hexc("#FFFFFF")))
    palette = [hexc("#7986CB"), hexc("#9575CD"), hexc("#4DB6AC"), hexc("#F06292"), hexc("#FFB74D")]
    xs = [-11, -7.5, -3.5, 0.5, 4.5, 8.5, 12]
    hs = [9, 6, 11, 7.5, 10, 6.5, 8]
    for i, (x, h) in enumerate(zip(xs, hs)):
        p += building(x * 1.3, -20 - (i % 2) * 2, 4.2, h, palette[i % len(palette)], hexc("#FFF3B0"))
    p += ferris_wheel((4.5, 6.0, -13), 4.2, hexc("#FFFFFF"),
                      [hexc("#F06292"), hexc("#4FC3F7"), hexc("#FFD54F"), hexc("#81C784")], hexc("#B0BEC5"))
    for x, y, z, s in [(-8, 11, -22, 1.3), (0, 12.5, -24, 1.6), (9, 12, -23, 1.1)]:
        p.append(cloud((x, y, z), s, hexc("#FFF0F5")))
    for x in (-5.5, 5.5):
        p.append(part("cylinder", (x, 1.6, -6), (0.15, 3.2, 0.15), hexc("#37474F")))
        p.append(part("sphere", (x, 3.3, -6), (0.5, 0.5, 0.5), hexc("#FFF59D")))
    return "City", p


def classroom():
    p = []
    p += ground(hexc("#D7A86E"))
    # Planks.
    for i in range(12):
        p.append(part("box", (-13 + i * 2.4, -0.015, -6), (0.05, 0.02, 40), hexc("#B9864F")))
    # Back wall with a window either side of the chalkboard; the sky and clouds show through them.
    wall = hexc("#FFF3E0")
    p.append(part("box", (0, 0.8, -12), (30, 1.6, 0.3), wall))
    p.append(part("box", (0, 7.2, -12), (30, 2.8, 0.3), wall))
    for x0, x1 in ((-15, -9), (-5, 5), (9, 15)):
        p.append(part("box", ((x0 + x1) / 2, 3.7, -12), (x1 - x0, 4.2, 0.3), wall))
    p.append(part("box", (0, 3.7, -11.8), (5.6, 3.0, 0.1), hexc("#2E7D5B")))  # the chalkboard
    p.append(part("box", (0, 2.1, -11.7), (5.8, 0.12, 0.3), hexc("#8D6E63")))
    for x in (-1.6, 0.4, 1.8):
        p.append(part("box", (x, 3.9 + (x % 1) * 0.3, -11.74), (1.0, 0.06, 0.02), hexc("#FFFFFF")))
    p.append(part("cylinder", (7, 8.0, -11.8), (1.0, 0.1, 1.0), hexc("#FFFFFF"), rot=(90, 0, 0)))
    p.append(part("box", (0, 10, -20), (40, 20, 0.2), hexc("#A7E1FF")))
    for x, y, z, s in [(-7, 4.5, -16, 0.9), (7.5, 4.0, -17, 1.0), (-6, 3.3, -18, 0.7)]:
        p.append(cloud((x, y, z), s))
    # Desks and chairs along both sides of the runway.
    for side in (-1, 1):
        for i in range(3):
            x, z = side * 3.8, -7 + i * 2.6
            p.append(part("box", (x, 0.75, z), (1.8, 0.1, 1.0), hexc("#FFCC80")))
            for lx in (-0.8, 0.8):
                p.append(part("box", (x + lx, 0.37, z), (0.08, 0.75, 0.9), hexc("#90A4AE")))
            p.append(part("box", (x, 0.45, z + 0.9), (0.7, 0.08, 0.6), hexc("#4FC3F7")))
    p.append(part("sphere", (-8, 1.1, -9), (1.2, 1.2, 1.2), hexc("#64B5F6")))  # a globe
    p.append(part("cylinder", (-8, 0.3, -9), (0.4, 0.6, 0.4), hexc("#8D6E63")))
    return "Classroom", p


def dreamworld():
    p = []
    p += sky(hexc("#D9C8FF"), sun=hexc("#FFF6D6"))
    p += ground(hexc("#F8BBD9"), edge=hexc("#E1BEE7"))
    candy = [hexc("#FF80AB"), hexc("#82B1FF"), hexc("#B9F6CA"), hexc("#FFE57F")]
    for i, (x, z) in enumerate([(-6, -4), (6.5, -5), (-8.5, 0), (8.5, 1), (-3.5, -9), (3.5, -10)]):
        p.append(part("cylinder", (x, 1.2, z), (0.15, 2.4, 0.15), hexc("#FFFFFF")))
        p.append(part("sphere", (x, 2.7, z), (1.6, 1.6, 1.6), candy[i % 4]))
    for x, y, z in [(-9, 6, -16), (9, 7, -18)]:
        p.append(part("cone", (x, y - 1.2, z), (3.5, 2.4, 3.5), hexc("#CE93D8"), rot=(180, 0, 0)))
        p.append(part("cylinder", (x, y, z), (3.6, 0.5, 3.6), hexc("#A5D6A7")))
    p += ferris_wheel((-6, 6.0, -12), 4.0, hexc("#FFFFFF"), candy, hexc("#F48FB1"))
    p += sky_train((0, 6.6, -14), 7.0, [hexc("#FF80AB"), hexc("#82B1FF"), hexc("#FFE57F")], hexc("#FFFFFF"))
    for x, y, z, s in [(-3, 11, -22, 1.4), (6, 10.5, -21, 1.2), (11, 12, -24, 1.0)]:
        p.append(cloud((x, y, z), s, hexc("#FFF0FB")))
    for i in range(8):
        p.append(part("sphere", (-12 + i * 3.4, 13 + (i % 3), -28), (0.35, 0.35, 0.2), hexc("#FFF59D")))
    return "DreamWorld", p


def noel():
    p = []
    p += sky(hexc("#2F3F7A"), sun=hexc("#F5F5DC"))
    p += ground(hexc("#F4F8FF"), edge=hexc("#DCE8F5"))
    for x, z, h in [(-6, -5, 3.4), (6.5, -6, 3.8), (-8.5, -1, 2.8), (8.8, 0, 3.0), (-3.5, -11, 4.2), (4, -12, 4.6)]:
        p += pine(x, z, h)
    colours = [hexc("#E53935"), hexc("#43A047"), hexc("#FDD835"), hexc("#1E88E5")]
    for i, (x, z) in enumerate([(-4.6, -3.5), (-3.9, -4.2), (4.5, -4.0), (5.3, -3.4), (3.8, -2.8)]):
        p.append(part("box", (x, 0.3, z), (0.6, 0.6, 0.6), colours[i % 4], rot=(0, 20 * i, 0)))
        p.append(part("box", (x, 0.61, z), (0.64, 0.06, 0.14), hexc("#FFFFFF"), rot=(0, 20 * i, 0)))
    p.append(part("sphere", (-7, 0.7, -7.5), (1.4, 1.4, 1.4), hexc("#FFFFFF")))
    p.append(part("sphere", (-7, 1.75, -7.5), (0.95, 0.95, 0.95), hexc("#FFFFFF")))
    p.append(part("cone", (-7, 1.8, -7.0), (0.15, 0.4, 0.15), hexc("#FF7043"), rot=(90, 0, 0)))
    p += sky_train((0, 6.4, -15), 8.0, [hexc("#C62828"), hexc("#2E7D32"), hexc("#F9A825")], hexc("#E0E0E0"))
    for x, y, z, s in [(-8, 10.5, -22, 1.2), (2, 12, -24, 1.5), (9, 10, -21, 1.0)]:
        p.append(cloud((x, y, z), s, hexc("#E8EAF6")))
    for i in range(10):
        p.append(part("sphere", (-13 + i * 2.9, 12 + (i % 4) * 1.3, -28), (0.3, 0.3, 0.2), hexc("#FFFFFF")))
    return "Noel", p


def main():
    root = os.path.join(os.path.dirname(__file__), "..", "..", "content", "maps")
    for key, make in (("beach", beach), ("city", city), ("classroom", classroom), ("dreamworld", dreamworld),
                      ("noel", noel)):
        name, parts = make()
        placement = PLACEMENTS[key]
        doc = {"name": name, "parts": [rounded(to_map(p, placement)) for p in parts]}
        with open(os.path.join(root, key + ".json"), "w") as f:
            f.write("{\n \"name\": " + json.dumps(name) + ",\n \"parts\": [\n")
            f.write(",\n".join("  " + json.dumps(p, separators=(", ", ": ")) for p in doc["parts"]))
            f.write("\n ]\n}\n")
        print(key, len(parts))


if __name__ == "__main__":
    main()
