#!/usr/bin/env python3
"""Builds the game's low-poly models as glTF 2.0 files (one .gltf each, buffers embedded).

    tools/modelgen/modelgen.py [OUT_DIR]          writes the models (default: content/models)
    tools/modelgen/modelgen.py --check [DIR]      fails if DIR differs from what it would write

Every model is put together from unit shapes (box, cylinder, cone, wedge, ball, gem; for the
firs, a trunk without ends and a cone whose base is fanned from a corner), each on a node of
its own whose scale is the part's size, under joint nodes that the clips turn.
The same seed-free recipe always writes the same bytes, so the files under content/models are
only ever changed by changing this program and running it again.

Space. Parts are placed in the game's own space (x right, y up, z forward, left-handed). The
files are ordinary right-handed glTF: x is mirrored on the way out and triangles keep their
counter-clockwise front; the game's loader mirrors x back.

Materials. A material named "Paint" is the surface the scene's material covers (the form's
skin, the power house's flickering texture); every other material keeps its own colour.

Clips. Each clip is named after the animation state that plays it. "Move" is special: its time
is distance in metres, so the renderer can run it from how far the object went (legs, wheels).
"Idle" loops on its own for models whose object has no state machine. "Collapse" brings a
destroyed building down in the seconds before its object is removed: the parts topple outward
and sink, chunks of rubble fly out (hidden at rest), and at the end nothing stands above ground.
"""

import base64
import json
import math
import os
import struct
import sys

# ------------------------------------------------------------------ maths (game space)


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (
        aw * bx + ax * bw + ay * bz - az * by,
        aw * by - ax * bz + ay * bw + az * bx,
        aw * bz + ax * by - ay * bx + az * bw,
        aw * bw - ax * bx - ay * by - az * bz,
    )


def axis_angle(axis, degrees):
    x, y, z = axis
    n = math.sqrt(x * x + y * y + z * z)
    h = math.radians(degrees) * 0.5
    s = math.sin(h) / n
    return (x * s, y * s, z * s, math.cos(h))


def rx(d):
    return axis_angle((1, 0, 0), d)


def ry(d):
    return axis_angle((0, 1, 0), d)


def rz(d):
    return axis_angle((0, 0, 1), d)


ID = (0.0, 0.0, 0.0, 1.0)


def rot(q, v):
    x, y, z, w = q
    vx, vy, vz = v
    # v + 2w (q x v) + 2 q x (q x v)
    cx, cy, cz = y * vz - z * vy, z * vx - x * vz, x * vy - y * vx
    cx2, cy2, cz2 = y * cz - z * cy, z * cx - x * cz, x * cy - y * cx
    return (vx + 2 * (w * cx + cx2), vy + 2 * (w * cy + cy2), vz + 2 * (w * cz + cz2))


def add(a, b):
    return tuple(p + q for p, q in zip(a, b))


def sub(a, b):
    return tuple(p - q for p, q in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(v):
    n = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / n for c in v)


def lerp(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def slerp(a, b, t):
    d = sum(p * q for p, q in zip(a, b))
    if d < 0:
        b = tuple(-c for c in b)
        d = -d
    if d > 0.9995:
        return norm(lerp(a, b, t))
    th = math.acos(d)
    s = math.sin(th)
    wa, wb = math.sin((1 - t) * th) / s, math.sin(t * th) / s
    return tuple(wa * p + wb * q for p, q in zip(a, b))


# ------------------------------------------------------------------ unit shapes
# Triangles in game space, each corner (position, uv); front faces have cross(b-a, c-a) out.


def quad(a, b, c, d):
    # a b c d go round the face so that cross(b-a, d-a) points out.
    return [((a, (0, 0)), (d, (0, 1)), (b, (1, 0))), ((b, (1, 0)), (d, (0, 1)), (c, (1, 1)))]


def box_tris():
    h = 0.5
    p = lambda x, y, z: (x * h, y * h, z * h)
    faces = [
        (p(1, -1, -1), p(1, -1, 1), p(1, 1, 1), p(1, 1, -1)),  # +x
        (p(-1, -1, 1), p(-1, -1, -1), p(-1, 1, -1), p(-1, 1, 1)),  # -x
        (p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1)),  # +y
        (p(-1, -1, 1), p(1, -1, 1), p(1, -1, -1), p(-1, -1, -1)),  # -y
        (p(1, -1, 1), p(-1, -1, 1), p(-1, 1, 1), p(1, 1, 1)),  # +z
        (p(-1, -1, -1), p(1, -1, -1), p(1, 1, -1), p(-1, 1, -1)),  # -z
    ]
    tris = []
    for f in faces:
        tris += fix(quad(*f))
    return tris


def fix(tris, inside=(0, 0, 0)):
    # Orients every triangle away from a point inside the shape (all unit shapes are convex).
    out = []
    for t in tris:
        a, b, c = (v[0] for v in t)
        centre = tuple((a[i] + b[i] + c[i]) / 3 - inside[i] for i in range(3))
        n = cross(sub(b, a), sub(c, a))
        if sum(n[i] * centre[i] for i in range(3)) < 0:
            t = (t[0], t[2], t[1])
        out.append(t)
    return out


def ring(r, y, n, phase=0.0):
    return [(r * math.sin(2 * math.pi * (i + phase) / n), y, r * math.cos(2 * math.pi * (i + phase) / n))
            for i in range(n)]


def frustum_tris(r_bottom, r_top, n, centre_y=0.0):
    # Along y from -0.5 to 0.5; a radius of 0 makes a point.
    lo, hi = ring(r_bottom, -0.5, n), ring(r_top, 0.5, n)
    tris = []
    for i in range(n):
        j = (i + 1) % n
        u0, u1 = i / n, (i + 1) / n
        if r_bottom > 0 and r_top > 0:
            tris.append(((lo[i], (u0, 0)), (lo[j], (u1, 0)), (hi[j], (u1, 1))))
            tris.append(((lo[i], (u0, 0)), (hi[j], (u1, 1)), (hi[i], (u0, 1))))
        elif r_top == 0:
            tris.append(((lo[i], (u0, 0)), (lo[j], (u1, 0)), ((0, 0.5, 0), (0.5, 1))))
        if r_top > 0:
            tris.append((((0, 0.5, 0), (0.5, 0.5)), (hi[i], (0.5 + 0.5 * hi[i][0] / r_top, 0.5 + 0.5 * hi[i][2] / r_top)),
                         (hi[j], (0.5 + 0.5 * hi[j][0] / r_top, 0.5 + 0.5 * hi[j][2] / r_top))))
        if r_bottom > 0:
            tris.append((((0, -0.5, 0), (0.5, 0.5)), (lo[i], (0.5, 0)), (lo[j], (0.6, 0))))
    return fix(tris)


def side_tris(r_bottom, r_top, n):
    # A frustum's sides only, for a trunk: its foot stands in the ground and its top in the crown,
    # so neither end is ever seen.
    lo, hi = ring(r_bottom, -0.5, n), ring(r_top, 0.5, n)
    tris = []
    for i in range(n):
        j = (i + 1) % n
        u0, u1 = i / n, (i + 1) / n
        tris.append(((lo[i], (u0, 0)), (lo[j], (u1, 0)), (hi[j], (u1, 1))))
        tris.append(((lo[i], (u0, 0)), (hi[j], (u1, 1)), (hi[i], (u0, 1))))
    return fix(tris)


