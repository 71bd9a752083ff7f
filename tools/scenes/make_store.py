#!/usr/bin/env python3
"""Writes content/scenes/store.json: the store's shop, stage and ceremony zones.

The layout is made here rather than by hand because its 121 shelves, the wall panels and the camera
stations follow from a few numbers. Run it from the repository root after changing them:

    python3 tools/scenes/make_store.py

Coordinates are the game's: left-handed, y up, +z forward (north), metres, Euler degrees applied
z, then x, then y. The entrance is in the south; the shopping camera looks north.
"""

import json
import math
import os

# ---- rotations, as the runtime does them -------------------------------------------------------


def qmul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz,
            aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw)


def axis_angle(deg, axis):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (math.cos(h), axis[0] * s, axis[1] * s, axis[2] * s)


def euler(e):
    return qmul(qmul(axis_angle(e[1], (0, 1, 0)), axis_angle(e[0], (1, 0, 0))), axis_angle(e[2], (0, 0, 1)))


def rotate(q, v):
    w, x, y, z = q
    p = (0, v[0], v[1], v[2])
    r = qmul(qmul(q, p), (w, -x, -y, -z))
    return (r[1], r[2], r[3])


def to_euler(q):
    w, x, y, z = q
    # Rows of the rotation matrix, as ToEuler reads them.
    r12 = 2 * (y * z - w * x)
    r02 = 2 * (x * z + w * y)
    r22 = 1 - 2 * (x * x + y * y)
    r10 = 2 * (x * y + w * z)
    r11 = 1 - 2 * (x * x + z * z)
    sx = max(-1.0, min(1.0, -r12))
    ex = math.degrees(math.asin(sx))
    ey = math.degrees(math.atan2(r02, r22))
    ez = math.degrees(math.atan2(r10, r11))
    return [round(a % 360, 3) for a in (ex, ey, ez)]


