#!/usr/bin/env python3
"""Writes the five stage maps, content/maps/*.json: the set around the runway of the stage zone.

Each map is a set for a show: its ground, a backdrop (sky, back stage, arch), the runway's dressing
(the plinth under the zone's runway, its edge strips, the steps up to the back stage), lights (lamps,
bulbs, beams), props in the map's own palette and the moving scenery (clouds, a Ferris wheel, a sky
train). Every part names its role; glowing parts and beams say so in their surface.

Maps are authored here in the stage zone's own metres (runway along z from -3.2 to 5.2, the stage
camera at (0, 2.7, 10.5) looking toward -z, scenery behind the runway at negative z) and converted
into the map's units: the game scales, turns and places every map copy by its fixed placement
(GameConfig).

Layered flat pieces never share a plane over the same ground: pieces of one level sit side by side
(sand, wet sand, foam, sea), and a piece laid over another stands clear of it, so nothing z-fights.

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

GROUND_TOP = -0.03  # the zone's runway slab stands on y = 0, its top at 0.02


def hexc(h, a=1.0):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [a]


WHITE = hexc("#FFFFFF")


def part(shape, pos, size, colour, rot=(0, 0, 0), role=None, surface=None):
    p = {"shape": shape, "position": list(pos), "rotation": list(rot), "scale": list(size), "color": colour}
    if role:
        p["role"] = role
    if surface:
        p["surface"] = surface
    return p


def box(pos, size, colour, rot=(0, 0, 0), role="prop", surface=None):
    return part("box", pos, size, colour, rot, role, surface)


def ball(pos, size, colour, role="prop", surface=None):
    if not isinstance(size, (list, tuple)):
        size = (size, size, size)
    return part("sphere", pos, size, colour, (0, 0, 0), role, surface)


def cyl(pos, size, colour, rot=(0, 0, 0), role="prop", surface=None):
    return part("cylinder", pos, size, colour, rot, role, surface)


def cone(pos, size, colour, rot=(0, 0, 0), role="prop", surface=None):
    return part("cone", pos, size, colour, rot, role, surface)


def group(pos, parts, mover=None, rot=(0, 0, 0), role=None):
    g = {"shape": "group", "position": list(pos), "rotation": list(rot), "scale": [1, 1, 1], "parts": parts}
    if mover:
        g["mover"] = mover
    if role:
        g["role"] = role
    return g


def slab(x0, x1, z0, z1, top, colour, thick=0.1, role="ground", surface=None):
    """A flat piece of floor from x0..x1, z0..z1 whose top is at `top`."""
    return box(((x0 + x1) / 2, top - thick / 2, (z0 + z1) / 2), (x1 - x0, thick, z1 - z0), colour, role=role,
               surface=surface)


def towards(frm, to):
    """Euler angles that turn +y toward the direction from `frm` to `to` (x first, then yaw)."""
    d = [t - f for f, t in zip(frm, to)]
    n = math.sqrt(sum(c * c for c in d))
    dx, dy, dz = (c / n for c in d)
    return [math.degrees(math.acos(max(-1.0, min(1.0, dy)))), math.degrees(math.atan2(dx, dz)), 0], n


def beam(lamp, spot, radius, colour):
    """A light beam: a see-through cone from its apex at the lamp to a disc of `radius` over the spot."""
    rot, length = towards(spot, lamp)
    mid = [(a + b) / 2 for a, b in zip(lamp, spot)]
    return cone(mid, (radius * 2, length, radius * 2), colour, rot, role="light", surface="beam")


def rod(a, b, thick, colour, role="prop", surface=None):
    """A box from point a to point b."""
    rot, length = towards(a, b)
    mid = [(p + q) / 2 for p, q in zip(a, b)]
    return box(mid, (thick, length, thick), colour, rot, role=role, surface=surface)


# ---- converting into the map's units ------------------------------------------------------------

def yawed(p, yaw):
    """A part turned by -yaw about the vertical through its group's origin."""
    c, s = math.cos(math.radians(-yaw)), math.sin(math.radians(-yaw))
    x, y, z = p["position"]
    out = dict(p)
    out["position"] = [x * c + z * s, y, -x * s + z * c]
    rx, ry, rz = p["rotation"]
    out["rotation"] = [rx, (ry - yaw) % 360, rz]
    return out


def to_map(p, placement):
    """A top-level part or group from zone metres into the map's units."""
    s, yaw, origin = placement
    moved = dict(p)
    moved["position"] = [p["position"][i] - origin[i] for i in range(3)]
    out = yawed(moved, yaw)
    out["position"] = [round(v / s, 5) for v in out["position"]]
    out["rotation"] = [round(v, 3) for v in out["rotation"]]
    out["scale"] = [round(v / s, 6) for v in p["scale"]]
    if p["shape"] == "group" and "mover" in p:
        # Movers turn to absolute local angles, so they start unturned in the map's own space; their
        # parts take the map's turn instead, and show as authored.
        out["rotation"] = [0, 0, 0]
        out["parts"] = [yawed(c, -yaw) if yaw else c for c in p["parts"]]
    return out


def rounded(v):
    if isinstance(v, float):
        return round(v, 4)
    if isinstance(v, list):
        return [rounded(x) for x in v]
    if isinstance(v, dict):
        return {k: rounded(x) for k, x in v.items()}
    return v


# ---- the set every map shares -----------------------------------------------------------------------

def stage_set(pal, wall=True, arch=True):
    """The runway's plinth, edge strips and steps, the back stage, its arch and lamps with their beams."""
    p = []
    # The plinth under the zone's runway shows as a border either side of it; its top lies midway
    # between the ground and the runway's top, clear of both.
    p.append(box((0, -0.035, 0.95), (3.2, 0.06, 9.7), pal["plinth"], role="runway"))
    for side in (-1, 1):
        p.append(box((side * 1.52, 0.013, 0.95), (0.08, 0.046, 9.5), pal["strip"], role="runway", surface="glow"))
    # Back stage: the models come out of the arch and down the steps onto the runway.
    p.append(box((0, 0.175, -5.1), (6.4, 0.35, 2.5), pal["stage"], role="runway"))
    p.append(box((0, 0.085, -3.72), (3.2, 0.17, 0.3), pal["step"], role="runway"))
    p.append(box((0, 0.33, -3.82), (6.4, 0.02, 0.06), pal["strip"], role="runway", surface="glow"))
    if wall:
        p.append(box((0, 1.95, -6.25), (6.4, 3.2, 0.2), pal["wall"], role="backdrop"))
        for i in range(5):
            x = -2.4 + i * 1.2
            p.append(box((x, 1.95, -6.13), (0.5, 2.6, 0.04), pal["panel"][i % len(pal["panel"])], role="backdrop"))
    if arch:
        for side in (-1, 1):
            p.append(box((side * 2.6, 2.3, -5.0), (0.45, 3.9, 0.45), pal["arch"], role="backdrop"))
            p.append(box((side * 2.6, 0.5, -5.0), (0.6, 0.3, 0.6), pal["arch2"], role="backdrop"))
            for k in range(6):
                p.append(ball((side * 2.38, 0.8 + k * 0.6, -4.76), 0.12, pal["bulb"], role="light", surface="glow"))
        p.append(box((0, 4.5, -5.0), (5.7, 0.5, 0.5), pal["arch"], role="backdrop"))
        p.append(box((0, 4.5, -4.73), (3.2, 0.32, 0.04), pal["sign"], role="backdrop", surface="glow"))
        # Lamps under the arch, each with its beam on the runway.
        for i, x in enumerate((-1.9, -0.65, 0.65, 1.9)):
            lamp = (x, 4.05, -4.65)
            p.append(cyl((x, 4.17, -4.75), (0.34, 0.3, 0.34), pal["can"], role="light"))
            p.append(cyl((x, 3.99, -4.73), (0.28, 0.02, 0.28), pal["lens"], role="light", surface="glow"))
            spot = (x * 0.25, 0.06, [-1.6, 1.2, 2.6, -0.2][i])
            p.append(beam(lamp, spot, 0.75, pal["beams"][i % len(pal["beams"])]))
    # Lamp posts along the runway, clear of the way the models walk off to (2.6, 4.6).
    for side in (-1, 1):
        for z in (-2.4, 0.3, 2.8):
            x = side * 2.15
            p.append(cyl((x, 0.01, z), (0.36, 0.06, 0.36), pal["post"], role="light"))
            p.append(cyl((x, 0.62, z), (0.07, 1.2, 0.07), pal["post"], role="light"))
            p.append(ball((x, 1.32, z), 0.26, pal["bulb"], role="light", surface="glow"))
    return p