def crown_tris(n):
    # A cone whose base is fanned from one corner: n - 2 triangles instead of n round its middle.
    lo = ring(0.5, -0.5, n)
    tris = [((lo[i], (i / n, 0)), (lo[(i + 1) % n], ((i + 1) / n, 0)), ((0, 0.5, 0), (0.5, 1)))
            for i in range(n)]
    flat = lambda p: (0.5 + p[0], 0.5 + p[2])
    tris += [((lo[0], flat(lo[0])), (lo[i], flat(lo[i])), (lo[i + 1], flat(lo[i + 1])))
             for i in range(1, n - 1)]
    return fix(tris)


def wedge_tris():
    # A box whose top slopes from full height at the back (-z) down to the bottom at the front.
    h = 0.5
    bl, br, fl, fr = (-h, -h, -h), (h, -h, -h), (-h, -h, h), (h, -h, h)
    tl, tr = (-h, h, -h), (h, h, -h)
    tris = quad(bl, br, tr, tl) + quad(fl, fr, br, bl) + quad(tl, tr, fr, fl)
    tris += [((bl, (0, 0)), (fl, (1, 0)), (tl, (0, 1))), ((br, (0, 0)), (fr, (1, 0)), (tr, (0, 1)))]
    return fix(tris, (0, -0.25, -0.2))


def ball_tris(n=8, m=5):
    rows = []
    for k in range(m + 1):
        a = math.pi * k / m
        rows.append(ring(0.5 * math.sin(a), -0.5 * math.cos(a), n, 0.5 * (k % 2)))
    tris = []
    for k in range(m):
        for i in range(n):
            j = (i + 1) % n
            a, b, c, d = rows[k][i], rows[k][j], rows[k + 1][j], rows[k + 1][i]
            uv = lambda kk, ii: (ii / n, kk / m)
            if k > 0:
                tris.append(((a, uv(k, i)), (b, uv(k, i + 1)), (c, uv(k + 1, i + 1))))
            if k < m - 1:
                tris.append(((a, uv(k, i)), (c, uv(k + 1, i + 1)), (d, uv(k + 1, i))))
    return fix(tris)


def gem_tris():
    top, bottom = (0, 0.5, 0), (0, -0.5, 0)
    mid = ring(0.5, 0.0, 6)
    tris = []
    for i in range(6):
        j = (i + 1) % 6
        tris.append(((mid[i], (i / 6, 0.5)), (mid[j], ((i + 1) / 6, 0.5)), (top, (0.5, 1))))
        tris.append(((mid[i], (i / 6, 0.5)), (mid[j], ((i + 1) / 6, 0.5)), (bottom, (0.5, 0))))
    return fix(tris)


SHAPES = {
    "box": box_tris(),
    "cyl": frustum_tris(0.5, 0.5, 12),
    "cyl6": frustum_tris(0.5, 0.5, 6),
    "cone": frustum_tris(0.5, 0.0, 10),
    "taper": frustum_tris(0.5, 0.3, 8),
    "bole": side_tris(0.5, 0.3, 8),
    "bole5": side_tris(0.5, 0.3, 5),
    "crown": crown_tris(10),
    "crown6": crown_tris(6),
    "wedge": wedge_tris(),
    "ball": ball_tris(),
    "gem": gem_tris(),
}

# Base colours (linear-ish, as the game shades them).
COLOURS = {
    "Paint": (0.85, 0.85, 0.85, 1),
    "Dark": (0.13, 0.14, 0.16, 1),
    "Metal": (0.55, 0.58, 0.62, 1),
    "Tyre": (0.07, 0.07, 0.08, 1),
    "Glass": (0.25, 0.45, 0.6, 1),
    "Eye": (0.35, 0.9, 1.0, 1),
    "Lamp": (1.0, 0.93, 0.6, 1),
    "Tail": (0.85, 0.1, 0.08, 1),
    "Horn": (0.86, 0.8, 0.64, 1),
    "Hoof": (0.2, 0.15, 0.12, 1),
    "Concrete": (0.5, 0.5, 0.47, 1),
    "Enemy": (0.55, 0.12, 0.1, 1),
    "Warning": (0.95, 0.7, 0.1, 1),
    "Glow": (0.45, 0.85, 1.0, 1),
    "Army": (0.33, 0.38, 0.22, 1),
    "Skin": (0.85, 0.66, 0.5, 1),
    "Boot": (0.18, 0.14, 0.1, 1),
    "Wood": (0.6, 0.42, 0.22, 1),
    "Plank": (0.45, 0.3, 0.15, 1),
    "Bark": (0.36, 0.24, 0.14, 1),
    "Leaf": (0.2, 0.48, 0.18, 1),
    "Stone": (0.52, 0.5, 0.48, 1),
    "Brick": (0.6, 0.36, 0.28, 1),
}

# ------------------------------------------------------------------ models


class Model:
    def __init__(self, name):
        self.name = name
        self.nodes = []  # dicts: name, parent, t, r, s, part=(shape, material) or None
        self.clips = []  # (name, {node index: {path: [(time, value)]}})

    def joint(self, name, parent=None, t=(0, 0, 0), r=ID):
        self.nodes.append({"name": name, "parent": parent, "t": t, "r": r, "s": None, "part": None})
        return len(self.nodes) - 1

    def part(self, name, parent, shape, material, size, t=(0, 0, 0), r=ID):
        self.nodes.append({"name": name, "parent": parent, "t": t, "r": r, "s": size,
                           "part": (shape, material)})
        return len(self.nodes) - 1

    def find(self, name):
        for i, n in enumerate(self.nodes):
            if n["name"] == name:
                return i
        raise KeyError(self.name + ": no node " + name)

    def clip(self, name, tracks):
        # tracks: {node name: {"rotation"|"translation"|"scale": [(time, value), ...]}}
        self.clips.append((name, {self.find(k): v for k, v in tracks.items()}))

    def world(self, i):
        # (t, r, s) of a node in model space; joints carry no scale.
        n = self.nodes[i]
        if n["parent"] is None:
            return n["t"], n["r"], n["s"]
        pt, pr, _ = self.world(n["parent"])
        return add(pt, rot(pr, n["t"])), qmul(pr, n["r"]), n["s"]


def swing(node_tracks, length, amp, axis=(1, 0, 0), phase=0.0, steps=8, base=ID):
    keys = []
    for k in range(steps + 1):
        t = length * k / steps
        keys.append((t, qmul(base, axis_angle(axis, amp * math.sin(2 * math.pi * (k / steps + phase))))))
    node_tracks["rotation"] = keys
    return node_tracks


def spin(length, axis=(1, 0, 0), turns=1.0, steps=4, sign=1.0):
    return {"rotation": [(length * k / steps, axis_angle(axis, sign * 360.0 * turns * k / steps))
                         for k in range(steps + 1)]}


def keyed(values):
    return {"rotation": values}


# ---- the robot: 2 m tall, origin at its middle (feet at y = -1), as the capsule it replaces