def look_euler(frm, to):
    """Euler angles that turn +z from `frm` toward `to` (no roll)."""
    d = [t - f for f, t in zip(frm, to)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = -math.degrees(math.atan2(d[1], math.hypot(d[0], d[2])))
    return [round(pitch, 3), round(yaw, 3), 0.0]


def holder_for(camera_world_pos, camera_world_euler, cam_local):
    """The holder pose that puts a camera at `cam_local` (pos, euler) on it at the given world pose."""
    qc = euler(camera_world_euler)
    ql = euler(cam_local[1])
    w, x, y, z = ql
    qh = qmul(qc, (w, -x, -y, -z))
    off = rotate(qh, cam_local[0])
    pos = [round(c - o, 3) for c, o in zip(camera_world_pos, off)]
    return pos, to_euler(qh)


# ---- colours ------------------------------------------------------------------------------------

def hexc(h, a=1.0):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [a]


FLOOR = hexc("#FBE6EE")
FLOOR_TILE = hexc("#F4D3E2")
WAIT_FLOOR = hexc("#E8F4F0")
WALL = hexc("#E9DDF7")
WALL_TRIM = hexc("#FFFFFF")
WHITE = hexc("#FFFFFF")
GOLD = hexc("#F2C94C")

# One pastel per category: the stand bodies and the sign boards of its lines.
LINE_COLOURS = {
    "skirtShelfList": "#F9C6D8", "shoeShelkList": "#C9E4F8", "shirtShelfList": "#FFE3B8",
    "headphoneShelfList": "#D7CCF5", "muShelfList": "#C6EEDB", "noShelfList": "#F6D0F0",
    "hairShelfList": "#FFD1C1", "emotionShelfList": "#FFF2A8", "dressShelfList": "#F7B8CF",
    "bagShelfList": "#CFE8C0", "wingShelfList": "#C8DDFB", "glassShelfList": "#E2D6F9",
    "necklaceShelfList": "#FBD9B0", "scarfShelfList": "#BFEDEA",
}
LINE_TITLES = {
    "skirtShelfList": "SKIRTS", "shoeShelkList": "SHOES", "shirtShelfList": "TOPS",
    "headphoneShelfList": "HEADPHONES", "muShelfList": "HATS", "noShelfList": "HAIR BOWS",
    "hairShelfList": "HAIR", "emotionShelfList": "FACES", "dressShelfList": "DRESSES",
    "bagShelfList": "BAGS", "wingShelfList": "WINGS", "glassShelfList": "GLASSES",
    "necklaceShelfList": "NECKLACES", "scarfShelfList": "SCARVES",
}
COUNTS = {
    "skirtShelfList": 12, "shoeShelkList": 8, "shirtShelfList": 12, "headphoneShelfList": 5,
    "muShelfList": 9, "noShelfList": 5, "hairShelfList": 11, "emotionShelfList": 10,
    "dressShelfList": 13, "bagShelfList": 8, "wingShelfList": 6, "glassShelfList": 7,
    "necklaceShelfList": 5, "scarfShelfList": 10,
}

WALL_LAYER = 6
OCCLUDER_LAYER = 10


def node(name, **kw):
    n = {"name": name}
    n.update({k: v for k, v in kw.items() if v is not None})
    return n


def box(name, pos, size, colour, **kw):
    return node(name, position=r3(pos), scale=r3(size), shape="box", color=colour, **kw)


def r3(v):
    return [round(float(c), 4) for c in v]


# ---- prefabs -------------------------------------------------------------------------------------

def stepping_stone(facing, with_icons):
    """The floor ring in front of a station. Icons and price lie flat and read from the south."""
    flat = [90, 0, 0]
    children = [
        node("Ring", role="ring", shape="ring", shader="Ring", color=hexc("#FFFFFF", 0.95),
             position=[0, 0.012, 0], scale=[1.05, 1, 1.05]),
        node("BackupCircle", role="backupCircle", sprite="circle", rotation=flat,
             position=[0, 0.005, 0], scale=[1.1, 1.1, 1]),
    ]
    if with_icons:
        children += [
            node("ActiveCircle", role="activeCircle", sprite="circle", rotation=flat,
                 position=[0, 0.008, 0], scale=[1.2, 1.2, 1]),
            node("AdIcon", role="adIcon", sprite="ad", rotation=flat, position=[0, 0.02, 0.05],
                 scale=[0.42, 0.42, 1]),
            node("GoldIcon", role="goldIcon", sprite="gold", rotation=flat, position=[0, 0.02, 0.12],
                 scale=[0.3, 0.3, 1]),
            node("PriceText", role="priceText", rotation=flat, position=[0, 0.021, -0.12],
                 text={"value": "", "size": 0.24, "color": hexc("#5A2A48")}),
        ]
    # Counter-turn so the flat icons read the same way whichever way the shelf faces.
    return node("SteppingStone", role="steppingStone", position=[0, 0.02, 1.0], rotation=[0, -facing, 0],
                children=children)


def shelf_prefab(facing):
    # The stand's body takes its line's colour per shelf (see shop_zone); the top is white.
    # The trigger is on the shelf's own object: its hooks and the player's purchase find the shelf there.
    return {
        "role": "shelf",
        "tag": "Shelf",
        "collider": {"size": [0.9, 1.2, 0.9], "center": [0, 0.6, 1.0], "trigger": True},
        "children": [
            box("Top", [0, 0.745, 0], [1.16, 0.05, 0.68], WHITE),
            box("Front", [0, 0.37, 0.315], [0.9, 0.44, 0.02], WHITE),
            node("ItemHold", role="itemHold", position=[0, 0.77, 0], scale=[2.0, 2.0, 2.0]),
            stepping_stone(facing, True),
        ],
    }


DESK_SINK = 0.125  # a seated player's feet go this far below the desk's transform


def hair_desk_prefab():
    # The station's transform is the seat, raised by DESK_SINK. A seated player turns half round from
    # it, so the chair faces -z (the room and the camera) with the mirror behind; standing up steps
    # forward onto the ring.
    return {
        "role": "hairSalon",
        "collider": {"size": [0.9, 1.2, 0.9], "center": [0, 0.6 - DESK_SINK, -1.0], "trigger": True},
        "children": [node("Floor", position=[0, -DESK_SINK, 0], children=[
            box("Counter", [0, 0.45, 1.0], [1.5, 0.9, 0.5], hexc("#FFFFFF"), nav="obstacle"),
            box("Mirror", [0, 1.65, 1.22], [1.2, 1.4, 0.05], hexc("#DDF0FB"), shader="Unlit"),
            box("MirrorFrame", [0, 1.65, 1.245], [1.35, 1.55, 0.03], hexc("#F7B8CF")),
            node("Chair", position=[0, 0, 0], children=[
                node("Seat", shape="cylinder", position=[0, 0.45, 0], scale=[0.6, 0.1, 0.6], color=hexc("#F48FB1")),
                node("Post", shape="cylinder", position=[0, 0.22, 0], scale=[0.12, 0.44, 0.12], color=hexc("#B0A8B9")),
                box("Back", [0, 0.8, 0.28], [0.6, 0.6, 0.08], hexc("#F48FB1")),
            ]),
            node("SteppingStone", role="steppingStone", position=[0, 0.02, -1.0], children=[
                node("Ring", role="ring", shape="ring", shader="Ring", color=hexc("#FFFFFF", 0.95),
                     position=[0, 0.012, 0], scale=[1.05, 1, 1.05]),
                node("BackupCircle", role="backupCircle", sprite="circlePink", rotation=[90, 0, 0],
                     position=[0, 0.005, 0], scale=[1.1, 1.1, 1]),
            ]),
        ])],
    }


def skin_capsule_prefab():
    # The player steps in and turns to face out (-z here); the glass door swings on its hinge.
    return {
        "role": "skinSalon",
        "collider": {"size": [0.9, 1.2, 0.9], "center": [0, 0.6, -1.4], "trigger": True},
        "children": [
            node("Base", shape="cylinder", position=[0, 0.05, 0], scale=[1.6, 0.1, 1.6], color=hexc("#FFFFFF"),
                 nav="obstacle"),
            node("Shell", shape="cylinder", position=[0, 1.25, 0.55], scale=[1.7, 2.5, 0.5], color=hexc("#D7CCF5")),
            node("Roof", shape="cylinder", position=[0, 2.55, 0], scale=[1.7, 0.12, 1.7], color=hexc("#F7B8CF")),
            node("Glow", shape="disc", shader="Unlit", position=[0, 2.48, 0], rotation=[180, 0, 0],
                 scale=[1.2, 1, 1.2], color=hexc("#FFF6D6")),
            node("Hinge", role="glass", position=[-0.8, 0, -0.75], children=[
                box("GlassDoor", [0.8, 1.25, 0], [1.5, 2.3, 0.04], hexc("#BFE6FF", 0.45)),
            ]),
            node("SteppingStone", role="steppingStone", position=[0, 0.02, -1.4], children=[
                node("Ring", role="ring", shape="ring", shader="Ring", color=hexc("#FFFFFF", 0.95),
                     position=[0, 0.012, 0], scale=[1.05, 1, 1.05]),
                node("BackupCircle", role="backupCircle", sprite="circlePink", rotation=[90, 0, 0],
                     position=[0, 0.005, 0], scale=[1.1, 1.1, 1]),
            ]),
        ],
    }


# ---- the shop ------------------------------------------------------------------------------------

HALL_X = 14.0       # the hall spans x in [-14, 14]
HALL_S, HALL_N = -4.0, 24.0
WAIT_S = -16.0      # the waiting room spans z in [-16, -4]
WAIT_X = 10.0
WALL_H = 3.2
WALL_T = 0.3
DOOR_X0, DOOR_X1 = -3.6, 0.0   # the door opening in the wall between the waiting room and the hall
PANEL = 4.0


def wall_run(name, a, b, along_x, height=WALL_H, gap=None):
    """Panels of at most PANEL metres from a to b (a line of constant z when along_x, else constant x)."""
    out = []
    (x0, z0), (x1, z1) = a, b
    length = abs(x1 - x0) if along_x else abs(z1 - z0)
    pieces = []
    lo, hi = (min(x0, x1), max(x0, x1)) if along_x else (min(z0, z1), max(z0, z1))
    spans = [(lo, hi)] if gap is None else [(lo, gap[0]), (gap[1], hi)]
    for s0, s1 in spans:
        n = max(1, math.ceil((s1 - s0) / PANEL - 1e-6))
        step = (s1 - s0) / n
        for i in range(n):
            pieces.append((s0 + i * step, s0 + (i + 1) * step))
    for i, (s0, s1) in enumerate(pieces):
        mid = (s0 + s1) / 2
        size = s1 - s0
        if along_x:
            pos, scale = [mid, height / 2, z0], [size, height, WALL_T]
        else:
            pos, scale = [x0, height / 2, mid], [WALL_T, height, size]
        out.append(box(f"{name}{i}", pos, scale, WALL, role="wall", layer=WALL_LAYER, nav="obstacle",
                       collider={"size": [1, 1, 1]}, outline=False,
                       children=[box("Trim", [0, 0.5, 0], [1.02, 0.03, 1.3], WALL_TRIM, outline=False)]))
    return out


def shelf_slots():
    """Every shelf place: (position, facing in degrees) in the order the lines fill them."""
    perimeter = []
    # West wall, south to north, facing east.
    for i in range(16):
        perimeter.append(([-HALL_X + 0.7, 0, -1.5 + 1.5 * i], 90))
    # North wall, west to east, facing south.
    for i in range(17):
        perimeter.append(([-12 + 1.5 * i, 0, HALL_N - 0.7], 180))
    # East wall, north to south, facing west.
    for i in range(16):
        perimeter.append(([HALL_X - 0.7, 0, 21 - 1.5 * i], 270))
    rows = []
    for zr in (4.0, 10.0, 16.0):
        row = []
        for i in range(13):   # south side, west to east
            row.append(([-9 + 1.5 * i, 0, zr - 0.35], 180))
        for i in range(13):   # north side, east to west
            row.append(([9 - 1.5 * i, 0, zr + 0.35], 0))
        rows.append(row)
    return perimeter, rows


def fill(slots, lines):
    placed = []
    k = 0
    for line in lines:
        for i in range(COUNTS[line]):
            pos, facing = slots[k]
            placed.append((line, i, pos, facing))
            k += 1
    return placed, slots[k:]


def sign_for(line, pos, facing):
    # Hung above the first shelf of its line, facing the way the shelf does.
    fx, fz = math.sin(math.radians(facing)), math.cos(math.radians(facing))
    colour = hexc(LINE_COLOURS[line])
    return node(f"Sign_{line}", role="sign", settings={"line": line},
                position=r3([pos[0] - 0.2 * fx, 2.45, pos[2] - 0.2 * fz]), rotation=[0, facing + 180, 0],
                children=[
                    box("Board", [0, 0, 0], [2.2, 0.55, 0.06], colour),
                    box("Edge", [0, 0, 0.01], [2.3, 0.65, 0.04], WHITE),
                    node("Title", position=[0, 0, -0.05],
                         text={"value": LINE_TITLES[line], "size": 0.36, "color": hexc("#5A2A48")}),
                    node("TitleBack", position=[0, 0, 0.05], rotation=[0, 180, 0],
                         text={"value": LINE_TITLES[line], "size": 0.36, "color": hexc("#5A2A48")}),
                    node("Cord", shape="cylinder", position=[0, 0.55, 0], scale=[0.02, 0.6, 0.02], color=WHITE),
                ])


def shop_zone():
    children = []
    # Floors: the hall, the waiting room and the doorway between them.
    children.append(box("HallFloor", [0, -0.05, (HALL_S + HALL_N) / 2], [2 * HALL_X, 0.1, HALL_N - HALL_S],
                        FLOOR, nav="walkable", outline=False))
    for ix in range(-3, 4):
        for iz in range(0, 7):
            if (ix + iz) % 2 == 0:
                children.append(node(f"Tile{ix}_{iz}", shape="quad", shader="Unlit", rotation=[90, 0, 0],
                                     position=r3([ix * 4, 0.003, HALL_S + 2 + iz * 4]), scale=[3.9, 3.9, 1],
                                     color=FLOOR_TILE))
    children.append(box("WaitFloor", [0, -0.05, (WAIT_S + HALL_S) / 2], [2 * WAIT_X, 0.1, HALL_S - WAIT_S],
                        WAIT_FLOOR, nav="walkable", outline=False))
    for ix in range(-2, 3):
        for iz in range(3):
            if (ix + iz) % 2 == 0:
                children.append(node(f"WaitTile{ix}_{iz}", shape="quad", shader="Unlit", rotation=[90, 0, 0],
                                     position=r3([ix * 4, 0.002, WAIT_S + 2 + iz * 4]), scale=[3.9, 3.9, 1],
                                     color=hexc("#D5EFE6")))
    # A sofa by the south wall for those who wait for the door.
    children.append(node("Sofa", position=[-4.5, 0, -15.2], children=[
        box("Seat", [0, 0.25, 0], [2.6, 0.5, 0.9], hexc("#F48FB1"), nav="obstacle"),
        box("Back", [0, 0.75, -0.35], [2.6, 0.6, 0.2], hexc("#F48FB1")),
        box("Cushion", [-0.6, 0.55, 0.05], [1.1, 0.12, 0.7], hexc("#FFD1DC")),
        box("Cushion2", [0.6, 0.55, 0.05], [1.1, 0.12, 0.7], hexc("#FFD1DC")),
    ]))
    children.append(node("Carpet", shape="quad", shader="Unlit", rotation=[90, 0, 0], position=[-1.8, 0.004, -8],
                         scale=[3.2, 7.5, 1], color=hexc("#F7B8CF")))
    # Walls: the hall's west, north and east; the wall with the door; the waiting room's walls.
    children += wall_run("WestWall", (-HALL_X, HALL_S), (-HALL_X, HALL_N), False)
    children += wall_run("NorthWall", (-HALL_X, HALL_N), (HALL_X, HALL_N), True)
    children += wall_run("EastWall", (HALL_X, HALL_S), (HALL_X, HALL_N), False)
    children += wall_run("DoorWall", (-HALL_X, HALL_S), (HALL_X, HALL_S), True, gap=(DOOR_X0, DOOR_X1))
    children += wall_run("WaitWestWall", (-WAIT_X, WAIT_S), (-WAIT_X, HALL_S), False)
    children += wall_run("WaitEastWall", (WAIT_X, WAIT_S), (WAIT_X, HALL_S), False)
    children += wall_run("WaitSouthWall", (-WAIT_X, WAIT_S), (WAIT_X, WAIT_S), True)
    # The door slides up out of its opening when the level starts; closed at local (-1.8, 0, 0).
    children.append(node("DoorFrame", position=[0, 0, HALL_S], children=[
        node("Door", role="door", position=[-1.8, 0, 0], children=[
            box("Panel", [0, 1.6, 0], [3.6, 3.2, 0.12], hexc("#F48FB1")),
            box("Window", [0, 1.9, -0.07], [2.6, 1.2, 0.02], hexc("#FFF6FA")),
            node("Open", position=[0, 1.9, -0.09], text={"value": "OPEN SOON", "size": 0.4, "color": hexc("#C2185B")}),
        ]),
        box("Lintel", [-1.8, WALL_H + 0.25, 0], [4.2, 0.5, 0.4], hexc("#F7B8CF")),
        node("ShopName", position=[-1.8, WALL_H + 0.25, -0.22], text={"value": "RUNWAY BOUTIQUE", "size": 0.42, "color": WHITE}),
    ]))
    children.append(node("DoorCheckPos", role="point", settings={"name": "doorCheckPos"}, position=[-1.8, 0, HALL_S]))
    # Two security gates just inside the waiting room, either side of the door.
    for i, x in ((1, DOOR_X0 + 0.35), (2, DOOR_X1 - 0.35)):
        children.append(node(f"Gate{i}", role="gate", settings={"index": str(i)}, position=[x, 0, HALL_S - 0.8], children=[
            box("Post", [0, 0.8, 0], [0.12, 1.6, 0.5], hexc("#D7CCF5", 0.8)),
            box("Light", [0, 1.62, 0], [0.14, 0.04, 0.52], hexc("#FA38D1"), shader="Unlit"),
        ]))
    children.append(node("InitPos", role="point", settings={"name": "initPos"}, position=[-1.8, 0, -10]))
    children.append(node("WaitRoomCull", role="point", settings={"name": "waitRoomCull"}, position=[0, 0, -2]))
    # Welcome counter and plants in the waiting room.
    children.append(box("WelcomeCounter", [5.5, 0.5, -14.6], [3.0, 1.0, 0.7], hexc("#F7B8CF"), nav="obstacle",
                        children=[box("CounterTop", [0, 0.52, 0], [1.05, 0.06, 1.1], WHITE)]))
    for i, (x, z) in enumerate([(-9.2, -15.2), (9.2, -15.2), (-13.2, 23.2), (13.2, 23.2), (-13.2, -3.2), (13.2, -3.2)]):
        children.append(node(f"Plant{i}", position=[x, 0, z], children=[
            node("Pot", shape="cylinder", position=[0, 0.3, 0], scale=[0.6, 0.6, 0.6], color=hexc("#FFFFFF"), nav="obstacle"),
            node("Leaves", shape="sphere", position=[0, 0.95, 0], scale=[0.9, 0.9, 0.9], color=hexc("#8FD9A8")),
        ]))

    # Shelves.
    perimeter, rows = shelf_slots()
    shelves = []
    signs = []
    left = []
    p, rest = fill(perimeter, ["dressShelfList", "shirtShelfList", "headphoneShelfList", "muShelfList",
                               "noShelfList", "necklaceShelfList"])
    shelves += p
    left += rest
    for row, lines in zip(rows, [["skirtShelfList", "shoeShelkList", "wingShelfList"],
                                 ["hairShelfList", "emotionShelfList"],
                                 ["bagShelfList", "glassShelfList", "scarfShelfList"]]):
        p, rest = fill(row, lines)
        shelves += p
        left += rest
    for line, i, pos, facing in shelves:
        colour = hexc(LINE_COLOURS[line])
        shelves_node = node(f"{line}_{i}", use=f"Shelf{facing}", settings={"line": line}, position=r3(pos),
                            rotation=[0, facing, 0],
                            children=[box("Stand", [0, 0.36, 0], [1.1, 0.72, 0.62], colour, nav="obstacle",
                                          role="cubeDeco")])
        children.append(shelves_node)
        if i == 0:
            signs.append(sign_for(line, pos, facing))
    children += signs
    # Places left over show a mannequin stand.
    for k, (pos, facing) in enumerate(left):
        children.append(node(f"Display{k}", position=r3(pos), rotation=[0, facing, 0], children=[
            node("Plinth", shape="cylinder", position=[0, 0.15, 0], scale=[0.8, 0.3, 0.8], color=WHITE, nav="obstacle"),
            node("Body", shape="sphere", position=[0, 1.1, 0], scale=[0.45, 1.1, 0.35], color=hexc("#F9C6D8")),
            node("Head", shape="sphere", position=[0, 1.85, 0], scale=[0.28, 0.3, 0.28], color=hexc("#FFFFFF")),
        ]))
    # Ends of the island rows: tall display boards that block the view of what stands behind them.
    for zr in (4.0, 10.0, 16.0):
        for x in (-10.4, 10.4):
            children.append(box(f"EndBoard{int(zr)}{'W' if x < 0 else 'E'}", [x, 1.3, zr], [0.5, 2.6, 1.6],
                                hexc("#D7CCF5"), role="occluder", layer=OCCLUDER_LAYER, nav="obstacle",
                                collider={"size": [1, 1, 1]},
                                children=[box("Stripe", [0, 0.3, 0], [1.05, 0.05, 1.02], hexc("#FA38D1"))]))
    # Salon corner in the waiting room: three hair desks on the west, two skin capsules on the east.
    for i in range(3):
        children.append(node(f"HairDesk{i}", use="HairDesk", position=[-8.6, DESK_SINK, -13 + 3 * i],
                             rotation=[0, 270, 0]))
    for i in range(2):
        children.append(node(f"SkinCapsule{i}", use="SkinCapsule", position=[8.4, 0, -11 + 4 * i], rotation=[0, 90, 0]))
    children.append(node("SalonSign", position=[-9.8, 2.5, -10], rotation=[0, 270, 0],
                         text={"value": "HAIR SALON", "size": 0.4, "color": hexc("#C2185B")}))
    children.append(node("SkinSign", position=[9.8, 2.5, -9], rotation=[0, 90, 0],
                         text={"value": "SKIN SPA", "size": 0.4, "color": hexc("#7E57C2")}))
    # Ceiling lamps (no light of their own; the scene's light does the lighting).
    for ix in (-8, 0, 8):
        for iz in (2, 10, 18):
            children.append(node(f"Lamp{ix}_{iz}", shape="disc", shader="Unlit", position=[ix, 3.6, iz],
                                 rotation=[180, 0, 0], scale=[1.4, 1, 1.4], color=hexc("#FFF9E8")))
    return node("ShopZone", role="zone", settings={"zone": "shop"}, children=children)


# ---- the stage and the ceremony ----------------------------------------------------------------

STAGE_ORIGIN = [0, 0, 60]
CEREMONY_ORIGIN = [40, 0, 60]
START_CATWALK = [0, 0, -2.5]
PERFORM = [0, 0, 4.0]
END_CATWALK = [2.6, 0, 4.6]


def stage_zone():
    children = [
        node("StageFloor", position=[0, -0.05, 1], scale=[14, 0.1, 14], nav="walkable"),
        box("Runway", [0, 0.01, 1], [2.2, 0.02, 8.4], hexc("#F7B8CF"), outline=False),
        box("RunwayEdgeL", [-1.15, 0.02, 1], [0.1, 0.02, 8.4], hexc("#FFF6D6"), shader="Unlit"),
        box("RunwayEdgeR", [1.15, 0.02, 1], [0.1, 0.02, 8.4], hexc("#FFF6D6"), shader="Unlit"),
        node("PerformSpot", shape="disc", shader="Unlit", position=r3([PERFORM[0], 0.025, PERFORM[2]]),
             scale=[1.8, 1, 1.8], color=hexc("#FFE082")),
        node("StartCatwalkPos", role="point", settings={"name": "startCatwalkPos"}, position=START_CATWALK),
        node("PerformPos", role="point", settings={"name": "performPos"}, position=PERFORM),
        node("EndCatwalkPos", role="point", settings={"name": "endCatwalkPos"}, position=END_CATWALK),
    ]
    for i, z in enumerate([-2, 0, 2, 4]):
        for side in (-1, 1):
            children.append(node(f"Footlight{i}{'L' if side < 0 else 'R'}", shape="sphere", shader="Unlit",
                                 position=[side * 1.35, 0.08, z], scale=[0.14, 0.14, 0.14], color=hexc("#FFF3B0")))
    # Audience benches either side of the runway's front.
    for side in (-1, 1):
        for i in range(3):
            children.append(box(f"Bench{'L' if side < 0 else 'R'}{i}", [side * 5.2, 0.25, 1 + 2.2 * i],
                                [2.6, 0.5, 0.6], hexc("#6D5A8C"), nav="obstacle"))
    return node("StageZone", role="zone", settings={"zone": "stage"}, position=STAGE_ORIGIN, rotation=[0, ZONE_YAW, 0], active=False,
                children=children)


def ceremony_zone():
    podium = [  # rank: (x, height)
        (1, 0.0, 1.2), (2, -1.5, 0.8), (3, 1.5, 0.5),
    ]
    children = [
        box("CeremonyFloor", [0, -0.05, 0], [14, 0.1, 12], hexc("#FCE4EC"), nav="walkable", outline=False),
        box("Backdrop", [0, 4, -4.2], [16, 8, 0.2], hexc("#B39DDB"), outline=False),
        node("Title", position=[0, 5.3, -4.05], rotation=[0, 180, 0],
             text={"value": "STYLE STARS", "size": 0.7, "color": WHITE}),
    ]
    for rank, x, h in podium:
        children.append(box(f"Step{rank}", [x, h / 2, 0], [1.4, h, 1.2], [GOLD, hexc("#E0E0E0"), hexc("#E6B08A")][rank - 1],
                            nav="obstacle",
                            children=[node("Number", position=[0, 0, 0.51], rotation=[0, 180, 0],
                                           scale=[1 / 1.4, 1 / max(h, 0.1), 1],
                                           text={"value": str(rank), "size": 0.45, "color": WHITE})]))
        children.append(node(f"Podium{rank}", role="podium", settings={"rank": str(rank)}, position=[x, h, 0]))
    for rank, x in ((4, -3.4), (5, 3.4), (6, -4.8)):
        children.append(node(f"Podium{rank}", role="podium", settings={"rank": str(rank)}, position=[x, 0, 1.2]))
    # The curtains hang on a holder scaled so that their moves (-0.285 back, 0.15 apart) suit the stage.
    children.append(node("CurtainHolder", position=[0, 0, -0.9], scale=[10, 10, 10], children=[
        node("CurtainLeft", role="curtain", settings={"side": "left"}, position=[0, 0, -0.285], rotation=[0, 180, 0], children=[
            box("Cloth", [0, 0.22, 0], [0.3, 0.44, 0.01], hexc("#C2185B"))]),
        node("CurtainRight", role="curtain", settings={"side": "right"}, position=[0, 0, -0.285], rotation=[0, 180, 0], children=[
            box("Cloth", [0, 0.22, 0.003], [0.3, 0.44, 0.01], hexc("#AD1457"))]),
    ]))
    for i in range(7):
        children.append(node(f"Confetti{i}", shape="sphere", shader="Unlit", position=[-4.5 + 1.5 * i, 4.2 - (i % 3) * 0.5, -3.8],
                             scale=[0.25, 0.25, 0.25], color=hexc(["#FA38D1", "#F2C94C", "#4FC3F7", "#81C784"][i % 4])))
    return node("CeremonyZone", role="zone", settings={"zone": "ceremony"}, position=CEREMONY_ORIGIN,
                rotation=[0, ZONE_YAW, 0], active=False, children=children)


def add(a, b):
    return [x + y for x, y in zip(a, b)]


# The stage and the ceremony are turned half round, so their cameras look north like the shopping
# camera and the scene's one light falls on the faces they see.
ZONE_YAW = 180


def zone_to_world(origin, p):
    q = rotate(euler([0, ZONE_YAW, 0]), p)
    return [round(o + c, 4) for o, c in zip(origin, q)]


def stations():
    main_cam = ([0, 8.0, -7.2], [45, 0, 0])
    cabin = ([0, 1.3, -3.0], [8, 0, 0])
    # The holder takes the station's rotation and the player faces its -z: the close-ups stand in front.
    salon = ([0, 1.35, -1.7], [10, 0, 0])
    skin = ([0, 1.45, -2.6], [8, 0, 0])
    # Holder stations are world poses chosen through the camera they carry (the camera keeps mainCamStat).
    stage_target = zone_to_world(STAGE_ORIGIN, [0, 1.5, -1.0])
    stage_cam = zone_to_world(STAGE_ORIGIN, [0, 2.7, 10.5])
    pre_stage_cam = zone_to_world(STAGE_ORIGIN, [0, 9.0, 20.0])
    stage = holder_for(stage_cam, look_euler(stage_cam, stage_target), main_cam)
    pre_stage = holder_for(pre_stage_cam, look_euler(pre_stage_cam, stage_target), main_cam)
    # The ceremony: the holder is placed in front of the podium, the camera glides on it.
    ceremony_holder = zone_to_world(CEREMONY_ORIGIN, [0, 0, 8])
    pre_ceremony_holder = zone_to_world(CEREMONY_ORIGIN, [0, 0, 11])
    holder_rot = [0, (180 + ZONE_YAW) % 360, 0]
    ceremony_cam = ([0, 2.4, 0.0], [6, 0, 0])
    pre_ceremony_cam = ([0, 4.5, -1.5], [16, 0, 0])
    out = [
        ("mainCamStat", main_cam), ("mainCamCabinStat", cabin), ("mainCamSalonStat", salon),
        ("mainCamSkinSalonStat", skin),
        ("preStageCamHolderStat", pre_stage), ("stageCamHolderStat", stage),
        ("preCeremonyCamHolderStat", (pre_ceremony_holder, holder_rot)),
        ("ceremonyCamHolderStat", (ceremony_holder, holder_rot)),
        ("preCeremonyMainCamStat", pre_ceremony_cam), ("ceremonyMainCamStat", ceremony_cam),
    ]
    return node("Stations", children=[
        node(name, role="station", settings={"name": name}, position=r3(pos), rotation=r3(rot)) for name, (pos, rot) in out
    ])


def main():
    layout = {
        "name": "Store",
        "prefabs": {
            "Shelf0": shelf_prefab(0), "Shelf90": shelf_prefab(90), "Shelf180": shelf_prefab(180),
            "Shelf270": shelf_prefab(270),
            "HairDesk": hair_desk_prefab(), "SkinCapsule": skin_capsule_prefab(),
        },
        "objects": [shop_zone(), stage_zone(), ceremony_zone(), stations()],
    }
    root = os.path.join(os.path.dirname(__file__), "..", "..")
    path = os.path.join(root, "content", "scenes", "store.json")
    with open(path, "w") as f:
        # One object per line keeps the file readable and its diffs small.
        f.write(dumps(layout))
    print(path)


def dumps(value, indent=0):
    pad = " " * indent
    if isinstance(value, dict) and ("children" in value or indent < 4):
        items = []
        for k, v in value.items():
            items.append(f'{pad} {json.dumps(k)}: {dumps(v, indent + 1).lstrip()}')
        return pad + "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list) and value and isinstance(value[0], dict):
        return pad + "[\n" + ",\n".join(dumps(v, indent + 1) for v in value) + "\n" + pad + "]"
    return pad + json.dumps(value, separators=(", ", ": "))


if __name__ == "__main__":
    main()