def cloud(pos, size=1.0, colour=None):
    colour = colour or WHITE
    s = size
    return group(pos, [
        ball((0, 0, 0), (2.2 * s, 1.3 * s, 1.2 * s), colour),
        ball((1.1 * s, -0.15 * s, 0.1), (1.6 * s, 1.0 * s, 1.0 * s), colour),
        ball((-1.1 * s, -0.2 * s, 0.1), (1.5 * s, 0.9 * s, 1.0 * s), colour),
        ball((0.4 * s, 0.35 * s, -0.1), (1.2 * s, 0.9 * s, 0.9 * s), colour),
    ], mover="cloud", role="backdrop")


def ferris_wheel(pos, radius, rim, cabins, leg, hub=None, lights=None):
    """A wheel turning about its own z axis on an A-frame; the hub is the group's origin."""
    n = 12
    wheel = []
    for ring_z in (-0.4, 0.4):  # the rims stand clear of the cabins' faces
        for i in range(n):
            a0 = 2 * math.pi * i / n
            a1 = 2 * math.pi * (i + 1) / n
            wheel.append(rod((radius * math.cos(a0), radius * math.sin(a0), ring_z),
                             (radius * math.cos(a1), radius * math.sin(a1), ring_z), 0.12, rim))
            wheel.append(rod((0, 0, ring_z), (radius * math.cos(a0), radius * math.sin(a0), ring_z), 0.06, rim))
    for i in range(n):
        a = 2 * math.pi * (i + 0.5) / n
        x, y = radius * math.cos(a), radius * math.sin(a)
        wheel.append(box((x, y, 0), (0.6, 0.55, 0.5), cabins[i % len(cabins)]))
        wheel.append(box((x, y + 0.32, 0), (0.8, 0.1, 0.7), WHITE))
        if lights:
            a2 = 2 * math.pi * i / n
            wheel.append(ball((radius * math.cos(a2), radius * math.sin(a2), 0.3), 0.16, lights, role="light",
                              surface="glow"))
    wheel.append(cyl((0, 0, 0), (0.7, 1.5, 0.7), hub or rim, rot=(90, 0, 0)))
    x, y, z = pos
    stand = []
    for dz in (-0.85, 0.85):
        for side in (-1, 1):
            stand.append(rod((x + side * radius * 0.55, 0, z + dz), (x, y, z + dz), 0.22, leg))
    stand.append(box((x, 0.1, z), (radius * 1.3, 0.2, 2.0), leg))
    return stand + [group(pos, wheel, mover="ferrisWheel", role="backdrop")]


def sky_train(centre, radius, colours, track, windows, start=40, cars=5, posts=True):
    # track None: the train flies on its own (Christmas night).
    """Carriages on a circle about the group's y axis; the group turns, so the train circles on its
    ring of track. The carriages start at `start` degrees (0 toward the camera, growing toward +x);
    the posts under the ring keep out of what the stage camera sees through the arch."""
    carriages = []
    step = math.degrees(1.5 / radius)  # a carriage's length and a gap along the circle
    for i in range(cars):
        a = math.radians(start + i * step)
        x, z = radius * math.sin(a), radius * math.cos(a)
        yaw = math.degrees(a) + 90
        c = colours[i % len(colours)]
        carriages.append(box((x, 0, z), (1.3, 0.7, 0.7), c, rot=(0, yaw, 0)))
        carriages.append(box((x, 0.4, z), (1.2, 0.1, 0.62), WHITE, rot=(0, yaw, 0)))
        # A glowing window band either side.
        for side in (-1, 1):
            wx, wz = x + side * 0.39 * math.cos(a), z - side * 0.39 * math.sin(a)
            carriages.append(box((wx, 0.1, wz), (1.0, 0.2, 0.06), windows, rot=(0, yaw, 0), role="light",
                                 surface="glow"))
    ring = []
    if track is None:
        return [group(centre, carriages, mover="skyTrain", role="backdrop")]
    segments = max(12, int(2 * math.pi * radius / 1.2))
    chord = 2 * radius * math.sin(math.pi / segments) + 0.05
    for i in range(segments):
        a = 2 * math.pi * (i + 0.5) / segments
        x, z = radius * math.sin(a), radius * math.cos(a)
        ring.append(box((centre[0] + x, centre[1] - 0.4, centre[2] + z), (chord, 0.08, 0.3), track,
                        rot=(0, math.degrees(a) + 90, 0)))
        through_arch = abs(centre[0] + x) < 0.2 * (10.5 - centre[2] - z)
        if posts and i % 3 == 0 and not through_arch:
            ring.append(cyl((centre[0] + x, (centre[1] - 0.47) / 2, centre[2] + z), (0.16, centre[1] - 0.47, 0.16),
                            track))
    return ring + [group(centre, carriages, mover="skyTrain", role="backdrop")]


def sky(bands, z=-40, width=90):
    """The sky as horizontal bands, top colour first, side by side so none overlaps another."""
    out = []
    top = 34.0
    heights = [16, 8, 6, 4, 3][:len(bands)]
    for colour, h in zip(bands, heights):
        out.append(box((0, top - h / 2, z), (width, h, 0.2), colour, role="backdrop"))
        top -= h
    out.append(box((0, (top - 2) / 2, z), (width, top + 2, 0.2), bands[-1], role="backdrop"))
    return out


def stars(n, colour, z=-39.7, y0=14, spread=24, size=0.25, seed=1):
    out = []
    for i in range(n):
        k = (i * 7919 + seed * 104729) % 1000 / 1000.0
        j = (i * 4271 + seed * 7727) % 1000 / 1000.0
        out.append(ball((-spread + 2 * spread * k, y0 + 14 * j, z), (size, size, 0.1), colour, role="light",
                        surface="glow"))
    return out


# ---- props ------------------------------------------------------------------------------------------