def robot():
    m = Model("Robot")
    root = m.joint("Robot")
    hips = m.joint("Hips", root, (0, 0.05, 0))
    m.part("Pelvis", hips, "box", "Dark", (0.55, 0.22, 0.36))
    torso = m.joint("Torso", hips, (0, 0.12, 0))
    m.part("Chest", torso, "box", "Paint", (0.8, 0.55, 0.46), (0, 0.32, 0))
    m.part("Belly", torso, "taper", "Metal", (0.5, 0.2, 0.36), (0, 0.02, 0), rx(180))
    m.part("Grille", torso, "box", "Dark", (0.44, 0.16, 0.05), (0, 0.28, 0.24))
    m.part("Hood", torso, "wedge", "Paint", (0.7, 0.2, 0.3), (0, 0.5, 0.2))
    m.part("Pack", torso, "box", "Metal", (0.56, 0.44, 0.22), (0, 0.34, -0.32))
    m.part("LampL", torso, "box", "Lamp", (0.12, 0.08, 0.04), (-0.28, 0.12, 0.24))
    m.part("LampR", torso, "box", "Lamp", (0.12, 0.08, 0.04), (0.28, 0.12, 0.24))
    head = m.joint("Head", torso, (0, 0.62, 0))
    m.part("Skull", head, "box", "Paint", (0.34, 0.3, 0.32), (0, 0.14, 0))
    m.part("Visor", head, "box", "Eye", (0.28, 0.08, 0.04), (0, 0.17, 0.165))
    m.part("Crest", head, "box", "Dark", (0.06, 0.12, 0.3), (0, 0.33, 0))
    for side, x in (("L", -1), ("R", 1)):
        sh = m.joint("Shoulder" + side, torso, (0.5 * x, 0.5, 0), rz(-8 * x))
        m.part("Pad" + side, sh, "box", "Paint", (0.28, 0.22, 0.34), (0.06 * x, 0.06, 0))
        m.part("WheelF" + side, sh, "cyl", "Tyre", (0.44, 0.16, 0.44), (0.2 * x, 0.0, 0), rz(90))
        m.part("UpperArm" + side, sh, "box", "Metal", (0.18, 0.42, 0.18), (0.04 * x, -0.24, 0))
        el = m.joint("Elbow" + side, sh, (0.04 * x, -0.46, 0))
        m.part("Forearm" + side, el, "box", "Paint", (0.22, 0.4, 0.24), (0, -0.2, 0))
        m.part("Hand" + side, el, "box", "Dark", (0.16, 0.14, 0.18), (0, -0.46, 0))
        hip = m.joint("Hip" + side, hips, (0.17 * x, -0.05, 0))
        m.part("Thigh" + side, hip, "box", "Metal", (0.2, 0.44, 0.22), (0, -0.22, 0))
        kn = m.joint("Knee" + side, hip, (0, -0.44, 0))
        m.part("Shin" + side, kn, "box", "Paint", (0.26, 0.44, 0.3), (0, -0.22, 0))
        m.part("WheelR" + side, kn, "cyl", "Tyre", (0.44, 0.16, 0.44), (0.17 * x, -0.2, -0.05), rz(90))
        m.part("Foot" + side, kn, "box", "Dark", (0.24, 0.1, 0.38), (0, -0.5, 0.06))
    # A stride of 1.6 m; arms swing against the legs.
    L = 1.6
    m.clip("Move", {
        "HipL": swing({}, L, 28), "HipR": swing({}, L, 28, phase=0.5),
        "KneeL": swing({}, L, 14, phase=0.75, base=rx(14)), "KneeR": swing({}, L, 14, phase=0.25, base=rx(14)),
        "ShoulderL": swing({}, L, 20, phase=0.5, base=rz(8)), "ShoulderR": swing({}, L, 20, base=rz(-8)),
        "Hips": {"translation": [(L * k / 8, (0, 0.05 + 0.03 * abs(math.cos(math.pi * k / 4)), 0)) for k in range(9)]},
    })
    m.clip("Idle", {"Head": {"rotation": [(0, ID), (1.5, ry(12)), (3.0, ID), (4.5, ry(-12)), (6.0, ID)]}})
    m.clip("Hit", {"Torso": keyed([(0, ID), (0.1, rx(-18)), (0.45, ID)]),
                   "Head": keyed([(0, ID), (0.12, rx(-12)), (0.45, ID)])})
    m.clip("Death", {
        "Hips": {"rotation": [(0, ID), (0.4, rx(-30)), (1.1, rx(-88))],
                 "translation": [(0, (0, 0.05, 0)), (0.4, (0, -0.3, -0.1)), (1.1, (0, -0.75, -0.4))]},
        "KneeL": keyed([(0, ID), (0.5, rx(60)), (1.1, rx(10))]),
        "KneeR": keyed([(0, ID), (0.5, rx(70)), (1.1, rx(20))]),
        "ShoulderL": keyed([(0, rz(8)), (1.1, qmul(rz(60), rx(-40)))]),
        "ShoulderR": keyed([(0, rz(-8)), (1.1, qmul(rz(-60), rx(-40)))]),
    })
    return m


# ---- the car: 2 x 1.2 x 4 m, origin at its middle (wheels on y = -0.6)


def car():
    m = Model("Car")
    root = m.joint("Car")
    body = m.joint("Body", root, (0, -0.05, 0))
    m.part("Chest", body, "box", "Paint", (1.9, 0.5, 3.0), (0, -0.05, -0.2))
    m.part("Hood", body, "wedge", "Paint", (1.9, 0.36, 0.9), (0, -0.12, 1.7), ry(0))
    m.part("Pack", body, "box", "Paint", (1.8, 0.3, 0.6), (0, -0.05, -1.75))
    m.part("Skull", body, "box", "Paint", (1.5, 0.45, 1.7), (0, 0.42, -0.45))
    m.part("Visor", body, "wedge", "Glass", (1.44, 0.42, 0.5), (0, 0.42, 0.62), ry(180))
    m.part("Crest", body, "box", "Glass", (1.46, 0.3, 0.05), (0, 0.44, -1.3))
    m.part("Grille", body, "box", "Dark", (1.2, 0.2, 0.05), (0, -0.12, 2.13))
    m.part("Belly", body, "box", "Dark", (1.7, 0.14, 3.8), (0, -0.35, 0))
    m.part("Pelvis", body, "box", "Dark", (1.9, 0.16, 0.1), (0, -0.18, -2.03))
    m.part("LampL", body, "box", "Lamp", (0.34, 0.12, 0.05), (-0.7, -0.02, 2.13))
    m.part("LampR", body, "box", "Lamp", (0.34, 0.12, 0.05), (0.7, -0.02, 2.13))
    m.part("TailL", body, "box", "Tail", (0.36, 0.12, 0.05), (-0.72, 0.0, -2.06))
    m.part("TailR", body, "box", "Tail", (0.36, 0.12, 0.05), (0.72, 0.0, -2.06))
    for side, x in (("L", -1), ("R", 1)):
        for axle, z in (("F", 1.25), ("R", -1.25)):
            w = m.joint("Axle" + axle + side, root, (0.86 * x, -0.22, z))
            m.part("Wheel" + axle + side, w, "cyl", "Tyre", (0.76, 0.3, 0.76), (0, 0, 0), rz(90))
            m.part("Hub" + axle + side, w, "cyl6", "Metal", (0.36, 0.32, 0.36), (0, 0, 0), rz(90))
    # Clip time in metres: one turn of a 0.76 m wheel.
    turn = math.pi * 0.76
    m.clip("Move", {"Axle" + a + s: spin(turn) for a in "FR" for s in "LR"})
    return m


# ---- the deer: 0.8 x 1.4 x 2 m, origin at its middle (hooves on y = -0.7)