def palm(x, z, h=3.6, lean=5):
    trunk = []
    for k in range(5):
        y = h * (k + 0.5) / 5
        trunk.append(cyl((x + math.sin(math.radians(lean)) * y, y, z), (0.32 - k * 0.03, h / 5 + 0.02, 0.32 - k * 0.03),
                         hexc("#9C7A52") if k % 2 else hexc("#8D6E4C"), rot=(0, 0, -lean)))
    top = (x + math.sin(math.radians(lean)) * h, h, z)
    leaves = []
    for i in range(7):  # an odd count: no two leaves lie in one plane
        a = i * 360 / 7
        dx, dz = math.cos(math.radians(a)), math.sin(math.radians(a))
        leaves.append(box((top[0] + dx * 0.8, top[1] - 0.15, top[2] + dz * 0.8), (1.8, 0.06, 0.5),
                          hexc("#43A047") if i % 2 else hexc("#66BB6A"), rot=(0, -a, -18)))
    leaves.append(ball(top, 0.45, hexc("#6D4C41")))
    return trunk + leaves


def umbrella(x, z, colours, towel):
    out = [cyl((x, 1.15, z), (0.07, 2.3, 0.07), hexc("#EEEEEE"))]
    for i in range(8):
        a = i * 45
        out.append(cone((x, 2.35, z), (2.3, 0.6, 2.3), colours[i % 2], rot=(0, a, 0)) if i == 0 else
                   box((x + 0.55 * math.cos(math.radians(a)), 2.2, z + 0.55 * math.sin(math.radians(a))),
                       (0.9, 0.03, 0.2), colours[(i + 1) % 2], rot=(0, -a, -14)))
    out.append(ball((x, 2.68, z), 0.12, WHITE))
    out.append(box((x + 0.4, 0.005, z + 0.7), (0.9, 0.03, 1.8), towel, rot=(0, 15, 0)))
    return out


def beach_ball(x, z, r=0.35):
    cols = [hexc("#FF5252"), WHITE, hexc("#448AFF"), hexc("#FFEB3B")]
    out = [ball((x, r, z), r * 2, cols[1])]
    for i, c in enumerate((cols[0], cols[2], cols[3])):
        out.append(ball((x, r, z), (r * 2.02, r * 2.02, r * 0.7), c) if i == 0 else
                   ball((x, r, z), (r * 0.7, r * 2.02, r * 2.02), c) if i == 1 else
                   ball((x, r * 1.9, z), r * 0.4, c))
    return out


def surfboard(x, z, colour, stripe, lean=8):
    # The stripe stands off the board's face along the board's own normal.
    nx, nz = math.sin(math.radians(10)), math.cos(math.radians(10))
    return [box((x, 0.95, z), (0.5, 1.9, 0.08), colour, rot=(0, 10, lean)),
            ball((x - math.sin(math.radians(lean)) * 0.95, 1.9, z), (0.5, 0.5, 0.08), colour),
            box((x + 0.07 * nx, 0.95, z + 0.07 * nz), (0.08, 1.8, 0.02), stripe, rot=(0, 10, lean))]


def sand_castle(x, z, sand):
    out = [box((x, 0.25, z), (1.2, 0.5, 1.0), sand)]
    for dx, dz in ((-0.5, -0.4), (0.5, -0.4), (-0.5, 0.4), (0.5, 0.4)):
        out.append(cyl((x + dx, 0.4, z + dz), (0.32, 0.8, 0.32), sand))
        out.append(cone((x + dx, 0.95, z + dz), (0.4, 0.32, 0.4), hexc("#E0B872")))
    out.append(cyl((x, 0.85, z), (0.02, 0.7, 0.02), hexc("#6D4C41")))
    out.append(box((x + 0.15, 1.05, z), (0.3, 0.18, 0.02), hexc("#FF5252")))
    return out


def pine(x, z, h=3.0, lights=None):
    out = [cyl((x, 0.3, z), (0.3, 0.6, 0.3), hexc("#6D4C41"))]
    for k, (w, hh, y) in enumerate(((0.8, 0.45, 0.3), (0.62, 0.4, 0.6), (0.44, 0.36, 0.88))):
        cy = 0.5 + h * y * 0.85
        out.append(cone((x, cy, z), (h * w, h * hh, h * w), hexc("#2E7D32") if k % 2 else hexc("#388E3C")))
        # Snow on the tier's rim, its underside clear below the tier's.
        base = cy - h * hh / 2
        out.append(cone((x, base - 0.06 + h * 0.025, z), (h * w * 1.02, h * 0.05, h * w * 1.02), WHITE))
    out.append(ball((x, 0.5 + h * 1.05, z), 0.32, hexc("#FFD54F"), role="light", surface="glow"))
    if lights:
        for i in range(9):
            a = math.radians(i * 97)
            t = (i % 3) / 3.0
            r = h * 0.36 * (1 - t * 0.6)
            out.append(ball((x + r * math.cos(a), 0.5 + h * (0.35 + t * 0.3), z + r * math.sin(a)), 0.14,
                            lights[i % len(lights)], role="light", surface="glow"))
    return out


def gift(x, z, s, colour, ribbon, yaw=0):
    # The ribbons stand a few centimetres proud of the box, so they never share its faces.
    return [box((x, s / 2, z), (s, s, s), colour, rot=(0, yaw, 0)),
            box((x, s / 2, z), (s + 0.1, s + 0.1, s * 0.18), ribbon, rot=(0, yaw, 0)),
            box((x, s / 2, z), (s * 0.18, s + 0.1, s + 0.1), ribbon, rot=(0, yaw, 0)),
            ball((x, s + 0.1, z), (s * 0.35, s * 0.2, s * 0.35), ribbon)]


def candy_cane(x, z, h=1.6):
    out = []
    for k in range(6):
        out.append(cyl((x, h * (k + 0.5) / 6, z), (0.14, h / 6, 0.14), hexc("#E53935") if k % 2 else WHITE))
    for k in range(5):
        a = math.radians(180 * k / 4)
        out.append(ball((x + 0.22 - 0.22 * math.cos(a), h + 0.22 * math.sin(a), z), 0.16,
                        hexc("#E53935") if k % 2 else WHITE))
    return out


def lollipop(x, z, h, colour, swirl):
    return [cyl((x, h / 2, z), (0.1, h, 0.1), WHITE),
            cyl((x, h + 0.45, z), (1.0, 0.14, 1.0), colour, rot=(90, 0, 0)),
            cyl((x, h + 0.45, z), (0.62, 0.24, 0.62), swirl, rot=(90, 0, 0)),
            cyl((x, h + 0.45, z), (0.28, 0.34, 0.28), colour, rot=(90, 0, 0))]


def cupcake(x, z, s, cup, icing, cherry):
    return [cone((x, s * 0.35, z), (s * 1.0, s * 0.7, s * 1.0), cup, rot=(180, 0, 0)),
            ball((x, s * 0.8, z), (s * 1.1, s * 0.6, s * 1.1), icing),
            ball((x, s * 1.05, z), (s * 0.7, s * 0.45, s * 0.7), icing),
            ball((x, s * 1.35, z), s * 0.25, cherry)]


def mushroom(x, z, s, cap, dots):
    out = [cyl((x, s * 0.45, z), (s * 0.45, s * 0.9, s * 0.45), hexc("#FFF8E1")),
           ball((x, s * 0.95, z), (s * 1.5, s * 0.8, s * 1.5), cap)]
    for i in range(5):
        a = math.radians(i * 72 + 20)
        out.append(ball((x + s * 0.5 * math.cos(a), s * 1.15, z + s * 0.5 * math.sin(a)), s * 0.18, dots))
    return out