def deer():
    m = Model("Deer")
    root = m.joint("Deer")
    body = m.joint("Body", root, (0, 0.12, 0))
    m.part("Chest", body, "box", "Paint", (0.62, 0.5, 1.2), (0, 0, 0.1))
    m.part("Pelvis", body, "box", "Paint", (0.56, 0.46, 0.5), (0, 0.02, -0.6))
    m.part("Belly", body, "box", "Horn", (0.5, 0.12, 1.1), (0, -0.26, 0.0))
    m.part("Pack", body, "cone", "Horn", (0.14, 0.22, 0.14), (0, 0.12, -0.9), rx(-120))
    neck = m.joint("Neck", body, (0, 0.2, 0.6), rx(-35))
    m.part("Grille", neck, "box", "Paint", (0.26, 0.55, 0.3), (0, 0.22, 0))
    head = m.joint("Head", neck, (0, 0.5, 0), rx(35))
    m.part("Skull", head, "box", "Paint", (0.3, 0.28, 0.5), (0, 0.06, 0.12))
    m.part("Visor", head, "box", "Dark", (0.18, 0.1, 0.08), (0, 0.0, 0.4))
    m.part("LampL", head, "box", "Dark", (0.05, 0.06, 0.06), (-0.15, 0.1, 0.2))
    m.part("LampR", head, "box", "Dark", (0.05, 0.06, 0.06), (0.15, 0.1, 0.2))
    m.part("Crest", head, "box", "Horn", (0.5, 0.06, 0.06), (0, 0.26, 0.0))
    for side, x in (("L", -1), ("R", 1)):
        m.part("Ear" + side, head, "box", "Paint", (0.18, 0.06, 0.1), (0.2 * x, 0.2, -0.04), rz(-20 * x))
        a = m.joint("Antler" + side, head, (0.12 * x, 0.22, 0.0), rz(-25 * x))
        m.part("Beam" + side, a, "cyl6", "Horn", (0.05, 0.5, 0.05), (0, 0.25, 0))
        m.part("Tine" + side, a, "cyl6", "Horn", (0.04, 0.26, 0.04), (0.06 * x, 0.3, 0.06), rx(40))
        m.part("Tip" + side, a, "cyl6", "Horn", (0.04, 0.22, 0.04), (-0.04 * x, 0.45, -0.05), rx(-35))
        for end, z, upper, lower, hoof in (("F", 0.5, "UpperArm", "Forearm", "Hand"),
                                           ("R", -0.6, "Thigh", "Shin", "Foot")):
            hip = m.joint("Leg" + end + side, body, (0.2 * x, -0.15, z))
            m.part(upper + side, hip, "box", "Paint", (0.14, 0.36, 0.16), (0, -0.16, 0))
            kn = m.joint("Knee" + end + side, hip, (0, -0.34, 0))
            m.part(lower + side, kn, "box", "Paint", (0.1, 0.36, 0.1), (0, -0.16, 0))
            m.part(hoof + side, kn, "box", "Hoof", (0.12, 0.08, 0.14), (0, -0.36, 0.02))
    L = 1.4  # a trot's stride
    m.clip("Move", {
        "LegFL": swing({}, L, 30), "LegRR": swing({}, L, 30), "LegFR": swing({}, L, 30, phase=0.5),
        "LegRL": swing({}, L, 30, phase=0.5),
        "KneeFL": swing({}, L, 20, phase=0.25, base=rx(-15)), "KneeFR": swing({}, L, 20, phase=0.75, base=rx(-15)),
        "KneeRL": swing({}, L, 20, phase=0.75, base=rx(15)), "KneeRR": swing({}, L, 20, phase=0.25, base=rx(15)),
        "Neck": swing({}, L / 2, 5, base=rx(-35)),
    })
    m.clip("Idle", {"Neck": keyed([(0, rx(-35)), (2, rx(-30)), (2.5, rx(20)), (3.5, rx(20)), (4, rx(-35)), (6, rx(-35))])})
    m.clip("Hit", {"Body": keyed([(0, ID), (0.1, rz(10)), (0.45, ID)])})
    m.clip("Death", {"Body": {"rotation": [(0, ID), (1.0, rz(88))],
                              "translation": [(0, (0, 0.12, 0)), (1.0, (0, -0.38, 0))]},
                     "Neck": keyed([(0, rx(-35)), (1.0, rx(10))])})
    return m


# ---- the change models: every part of the robot flies to its place in the car or the deer


def change(name, a, b, there, back, length, b_lift=0.0):
    # a, b: the two rigs; there/back: clip names (a to b, b to a). Parts of one rig only grow
    # out of, or shrink into, the middle of the machine.
    m = Model(name)
    root = m.joint(name)
    names = []
    for rig in (a, b):
        for n in rig.nodes:
            if n["part"] and n["name"] not in names:
                names.append(n["name"])

    def pose(rig, part):
        try:
            i = rig.find(part)
        except KeyError:
            return None
        t, r, sz = rig.world(i)
        if rig is b:
            t = add(t, (0, b_lift, 0))
        return (t, r, sz, rig.nodes[i]["part"])

    # A part the two rigs shape or colour differently is two parts: one shrinks away where the
    # other grows.
    pieces = []  # (node name, (shape, material), pose in a, pose in b)
    for part in names:
        pa, pb = pose(a, part), pose(b, part)
        tiny = (0.001, 0.001, 0.001)
        if pa and pb and pa[3] != pb[3]:
            pieces.append((part, pa[3], pa[:3], (pb[0], pb[1], tiny)))
            pieces.append((part + "~", pb[3], (pa[0], pa[1], tiny), pb[:3]))
        elif pa and pb:
            pieces.append((part, pa[3], pa[:3], pb[:3]))
        elif pa:
            pieces.append((part, pa[3], pa[:3], ((0, 0, 0), pa[1], tiny)))
        else:
            pieces.append((part, pb[3], ((0, 0, 0), pb[1], tiny), pb[:3]))
    order = sorted(range(len(pieces)), key=lambda i: min(pieces[i][2][0][1], pieces[i][3][0][1]))
    there_tracks, back_tracks = {}, {}
    for k, (part, shape_mat, (ta, ra, sa), (tb, rb, sb)) in enumerate(pieces):
        m.part(part, root, shape_mat[0], shape_mat[1], sa, ta, ra)
        # Each part moves in its own slice of the clip, lower parts first, along an arc.
        rank = order.index(k) / max(1, len(order) - 1)
        start, end = 0.08 + 0.4 * rank, 0.55 + 0.37 * rank
        lift = (0, 0.5 + 0.3 * (k % 3) * 0.5, 0)

        def track(t0, r0, s0, t1, r1, s1):
            keys_t, keys_r, keys_s = [], [], []
            for at in (0.0, start, (start + end) / 2, end, 1.0):
                u = 0.0 if at <= start else 1.0 if at >= end else (at - start) / (end - start)
                e = u * u * (3 - 2 * u)
                pos = lerp(t0, t1, e)
                if 0 < u < 1:
                    pos = add(pos, tuple(c * math.sin(math.pi * u) for c in lift))
                keys_t.append((at * length, pos))
                keys_r.append((at * length, slerp(r0, r1, e)))
                keys_s.append((at * length, lerp(s0, s1, e)))
            return {"translation": keys_t, "rotation": keys_r, "scale": keys_s}

        there_tracks[part] = track(ta, ra, sa, tb, rb, sb)
        back_tracks[part] = track(tb, rb, sb, ta, ra, sa)
    m.clip(there, there_tracks)
    m.clip(back, back_tracks)
    return m


# ---- the gatling gun: mount, body ("GunBody") and barrels ("Barrel")