def building(x, z, w, h, d, colour, window, dark, roof=None):
    out = [box((x, h / 2, z), (w, h, d), colour, role="backdrop")]
    rows = int((h - 1.0) / 1.3)
    cols = max(2, int(w / 1.2))
    for r in range(rows):
        for c in range(cols):
            wx = x - w / 2 + (c + 0.5) * w / cols
            lit = (r * 3 + c * 5 + int(x)) % 4 != 0
            out.append(box((wx, 1.0 + r * 1.3, z + d / 2 + 0.1), (w / cols * 0.55, 0.7, 0.04),
                           window if lit else dark, role="light" if lit else "backdrop",
                           surface="glow" if lit else None))
    if roof:
        out.append(box((x, h + 0.15, z), (w + 0.2, 0.3, d + 0.2), roof, role="backdrop"))
    return out


def street_lamp(x, z, pole, glow, h=3.6):
    return [cyl((x, h / 2, z), (0.14, h, 0.14), pole, role="light"),
            box((x + 0.35 * (1 if x < 0 else -1), h, z), (0.8, 0.1, 0.12), pole, role="light"),
            ball((x + 0.7 * (1 if x < 0 else -1), h - 0.1, z), (0.4, 0.25, 0.4), glow, role="light", surface="glow")]


# ---- the maps -----------------------------------------------------------------------------------

def beach():
    pal = {
        "plinth": hexc("#FF8A65"), "strip": hexc("#FFF3B0"), "stage": hexc("#D7B377"), "step": hexc("#C49A5A"),
        "wall": hexc("#4FC3F7"), "panel": [hexc("#FFFFFF"), hexc("#81D4FA")], "arch": hexc("#C8A26B"),
        "arch2": hexc("#A98450"), "bulb": hexc("#FFF59D"), "sign": hexc("#FF7043"), "can": hexc("#5D4037"),
        "lens": hexc("#FFF9C4"), "post": hexc("#A98450"),
        "beams": [hexc("#FFF59D", 0.16), hexc("#FFCCBC", 0.14), hexc("#B2EBF2", 0.14), hexc("#FFF59D", 0.16)],
    }
    p = []
    p += sky([hexc("#5BB8F0"), hexc("#7FCBF4"), hexc("#A3DBF7"), hexc("#C6EAFA")])
    p.append(cyl((7, 13, -39.3), (5.5, 0.2, 5.5), hexc("#FFE082"), rot=(90, 0, 0), role="backdrop", surface="glow"))
    p.append(cyl((7, 13, -39.8), (7.5, 0.2, 7.5), hexc("#FFF3C4"), rot=(90, 0, 0), role="backdrop", surface="glow"))
    # Sand, wet sand, foam and sea side by side, each up to where the next begins.
    p.append(slab(-40, 40, -11.0, 16, GROUND_TOP, hexc("#F5DFA0")))
    p.append(slab(-40, 40, -12.2, -11.0, GROUND_TOP, hexc("#E3C784")))
    p.append(slab(-40, 40, -12.9, -12.2, GROUND_TOP, hexc("#F2FBFF")))
    p.append(slab(-40, 40, -22, -12.9, GROUND_TOP, hexc("#3FA7D6")))
    p.append(slab(-40, 40, -39.8, -22, GROUND_TOP, hexc("#2F8FC4")))
    for i in range(9):  # wave crests stand clear of the sea
        p.append(box((-18 + i * 4.5 + (i % 2) * 1.5, 0.04, -15 - (i % 3) * 2.2), (2.2, 0.04, 0.18), hexc("#E6F7FF"),
                     role="backdrop"))
    p += stage_set(pal, wall=False)
    # Palm leaves over the arch.
    for side in (-1, 1):
        for i in range(4):
            a = 40 + i * 35
            p.append(box((side * (2.6 + 0.6 * math.cos(math.radians(a))), 4.85, -5.0 + 0.6 * math.sin(math.radians(a)) - 0.3),
                         (1.5, 0.06, 0.42), hexc("#43A047") if i % 2 else hexc("#66BB6A"), rot=(0, -a * side, -15 * side),
                         role="backdrop"))
    for x, z, h, lean in ((-4.4, -7.6, 4.4, 6), (4.6, -8.0, 4.8, -5), (-4.7, -3.0, 3.4, 8), (4.9, -2.6, 3.6, -7),
                          (-7.5, -10.0, 5.0, 4), (7.8, -10.5, 4.6, -4)):
        p += palm(x, z, h, lean)
    p += umbrella(-3.3, -0.6, (hexc("#FF6F91"), WHITE), hexc("#80DEEA"))
    p += umbrella(3.4, -1.4, (hexc("#FFD54F"), hexc("#FF7043")), hexc("#FFFFFF"))
    p += beach_ball(-2.8, 2.2)
    p += beach_ball(3.6, -5.9, 0.28)
    p += surfboard(-3.8, -4.4, hexc("#FF7043"), WHITE, 6)
    p += surfboard(-4.3, -4.7, hexc("#4DD0E1"), hexc("#FFEB3B"), -4)
    p += surfboard(3.8, -4.4, hexc("#BA68C8"), WHITE, -8)
    p += sand_castle(3.1, 1.6, hexc("#EBCB8B"))
    # A lifeguard tower by the water.
    for dx in (-0.5, 0.5):
        for dz in (-0.5, 0.5):
            p.append(box((-6.8 + dx, 1.2, -10.2 + dz), (0.14, 2.4, 0.14), WHITE))
    p.append(box((-6.8, 2.45, -10.2), (1.5, 0.12, 1.5), hexc("#FF5252")))
    p.append(box((-6.8, 2.95, -10.85), (1.5, 0.9, 0.08), hexc("#FF5252")))
    p.append(cone((-6.8, 3.75, -10.2), (2.2, 0.7, 2.2), hexc("#FFEB3B")))
    # Shells and starfish.
    for i, (x, z) in enumerate(((-1.9, 4.2), (2.0, 5.4), (-2.4, -2.6), (2.6, 1.8), (-4.5, 3.5))):
        p.append(ball((x, 0.03, z), (0.28, 0.12, 0.22), [hexc("#FFCCBC"), hexc("#F8BBD0"), hexc("#FFE0B2")][i % 3]))
    # A sailboat out at sea.
    p.append(box((-2, 0.2, -24), (3.0, 0.5, 0.9), WHITE))
    p.append(cyl((-2, 2.0, -24), (0.1, 3.4, 0.1), hexc("#8D6E63")))
    p.append(box((-1.4, 2.2, -24), (1.0, 2.6, 0.04), hexc("#FF7043"), rot=(0, 0, 8)))
    # The pier's Ferris wheel far out on the right.
    p += ferris_wheel((7.0, 5.6, -19.8), 4.4, hexc("#FFFFFF"),
                      [hexc("#FF6F91"), hexc("#4FC3F7"), hexc("#FFD54F"), hexc("#81C784")], hexc("#B0BEC5"),
                      lights=hexc("#FFF59D"))
    p.append(box((7.0, 0.5, -17.5), (6, 0.2, 10), hexc("#A98450")))
    for x, y, z, s in ((-7, 11, -30, 1.4), (-1, 13, -33, 1.8), (5, 10.5, -29, 1.1), (10, 14, -34, 1.5),
                       (-12, 14.5, -35, 1.3)):
        p.append(cloud((x, y, z), s))
    return "Beach", p