def gatling():
    m = Model("GatlingGun")
    root = m.joint("GatlingGun")
    mount = m.joint("Mount", root, (0, 0, 0))
    m.part("Base", mount, "cyl", "Dark", (0.36, 0.12, 0.36), (0, 0.06, 0))
    m.part("Post", mount, "box", "Metal", (0.1, 0.4, 0.1), (0, 0.3, 0))
    body = m.joint("GunBody", mount, (0, 0.5, 0))
    m.part("Housing", body, "box", "Dark", (0.28, 0.26, 0.5), (0, 0, 0))
    m.part("Drum", body, "cyl", "Metal", (0.3, 0.2, 0.3), (0.22, 0, -0.05), rz(90))
    barrel = m.joint("Barrel", body, (0, 0, 0.25))
    m.part("Collar", barrel, "cyl6", "Metal", (0.24, 0.08, 0.24), (0, 0, 0.05), rx(90))
    for i in range(6):
        a = 2 * math.pi * i / 6
        m.part("Tube%d" % i, barrel, "cyl6", "Metal", (0.05, 0.75, 0.05),
               (0.07 * math.cos(a), 0.07 * math.sin(a), 0.4), rx(90))
    m.part("Muzzle", barrel, "cyl6", "Dark", (0.22, 0.06, 0.22), (0, 0, 0.7), rx(90))
    # Folded away: lying flat in the back, small. Raised: up and facing forward.
    down = {"translation": (0, -0.25, -0.2), "rotation": rx(-90), "scale": (0.2, 0.2, 0.2)}
    up = {"translation": (0, 0, 0), "rotation": ID, "scale": (1, 1, 1)}

    def move(frm, to, length=1.5):
        tracks = {}
        for path in ("translation", "rotation", "scale"):
            mid = slerp(frm[path], to[path], 0.5) if path == "rotation" else lerp(frm[path], to[path], 0.5)
            tracks[path] = [(0, frm[path]), (length * 0.5, mid), (length, to[path])]
        return {"Mount": tracks}

    for bring, back in (("BringGun", "TakeBackGun"), ("DeerGunBring", "DeerGunBack"),
                        ("BringCarGun", "BackCarGun")):
        m.clip(bring, move(down, up))
        m.clip(back, move(up, down))
    # The rest pose is folded away until a bring-out plays.
    mi = m.find("Mount")
    m.nodes[mi]["t"], m.nodes[mi]["r"] = down["translation"], down["rotation"]
    m.nodes[mi]["s_joint"] = down["scale"]
    return m


# ---- enemies


def soldier():
    # 1.8 m, origin at the feet.
    m = Model("Soldier")
    root = m.joint("Soldier")
    hips = m.joint("Hips", root, (0, 0.95, 0))
    m.part("Pelvis", hips, "box", "Army", (0.34, 0.18, 0.22))
    torso = m.joint("Torso", hips, (0, 0.08, 0))
    m.part("Chest", torso, "box", "Army", (0.42, 0.5, 0.24), (0, 0.26, 0))
    m.part("Vest", torso, "box", "Dark", (0.44, 0.3, 0.26), (0, 0.3, 0))
    m.part("Belt", torso, "box", "Boot", (0.4, 0.06, 0.25), (0, 0.02, 0))
    head = m.joint("Head", torso, (0, 0.55, 0))
    m.part("Face", head, "box", "Skin", (0.2, 0.22, 0.2), (0, 0.12, 0))
    m.part("Helmet", head, "taper", "Army", (0.28, 0.14, 0.28), (0, 0.24, 0))
    m.part("Goggles", head, "box", "Dark", (0.18, 0.05, 0.03), (0, 0.15, 0.1))
    for side, x in (("L", -1), ("R", 1)):
        sh = m.joint("Shoulder" + side, torso, (0.26 * x, 0.46, 0))
        m.part("Arm" + side, sh, "box", "Army", (0.11, 0.32, 0.11), (0, -0.15, 0))
        el = m.joint("Elbow" + side, sh, (0, -0.3, 0), rx(-70))
        m.part("Lower" + side, el, "box", "Army", (0.1, 0.28, 0.1), (0, -0.13, 0))
        m.part("Glove" + side, el, "box", "Dark", (0.09, 0.08, 0.09), (0, -0.3, 0))
        hip = m.joint("Hip" + side, hips, (0.1 * x, -0.05, 0))
        m.part("Thigh" + side, hip, "box", "Army", (0.14, 0.44, 0.15), (0, -0.22, 0))
        kn = m.joint("Knee" + side, hip, (0, -0.44, 0))
        m.part("Shin" + side, kn, "box", "Army", (0.12, 0.4, 0.13), (0, -0.2, 0))
        m.part("Boot" + side, kn, "box", "Boot", (0.13, 0.1, 0.24), (0, -0.42, 0.04))
    rifle = m.joint("Rifle", torso, (0.12, 0.3, 0.26))
    m.part("Stock", rifle, "box", "Dark", (0.07, 0.12, 0.55), (0, 0, 0.05))
    m.part("Gun", rifle, "cyl6", "Metal", (0.04, 0.3, 0.04), (0, 0.02, 0.45), rx(90))
    m.part("Mag", rifle, "box", "Dark", (0.05, 0.16, 0.07), (0, -0.1, 0.12))
    run = 0.7
    m.clip("Run", {
        "HipL": swing({}, run, 40), "HipR": swing({}, run, 40, phase=0.5),
        "KneeL": swing({}, run, 25, phase=0.75, base=rx(30)), "KneeR": swing({}, run, 25, phase=0.25, base=rx(30)),
        "Torso": {"rotation": [(0, rx(12)), (run, rx(12))]},
        "Hips": {"translation": [(run * k / 8, (0, 0.95 + 0.04 * abs(math.cos(math.pi * k / 4)), 0)) for k in range(9)]},
    })
    m.clip("Move", {"HipL": swing({}, 1.4, 40), "HipR": swing({}, 1.4, 40, phase=0.5)})
    m.clip("Idle", {"Torso": keyed([(0, ID), (1.0, rx(3)), (2.0, ID)])})
    m.clip("Shoot", {"Rifle": {"translation": [(0, (0.12, 0.3, 0.26)), (0.05, (0.12, 0.31, 0.18)), (0.25, (0.12, 0.3, 0.26))]},
                     "Torso": keyed([(0, ry(-10)), (0.05, qmul(ry(-10), rx(-4))), (0.25, ry(-10))])})
    m.clip("Die", {
        "Hips": {"rotation": [(0, ID), (0.3, rx(-20)), (1.0, rx(-85))],
                 "translation": [(0, (0, 0.95, 0)), (0.4, (0, 0.6, -0.2)), (1.0, (0, 0.16, -0.7))]},
        "KneeL": keyed([(0, ID), (0.4, rx(70)), (1.0, rx(10))]),
        "ShoulderR": keyed([(0, ID), (1.0, rz(-80))]),
    })
    return m


def drone():
    # A quad rotor craft, origin at its middle.
    m = Model("Drone")
    root = m.joint("Drone")
    body = m.joint("Body", root)
    m.part("Hull", body, "box", "Enemy", (0.8, 0.3, 1.0))
    m.part("Dome", body, "ball", "Dark", (0.5, 0.3, 0.6), (0, 0.16, 0.1))
    m.part("Eye", body, "box", "Tail", (0.3, 0.08, 0.04), (0, 0.02, 0.51))
    m.part("Pod", body, "box", "Metal", (0.18, 0.16, 0.5), (0, -0.22, 0.2))
    rotors = []
    for i, (x, z) in enumerate(((-1, 1), (1, 1), (-1, -1), (1, -1))):
        arm = m.joint("Arm%d" % i, body, (0.55 * x, 0.05, 0.55 * z))
        m.part("Strut%d" % i, body, "box", "Dark", (0.78, 0.06, 0.08), (0.28 * x, 0.05, 0.28 * z), ry(45 * x * z))
        m.part("Motor%d" % i, arm, "cyl", "Metal", (0.14, 0.14, 0.14), (0, 0.05, 0))
        r = m.joint("Rotor%d" % i, arm, (0, 0.14, 0))
        m.part("Blade%da" % i, r, "box", "Dark", (0.7, 0.02, 0.08))
        m.part("Blade%db" % i, r, "box", "Dark", (0.08, 0.02, 0.7))
        rotors.append(("Rotor%d" % i, i % 2))
    tracks = {n: spin(0.25, (0, 1, 0), sign=1 if d else -1) for n, d in rotors}
    tracks["Body"] = {"translation": [(0, (0, 0, 0)), (0.125, (0, 0.03, 0)), (0.25, (0, 0, 0))]}
    m.clip("Idle", tracks)
    return m