def city():
    pal = {
        "plinth": hexc("#37474F"), "strip": hexc("#FF4FD8"), "stage": hexc("#263238"), "step": hexc("#455A64"),
        "wall": hexc("#1A237E"), "panel": [hexc("#7C4DFF"), hexc("#00E5FF"), hexc("#FF4081")],
        "arch": hexc("#B0BEC5"), "arch2": hexc("#78909C"), "bulb": hexc("#E1F5FE"), "sign": hexc("#FF4FD8"),
        "can": hexc("#212121"), "lens": hexc("#FFFDE7"), "post": hexc("#546E7A"),
        "beams": [hexc("#FF80EA", 0.14), hexc("#80F0FF", 0.14), hexc("#B388FF", 0.14), hexc("#FFE57F", 0.14)],
    }
    p = []
    p += sky([hexc("#2A2F6B"), hexc("#4B3F8C"), hexc("#8E5AA8"), hexc("#E0789A"), hexc("#FFB38A")])
    p.append(cyl((-8, 17, -39.6), (3.2, 0.2, 3.2), hexc("#FFF3E0"), rot=(90, 0, 0), role="backdrop", surface="glow"))
    p += stars(14, hexc("#FFFDE7"), y0=18, seed=3)
    # Pavement, kerb, road and far pavement, side by side.
    p.append(slab(-40, 40, -8.5, 16, GROUND_TOP, hexc("#6B7280")))
    p.append(slab(-40, 40, -9.0, -8.5, GROUND_TOP + 0.1, hexc("#B0BEC5"), thick=0.2))
    p.append(slab(-40, 40, -14.0, -9.0, GROUND_TOP, hexc("#33363D")))
    p.append(slab(-40, 40, -39.8, -14.0, GROUND_TOP, hexc("#596070")))
    for i in range(10):
        p.append(box((-18 + i * 4, 0.02, -11.5), (1.8, 0.04, 0.22), hexc("#FFF9C4"), role="ground"))
    p += stage_set(pal)
    # Giant screen over the back wall.
    p.append(box((0, 2.1, -6.05), (4.2, 2.2, 0.06), hexc("#00E5FF"), role="backdrop", surface="glow"))
    p.append(box((0, 2.1, -6.0), (3.8, 1.8, 0.04), hexc("#311B92"), role="backdrop", surface="glow"))
    for i in range(4):
        p.append(box((-1.2 + i * 0.8, 2.1 + (i % 2) * 0.3, -5.96), (0.5, 0.5, 0.03),
                     [hexc("#FF4081"), hexc("#FFEB3B"), hexc("#69F0AE"), hexc("#E040FB")][i], role="backdrop",
                     surface="glow"))
    # Skyline.
    cols = [hexc("#5C6BC0"), hexc("#7E57C2"), hexc("#26A69A"), hexc("#EC407A"), hexc("#FFA726"), hexc("#42A5F5")]
    win, dark = hexc("#FFF59D"), hexc("#37474F")
    for i, (x, w, h, z) in enumerate(((-14, 4, 8, -28), (-9.6, 3.6, 5.5, -24), (-5.2, 4.4, 9.5, -30),
                                      (-0.4, 3.8, 6.5, -26), (4.2, 4.2, 10, -31), (8.8, 3.6, 6, -24.5),
                                      (13.4, 4.4, 8.5, -29))):
        p += building(x, z, w, h, 3.0, cols[i % len(cols)], win, dark, roof=hexc("#455A64"))
    for x, y, z, colour in ((-9.6, 4.0, -22.25, hexc("#FF4FD8")), (8.8, 4.5, -22.75, hexc("#00E5FF"))):
        p.append(box((x, y, z), (2.6, 0.9, 0.08), colour, role="light", surface="glow"))
    # Trees in planters, a taxi, a bench, traffic cones, a hydrant.
    for x, z in ((-4.0, -2.4), (4.2, -3.0), (-4.6, 1.8)):
        p.append(box((x, 0.3, z), (1.0, 0.6, 1.0), hexc("#90A4AE")))
        p.append(ball((x, 1.3, z), (1.3, 1.4, 1.3), hexc("#43A047")))
        p.append(ball((x + 0.3, 1.7, z), (0.8, 0.8, 0.8), hexc("#66BB6A")))
    p.append(box((-3.2, 0.45, -11.2), (3.0, 0.6, 1.5), hexc("#FFC107")))
    p.append(box((-3.2, 0.95, -11.2), (1.7, 0.5, 1.4), hexc("#FFD54F")))
    p.append(box((-3.2, 0.95, -10.44), (1.5, 0.36, 0.04), hexc("#B3E5FC")))
    p.append(box((-3.2, 1.26, -11.2), (0.5, 0.14, 0.3), hexc("#212121")))
    for dx in (-1.0, 1.0):
        p.append(cyl((-3.2 + dx, 0.2, -10.45), (0.42, 0.12, 0.42), hexc("#212121"), rot=(90, 0, 0)))
    p.append(box((3.4, 0.45, -7.2), (1.8, 0.08, 0.5), hexc("#8D6E63")))
    p.append(box((3.4, 0.75, -7.42), (1.8, 0.5, 0.06), hexc("#8D6E63")))
    for dx in (-0.8, 0.8):
        p.append(box((3.4 + dx, 0.22, -7.2), (0.08, 0.44, 0.4), hexc("#37474F")))
    for x, z in ((2.7, 0.2), (-2.8, 4.0), (-3.1, -0.9)):
        p.append(cone((x, 0.3, z), (0.4, 0.6, 0.4), hexc("#FF6D00")))
        p.append(cyl((x, 0.3, z), (0.3, 0.08, 0.3), WHITE))
    p.append(cyl((3.0, 0.3, -5.5), (0.3, 0.6, 0.3), hexc("#E53935")))
    p.append(ball((3.0, 0.65, -5.5), 0.3, hexc("#E53935")))
    for x in (-6.5, 6.5, -10.5, 10.5):
        p += street_lamp(x, -8.2, hexc("#455A64"), hexc("#FFF59D"))
    p += ferris_wheel((-6.2, 6.4, -17.5), 5.0, hexc("#ECEFF1"),
                      [hexc("#F06292"), hexc("#4FC3F7"), hexc("#FFD54F"), hexc("#81C784")], hexc("#90A4AE"),
                      hub=hexc("#FF4FD8"), lights=hexc("#FF80EA"))
    p += sky_train((6, 6.6, -19), 6.0, [hexc("#ECEFF1"), hexc("#4FC3F7")], hexc("#78909C"), hexc("#FFF59D"),
                   start=-50)
    for x, y, z, s in ((-10, 14, -33, 1.4), (0, 15.5, -35, 1.8), (9, 13, -32, 1.2)):
        p.append(cloud((x, y, z), s, hexc("#F8BBD0")))
    return "City", p