# ---- destruction: a building's "Collapse" clip


COLLAPSE_LENGTH = 3.9  # the object is removed 4 s after its bar empties


def collapse(m, chunk_material, chunks=10, length=COLLAPSE_LENGTH):
    # Every part and joint right under the root topples away from the middle after a short,
    # staggered wait, drops to the ground and sinks; higher parts wait longer, as if the lower
    # ones gave way under them. Chunks of rubble, hidden at rest, are thrown out on arcs.
    root = m.nodes.index(next(n for n in m.nodes if n["parent"] is None))
    top = max(n["t"][1] for n in m.nodes if n["parent"] == root) or 1.0
    tracks = {}
    for i, n in enumerate(m.nodes):
        if n["parent"] != root:
            continue
        t, r = n["t"], n["r"]
        x, y, z = t
        d = math.hypot(x, z)
        # Parts on the middle line fall to a side of their own, the same on every run.
        out = (x / d, 0.0, z / d) if d > 0.3 else (math.sin(i * 2.4), 0.0, math.cos(i * 2.4))
        tilt_axis = norm(cross((0, 1, 0), out))
        wait = 0.1 + 0.45 * (y / top) + 0.05 * (i % 3)
        fall = wait + 0.8
        lie = max(0.25, y * 0.12)  # its centre on the heap
        keys_t = [(0, t), (wait, t),
                  (fall, (x + out[0] * (0.6 + 0.15 * y), lie + 0.3, z + out[2] * (0.6 + 0.15 * y))),
                  (2.6, (x + out[0] * (0.9 + 0.2 * y), lie, z + out[2] * (0.9 + 0.2 * y))),
                  (length, (x + out[0] * (0.9 + 0.2 * y), lie - 3.5 - y * 0.3, z + out[2] * (0.9 + 0.2 * y)))]
        keys_r = [(0, r), (wait, r), (fall, qmul(axis_angle(tilt_axis, 35 + 7 * (i % 4)), r)),
                  (length, qmul(axis_angle(tilt_axis, 70 + 5 * (i % 3)), r))]
        tracks[n["name"]] = {"translation": keys_t, "rotation": keys_r}
    hidden = (0.001, 0.001, 0.001)
    for k in range(chunks):
        a = 2 * math.pi * (k + 0.5) / chunks
        size = (0.5 + 0.25 * (k % 3), 0.4 + 0.2 * (k % 2), 0.5 + 0.2 * ((k + 1) % 3))
        start = (0.0, 1.5 + 0.4 * (k % 4), 0.0)
        name = "Rubble%d" % k
        m.part(name, root, "box", chunk_material, hidden, start)
        reach = 4.0 + 1.2 * (k % 3)
        lift = 3.0 + 1.0 * (k % 2)
        keys_t, keys_s = [(0, start), (0.05, start)], [(0, hidden), (0.04, hidden), (0.05, size)]
        flight = 1.1
        for step in range(1, 6):
            f = step / 5
            keys_t.append((0.05 + flight * f, (math.sin(a) * reach * f,
                                               start[1] + lift * 4 * f * (1 - f) - start[1] * f + 0.25,
                                               math.cos(a) * reach * f)))
        rest = (math.sin(a) * reach, 0.25, math.cos(a) * reach)
        keys_t += [(2.8, rest), (length, (rest[0], -0.8, rest[2]))]
        spin_keys = [(0, ID), (0.05 + flight, axis_angle((math.cos(a), 0.3, -math.sin(a)), 200 + 40 * k)),
                     (length, axis_angle((math.cos(a), 0.3, -math.sin(a)), 200 + 40 * k))]
        tracks[name] = {"translation": keys_t, "rotation": spin_keys, "scale": keys_s}
    m.clip("Collapse", tracks)


def enemy_building():
    # A command bunker, 6 x 6 m, origin on the ground. "EnemyBuilding" raises its dish.
    m = Model("EnemyBuilding")
    root = m.joint("EnemyBuilding")
    m.part("Base", root, "box", "Concrete", (6, 2.5, 6), (0, 1.25, 0))
    m.part("Band", root, "box", "Enemy", (6.1, 0.4, 6.1), (0, 2.1, 0))
    m.part("Door", root, "box", "Dark", (1.6, 1.8, 0.1), (0, 0.9, 3.01))
    m.part("Stripe", root, "box", "Warning", (1.9, 0.14, 0.12), (0, 1.9, 3.02))
    for i, x in enumerate((-2.2, 2.2)):
        m.part("Window%d" % i, root, "box", "Tail", (0.9, 0.3, 0.1), (x, 1.6, 3.01))
    m.part("Tower", root, "box", "Concrete", (2.6, 2.2, 2.6), (0, 3.6, -0.6))
    m.part("Slit", root, "box", "Tail", (2.0, 0.25, 0.1), (0, 4.0, 0.71))
    m.part("Roof", root, "wedge", "Enemy", (2.8, 0.5, 2.8), (0, 4.95, -0.6), ry(180))
    for i, (x, z) in enumerate(((-2.7, -2.7), (2.7, -2.7), (-2.7, 2.7), (2.7, 2.7))):
        m.part("Pillar%d" % i, root, "box", "Enemy", (0.6, 2.9, 0.6), (x, 1.45, z))
    mast = m.joint("Mast", root, (0, 5.2, -0.6))
    m.part("Pole", mast, "cyl6", "Metal", (0.12, 1.6, 0.12), (0, 0.8, 0))
    dish = m.joint("Dish", mast, (0, 1.6, 0), rx(-60))
    m.part("Plate", dish, "taper", "Metal", (1.4, 0.2, 1.4), (0, 0.1, 0), rx(180))
    m.part("Horn", dish, "cone", "Tail", (0.16, 0.5, 0.16), (0, 0.35, 0))
    m.clip("EnemyBuilding", {
        "Mast": {"translation": [(0, (0, 5.2, -0.6)), (0.6, (0, 5.7, -0.6)), (2.0, (0, 5.7, -0.6))]},
        "Dish": {"rotation": [(0, rx(-60)), (0.6, rx(-20)), (1.3, qmul(ry(180), rx(-20))), (2.0, qmul(ry(360), rx(-20)))]},
    })
    m.clip("Idle", {"Dish": {"rotation": [(0, rx(-60)), (4, qmul(ry(180), rx(-60))), (8, qmul(ry(360), rx(-60)))]}})
    collapse(m, "Concrete")
    return m