def classroom():
    pal = {
        "plinth": hexc("#1976D2"), "strip": hexc("#FFF59D"), "stage": hexc("#A1887F"), "step": hexc("#8D6E63"),
        "wall": hexc("#FFE0B2"), "panel": [hexc("#FFCC80")], "arch": hexc("#FFB74D"), "arch2": hexc("#F57C00"),
        "bulb": hexc("#FFF9C4"), "sign": hexc("#FFEB3B"), "can": hexc("#37474F"), "lens": hexc("#FFFDE7"),
        "post": hexc("#8D6E63"),
        "beams": [hexc("#FFF9C4", 0.14), hexc("#FFFFFF", 0.12), hexc("#FFE0B2", 0.14), hexc("#FFF9C4", 0.14)],
    }
    p = []
    # Floor in planks of two tones, side by side.
    for i in range(16):
        x0 = -16 + i * 2
        p.append(slab(x0, x0 + 2, -11.85, 16, GROUND_TOP, hexc("#D7A86E") if i % 2 else hexc("#C99A5F")))
    p += stage_set(pal, wall=False)
    flags = [hexc("#E53935"), hexc("#FDD835"), hexc("#43A047"), hexc("#1E88E5"), hexc("#8E24AA")]
    # The back wall, its windows showing the sky and clouds outside.
    wall = hexc("#FFF3E0")
    z = -12.0
    p.append(box((0, 0.8, z), (32, 1.6, 0.3), wall, role="backdrop"))
    p.append(box((0, 0.45, z + 0.21), (32, 0.9, 0.02), hexc("#A5D6A7"), role="backdrop"))
    p.append(box((0, 8.5, z), (32, 5.4, 0.3), wall, role="backdrop"))
    piers = [(-16, -6.4), (-3.2, 3.2), (6.4, 16)]
    for x0, x1 in piers:
        p.append(box(((x0 + x1) / 2, 3.7, z), (x1 - x0, 4.2, 0.3), wall, role="backdrop"))
    for x0, x1 in ((-6.4, -3.2), (3.2, 6.4)):
        cx = (x0 + x1) / 2
        p.append(box((cx, 3.7, z + 0.1), (0.12, 4.2, 0.1), WHITE, role="backdrop"))
        p.append(box((cx, 3.7, z + 0.1), (x1 - x0, 0.12, 0.1), WHITE, role="backdrop"))
        p.append(box((cx, 1.61, z + 0.25), (x1 - x0 + 0.4, 0.1, 0.3), WHITE, role="backdrop"))
    p.append(box((0, 10, -24), (50, 24, 0.2), hexc("#A7E1FF"), role="backdrop"))
    # The chalkboard between the middle piers, with drawings.
    p.append(box((0, 3.9, z + 0.26), (4.6, 2.6, 0.1), hexc("#2E7D5B"), role="backdrop"))
    p.append(box((0, 3.9, z + 0.17), (4.9, 2.9, 0.08), hexc("#8D6E63"), role="backdrop"))
    p.append(box((0, 2.55, z + 0.4), (4.7, 0.1, 0.26), hexc("#8D6E63"), role="backdrop"))
    for x, y, w, r in ((-1.4, 4.6, 1.2, 0), (-1.2, 4.2, 0.8, 0), (0.8, 4.7, 0.5, 30), (1.1, 4.7, 0.5, -30),
                       (0.95, 4.35, 0.9, 0), (-0.3, 3.4, 2.2, 0)):
        p.append(box((x, y, z + 0.36), (w, 0.05, 0.01), WHITE, rot=(0, 0, r), role="backdrop"))
    p.append(ball((1.6, 3.5, z + 0.36), (0.4, 0.4, 0.01), hexc("#FFEB3B"), role="backdrop"))
    # An alphabet strip and paper stars high on the wall.
    for i in range(13):
        x = -6.0 + i
        p.append(box((x, 8.0, z + 0.22), (0.8, 0.8, 0.06), flags[i % len(flags)], role="backdrop"))
        p.append(box((x, 8.0, z + 0.31), (0.4, 0.5, 0.02), WHITE, role="backdrop"))
    for x, y in ((-5.0, 9.6), (-2.2, 10.2), (1.0, 9.5), (3.8, 10.1), (6.2, 9.4)):
        for r in (0, 45):
            p.append(box((x, y, z + 0.22 + r * 0.002), (0.55, 0.55, 0.02), hexc("#FFD54F"), rot=(0, 0, r),
                         role="backdrop"))
    # Clock, bunting, a bookshelf, the teacher's desk, a globe, plants.
    p.append(cyl((4.3, 6.6, z + 0.3), (1.0, 0.1, 1.0), WHITE, rot=(90, 0, 0)))
    p.append(cyl((4.3, 6.6, z + 0.2), (1.1, 0.06, 1.1), hexc("#E53935"), rot=(90, 0, 0)))
    p.append(box((4.3, 6.75, z + 0.42), (0.05, 0.35, 0.02), hexc("#212121")))
    p.append(box((4.4, 6.6, z + 0.5), (0.25, 0.05, 0.02), hexc("#212121")))
    for i in range(14):
        x = -6.5 + i
        y = 6.0 - 0.35 * math.sin(math.pi * i / 13)
        p.append(cone((x, y - 0.25, z + 0.3), (0.5, 0.5, 0.04), flags[i % len(flags)], rot=(180, 0, 0)))
    p.append(box((-4.6, 1.5, -10.6), (2.4, 3.0, 0.8), hexc("#8D6E63")))
    for r in range(3):
        for b in range(6):
            p.append(box((-5.5 + b * 0.36, 0.55 + r * 0.95, -10.14), (0.28, 0.65 - (b % 3) * 0.08, 0.04),
                         flags[(r + b) % len(flags)]))
    p.append(box((4.3, 0.8, -9.4), (2.6, 0.12, 1.2), hexc("#A1887F")))
    p.append(box((4.3, 0.4, -9.0), (2.3, 0.74, 0.08), hexc("#8D6E63")))
    for dx in (-1.2, 1.2):
        p.append(box((4.3 + dx, 0.4, -9.4), (0.1, 0.8, 1.1), hexc("#8D6E63")))
    p.append(ball((3.7, 1.15, -9.4), 0.28, hexc("#E53935")))
    p.append(box((4.8, 0.9, -9.4), (0.6, 0.08, 0.45), hexc("#1E88E5")))
    p.append(ball((-3.4, 1.3, -7.8), 0.9, hexc("#42A5F5")))
    p.append(ball((-3.22, 1.45, -7.45), (0.3, 0.4, 0.3), hexc("#66BB6A")))
    p.append(cyl((-3.4, 0.4, -7.8), (0.08, 0.8, 0.08), hexc("#8D6E63")))
    p.append(cyl((-3.4, 0.02, -7.8), (0.5, 0.04, 0.5), hexc("#8D6E63")))
    for x, z in ((-7.5, -10.5), (7.5, -10.8)):
        p.append(cyl((x, 0.35, z), (0.6, 0.7, 0.6), hexc("#E57373")))
        p.append(ball((x, 1.1, z), (1.0, 1.1, 1.0), hexc("#66BB6A")))
    # Desks and chairs along both sides of the runway.
    for side in (-1, 1):
        for i in range(4):
            x, zz = side * 3.5, -6.2 + i * 2.6
            if side > 0 and zz > 3:
                continue  # the models walk off that way
            p.append(box((x, 0.75, zz), (1.6, 0.08, 0.9), hexc("#FFCC80")))
            for lx in (-0.72, 0.72):
                p.append(box((x + lx, 0.37, zz), (0.07, 0.74, 0.8), hexc("#90A4AE")))
            p.append(box((x, 0.46, zz + 0.82), (0.6, 0.06, 0.5), hexc("#4FC3F7")))
            p.append(box((x, 0.75, zz + 1.1), (0.6, 0.55, 0.06), hexc("#4FC3F7")))
            for lx in (-0.22, 0.22):
                p.append(box((x + lx, 0.22, zz + 0.82), (0.05, 0.44, 0.4), hexc("#90A4AE")))
            p.append(box((x + 0.3, 0.83, zz - 0.1), (0.5, 0.03, 0.35), flags[(i + (side > 0)) % len(flags)],
                         rot=(0, 12, 0)))
    # Ceiling lamps hanging over the room.
    for x in (-4.5, 4.5):
        for zz in (-7.5, -2.0):
            p.append(cyl((x, 7.2, zz), (0.04, 2.4, 0.04), hexc("#616161"), role="light"))
            p.append(cone((x, 5.9, zz), (1.0, 0.4, 1.0), hexc("#ECEFF1"), role="light"))
            p.append(ball((x, 5.7, zz), 0.36, hexc("#FFF9C4"), role="light", surface="glow"))
    # A toy train circling its track on a round table.
    p.append(cyl((-6.8, 0.7, -4.0), (2.6, 0.1, 2.6), hexc("#FFB74D")))
    p.append(cyl((-6.8, 0.35, -4.0), (0.2, 0.7, 0.2), hexc("#8D6E63")))
    p.append(cyl((-6.8, 0.77, -4.0), (2.2, 0.04, 2.2), hexc("#9E9E9E")))
    p.append(cyl((-6.8, 0.815, -4.0), (1.8, 0.04, 1.8), hexc("#FFB74D")))
    train = []
    for i in range(4):
        a = math.radians(-20 + i * 28)
        x, zz = 1.0 * math.sin(a), 1.0 * math.cos(a)
        train.append(box((x, 0.12, zz), (0.42, 0.22, 0.22), flags[i % len(flags)], rot=(0, math.degrees(a) + 90, 0)))
    p.append(group((-6.8, 0.8, -4.0), train, mover="skyTrain", role="prop"))
    for x, y, zz, s in ((-8, 4.6, -18, 1.0), (8, 4.1, -19, 1.1), (-7, 3.2, -20, 0.7), (7.5, 5.2, -21, 0.8)):
        p.append(cloud((x, y, zz), s))
    return "Classroom", p