def teleporter():
    # A portal ring on a platform, origin on the ground.
    m = Model("TelePorter")
    root = m.joint("TelePorter")
    m.part("Deck", root, "cyl", "Concrete", (6, 0.6, 6), (0, 0.3, 0))
    m.part("Rim", root, "cyl", "Enemy", (6.2, 0.16, 6.2), (0, 0.62, 0))
    m.part("Pad", root, "cyl", "Glow", (3.2, 0.1, 3.2), (0, 0.67, 0))
    for i, x in enumerate((-2.4, 2.4)):
        m.part("Pylon%d" % i, root, "box", "Dark", (0.6, 5.0, 0.8), (x, 3.0, 0))
        m.part("Cap%d" % i, root, "wedge", "Enemy", (0.8, 0.6, 1.0), (x, 5.8, 0))
    ring_j = m.joint("Ring", root, (0, 3.4, 0))
    for i in range(12):
        a = 2 * math.pi * i / 12
        m.part("Seg%d" % i, ring_j, "box", "Glow" if i % 3 == 0 else "Metal", (0.95, 0.3, 0.4),
               (1.9 * math.sin(a), 1.9 * math.cos(a), 0), rz(-math.degrees(a) + 90))
    core = m.joint("Core", ring_j)
    m.part("Orb", core, "gem", "Glow", (0.9, 1.4, 0.9))
    m.clip("Idle", {"Ring": spin(6, (0, 0, 1)), "Core": spin(2, (0, 1, 0))})
    m.clip("EnemyBuilding", {"Ring": spin(1.0, (0, 0, 1), turns=2), "Core": spin(1.0, (0, 1, 0), turns=3)})
    return m


def power_house():
    # A generator hall with two cooling towers, origin on the ground. "Paint" is the material
    # the power house flickers.
    m = Model("PowerHouse")
    root = m.joint("PowerHouse")
    m.part("Hall", root, "box", "Brick", (7, 3, 4), (0, 1.5, 0))
    m.part("Roof", root, "wedge", "Dark", (7.2, 1.0, 2.1), (0, 3.5, 1.0), ry(180))
    m.part("Roof2", root, "wedge", "Dark", (7.2, 1.0, 2.1), (0, 3.5, -1.0))
    m.part("Core", root, "box", "Paint", (2.0, 1.8, 0.2), (0, 1.2, 2.05))
    for i, x in enumerate((-2.2, 2.2)):
        m.part("Tower%d" % i, root, "taper", "Concrete", (2.0, 5.0, 2.0), (x, 2.5, -3.4), rx(180))
        m.part("Glow%d" % i, root, "cyl", "Paint", (1.3, 0.2, 1.3), (x, 5.05, -3.4))
    for i, x in enumerate((-3.0, -1.8, 1.8, 3.0)):
        m.part("Coil%d" % i, root, "cyl6", "Paint", (0.4, 1.4, 0.4), (x, 3.8, 1.8))
        m.part("Cap%d" % i, root, "cyl6", "Metal", (0.5, 0.12, 0.5), (x, 4.55, 1.8))
    collapse(m, "Brick")
    return m


def power_up():
    # A pickup: a glowing gem in a turning ring, origin at its middle (1 m across).
    m = Model("PowerUp")
    root = m.joint("PowerUp")
    spinner = m.joint("Spinner", root)
    m.part("Gem", spinner, "gem", "Paint", (0.55, 0.8, 0.55))
    ring_j = m.joint("Halo", root, (0, 0, 0), rx(70))
    for i in range(8):
        a = 2 * math.pi * i / 8
        m.part("Bead%d" % i, ring_j, "box", "Glow", (0.3, 0.07, 0.1),
               (0.45 * math.sin(a), 0, 0.45 * math.cos(a)), ry(math.degrees(a) + 90))
    m.clip("Idle", {
        "Spinner": {"rotation": spin(2, (0, 1, 0))["rotation"],
                    "translation": [(0, (0, 0, 0)), (1, (0, 0.12, 0)), (2, (0, 0, 0))]},
        "Halo": {"rotation": [(2 * k / 4, qmul(ry(-90 * k), rx(70))) for k in range(5)]},
    })
    return m


# ---- props (origin on the ground)


def crate():
    m = Model("Crate")
    root = m.joint("Crate")
    m.part("Box", root, "box", "Wood", (1, 1, 1), (0, 0.5, 0))
    for i, (x, z) in enumerate(((-0.47, -0.47), (0.47, -0.47), (-0.47, 0.47), (0.47, 0.47))):
        m.part("Post%d" % i, root, "box", "Plank", (0.1, 1.02, 0.1), (x, 0.5, z))
    for i, y in enumerate((0.06, 0.94)):
        m.part("BandX%d" % i, root, "box", "Plank", (1.04, 0.12, 1.04), (0, y, 0))
    m.part("Cross", root, "box", "Plank", (1.03, 0.12, 1.3), (0, 0.5, 0), rx(45))
    return m


def wall():
    m = Model("Wall")
    root = m.joint("Wall")
    m.part("Body", root, "box", "Concrete", (4, 2, 0.5), (0, 1, 0))
    m.part("Top", root, "box", "Stone", (4.1, 0.2, 0.6), (0, 2.1, 0))
    for i, x in enumerate((-1.35, 0, 1.35)):
        m.part("Joint%d" % i, root, "box", "Dark", (0.05, 1.9, 0.52), (x, 1, 0))
    return m


# A fir's three crowns: height of the middle, width, height.
FIR_CROWNS = ((2.2, 2.6, 1.8), (3.3, 2.0, 1.6), (4.3, 1.3, 1.4))


def fir(name, bole, crown, bole_sides, crown_sides):
    m = Model(name)
    root = m.joint(name)
    b = 0.5 * widen(bole_sides, 8)
    m.part("Trunk", root, bole, "Bark", (b, 2.2, b), (0, 1.1, 0))
    for i, (y, w, h) in enumerate(FIR_CROWNS):
        w *= widen(crown_sides, 10)
        m.part("Crown%d" % i, root, crown, "Leaf", (w, h, w), (0, y, 0), ry(20 * i))
    return m


def widen(sides, round_sides):
    # A shape on fewer sides stands a little further out, so that on average over the ways it
    # can be seen it is as wide as the rounder one.
    if sides == round_sides:
        return 1.0
    return round_sides * math.sin(math.pi / round_sides) / (sides * math.sin(math.pi / sides))


def tree():
    return fir("Tree", "bole", "crown", 8, 10)


def far_tree():
    # The same fir for the woods beyond a place's rim, seen only from tens of metres and more,
    # most of it through the fog: five sides to the trunk and six to each crown, some 40
    # triangles where the near one has 70.
    return fir("FarTree", "bole5", "crown6", 5, 6)


def fence():
    # 4 m of wooden fence: two posts and three rails, standing on its origin along x.
    m = Model("Fence")
    root = m.joint("Fence")
    for i, x in enumerate((-1.9, 1.9)):
        m.part("Post%d" % i, root, "box", "Plank", (0.16, 1.3, 0.16), (x, 0.65, 0))
    for i, y in enumerate((0.35, 0.75, 1.1)):
        m.part("Rail%d" % i, root, "box", "Wood", (4.0, 0.12, 0.06), (0, y, 0.06))
    return m


def lamp_post():
    # A street lamp, 5 m tall, its arm and lamp reaching out along +z.
    m = Model("LampPost")
    root = m.joint("LampPost")
    m.part("Foot", root, "cyl6", "Concrete", (0.4, 0.3, 0.4), (0, 0.15, 0))
    m.part("Pole", root, "cyl6", "Metal", (0.14, 4.8, 0.14), (0, 2.7, 0))
    m.part("Arm", root, "box", "Metal", (0.08, 0.08, 1.0), (0, 5.0, 0.45))
    m.part("Head", root, "box", "Dark", (0.32, 0.14, 0.5), (0, 4.92, 0.95))
    m.part("Lamp", root, "box", "Lamp", (0.24, 0.04, 0.4), (0, 4.84, 0.95))
    return m