def dreamworld():
    pal = {
        "plinth": hexc("#CE93D8"), "strip": hexc("#FFFFFF"), "stage": hexc("#F48FB1"), "step": hexc("#F06292"),
        "wall": hexc("#B39DDB"), "panel": [hexc("#FFF59D"), hexc("#B2EBF2"), hexc("#F8BBD0")],
        "arch": hexc("#FFFFFF"), "arch2": hexc("#F8BBD0"), "bulb": hexc("#FFF59D"), "sign": hexc("#FF80AB"),
        "can": hexc("#7E57C2"), "lens": hexc("#FFF9C4"), "post": hexc("#FFFFFF"),
        "beams": [hexc("#FF80AB", 0.14), hexc("#82B1FF", 0.14), hexc("#B9F6CA", 0.14), hexc("#FFE57F", 0.14)],
    }
    candy = [hexc("#FF80AB"), hexc("#82B1FF"), hexc("#B9F6CA"), hexc("#FFE57F"), hexc("#EA80FC")]
    p = []
    p += sky([hexc("#B39DDB"), hexc("#C5B3F0"), hexc("#D9C8FF"), hexc("#F3D1F4"), hexc("#FFE0F0")])
    p += stars(18, hexc("#FFF59D"), y0=12, seed=7, size=0.35)
    p.append(cyl((8, 17, -39.6), (4.5, 0.2, 4.5), hexc("#FFF6D6"), rot=(90, 0, 0), role="backdrop", surface="glow"))
    p.append(slab(-40, 40, -9.5, 16, GROUND_TOP, hexc("#F8BBD9")))
    p.append(slab(-40, 40, -39.8, -9.5, GROUND_TOP, hexc("#E1BEE7")))
    p += stage_set(pal, wall=False)
    # A rainbow over the back stage, band by band.
    bands = [hexc("#FF8A80"), hexc("#FFD180"), hexc("#FFFF8D"), hexc("#B9F6CA"), hexc("#80D8FF"), hexc("#B388FF")]
    for b, colour in enumerate(bands):
        r = 5.6 - b * 0.32
        n = 14
        for i in range(n):
            a0, a1 = math.pi * i / n, math.pi * (i + 1) / n
            p.append(rod((r * math.cos(a0), 0.35 + r * math.sin(a0), -6.6 - b * 0.1),
                          (r * math.cos(a1), 0.35 + r * math.sin(a1), -6.6 - b * 0.1), 0.3, colour,
                          role="backdrop"))
    for i, (x, z, h) in enumerate(((-3.6, -2.8, 1.6), (3.8, -3.4, 2.0), (-4.4, 1.2, 1.3), (-6, -7, 2.4),
                                   (6.2, -7.5, 2.2))):
        p += lollipop(x, z, h, candy[i % len(candy)], WHITE)
    for x, z in ((3.3, 0.4), (-2.9, 3.6)):
        p += candy_cane(x, z, 1.3)
    p += cupcake(-3.7, -5.6, 0.9, hexc("#F48FB1"), hexc("#FFFFFF"), hexc("#E53935"))
    p += cupcake(3.6, -6.2, 1.1, hexc("#80DEEA"), hexc("#F8BBD0"), hexc("#E53935"))
    p += mushroom(-5.2, -3.2, 1.0, hexc("#FF80AB"), WHITE)
    p += mushroom(5.4, -1.6, 0.8, hexc("#82B1FF"), WHITE)
    # Floating islands with candy trees.
    for x, y, z, s in ((-9, 7, -18, 1.4), (9.5, 8.5, -21, 1.2), (0, 11.5, -26, 1.0)):
        p.append(cone((x, y - 1.2 * s, z), (3.6 * s, 2.4 * s, 3.6 * s), hexc("#CE93D8"), rot=(180, 0, 0)))
        p.append(cyl((x, y, z), (3.7 * s, 0.5 * s, 3.7 * s), hexc("#A5D6A7")))
        p.append(cyl((x, y + 0.7 * s, z), (0.12, 1.0 * s, 0.12), WHITE))
        p.append(ball((x, y + 1.4 * s, z), 1.1 * s, candy[int(x) % len(candy)]))
    # A candy castle far behind, framed by the arch.
    castle, roof = hexc("#F8BBD0"), hexc("#BA68C8")
    p.append(box((0, 3.0, -30), (7, 6, 3), castle, role="backdrop"))
    for i in range(6):
        p.append(box((-2.9 + i * 1.16, 6.3, -30), (0.6, 0.6, 3), castle, role="backdrop"))
    p.append(box((0, 1.6, -28.45), (1.8, 3.2, 0.1), hexc("#F48FB1"), role="backdrop"))
    for x, h in ((-4.2, 9), (4.2, 9), (0, 11)):
        p.append(cyl((x, h / 2, -30.5 if x == 0 else -29.6), (2.2, h, 2.2), castle, role="backdrop"))
        p.append(cone((x, h + 1.2, -30.5 if x == 0 else -29.6), (2.8, 2.4, 2.8), roof, role="backdrop"))
        p.append(box((x, h + 2.7, -30.5 if x == 0 else -29.6), (0.6, 0.35, 0.04), hexc("#FFF59D"), role="light",
                     surface="glow"))
        for k in range(2):
            p.append(box((x, h * (0.45 + 0.25 * k), (-30.5 if x == 0 else -29.6) + 1.15), (0.5, 0.8, 0.06),
                         hexc("#FFF59D"), role="light", surface="glow"))
    # Gumdrops scattered on the ground.
    for i, (x, z) in enumerate(((-2.6, -1.6), (2.7, 2.1), (-2.2, 5.0), (4.5, -4.6), (-5.5, -8.5), (2.4, -8.8))):
        p.append(ball((x, 0.0, z), (0.5, 0.6, 0.5), candy[i % len(candy)]))
    p += ferris_wheel((-6.4, 6.8, -16), 4.6, hexc("#FFFFFF"), candy, hexc("#F48FB1"), hub=hexc("#FF80AB"),
                      lights=hexc("#FFF59D"))
    p += sky_train((2, 9.0, -22), 6.5, [hexc("#FF80AB"), hexc("#82B1FF"), hexc("#FFE57F")], hexc("#FFFFFF"),
                   hexc("#FFFDE7"), start=30)
    for x, y, z, s in ((-4, 13.5, -32, 1.5), (6, 12.5, -30, 1.3), (12, 15, -34, 1.1), (-12, 11.5, -30, 1.0)):
        p.append(cloud((x, y, z), s, hexc("#FFF0FB")))
    return "DreamWorld", p