def rock():
    m = Model("Rock")
    root = m.joint("Rock")
    m.part("Big", root, "ball", "Stone", (1.8, 1.1, 1.5), (0, 0.45, 0), qmul(ry(20), rz(8)))
    m.part("Small", root, "ball", "Stone", (0.9, 0.6, 0.8), (0.9, 0.25, 0.4), ry(-30))
    return m


# ------------------------------------------------------------------ glTF writing


def mirror_v(v):
    return (-v[0], v[1], v[2])


def mirror_q(q):
    return (q[0], -q[1], -q[2], q[3])


def r5(x):
    v = round(float(x), 5)
    return 0.0 if v == 0 else v


class Writer:
    def __init__(self):
        self.bin = bytearray()
        self.views = []
        self.accessors = []

    def _view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.views.append(view)
        return len(self.views) - 1

    def floats(self, rows, kind, target=None, minmax=False):
        flat = [float(c) for row in rows for c in (row if isinstance(row, (tuple, list)) else (row,))]
        view = self._view(struct.pack("<%df" % len(flat), *flat), target)
        acc = {"bufferView": view, "componentType": 5126, "count": len(rows), "type": kind}
        if minmax:
            width = len(flat) // len(rows)
            acc["min"] = [r5(min(flat[i::width])) for i in range(width)]
            acc["max"] = [r5(max(flat[i::width])) for i in range(width)]
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def indices(self, values):
        view = self._view(struct.pack("<%dH" % len(values), *values), 34963)
        self.accessors.append({"bufferView": view, "componentType": 5123, "count": len(values),
                               "type": "SCALAR"})
        return len(self.accessors) - 1


def write(model, path):
    w = Writer()
    materials, material_index = [], {}
    meshes, mesh_index = [], {}
    nodes = []
    for n in model.nodes:
        node = {"name": n["name"]}
        t, r = n["t"], n["r"]
        s = n["s"] if n["s"] is not None else n.get("s_joint")
        if any(abs(c) > 1e-9 for c in t):
            node["translation"] = [r5(c) for c in mirror_v(t)]
        if r != ID:
            node["rotation"] = [r5(c) for c in mirror_q(r)]
        if s is not None and tuple(s) != (1, 1, 1):
            node["scale"] = [r5(c) for c in s]
        if n["part"]:
            key = n["part"]
            if key not in mesh_index:
                shape, mat = key
                if mat not in material_index:
                    material_index[mat] = len(materials)
                    c = COLOURS[mat]
                    materials.append({"name": mat, "pbrMetallicRoughness": {
                        "baseColorFactor": [r5(x) for x in c], "metallicFactor": 0.0,
                        "roughnessFactor": 0.9}})
                pos, nrm, uvs, idx = [], [], [], []
                for tri in SHAPES[shape]:
                    a, b, c = (v[0] for v in tri)
                    fn = norm(cross(sub(b, a), sub(c, a)))
                    # Mirrored, so the corners go the other way round.
                    for corner in (tri[0], tri[2], tri[1]):
                        idx.append(len(pos))
                        pos.append(mirror_v(corner[0]))
                        nrm.append(mirror_v(fn))
                        uvs.append((corner[1][0], 1 - corner[1][1]))
                prim = {"attributes": {"POSITION": w.floats(pos, "VEC3", 34962, True),
                                       "NORMAL": w.floats(nrm, "VEC3", 34962),
                                       "TEXCOORD_0": w.floats(uvs, "VEC2", 34962)},
                        "indices": w.indices(idx), "material": material_index[mat], "mode": 4}
                mesh_index[key] = len(meshes)
                meshes.append({"name": shape + "-" + mat, "primitives": [prim]})
            node["mesh"] = mesh_index[key]
        nodes.append(node)
    for i, n in enumerate(model.nodes):
        kids = [j for j, m in enumerate(model.nodes) if m["parent"] == i]
        if kids:
            nodes[i]["children"] = kids
    animations = []
    for name, tracks in model.clips:
        samplers, channels = [], []
        for node_index in sorted(tracks):
            for tpath in ("translation", "rotation", "scale"):
                keys = tracks[node_index].get(tpath)
                if not keys:
                    continue
                times = [k[0] for k in keys]
                if tpath == "translation":
                    values = [mirror_v(k[1]) for k in keys]
                elif tpath == "rotation":
                    values = [mirror_q(norm(k[1])) for k in keys]
                    # Keep neighbouring keys in the same hemisphere so the turn takes the short way.
                    for i in range(1, len(values)):
                        if sum(p * q for p, q in zip(values[i - 1], values[i])) < 0:
                            values[i] = tuple(-c for c in values[i])
                else:
                    values = [k[1] for k in keys]
                kind = "VEC4" if tpath == "rotation" else "VEC3"
                samplers.append({"input": w.floats(times, "SCALAR", None, True),
                                 "output": w.floats(values, kind), "interpolation": "LINEAR"})
                channels.append({"sampler": len(samplers) - 1,
                                 "target": {"node": node_index, "path": tpath}})
        animations.append({"name": name, "samplers": samplers, "channels": channels})
    doc = {
        "asset": {"version": "2.0", "generator": "triform modelgen"},
        "scene": 0,
        "scenes": [{"name": model.name, "nodes": [i for i, n in enumerate(model.nodes) if n["parent"] is None]}],
        "nodes": nodes,
        "meshes": meshes,
        "materials": materials,
        "animations": animations,
        "accessors": w.accessors,
        "bufferViews": w.views,
        "buffers": [{"byteLength": len(w.bin),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(w.bin)).decode()}],
    }
    if not animations:
        del doc["animations"]
    text = json.dumps(doc, indent=1, separators=(",", ": ")) + "\n"
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


def all_models():
    r, c, d = robot(), car(), deer()
    return [r, c, d,
            change("RobotToCar", r, c, "RobotToCar", "CarToRobot", 1.667, -0.4),
            change("RobotToDeer", r, d, "RobotToDear", "DearToRobot", 1.5, -0.3),
            gatling(), soldier(), drone(), enemy_building(), teleporter(), power_house(),
            power_up(), crate(), wall(), tree(), far_tree(), rock(), fence(), lamp_post()]


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    here = os.path.dirname(os.path.abspath(__file__))
    out = args[0] if args else os.path.join(here, "..", "..", "content", "models")
    if check:
        # Compares what would be written with what is there; lists every file that differs.
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            stale = []
            for m in all_models():
                name = m.name + ".gltf"
                write(m, os.path.join(tmp, name))
                there = os.path.join(out, name)
                with open(os.path.join(tmp, name), "rb") as a:
                    fresh = a.read()
                if not os.path.exists(there) or open(there, "rb").read() != fresh:
                    stale.append(name)
            extra = sorted(set(f for f in os.listdir(out) if f.endswith(".gltf")) -
                           set(m.name + ".gltf" for m in all_models()))
            for name in stale:
                print("modelgen: %s is not what the generator makes; run tools/modelgen/modelgen.py" % name)
            for name in extra:
                print("modelgen: %s is made by nothing" % name)
            return 1 if stale or extra else 0
    os.makedirs(out, exist_ok=True)
    for m in all_models():
        write(m, os.path.join(out, m.name + ".gltf"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