def noel():
    pal = {
        "plinth": hexc("#C62828"), "strip": hexc("#FFE082"), "stage": hexc("#ECEFF1"), "step": hexc("#CFD8DC"),
        "wall": hexc("#1B5E20"), "panel": [hexc("#2E7D32"), hexc("#C62828")], "arch": hexc("#2E7D32"),
        "arch2": hexc("#C62828"), "bulb": hexc("#FFE082"), "sign": hexc("#FFD54F"), "can": hexc("#37474F"),
        "lens": hexc("#FFF8E1"), "post": hexc("#B71C1C"),
        "beams": [hexc("#FFE082", 0.13), hexc("#FFFFFF", 0.12), hexc("#FFCDD2", 0.13), hexc("#FFE082", 0.13)],
    }
    p = []
    p += sky([hexc("#141B3D"), hexc("#1E2A5A"), hexc("#2F3F7A"), hexc("#435595")])
    p += stars(26, hexc("#FFFFFF"), y0=11, seed=5, size=0.22)
    p.append(cyl((-7, 16, -39.6), (3.4, 0.2, 3.4), hexc("#F5F5DC"), rot=(90, 0, 0), role="backdrop", surface="glow"))
    p.append(slab(-40, 40, -39.8, 16, GROUND_TOP, hexc("#F4F8FF")))
    # Snow drifts rise out of the ground.
    for x, z, s in ((-5, -9, 3), (5.5, -10, 3.6), (-9, -4, 2.6), (9, -5, 2.8), (0, -16, 5)):
        p.append(ball((x, 0, z), (s, s * 0.35, s * 0.8), hexc("#E8F0FC"), role="ground"))
    p += stage_set(pal, wall=False)
    # Garland along the arch with coloured bulbs.
    lights = [hexc("#FF5252"), hexc("#FFEB3B"), hexc("#69F0AE"), hexc("#40C4FF")]
    for i in range(11):
        x = -2.5 + i * 0.5
        p.append(ball((x, 4.25 - 0.12 * math.sin(math.pi * i / 10), -4.72), 0.14, lights[i % 4], role="light",
                      surface="glow"))
    p.append(box((0, 4.8, -4.9), (5.9, 0.22, 0.7), WHITE, role="backdrop"))
    # The big tree behind the stage, with the festive train circling it.
    p += pine(0, -10.5, 7.5, lights=lights)
    p.append(cone((0, 9.2, -10.5), (0.9, 0.9, 0.3), hexc("#FFD54F"), rot=(0, 0, 0), role="light", surface="glow"))
    p += sky_train((0, 6.6, -10.5), 3.6, [hexc("#C62828"), hexc("#2E7D32"), hexc("#F9A825")], None,
                   hexc("#FFF8E1"), start=70, cars=4)
    for x, z, h in ((-5.4, -3.4, 2.6), (5.6, -4.0, 2.9), (-6.5, -7.5, 3.6), (6.8, -8.0, 3.8), (-9.5, -12, 4.2),
                    (9.8, -13, 4.6), (-3.6, 2.6, 1.9)):
        p += pine(x, z, h, lights=lights if abs(x) < 7 else None)
    cols = [hexc("#E53935"), hexc("#43A047"), hexc("#FDD835"), hexc("#1E88E5"), hexc("#8E24AA")]
    for i, (x, z, s) in enumerate(((-3.9, -4.4, 0.6), (-3.6, -3.3, 0.45), (3.9, -4.6, 0.7), (4.1, -3.6, 0.45),
                                   (2.6, -2.2, 0.5), (-1.5, -8.6, 0.8), (1.6, -8.4, 0.7))):
        p += gift(x, z, s, cols[i % 5], WHITE if i % 2 else hexc("#FFD54F"), yaw=15 * i)
    # A snowman and candy canes.
    p.append(ball((4.6, 0.55, 0.4), 1.2, WHITE))
    p.append(ball((4.6, 1.4, 0.4), 0.85, WHITE))
    p.append(ball((4.6, 2.05, 0.4), 0.6, WHITE))
    p.append(cone((4.6, 2.05, 0.78), (0.1, 0.35, 0.1), hexc("#FF7043"), rot=(90, 0, 0)))
    p.append(cyl((4.6, 2.42, 0.4), (0.5, 0.1, 0.5), hexc("#212121")))
    p.append(cyl((4.6, 2.62, 0.4), (0.34, 0.36, 0.34), hexc("#212121")))
    p.append(cyl((4.6, 1.76, 0.4), (0.7, 0.12, 0.7), hexc("#E53935")))
    for x, z in ((-2.6, 0.6), (-2.6, 4.4), (3.0, 2.6)):
        p += candy_cane(x, z, 1.1)
    # A cabin with warm windows on the left.
    p.append(box((-7.5, 1.4, -15), (4.0, 2.8, 3.0), hexc("#8D6E63"), role="backdrop"))
    p.append(box((-7.5, 3.3, -15), (4.4, 1.0, 3.4), WHITE, role="backdrop"))
    for dx in (-1.0, 1.0):
        p.append(box((-7.5 + dx, 1.5, -13.43), (0.8, 0.8, 0.04), hexc("#FFCA28"), role="light", surface="glow"))
    p.append(box((-6.3, 3.8, -15.5), (0.5, 1.2, 0.5), hexc("#6D4C41"), role="backdrop"))
    for x, y, z, s in ((-8, 12.5, -33, 1.2), (2, 14, -35, 1.6), (10, 12, -32, 1.0)):
        p.append(cloud((x, y, z), s, hexc("#C5CAE9")))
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

        def count(ps):
            return sum(count(q["parts"]) if q["shape"] == "group" else 1 for q in ps)

        print(key, count(parts))


if __name__ == "__main__":
    main()
