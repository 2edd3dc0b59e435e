#!/usr/bin/env python3
"""Authors the skeletons in content/Skeletons/: the six unit kinds, the engine
demo's humanoid, and the README listing what other content is written against.

A rig is built from a kind's proportions, its props per slot and the team
palettes; the art is drawn as flat-vector SVG (filled shapes, one shade and one
highlight tone, a dark outline) and the animations are authored as key poses.
Output is byte-identical on every run: no randomness, no timestamps, fixed
number formatting.

    python3 tools/gen_skeletons.py            # writes content/Skeletons/
    python3 tools/gen_skeletons.py --out DIR  # writes elsewhere
"""

import argparse
import json
import math
import os
import shutil
import sys

sys.dont_write_bytecode = True  # the README reads the sprite and sound tables; keep tools/ clean

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUT = os.path.join(ROOT, "content", "Skeletons")

OUTLINE = "#221e2b"
OUTLINE_W = 3.0

# Colours shared by every kind; team colours come from TEAMS.
MATERIALS = {
    "skin": "#e9b48e", "skin_shade": "#c98b68", "skin_light": "#f6d2b4",
    "hair": "#4b3023", "hair_light": "#6b4633",
    "leather": "#7b5234", "leather_shade": "#5a3a24", "leather_light": "#9c6d47",
    "cloth": "#4f4a5a", "cloth_shade": "#3b3744", "cloth_light": "#6a6478",
    "boot": "#4a3327", "boot_shade": "#33231b", "boot_light": "#6a4a38",
    "steel": "#c4ccd6", "steel_shade": "#8c97a5", "steel_light": "#eef2f6",
    "gold": "#dcae48", "gold_shade": "#a97c2a", "gold_light": "#f3d57e",
    "eye": "#221e2b", "mouth": "#8a4a3e",
}

TEAMS = {
    "friendly": {"main": "#5f7c97", "shade": "#435b72", "light": "#8eaac3", "emblem": "#d9e3ec"},
    "enemy": {"main": "#b3283c", "shade": "#7c1728", "light": "#dc5a6b", "emblem": "#f1d3a0"},
}


# --------------------------------------------------------------------------
# Numbers and colours

def num(v, places=2):
    """Rounds for output; integral values come out as ints, never -0."""
    v = round(float(v), places)
    if v == 0:
        return 0
    if v == int(v):
        return int(v)
    return v


def fmt(v):
    return repr(num(v, 2))


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def rgb_hex(c):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(x)))) for x in c)


def mix(a, b, t):
    ca, cb = hex_rgb(a), hex_rgb(b)
    return rgb_hex([x + (y - x) * t for x, y in zip(ca, cb)])


def far_side(colour):
    """Limbs on the far side of the body are drawn a step darker and cooler,
    which reads as depth without a second light."""
    return mix(colour, "#2a2f45", 0.26)


# --------------------------------------------------------------------------
# Geometry: shapes are polygons in a y-up part frame.

def circle(cx, cy, r, n=40):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n))
            for i in range(n)]


def ellipse(cx, cy, rx, ry, n=40, rot=0.0):
    a = math.radians(rot)
    ca, sa = math.cos(a), math.sin(a)
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * ca - y * sa, cy + x * sa + y * ca))
    return pts


def hull(points):
    pts = sorted(set((round(x, 6), round(y, 6)) for x, y in points))
    if len(pts) < 3:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def blob(*circles):
    """Convex hull of circles (cx, cy, r): rounded torsos, capsules, heads."""
    pts = []
    for cx, cy, r in circles:
        pts.extend(circle(cx, cy, r, 48))
    return hull(pts)


def capsule(x0, r0, x1, r1, y=0.0):
    return blob((x0, y, r0), (x1, y, r1))


def rrect(x0, y0, x1, y1, r):
    r = min(r, (x1 - x0) / 2, (y1 - y0) / 2)
    return blob((x0 + r, y0 + r, r), (x1 - r, y0 + r, r), (x1 - r, y1 - r, r), (x0 + r, y1 - r, r))


def area(poly):
    return 0.5 * sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
                     for i in range(len(poly)))


def clip(subject, clipper):
    """Sutherland-Hodgman: subject polygon cut to a convex clipper."""
    if area(clipper) < 0:
        clipper = list(reversed(clipper))
    out = list(subject)
    for i in range(len(clipper)):
        a, b = clipper[i], clipper[(i + 1) % len(clipper)]
        if not out:
            break
        inp, out = out, []

        def inside(p):
            return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]) >= 0

        def cut(p, q):
            dx, dy = q[0] - p[0], q[1] - p[1]
            ex, ey = b[0] - a[0], b[1] - a[1]
            den = dx * ey - dy * ex
            if den == 0:
                return q
            t = ((a[0] - p[0]) * ey - (a[1] - p[1]) * ex) / den
            return (p[0] + t * dx, p[1] + t * dy)

        prev = inp[-1]
        for cur in inp:
            if inside(cur):
                if not inside(prev):
                    out.append(cut(prev, cur))
                out.append(cur)
            elif inside(prev):
                out.append(cut(prev, cur))
            prev = cur
    return out


def half_plane(nx, ny, d, big=400.0):
    """The region n.p >= d, as a large convex polygon."""
    ln = math.hypot(nx, ny)
    nx, ny = nx / ln, ny / ln
    px, py = nx * d, ny * d
    tx, ty = -ny, nx
    return [(px + tx * big, py + ty * big), (px - tx * big, py - ty * big),
            (px - tx * big + nx * big, py - ty * big + ny * big),
            (px + tx * big + nx * big, py + ty * big + ny * big)]


def band(poly, axis, lo, hi):
    """The part of a polygon between two lines across an axis ('x' or 'y')."""
    nx, ny = (1, 0) if axis == "x" else (0, 1)
    return clip(clip(poly, half_plane(nx, ny, lo)), half_plane(-nx, -ny, -hi))


def cubic(p0, p1, p2, p3, n=12):
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        pts.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return pts


def smooth(points, n=6):
    """Closed Catmull-Rom spline through points: organic outlines (faces, boots)."""
    out = []
    k = len(points)
    for i in range(k):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % k], points[(i + 2) % k]
        for j in range(n):
            t = j / n
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[c] + (-p0[c] + p2[c]) * t + (2 * p0[c] - 5 * p1[c] + 4 * p2[c] - p3[c]) * t2
                                    + (-p0[c] + 3 * p1[c] - 3 * p2[c] + p3[c]) * t3) for c in (0, 1)))
    return out


def transform(poly, dx=0.0, dy=0.0, sx=1.0, sy=1.0):
    return [(x * sx + dx, y * sy + dy) for x, y in poly]


# --------------------------------------------------------------------------
# SVG part canvas

class Part:
    """One attachment image, drawn in a y-up frame whose origin is the joint
    the image hangs on. The viewBox is fitted to the shapes afterwards."""

    def __init__(self):
        self.items = []  # (kind, points, attrs)

    def fill(self, poly, colour, outline=False, width=OUTLINE_W):
        if len(poly) >= 3:
            self.items.append(("poly", poly, {"fill": colour, "stroke": OUTLINE if outline else None,
                                              "sw": width}))
        return poly

    def outline(self, poly, width=OUTLINE_W, colour=OUTLINE):
        if len(poly) >= 3:
            self.items.append(("poly", poly, {"fill": None, "stroke": colour, "sw": width}))

    def line(self, pts, colour, width, opacity=None):
        self.items.append(("line", pts, {"stroke": colour, "sw": width, "opacity": opacity}))

    def shaded(self, poly, base, shade=None, shade_clip=None, light=None, light_clip=None):
        """Base fill, a shade and a highlight cut to the base, then the outline."""
        self.fill(poly, base)
        if shade and shade_clip:
            self.fill(clip(poly, shade_clip), shade)
        if light and light_clip:
            self.fill(clip(poly, light_clip), light)
        self.outline(poly)
        return poly

    def bounds(self):
        xs, ys = [], []
        for kind, pts, attrs in self.items:
            pad = (attrs.get("sw") or 0) / 2 + 1.0
            for x, y in pts:
                xs += [x - pad, x + pad]
                ys += [y - pad, y + pad]
        x0, x1 = math.floor(min(xs)), math.ceil(max(xs))
        y0, y1 = math.floor(min(ys)), math.ceil(max(ys))
        return x0, y0, x1, y1

    def svg(self):
        x0, y0, x1, y1 = self.bounds()
        w, h = x1 - x0, y1 - y0
        out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
               % (w, h, w, h)]
        for kind, pts, attrs in self.items:
            d = "M" + " L".join("%s %s" % (fmt(x - x0), fmt(y1 - y)) for x, y in pts)
            if kind == "poly":
                d += " Z"
                a = ['fill="%s"' % (attrs["fill"] or "none")]
                if attrs["stroke"]:
                    a.append('stroke="%s" stroke-width="%s" stroke-linejoin="round"'
                             % (attrs["stroke"], fmt(attrs["sw"])))
                if attrs.get("fill_opacity") is not None:
                    a.append('fill-opacity="%s"' % fmt(attrs["fill_opacity"]))
            else:
                a = ['fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"'
                     % (attrs["stroke"], fmt(attrs["sw"]))]
                if attrs.get("opacity") is not None:
                    a.append('stroke-opacity="%s"' % fmt(attrs["opacity"]))
            out.append('<path d="%s" %s/>' % (d, " ".join(a)))
        out.append("</svg>")
        return "\n".join(out) + "\n", w, h, ((x0 + x1) / 2, (y0 + y1) / 2)


# --------------------------------------------------------------------------
# Body parts. Limb frames: x runs from the joint along the bone, y is the side
# that faces forward when the limb hangs. Upright frames (torso, head, helmet,
# foot, shield): x forward, y up.

def lit(m, key, far):
    c = m[key]
    return far_side(c) if far else c


def draw_upperleg(p, m, far):
    part = Part()
    L, r0, r1 = p["upperleg"], p["leg_w"] / 2 + 1, p["leg_w"] / 2 - 0.5
    base = capsule(0, r0, L, r1)
    part.shaded(base, lit(m, "cloth", far), lit(m, "cloth_shade", far), circle(L / 2, -62, 58, 64))
    part.line([(5, r0 - 3.5), (L - 6, r1 - 3)], lit(m, "cloth_light", far), 2)
    return part


def draw_lowerleg(p, m, far):
    part = Part()
    L, r0, r1 = p["lowerleg"], p["leg_w"] / 2 - 0.5, p["leg_w"] / 2 - 1.5
    base = capsule(0, r0, L - 1, r1)
    part.fill(base, lit(m, "boot", far))
    part.fill(clip(base, circle(L / 2, -60, 57, 64)), lit(m, "boot_shade", far))
    knee = band(base, "x", -r0, 9)
    part.fill(knee, lit(m, "cloth", far))
    part.fill(clip(knee, circle(L / 2, -60, 57, 64)), lit(m, "cloth_shade", far))
    cuff = band(base, "x", 9, 14)
    part.fill(cuff, lit(m, "boot_light", far))
    part.outline(cuff, 1.6)
    part.line([(17, r0 - 3.2), (L - 3, r1 - 2.6)], lit(m, "boot_light", far), 1.8)
    part.outline(base)
    return part


def draw_foot(p, m, far):
    part = Part()
    a = p["ankle"]
    k = a / 6.0
    pts = [(-4.6, 3.4), (3.2, 3.2), (6.5, 0.2), (11.5, -1.8), (13.8, -4), (12.8, -6), (-4.5, -6),
           (-6.0, -4.6), (-6.1, -0.5)]
    base = smooth([(x * k, y * k) for x, y in pts], 5)
    part.fill(base, lit(m, "boot", far))
    part.fill(clip(base, circle(-10, 8, 9.5, 40)), lit(m, "boot_shade", far))
    part.fill(clip(base, half_plane(0, -1, a - 2)), lit(m, "boot_shade", far))
    part.line([(1.0, 1.2), (8.0, -1.4)], lit(m, "boot_light", far), 1.8)
    part.outline(base)
    return part


def draw_torso(p, m, team):
    part = Part()
    tl = p["torso"]
    w = p["torso_w"] / 2
    skirt_top, low = 5, -p["skirt"]
    skirt = smooth([(-w + 3.5, skirt_top), (w - 3, skirt_top), (w - 0.2, -2), (w + 1.8, low + 2.5),
                    (w - 2, low), (0, low - 0.8), (-w + 2, low), (-w - 1.5, low + 2.5), (-w + 0.2, -2)], 5)
    part.fill(skirt, team["main"])
    part.fill(clip(skirt, half_plane(-1, 0, w * 0.3)), team["shade"])
    for x in (-w * 0.5, w * 0.15, w * 0.65):
        part.line([(x, skirt_top - 6), (x * 1.12, low + 2.5)], team["shade"], 1.8)
    part.outline(skirt)
    body = clip(blob((0.5, 10, w - 0.5), (2, tl - 10, w + 1), (-1, tl - 5, w - 1.5)), half_plane(0, 1, 3))
    part.fill(body, team["main"])
    part.fill(clip(body, circle(-w - 38, tl * 0.55, w + 32, 72)), team["shade"])
    part.fill(clip(body, circle(w + 1, tl - 7, 9.5, 48)), team["light"])
    # belt with a buckle at the front
    belt = band(body, "y", 3, 10)
    part.fill(belt, m["leather"])
    part.fill(band(belt, "y", 3, 5.2), m["leather_shade"])
    part.outline(belt, 2)
    buckle = rrect(w - 7.5, 2.5, w - 1.5, 10.5, 1.5)
    part.fill(buckle, m["gold"], outline=True, width=1.8)
    part.line([(w - 4.5, 4.5), (w - 4.5, 8.5)], m["gold_shade"], 1.4)
    part.outline(body)
    return part


def head_outline(p):
    """Side-on head facing +x: round skull, brow, a small nose, chin."""
    r = p["head"] / 2
    cy = r - 1.5
    k = r / 17.0
    pts = [(16.4, 4.4), (12, 12.5), (3, 16.8), (-7, 15.3), (-14.5, 8.5), (-16.8, -0.5),
           (-13.5, -9), (-6, -13.8), (5, -15.2), (12.5, -13.5), (15.8, -10), (15.6, -7),
           (16.9, -4.6), (18.7, -2.2), (17.4, 1.6)]
    return smooth([(x * k, cy + y * k) for x, y in pts], 6), r, cy


def draw_head(p, m):
    part = Part()
    neck = blob((-2.5, -5, 5.4), (-2, 4, 5.4))
    part.fill(neck, m["skin_shade"], outline=True)
    head, r, cy = head_outline(p)
    part.fill(head, m["skin"])
    part.fill(clip(head, circle(-r - 10, cy - 3, r + 12, 64)), m["skin_shade"])
    part.fill(clip(head, half_plane(0, -1, -(cy - r * 0.7))), m["skin_shade"])
    # hair: back and crown, a short fringe at the brow
    part.fill(clip(head, circle(-7, cy + 6, r - 0.5, 64)), m["hair"])
    part.fill(clip(head, half_plane(0.3, 1, cy + r * 0.78)), m["hair"])
    part.line([(-r * 0.55, cy + r * 0.55), (r * 0.05, cy + r * 0.8)], m["hair_light"], 2)
    ear = ellipse(-2, cy - 1.5, 3.2, 4.3)
    part.fill(ear, m["skin"], outline=True, width=1.8)
    part.line([(-2.3, cy), (-1.6, cy - 3)], m["skin_shade"], 1.4)
    part.fill(ellipse(r * 0.66, cy + 1.2, 1.9, 2.6), m["eye"])
    part.line([(r * 0.5, cy + 5.6), (r * 0.86, cy + 5.0)], m["eye"], 2.2)
    part.line([(r * 0.76, cy - 8.3), (r * 0.9, cy - 7.9)], m["mouth"], 1.8)
    part.outline(head)
    return part


def draw_helmet(p, m, team, far=False):
    part = Part()
    r = p["head"] / 2
    cy = r - 1.5
    brow = cy + r * 0.33
    ccx, ccy = -0.5, cy + 1
    crest = []
    for i in range(17):
        a = math.radians(32 + 120 * i / 16)
        bulge = 8.5 - 3 * abs(i - 8) / 8
        crest.append((ccx + (r + 1 + bulge) * math.cos(a), ccy + (r + bulge) * math.sin(a)))
    for i in range(16, -1, -1):
        a = math.radians(32 + 120 * i / 16)
        crest.append((ccx + (r + 0.5) * math.cos(a), ccy + (r + 0.5) * math.sin(a)))
    part.fill(crest, team["main"])
    part.fill(clip(crest, half_plane(-1, 0, 2)), team["shade"])
    for i in range(2, 16, 2):
        a = math.radians(32 + 120 * i / 16)
        part.line([(ccx + (r + 2.5) * math.cos(a), ccy + (r + 2.5) * math.sin(a)),
                   (ccx + (r + 6.5) * math.cos(a), ccy + (r + 6) * math.sin(a))], team["shade"], 1.5)
    part.outline(crest)
    # the dome comes down lower at the back to guard the nape
    R = r + 2.3
    a_front = math.asin((brow - ccy) / R)
    a_back = math.pi - math.asin((brow - 8 - ccy) / R)
    dome = [(ccx + R * math.cos(a_front + (a_back - a_front) * i / 40),
             ccy + R * math.sin(a_front + (a_back - a_front) * i / 40)) for i in range(41)]
    dome += [(-r * 0.52, brow - 8), (-r * 0.4, brow - 6), (-r * 0.33, brow - 3), (-r * 0.3, brow)]
    part.fill(dome, m["steel"])
    part.fill(clip(dome, circle(-r - 12, cy, r + 14.5, 64)), m["steel_shade"])
    part.line([(r * 0.42, cy + r * 0.85), (r * 0.82, cy + r * 0.5)], m["steel_light"], 2.2)
    part.outline(dome)
    brim = rrect(-r - 2.5, brow - 1.8, r + 3, brow + 2.2, 2)
    part.fill(brim, m["steel_shade"], outline=True, width=2.4)
    for x in (-r + 3, -r * 0.2, r * 0.55):
        part.fill(circle(x, brow + 0.2, 1.0, 12), m["steel_light"])
    return part


def draw_upperarm(p, m, team, far):
    part = Part()
    L, r0, r1 = p["upperarm"], p["arm_w"] / 2 + 0.8, p["arm_w"] / 2 - 0.5
    c = (lambda k: far_side(team[k])) if far else (lambda k: team[k])
    base = capsule(0, r0, L, r1)
    part.shaded(base, c("main"), c("shade"), circle(L / 2, -60, 56.5, 64))
    part.line([(10, r0 - 3), (L - 6, r1 - 2.6)], c("light"), 1.8)
    cuff = band(base, "x", L - 4, L + r1)
    part.fill(cuff, lit(m, "leather", far))
    part.outline(cuff, 1.6)
    # steel pauldron over the shoulder, two plates
    lower = clip(ellipse(2.5, 0, r0 + 3.5, r0 + 1.6, 48), half_plane(-1, 0, -10))
    part.fill(lower, lit(m, "steel_shade", far), outline=True, width=2.4)
    upper = clip(ellipse(-0.5, 0, r0 + 1.6, r0 + 2.2, 48), half_plane(-1, 0, -5.5))
    part.fill(upper, lit(m, "steel", far))
    part.fill(clip(upper, circle(0.5, -40, 37.5, 64)), lit(m, "steel_shade", far))
    part.line([(-4, r0 - 0.5), (2.5, r0 - 0.2)], lit(m, "steel_light", far), 1.8)
    part.outline(upper, 2.6)
    return part


def draw_forearm(p, m, far):
    part = Part()
    L, r0, r1 = p["forearm"], p["arm_w"] / 2 - 0.5, p["arm_w"] / 2 - 1.3
    base = capsule(0, r0, L, r1)
    part.fill(base, lit(m, "skin", far))
    part.fill(clip(base, circle(L / 2, -60, 57, 64)), lit(m, "skin_shade", far))
    bracer = band(base, "x", 8, L - 1)
    part.fill(bracer, lit(m, "leather", far))
    part.fill(clip(bracer, circle(L / 2, -60, 57, 64)), lit(m, "leather_shade", far))
    for x in (12, 16.5, 21):
        part.line([(x, r0 - 1.5), (x + 1.2, -r0 + 1.5)], lit(m, "leather_shade", far), 1.3)
    part.outline(bracer, 1.6)
    part.outline(base)
    return part


def draw_hand(p, m, far):
    part = Part()
    fist = blob((-0.5, 0.3, 4.6), (1.8, 0.8, 4.4), (0.5, -1.3, 4.4))
    part.fill(fist, lit(m, "skin", far))
    part.fill(clip(fist, circle(0, -30, 28.2, 48)), lit(m, "skin_shade", far))
    part.line([(2.4, 3.6), (3.4, -2.2)], lit(m, "skin_shade", far), 1.3)
    part.outline(fist, 2.6)
    return part


# --------------------------------------------------------------------------
# Props. A prop is drawn in its holder's frame: weapons along +x from the grip.

def draw_sword(p, m, team, far):
    part = Part()
    blade_len = p["sword"]
    tip = blade_len + 9
    pommel = circle(-10.5, 0, 3.3, 24)
    part.fill(pommel, m["gold"], outline=True, width=2.4)
    grip = rrect(-8.5, -2.4, 6.5, 2.4, 1.6)
    part.fill(grip, m["leather"], outline=True, width=2.2)
    for x in (-5.5, -2, 1.5, 5):
        part.line([(x, -2), (x + 1.5, 2)], m["leather_shade"], 1.2)
    blade = [(8, -3.6), (tip - 8, -3.0), (tip, 0), (tip - 8, 3.0), (8, 3.6)]
    part.fill(blade, m["steel"])
    part.fill(clip(blade, half_plane(0, -1, 0.3)), m["steel_shade"])
    part.line([(10.5, 0.4), (tip - 11, 0.4)], m["steel_light"], 1.4)
    part.line([(11, 2.1), (tip - 10, 1.7)], "#ffffff", 1.0, opacity=0.8)
    part.outline(blade, 2.6)
    guard = rrect(5.5, -8.5, 9.5, 8.5, 1.8)
    part.fill(guard, m["gold"])
    part.fill(clip(guard, half_plane(-1, 0, -7.3)), m["gold_shade"])
    part.outline(guard, 2.4)
    return part


def draw_shield(p, m, team, far):
    part = Part()
    w, top, bot = p["shield_w"] / 2, p["shield_h"] * 0.45, -p["shield_h"] * 0.55

    def heater(s, dy=0.0):
        pts = cubic((-w * s, top * s + dy), (-w * s * 0.4, top * s + 3 * s + dy),
                    (w * s * 0.4, top * s + 3 * s + dy), (w * s, top * s + dy), 10)
        pts += cubic((w * s, top * s + dy), (w * s, 0 + dy), (w * s * 0.9, bot * s * 0.55 + dy),
                     (0, bot * s + dy), 14)[1:]
        pts += cubic((0, bot * s + dy), (-w * s * 0.9, bot * s * 0.55 + dy), (-w * s, 0 + dy),
                     (-w * s, top * s + dy), 14)[1:-1]
        return pts

    rim = heater(1.0, 2.0)
    face = heater(0.8, 2.6)
    part.fill(rim, m["steel"])
    part.fill(clip(rim, circle(-w - 30, -10, w + 46, 72)), m["steel_shade"])
    part.outline(rim)
    part.fill(face, team["main"])
    part.fill(clip(face, half_plane(-1, 0, 0)), team["shade"])
    # a pale chevron reads as heraldry even at battle scale
    chevron = [(-w * 0.8, -3), (0, 9), (w * 0.8, -3), (w * 0.8, -10.5), (0, 1.5), (-w * 0.8, -10.5)]
    chevron = clip(chevron, face)
    part.fill(chevron, team["emblem"])
    part.fill(clip(chevron, half_plane(-1, 0, 0)), mix(team["emblem"], team["shade"], 0.3))
    part.outline(chevron, 1.6)
    part.outline(face, 2)
    boss = circle(0, 13, 3.6, 24)
    part.fill(boss, m["steel"], outline=True, width=2)
    part.fill(circle(-0.8, 13.8, 1.2, 12), m["steel_light"])
    part.line([(w * 0.55, top - 1.5), (w * 0.8, top - 13)], m["steel_light"], 1.8)
    return part


PROPS = {"sword": draw_sword, "heater_shield": draw_shield, "crested_helmet": draw_helmet}


# --------------------------------------------------------------------------
# Kinds. Later kinds add their props (pickaxe and bag, bow and quiver, spear,
# staff and hat, club) to PROPS and their own proportions and poses here.

SOLDIER = {
    "skeleton": "humanoid",
    "proportions": {
        "hip": 71, "upperleg": 34, "lowerleg": 32, "ankle": 6, "leg_w": 17, "hip_spread": 3,
        "torso": 40, "torso_w": 34, "skirt": 15, "neck": 6, "head": 34,
        "shoulder": 35, "upperarm": 27, "forearm": 24, "arm_w": 13,
        "sword": 44, "shield_w": 34, "shield_h": 44, "shield_at": 12,
    },
    "props": {"weapon": ("sword", "sword"), "shield": ("shield", "heater_shield"),
              "helmet": ("helmet", "crested_helmet")},
    # props drawn in team colours, and props that only the team skins carry
    # (the default skin leaves their slot empty)
    "team_props": ["shield", "helmet"],
    "team_only_props": ["helmet"],
    "teams": ["friendly", "enemy"],
}


# --------------------------------------------------------------------------
# Rig

def bone_list(p):
    """(name, parent, x, y, rotation, length) for the setup pose; parents first."""
    return [
        ("root", None, 0, 0, 0, 0),
        ("hip", "root", 0, p["hip"], 0, 12),
        ("upperleg_back", "hip", -p["hip_spread"], 0, -90, p["upperleg"]),
        ("lowerleg_back", "upperleg_back", p["upperleg"], 0, 0, p["lowerleg"]),
        ("foot_back", "lowerleg_back", p["lowerleg"], 0, 90, 10),
        ("upperleg_front", "hip", p["hip_spread"], 0, -90, p["upperleg"]),
        ("lowerleg_front", "upperleg_front", p["upperleg"], 0, 0, p["lowerleg"]),
        ("foot_front", "lowerleg_front", p["lowerleg"], 0, 90, 10),
        ("torso", "hip", 0, 0, 90, p["torso"]),
        ("neck", "torso", p["torso"], 0, 0, p["neck"]),
        ("head", "neck", p["neck"], 0, 0, p["head"] - 4),
        ("upperarm_back", "torso", p["shoulder"], 2, -180, p["upperarm"]),
        ("forearm_back", "upperarm_back", p["upperarm"], 0, 0, p["forearm"]),
        ("weapon", "forearm_back", p["forearm"], 0, 0, p["sword"] + 9),
        ("upperarm_front", "torso", p["shoulder"], -1, -180, p["upperarm"]),
        ("forearm_front", "upperarm_front", p["upperarm"], 0, 0, p["forearm"]),
        ("shield", "forearm_front", p["shield_at"], 0, 0, 10),
    ]


class Rig:
    def __init__(self, p):
        self.p = p
        self.bones = {}
        self.order = []
        for name, parent, x, y, rot, length in bone_list(p):
            self.bones[name] = {"parent": parent, "x": x, "y": y, "rotation": rot, "length": length}
            self.order.append(name)

    def world_angles(self, local):
        """World angle of every bone for local rotations (name -> degrees)."""
        out = {}
        for name in self.order:
            parent = self.bones[name]["parent"]
            out[name] = local[name] + (out[parent] if parent else 0)
        return out

    def locals_from_world(self, world, base_local):
        """Local rotations that give the requested world angles; unlisted bones
        keep base_local."""
        local = dict(base_local)
        resolved = {}
        for name in self.order:
            parent = self.bones[name]["parent"]
            pw = resolved[parent] if parent else 0
            if name in world:
                local[name] = world[name] - pw
            resolved[name] = pw + local[name]
        return local


def leg_ik(p, hip_xy, side, ankle_xy):
    """World angles of a leg's two bones reaching an ankle target, knee forward."""
    hx = hip_xy[0] + (p["hip_spread"] if side == "front" else -p["hip_spread"])
    hy = hip_xy[1]
    dx, dy = ankle_xy[0] - hx, ankle_xy[1] - hy
    l1, l2 = p["upperleg"], p["lowerleg"]
    d = min(math.hypot(dx, dy), l1 + l2 - 0.01)
    base = math.degrees(math.atan2(dy, dx))
    cos_a = (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d)
    a = math.degrees(math.acos(max(-1.0, min(1.0, cos_a))))
    thigh = base + a
    kx = hx + l1 * math.cos(math.radians(thigh))
    ky = hy + l1 * math.sin(math.radians(thigh))
    shin = math.degrees(math.atan2(ankle_xy[1] - ky, ankle_xy[0] - kx))
    return {"upperleg_" + side: thigh, "lowerleg_" + side: shin}


def norm180(a):
    a = math.fmod(a, 360.0)
    if a > 180:
        a -= 360
    if a <= -180:
        a += 360
    return a


# --------------------------------------------------------------------------
# Poses. A pose gives world angles for the bones it moves (so a limb reads the
# same whatever the body's lean), the hip offset, and ankle targets that the
# leg solver turns into leg angles so feet stay planted.

EASE = [0.42, 0, 0.58, 1]
EASE_OUT = [0.15, 0.6, 0.4, 1]
EASE_IN = [0.6, 0, 0.85, 0.4]


def guard_pose(p):
    """The setup pose: weight on both feet, shield forward, sword held ready."""
    return {
        "hip": (0, 0),
        "ankles": {"front": (8, p["ankle"]), "back": (-7, p["ankle"])},
        "world": {
            "torso": 88, "neck": 89, "head": 90,
            "upperarm_front": -72, "forearm_front": -2, "shield": 0,
            "upperarm_back": -45, "forearm_back": 5, "weapon": 76,
        },
    }


def stand_keys(p):
    g = guard_pose(p)

    def breath(dy, torso, head, arm):
        k = {"hip": (0, dy), "ankles": g["ankles"], "world": dict(g["world"])}
        k["world"].update({"torso": torso, "neck": torso + 1, "head": head,
                           "upperarm_front": -72 - arm, "forearm_front": -2 - arm * 0.5,
                           "upperarm_back": -45 + arm, "forearm_back": 5 + arm * 1.5})
        return k

    return [(0.0, breath(0, 88, 90, 0), EASE),
            (0.9, breath(-1.6, 90, 88.5, 2.5), EASE),
            (1.8, breath(0, 88, 90, 0), None)]


def run_keys(p):
    """Eight samples of a running stride. Each foot spends 40% of the cycle on
    the ground sliding back under the hip and 60% swinging through."""
    period, n = 0.64, 8
    a = p["ankle"]
    stride = 21

    def track(points, phase):
        phase %= 1.0
        for (t0, v0), (t1, v1) in zip(points, points[1:]):
            if t0 <= phase <= t1:
                f = (phase - t0) / (t1 - t0)
                if isinstance(v0, tuple):
                    return tuple(x + (y - x) * f for x, y in zip(v0, v1))
                return v0 + (v1 - v0) * f
        return points[-1][1]

    # ankle path relative to the hip's rest x, and the foot's tilt (toe up +)
    ahead = 5  # the body leans into the run, so the feet land a little ahead of the hip
    ankle_path = [(0.0, (ahead + stride, a)), (0.3, (ahead - stride * 0.5, a)), (0.4, (ahead - stride, a + 5)),
                  (0.5, (ahead - stride - 6, a + 17)), (0.625, (ahead - 12, a + 30)), (0.75, (ahead + 8, a + 26)),
                  (0.875, (ahead + stride + 7, a + 11)), (1.0, (ahead + stride, a))]
    tilt_path = [(0.0, 8), (0.125, 0), (0.3, 0), (0.4, -28), (0.5, -45), (0.625, -30),
                 (0.75, -5), (0.875, 14), (1.0, 8)]

    keys = []
    for i in range(n + 1):
        ph = i / n
        s = math.sin(2 * math.pi * ph)
        c = math.cos(2 * math.pi * ph)
        dy = -2.5 - 2.5 * math.cos(4 * math.pi * (ph - 0.18))
        lean = 78 + 1.5 * math.cos(4 * math.pi * (ph - 0.18))
        world = {
            "torso": lean, "neck": lean + 4, "head": 86 + 1.5 * math.cos(4 * math.pi * (ph - 0.18)),
            # arms swing against the legs: front leg forward at phase 0, so the
            # front (shield) arm is back and the sword arm forward
            "upperarm_front": -78 - 16 * c, "forearm_front": 0 - 10 * c,
            "upperarm_back": -70 + 25 * c, "forearm_back": 0 + 30 * c - 6 * s,
        }
        world["foot_front"] = track(tilt_path, ph)
        world["foot_back"] = track(tilt_path, ph + 0.5)
        keys.append((round(ph * period, 4), {
            "hip": (0, dy), "ankles": {"front": track(ankle_path, ph), "back": track(ankle_path, ph + 0.5)},
            "world": world,
        }, None))
    return keys


ATTACK_HIT = 0.36  # the strike key: the blade lands here, and so does the Hit event


def attack_keys(p):
    g = guard_pose(p)
    a = p["ankle"]

    def pose(hip, front, back, **world):
        w = dict(g["world"])
        w.update(world)
        return {"hip": hip, "ankles": {"front": (front, a), "back": (back, a)}, "world": w}

    windup = pose((-4, -3), 10, -10, torso=100, neck=101, head=96,
                  upperarm_back=122, forearm_back=160, weapon=200,
                  upperarm_front=-52, forearm_front=14, shield=8)
    strike = pose((5, -6), 17, -13, torso=74, neck=76, head=82,
                  upperarm_back=8, forearm_back=-10, weapon=-32,
                  upperarm_front=-100, forearm_front=-32, shield=-8)
    through = pose((6, -7), 17, -13, torso=70, neck=73, head=80,
                   upperarm_back=-36, forearm_back=-62, weapon=-84,
                   upperarm_front=-110, forearm_front=-40, shield=-10)
    settle = pose((3, -4), 14, -11, torso=80, neck=82, head=86,
                  upperarm_back=-50, forearm_back=0, weapon=40,
                  upperarm_front=-82, forearm_front=-8, shield=-2)
    return [(0.0, g, EASE_OUT),
            (0.24, windup, EASE_IN),
            (ATTACK_HIT, strike, EASE_OUT),
            (0.48, through, EASE),
            (0.66, settle, EASE),
            (0.85, g, None)]


def block_keys(p):
    """Only the shield arm moves, so this layers over run or stand."""
    g = guard_pose(p)
    up = {"upperarm_front": -2, "forearm_front": 84, "shield": 8}
    brace = {"upperarm_front": -7, "forearm_front": 80, "shield": 5}

    def pose(w):
        return {"world": w, "layer": True}

    return [(0.0, pose({k: g["world"][k] for k in up}), EASE_OUT),
            (0.12, pose(up), EASE),
            (0.2, pose(brace), None)]


def death_keys(p):
    g = guard_pose(p)
    a = p["ankle"]

    def pose(hip, rot, world, ankles=None, legs=None):
        w = dict(g["world"])
        w.update(world)
        k = {"hip": hip, "hip_rot": rot, "world": w}
        if ankles:
            k["ankles"] = ankles
        if legs:
            # (thigh swing forward from hanging, knee bend) per side
            k["local"] = {}
            for side, (swing, bend) in legs.items():
                k["local"]["upperleg_" + side] = -90 + swing
                k["local"]["lowerleg_" + side] = -bend
        return k

    recoil = pose((-5, -3), 0, {"torso": 104, "neck": 110, "head": 118,
                                "upperarm_back": 40, "forearm_back": 80, "weapon": 150,
                                "upperarm_front": -40, "forearm_front": 30, "shield": 20},
                  ankles={"front": (12, a), "back": (-9, a)})
    buckle = pose((-14, -22), 38, {"torso": 140, "neck": 148, "head": 150,
                                   "upperarm_back": 95, "forearm_back": 125, "weapon": 190,
                                   "upperarm_front": 10, "forearm_front": 60, "shield": 50},
                  ankles={"front": (8, a + 3), "back": (-12, a + 5)})
    land = pose((-26, -50), 88, {"torso": 175, "neck": 178, "head": 182,
                                 "upperarm_back": 192, "forearm_back": 186, "weapon": 178,
                                 "upperarm_front": -12, "forearm_front": -2, "shield": -70},
                legs={"front": (22, 40), "back": (10, 18)})
    bounce = pose((-27, -47), 84, {"torso": 172, "neck": 174, "head": 178,
                                   "upperarm_back": 182, "forearm_back": 180, "weapon": 176,
                                   "upperarm_front": -4, "forearm_front": 8, "shield": -60},
                  legs={"front": (30, 48), "back": (16, 24)})
    rest = pose((-27, -50), 88, {"torso": 176, "neck": 179, "head": 184,
                                 "upperarm_back": 194, "forearm_back": 184, "weapon": 179,
                                 "upperarm_front": -14, "forearm_front": -4, "shield": -74},
                legs={"front": (24, 42), "back": (8, 12)})
    return [(0.0, g, EASE_OUT),
            (0.14, recoil, EASE_IN),
            (0.5, buckle, EASE_IN),
            (0.72, land, EASE_OUT),
            (0.84, bounce, EASE),
            (1.0, rest, None)]


# events per animation: (name, time)
EVENTS = {"attack": [("Hit", ATTACK_HIT)]}

ANIMATIONS = {
    "stand": stand_keys,
    "run": run_keys,
    "attack": attack_keys,
    "block": block_keys,
    "death": death_keys,
}


def solve_pose(rig, pose, setup_local):
    """Local rotations and hip offset for a pose."""
    p = rig.p
    world = dict(pose["world"])
    hip_rot = pose.get("hip_rot", 0)
    hx, hy = pose.get("hip", (0, 0))
    if "ankles" in pose:
        hip_xy = (hx, p["hip"] + hy)
        for side, target in pose["ankles"].items():
            world.update(leg_ik(p, hip_xy, side, target))
            # feet stay level on the ground unless the pose tilts them
            world.setdefault("foot_" + side, 0)
    if pose.get("layer"):
        # arms relative to a torso in its setup pose: the pose layers over
        # whatever the body is doing
        base_world = rig.world_angles(setup_local)
        local = dict(setup_local)
        for name in rig.order:
            if name in world:
                parent = rig.bones[name]["parent"]
                pw = base_world[parent]
                local[name] = world[name] - pw
                base_world = rig.world_angles(local)
        return local, None
    base = dict(setup_local)
    base["hip"] = hip_rot
    local = rig.locals_from_world(world, base)
    # bones given in local terms (legs while the hip itself turns); their
    # children have no world angle in such poses, so order does not matter
    local.update(pose.get("local", {}))
    return local, (hx, hy)


def build_animation(rig, keys, setup_local):
    solved = [(t, solve_pose(rig, pose, setup_local), curve) for t, pose, curve in keys]
    moved = set()
    for _, (local, _), _ in solved:
        for name in rig.order:
            if abs(norm180(local[name] - setup_local[name])) > 1e-6:
                moved.add(name)
    keyed = [n for n in rig.order if n in moved]
    if any(pose.get("layer") for _, pose, _ in keys):
        # a layer keys exactly the bones it names, even where one stays put
        keyed = [n for n in rig.order if any(n in pose["world"] for _, pose, _ in keys)]
    bones = {}
    for name in keyed:
        rotate, prev = [], None
        for t, (local, _), curve in solved:
            d = norm180(local[name] - setup_local[name])
            if prev is not None:
                # keep successive keys within half a turn so interpolation never
                # spins the long way round
                while d - prev > 180:
                    d -= 360
                while d - prev < -180:
                    d += 360
            prev = d
            rotate.append(key(t, curve, angle=num(d, 2)))
        bones[name] = {"rotate": rotate}
    if solved[0][1][1] is not None and any(off != (0, 0) for _, (_, off), _ in solved):
        bones.setdefault("hip", {})["translate"] = [key(t, curve, x=num(off[0]), y=num(off[1]))
                                                    for t, (_, off), curve in solved]
    ordered = {n: bones[n] for n in rig.order if n in bones}
    return ordered


def key(t, curve, **values):
    k = {"time": num(t, 4)}
    k.update(values)
    if curve is not None and curve != "linear":
        k["curve"] = curve
    return k


# --------------------------------------------------------------------------
# Skeleton assembly

def slot_list(kind):
    """Draw order, furthest back first: (slot, bone, setup attachment)."""
    props = {slot: attach for slot, (attach, _) in kind["props"].items()}
    return [
        ("upperarm_back", "upperarm_back", "upperarm_back"),
        ("forearm_back", "forearm_back", "forearm_back"),
        ("weapon", "weapon", props.get("weapon")),
        ("hand_back", "forearm_back", "hand_back"),
        ("upperleg_back", "upperleg_back", "upperleg_back"),
        ("lowerleg_back", "lowerleg_back", "lowerleg_back"),
        ("foot_back", "foot_back", "foot_back"),
        ("upperleg_front", "upperleg_front", "upperleg_front"),
        ("lowerleg_front", "lowerleg_front", "lowerleg_front"),
        ("foot_front", "foot_front", "foot_front"),
        ("torso", "torso", "torso"),
        ("head", "head", "head"),
        ("helmet", "head", props.get("helmet")),
        ("upperarm_front", "upperarm_front", "upperarm_front"),
        ("forearm_front", "forearm_front", "forearm_front"),
        ("hand_front", "forearm_front", "hand_front"),
        ("shield", "shield", props.get("shield")),
    ]


UPRIGHT = -90  # attachment rotation that stands an upright image on an up-pointing bone


def region(image, size, centre, frame, offset=(0.0, 0.0)):
    """A region attachment for an image drawn in a part frame. frame is the
    attachment rotation that maps the part frame into the bone's space."""
    w, h = size
    cx, cy = centre
    a = math.radians(frame)
    x = offset[0] + cx * math.cos(a) - cy * math.sin(a)
    y = offset[1] + cx * math.sin(a) + cy * math.cos(a)
    return {"type": "region", "image": image, "x": num(x), "y": num(y), "rotation": num(frame),
            "scaleX": 1, "scaleY": 1, "width": w, "height": h, "color": "ffffffff"}


def build(kind, out_dir):
    p = kind["proportions"]
    m = MATERIALS
    name = kind["skeleton"]
    img_dir = os.path.join(out_dir, name)
    if os.path.isdir(img_dir):
        shutil.rmtree(img_dir)
    os.makedirs(img_dir)

    images = {}

    def image(img_name, part):
        if img_name not in images:
            text, w, h, centre = part.svg()
            with open(os.path.join(img_dir, img_name + ".svg"), "w", newline="\n") as f:
                f.write(text)
            images[img_name] = ((w, h), centre)
        return images[img_name]

    def att(img_name, part, frame, offset=(0, 0)):
        size, centre = image(img_name, part)
        return region(img_name, size, centre, frame, offset)

    # the body, shared by both teams; the team skins swap the coloured parts
    body = {}
    for side in ("back", "front"):
        far = side == "back"
        body["upperleg_" + side] = att("upperleg_" + side, draw_upperleg(p, m, far), 0)
        body["lowerleg_" + side] = att("lowerleg_" + side, draw_lowerleg(p, m, far), 0)
        body["foot_" + side] = att("foot_" + side, draw_foot(p, m, far), 0)
        body["forearm_" + side] = att("forearm_" + side, draw_forearm(p, m, far), 0)
        body["hand_" + side] = att("hand_" + side, draw_hand(p, m, far), 0, (p["forearm"], 0))
    body["head"] = att("head", draw_head(p, m), UPRIGHT)

    def team_parts(team_name):
        t = TEAMS[team_name]
        parts = {
            "torso": att("torso_" + team_name, draw_torso(p, m, t), UPRIGHT),
            "upperarm_back": att("upperarm_back_" + team_name, draw_upperarm(p, m, t, True), 0),
            "upperarm_front": att("upperarm_front_" + team_name, draw_upperarm(p, m, t, False), 0),
        }
        return parts

    def prop(slot, team_name):
        attach, drawer = kind["props"][slot]
        t = TEAMS[team_name]
        suffix = "_" + team_name if slot in kind["team_props"] else ""
        part = PROPS[drawer](p, m, t, False)
        frame = UPRIGHT if slot == "helmet" else 0
        return attach, att(attach + suffix, part, frame)

    default_team = kind["teams"][0]
    skins = []
    default = {}
    team_default = team_parts(default_team)
    for slot, bone, attach in slot_list(kind):
        if slot in body:
            default[slot] = {attach: body[slot]}
        elif slot in team_default:
            default[slot] = {attach: team_default[slot]}
        elif slot in kind["props"] and slot not in kind["team_only_props"]:
            a_name, a = prop(slot, default_team)
            default[slot] = {a_name: a}
    skins.append({"name": "default", "attachments": default})
    for team_name in kind["teams"]:
        atts = {}
        tp = team_parts(team_name)
        for slot, bone, attach in slot_list(kind):
            if slot in tp:
                atts[slot] = {attach: tp[slot]}
            elif slot in kind["team_props"]:
                a_name, a = prop(slot, team_name)
                atts[slot] = {a_name: a}
        skins.append({"name": team_name, "attachments": atts})

    rig = Rig(p)
    setup_pose = guard_pose(p)
    base_local = {n: rig.bones[n]["rotation"] for n in rig.order}
    setup_local, _ = solve_pose(rig, setup_pose, base_local)
    for n in rig.order:
        rig.bones[n]["rotation"] = num(norm180(setup_local[n]), 2)
    setup_local = {n: rig.bones[n]["rotation"] for n in rig.order}

    bones = []
    for n in rig.order:
        b = rig.bones[n]
        if b["parent"] is None:
            bones.append({"name": n})
            continue
        bones.append({"name": n, "parent": b["parent"], "x": num(b["x"]), "y": num(b["y"]),
                      "rotation": b["rotation"], "scaleX": 1, "scaleY": 1, "length": num(b["length"])})

    slots = []
    for slot, bone, attach in slot_list(kind):
        slots.append({"name": slot, "bone": bone, "attachment": attach, "color": "ffffffff"})

    animations = {}
    for anim_name, keys_fn in ANIMATIONS.items():
        anim = {"bones": build_animation(rig, keys_fn(p), setup_local), "slots": {},
                "events": [{"time": t, "name": ev, "int": 0, "float": 0, "string": ""}
                           for ev, t in EVENTS.get(anim_name, [])]}
        animations[anim_name] = anim

    doc = {
        "skeleton": {"name": name, "defaultMix": 0.2},
        "bones": bones,
        "slots": slots,
        "skins": skins,
        "events": [{"name": ev, "int": 0, "float": 0, "string": ""}
                   for ev in sorted({ev for evs in EVENTS.values() for ev, _ in evs})],
        "animations": animations,
    }
    with open(os.path.join(out_dir, name + ".skeleton.json"), "w", newline="\n") as f:
        f.write(dumps(doc) + "\n")
    return doc


def dumps(obj, indent=0):
    """JSON with one line per small object (a bone, a key, an attachment), so
    diffs of the generated file stay readable."""
    flat = json.dumps(obj, separators=(", ", ": "))
    if len(flat) + indent <= 140 or not isinstance(obj, (dict, list)) or not obj:
        return flat
    pad, inner = " " * indent, " " * (indent + 1)
    if isinstance(obj, dict):
        items = ["%s%s: %s" % (inner, json.dumps(k), dumps(v, indent + 1).lstrip()) for k, v in obj.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    items = [inner + dumps(v, indent + 1).lstrip() for v in obj]
    return "[\n" + ",\n".join(items) + "\n" + pad + "]"


# ==========================================================================
# The battle's unit kinds. Each is a humanoid rig with its own proportions,
# body look, props per slot (with an attachment per upgrade level) and its own
# set of animations. They share the drawing helpers and the pose solver above;
# the humanoid rig (SOLDIER) stays as it was for the engine's own tests.

METALS = {
    "bronze": ("#c98a45", "#93602a", "#e8b57a"),
    "iron": ("#9aa3ad", "#6c7580", "#cdd3da"),
    "steel": ("#c4ccd6", "#8c97a5", "#eef2f6"),
    "gold": ("#dcae48", "#a97c2a", "#f3d57e"),
    "rune": ("#8fdcf2", "#3f97b8", "#e2f8ff"),
}
WOOD = {"main": "#8a5a35", "shade": "#65401f", "light": "#b07a4c"}
DARK_WOOD = {"main": "#6a4128", "shade": "#4a2b19", "light": "#8c5b3a"}


def metal(name):
    return dict(zip(("main", "shade", "light"), METALS[name]))


def fill_opacity(part, poly, colour, opacity):
    """A translucent fill (glows, trails); kept apart from Part.fill so the
    humanoid's images stay byte-identical."""
    if len(poly) >= 3:
        part.items.append(("poly", poly, {"fill": colour, "stroke": None, "sw": 0, "fill_opacity": opacity}))


def arc_points(cx, cy, r, a0, a1, n=24, ry=None):
    ry = r if ry is None else ry
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def star_points(cx, cy, r_out, r_in, n=5, rot=90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180.0 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# --------------------------------------------------------------------------
# Weapons: drawn along +x from the grip.

def draw_blade(p, m, blade_metal, guard_metal, length, width=3.6, wide_tip=False):
    part = Part()
    b, g = metal(blade_metal), metal(guard_metal)
    tip = length + 9
    part.fill(circle(-10.5, 0, 3.3, 24), g["main"], outline=True, width=2.4)
    part.fill(rrect(-8.5, -2.4, 6.5, 2.4, 1.6), m["leather"], outline=True, width=2.2)
    for x in (-5.5, -2, 1.5, 5):
        part.line([(x, -2), (x + 1.5, 2)], m["leather_shade"], 1.2)
    w2 = width * (1.25 if wide_tip else 0.85)
    blade = [(8, -width), (tip - 9, -w2), (tip, 0), (tip - 9, w2), (8, width)]
    part.fill(blade, b["main"])
    part.fill(clip(blade, half_plane(0, -1, 0.3)), b["shade"])
    part.line([(10.5, 0.4), (tip - 11, 0.4)], b["light"], 1.4)
    part.outline(blade, 2.6)
    guard = rrect(5.5, -8.5 - width * 0.3, 9.5, 8.5 + width * 0.3, 1.8)
    part.fill(guard, g["main"])
    part.fill(clip(guard, half_plane(-1, 0, -7.3)), g["shade"])
    part.outline(guard, 2.4)
    return part


SWORD_TIERS = [("iron", "bronze", 40, 3.4), ("steel", "iron", 43, 3.6), ("steel", "gold", 46, 4.0),
               ("gold", "gold", 48, 4.4), ("rune", "gold", 50, 4.6)]


def draw_tier_sword(p, m, team, tier):
    blade, guard, length, width = SWORD_TIERS[tier]
    return draw_blade(p, m, blade, guard, length, width, wide_tip=tier >= 3)


def draw_short_sword(p, m, team, tier):
    return draw_blade(p, m, "steel", "iron", 34, 3.4)


def shaft(part, x0, x1, r, wood):
    s = rrect(x0, -r, x1, r, r)
    part.fill(s, wood["main"])
    part.fill(clip(s, half_plane(0, -1, 0.2)), wood["shade"])
    part.line([(x0 + 3, r * 0.45), (x1 - 3, r * 0.45)], wood["light"], 1.0)
    part.outline(s, 2.2)
    return s


PICK_TIERS = ["bronze", "iron", "steel", "gold"]


def draw_pickaxe(p, m, team, tier):
    part = Part()
    L = p["tool"]
    met = metal(PICK_TIERS[tier])
    shaft(part, -9, L + 3, 2.6, WOOD)
    R, cx = 21 + tier, L - 16
    outer = arc_points(cx, 0, R + 1, -74, 74, 30)
    inner = arc_points(cx, 0, R - 5.5, 62, -62, 30)
    head = outer + inner
    part.fill(head, met["main"])
    part.fill(clip(head, half_plane(-1, 0, -(cx + R - 2))), met["shade"])
    part.line(arc_points(cx, 0, R - 1, -50, 50, 16), met["light"], 1.4)
    part.outline(head, 2.6)
    collar = rrect(L - 4, -5, L + 4, 5, 1.5)
    part.fill(collar, DARK_WOOD["main"] if tier == 0 else met["shade"], outline=True, width=2)
    if tier >= 3:
        part.fill(circle(L, 0, 2, 12), "#e84f4f")
    return part


SPEAR_TIERS = [("iron", 96, 9), ("steel", 102, 10), ("steel", 106, 12), ("gold", 110, 13)]


def draw_spear(p, m, team, tier):
    part = Part()
    met_name, L, head_w = SPEAR_TIERS[tier]
    met = metal(met_name)
    shaft(part, -34, L - 14, 2.4, WOOD if tier < 2 else DARK_WOOD)
    butt = [(-34, -2.6), (-41, 0), (-34, 2.6)]
    part.fill(butt, metal("iron")["main"], outline=True, width=2)
    head = smooth([(L - 20, 0), (L - 14, head_w * 0.45), (L - 4, head_w * 0.5), (L + 12, 0),
                   (L - 4, -head_w * 0.5), (L - 14, -head_w * 0.45)], 4)
    part.fill(head, met["main"])
    part.fill(clip(head, half_plane(0, -1, 0)), met["shade"])
    part.line([(L - 14, 0.6), (L + 6, 0.3)], met["light"], 1.3)
    part.outline(head, 2.6)
    part.fill(rrect(L - 22, -3.4, L - 16, 3.4, 1.2), met["shade"], outline=True, width=1.8)
    if tier >= 2:
        # a pennant strip below the head reads as rank
        part.fill([(L - 30, 2), (L - 24, 2), (L - 30, 13), (L - 34, 9)], team["main"], outline=True, width=1.6)
    return part


STAFF_ORBS = [("#f0b441", "#fff1b8"), ("#6fd36b", "#dcffd2"), ("#5bb8f0", "#d9f3ff"), ("#b07cf0", "#f1e2ff")]


def draw_staff(p, m, team, tier):
    part = Part()
    L = p["tool"]
    shaft(part, -30, L, 2.5, WOOD if tier % 2 == 0 else DARK_WOOD)
    orb, glow = STAFF_ORBS[tier]
    # the crook holding the orb
    crook = arc_points(L + 6, 0, 8.5, 200, -20, 20) + arc_points(L + 6, 0, 4.8, -20, 200, 20)
    part.fill(crook, (metal("gold") if tier >= 2 else WOOD)["main"], outline=True, width=2.2)
    fill_opacity(part, circle(L + 8, 0, 12 + tier, 36), glow, 0.45)
    part.fill(circle(L + 8, 0, 6.2, 28), orb, outline=True, width=2)
    part.fill(circle(L + 9.5, 1.8, 2, 12), "#ffffff")
    if tier >= 3:
        for a in (60, 180, 300):
            x, y = L + 8 + 15 * math.cos(math.radians(a)), 15 * math.sin(math.radians(a))
            part.fill(star_points(x, y, 3.4, 1.4), glow)
    return part


def draw_club(p, m, team, tier):
    part = Part()
    L = p["tool"]
    body = blob((-6, 0, 3.6), (L * 0.45, 0, 5.5), (L - 6, 0, 9.5))
    part.fill(body, WOOD["main"])
    part.fill(clip(body, half_plane(0, -1, 0.5)), WOOD["shade"])
    part.line([(4, 2), (L - 10, 4)], WOOD["light"], 1.6)
    part.outline(body, 2.8)
    grip = band(body, "x", -10, 10)
    part.fill(grip, m["leather"])
    part.outline(grip, 2)
    iron = metal("iron")
    for x, y in ((L - 16, 9), (L - 6, 10.5), (L - 1, -8), (L - 13, -9), (L + 2, 2)):
        spike = [(x - 2.5, y * 0.75), (x, y * 1.3), (x + 2.5, y * 0.75)]
        part.fill(spike, iron["main"], outline=True, width=1.6)
    part.fill(rrect(L - 28, -6.6, L - 24, 6.6, 1), iron["shade"], outline=True, width=1.6)
    return part


def draw_bow(p, m, team, draw):
    """The bow in the holding hand's frame: the grip at the origin, limbs up
    and down, the string pulled back by draw (0 rest .. 1 full)."""
    part = Part()
    H = p["bow"]
    outer = [(1.5 + 6 * (1 - t * t), H * t) for t in [i / 14.0 for i in range(-14, 15)]]
    inner = [(-3.5 + 6 * (1 - t * t) * 0.8, H * t * 0.97) for t in [i / 14.0 for i in range(14, -15, -1)]]
    limb = outer + inner
    tips = [(outer[0][0] - 2, outer[0][1]), (outer[-1][0] - 2, outer[-1][1])]
    pull = -p["string_rest"] - draw * (p["string_full"] - p["string_rest"])
    part.line([tips[0], (pull, 0), tips[1]], "#efe6d2", 1.3)
    part.fill(limb, WOOD["main"])
    part.fill(clip(limb, half_plane(1, 0, 3.5)), WOOD["light"])
    part.outline(limb, 2.4)
    part.fill(rrect(-4.5, -5.5, 4.5, 5.5, 2), m["leather"], outline=True, width=2)
    return part


def draw_arrow(p, m, team, draw):
    part = Part()
    nock = -p["string_rest"] - draw * (p["string_full"] - p["string_rest"])
    tip = nock + p["arrow"]
    shaft(part, nock, tip - 6, 1.2, WOOD)
    head = [(tip - 7, -3.2), (tip + 1, 0), (tip - 7, 3.2)]
    part.fill(head, metal("iron")["main"], outline=True, width=1.8)
    for s in (1, -1):
        part.fill([(nock + 1, 0), (nock + 9, s * 0.8), (nock + 6, s * 4.5), (nock - 1, s * 4.2)], "#f2f0ea",
                  outline=True, width=1.4)
    return part


# --------------------------------------------------------------------------
# Things carried on the body: drawn upright (x forward, y up) in the torso's
# frame, whose origin is the hip.

BAG_TIERS = [("#c9a86b", "#9f8049", 10), ("#c9a86b", "#9f8049", 12), ("#8d5f3a", "#6a4328", 13.5),
             ("#8d5f3a", "#6a4328", 15)]


def draw_bag(p, m, team, tier):
    part = Part()
    col, shade, r = BAG_TIERS[tier]
    w = p["torso_w"] / 2
    cx, cy = -w - r * 0.55, 17
    sack = smooth([(cx - r, cy - r * 0.55), (cx - r * 0.75, cy + r * 0.55), (cx - r * 0.25, cy + r * 0.95),
                   (cx + r * 0.35, cy + r * 0.95), (cx + r * 0.85, cy + r * 0.45), (cx + r, cy - r * 0.5),
                   (cx + r * 0.4, cy - r), (cx - r * 0.5, cy - r)], 5)
    part.fill(sack, col)
    part.fill(clip(sack, circle(cx - r * 2.2, cy - r * 0.5, r * 2.1, 48)), shade)
    part.outline(sack)
    neck = rrect(cx - r * 0.4, cy + r * 0.8, cx + r * 0.4, cy + r * 1.35, 2)
    part.fill(neck, shade, outline=True, width=2)
    if tier >= 1:
        part.fill(rrect(cx - r * 0.45, cy - r * 0.3, cx + r * 0.15, cy + r * 0.25, 1.5), shade, outline=True, width=1.6)
    if tier >= 2:
        part.fill(rrect(cx + r * 0.2, cy - r * 0.1, cx + r * 0.6, cy + r * 0.3, 1), metal("gold")["main"],
                  outline=True, width=1.4)
    if tier >= 1:
        g = metal("gold")
        coins = [(cx - r * 0.3, cy + r * 1.45), (cx + r * 0.2, cy + r * 1.55)] + \
                ([(cx - 0.05 * r, cy + r * 1.8)] if tier >= 3 else [])
        for x, y in coins:
            part.fill(circle(x, y, 3.2, 16), g["main"], outline=True, width=1.6)
            part.line([(x - 1, y + 0.8), (x + 1, y + 0.8)], g["light"], 1)
    # the strap runs up over the shoulder, in front of the back
    part.line([(cx + r * 0.3, cy + r * 1.1), (w * 0.2, p["torso"] - 2)], m["leather_shade"], 3)
    return part


QUIVER_TIERS = [("leather", None), ("leather", "bronze"), ("leather_shade", "steel"), ("leather_shade", "gold")]


def draw_quiver(p, m, team, tier):
    part = Part()
    base, trim = QUIVER_TIERS[tier]
    w = p["torso_w"] / 2
    a = math.radians(62)  # leans back over the shoulder
    ux, uy = math.cos(a), math.sin(a)
    bx, by = -w + 2, 8
    L, r = 40, 5.5

    def at(s, t):
        return (bx - ux * s * 0.55 - uy * t, by + uy * s + ux * t * 0.55)

    tube = [at(0, -r), at(L, -r), at(L, r), at(0, r)]
    tube = smooth(tube, 2)
    # fletchings stick out of the top
    for k, off in enumerate((-3, 0.5, 3.5)):
        x0, y0 = at(L - 2, off)
        x1, y1 = at(L + 11 - k, off)
        part.line([(x0, y0), (x1, y1)], WOOD["main"], 2)
        part.fill([(x1 - 3, y1 - 1), (x1 + 1, y1 + 5), (x1 + 4, y1 + 3), (x1 + 1, y1 - 2)], "#f2f0ea",
                  outline=True, width=1.3)
    part.fill(tube, m[base])
    part.fill(clip(tube, circle(bx - 40, by + 10, 42, 48)), m["leather_shade"])
    part.outline(tube)
    if trim:
        t = metal(trim)
        for s in (4, L - 4):
            ring = [at(s - 2, -r - 0.5), at(s + 2, -r - 0.5), at(s + 2, r + 0.5), at(s - 2, r + 0.5)]
            part.fill(ring, t["main"], outline=True, width=1.6)
    if tier >= 2:
        cx, cy = at(L * 0.5, 0)
        part.fill(circle(cx, cy, 3.2, 16), team["main"], outline=True, width=1.4)
    part.line([at(L - 6, r), (w * 0.3, p["torso"] - 3)], m["leather_shade"], 2.6)
    return part


# --------------------------------------------------------------------------
# Headgear: drawn upright in the head's frame (origin at the neck joint).

def head_geometry(p):
    r = p["head"] / 2
    return r, r - 1.5


def draw_cap_helmet(p, m, team, tier):
    """The swordsman's helmets: leather cap, iron cap, steel cap with a nasal,
    golden helm with a tall plume."""
    part = Part()
    r, cy = head_geometry(p)
    mats = [{"main": m["leather"], "shade": m["leather_shade"], "light": m["leather_light"]},
            metal("iron"), metal("steel"), metal("gold")]
    met = mats[tier]
    brow = cy + r * 0.3
    if tier >= 2:
        h = 10 + 5 * (tier - 2)
        plume = smooth([(-r * 0.2, cy + r + 1), (-r * 0.6, cy + r + h * 0.7), (-r * 1.2, cy + r + h),
                        (-r * 1.45, cy + r + h * 0.4), (-r * 0.9, cy + r * 0.7)], 5)
        part.fill(plume, team["main"])
        part.fill(clip(plume, half_plane(-1, 0, r * 0.9)), team["shade"])
        part.outline(plume)
    dome = arc_points(-0.5, cy + 0.5, r + 2.2, math.degrees(math.asin(max(-1, min(1, (brow - cy) / (r + 2.2))))),
                      180 - math.degrees(math.asin(max(-1, min(1, (brow - 4 - cy) / (r + 2.2))))), 36)
    dome += [(-r * 0.5, brow - 4), (-r * 0.35, brow)]
    part.fill(dome, met["main"])
    part.fill(clip(dome, circle(-r - 12, cy, r + 14.5, 64)), met["shade"])
    part.line([(r * 0.4, cy + r * 0.85), (r * 0.8, cy + r * 0.5)], met["light"], 2)
    part.outline(dome)
    rim = rrect(-r - 2, brow - 1.6, r + 2.8, brow + 2.2, 1.8)
    part.fill(rim, met["shade"], outline=True, width=2.2)
    if tier == 0:
        part.fill(band(rim, "x", -r, r), team["main"])
        part.outline(rim, 2.2)
    if tier >= 2:
        nasal = rrect(r * 0.55, brow - 9, r * 0.55 + 3.5, brow + 1, 1.2)
        part.fill(nasal, met["shade"], outline=True, width=1.8)
    return part


def draw_crested_tier(p, m, team, tier):
    """The spearman's crested helmet, its dome in the tier's metal."""
    met = metal(["bronze", "iron", "steel", "gold"][tier])
    mm = dict(m)
    mm.update({"steel": met["main"], "steel_shade": met["shade"], "steel_light": met["light"]})
    return draw_helmet(p, mm, team)


def draw_hood(p, m, team, tier):
    """The archer's headgear: a hood, a feathered cap, an iron kettle hat, a
    gilded one."""
    part = Part()
    r, cy = head_geometry(p)
    if tier == 0:
        hood = smooth([(r * 0.55, cy + r * 0.45), (r * 0.1, cy + r + 2.5), (-r * 0.7, cy + r + 1.5),
                       (-r - 5, cy + r * 0.2), (-r - 9, cy - r * 0.2), (-r - 2, cy - r * 0.45),
                       (-r * 0.3, cy - r * 0.2), (r * 0.2, cy + r * 0.3)], 6)
        part.fill(hood, team["main"])
        part.fill(clip(hood, half_plane(-1, 0, r * 0.3)), team["shade"])
        part.line([(-r * 0.1, cy + r * 0.95), (r * 0.35, cy + r * 0.55)], team["light"], 1.8)
        part.outline(hood)
        return part
    if tier == 1:
        cap = smooth([(r + 4, cy + r * 0.38), (r * 0.4, cy + r + 2), (-r * 0.6, cy + r + 1.5),
                      (-r - 2, cy + r * 0.3), (-r * 0.2, cy + r * 0.45)], 5)
        part.fill(cap, team["main"], outline=True)
        feather = smooth([(-r * 0.4, cy + r + 1), (-r * 1.3, cy + r + 9), (-r * 1.8, cy + r + 11),
                          (-r * 1.2, cy + r + 5)], 4)
        part.fill(feather, "#f2f0ea", outline=True, width=2)
        return part
    met = metal("iron" if tier == 2 else "gold")
    brim = smooth([(r + 7, cy + r * 0.32), (r * 0.3, cy + r * 0.45), (-r - 7, cy + r * 0.3),
                   (-r - 6, cy + r * 0.12), (r + 6, cy + r * 0.14)], 3)
    dome = arc_points(0, cy + r * 0.35, r + 1.5, 0, 180, 30, ry=r * 0.85)
    part.fill(dome, met["main"])
    part.fill(clip(dome, half_plane(-1, 0, r * 0.2)), met["shade"])
    part.outline(dome)
    part.fill(brim, met["shade"], outline=True, width=2.2)
    part.fill(rrect(-r * 0.9, cy + r * 0.4, r * 0.9, cy + r * 0.6, 1), team["main"])
    return part


def draw_wizard_hat(p, m, team, tier):
    part = Part()
    r, cy = head_geometry(p)
    base = cy + r * 0.35
    h = 30 + 5 * tier
    cone = smooth([(r * 0.75, base), (r * 0.2, base + h * 0.55), (-r * 0.4, base + h * 0.9),
                   (-r * 1.6, base + h * 0.75), (-r * 0.8, base + h * 0.55), (-r * 0.95, base)], 5)
    part.fill(cone, team["main"])
    part.fill(clip(cone, half_plane(-1, 0, r * 0.25)), team["shade"])
    part.line([(r * 0.3, base + 4), (-r * 0.1, base + h * 0.5)], team["light"], 1.8)
    part.outline(cone)
    brim = smooth([(r + 9, base + 1), (r * 0.3, base + 4), (-r - 9, base + 1.5), (-r - 7, base - 2.5),
                   (r * 0.2, base - 1.5), (r + 7, base - 1.5)], 3)
    part.fill(brim, team["shade"], outline=True)
    if tier >= 1:
        bnd = clip(cone, half_plane(0, -1, -(base + 6)))
        part.fill(bnd, m["leather"] if tier == 1 else metal("gold")["main"])
        part.outline(bnd, 1.8)
    if tier >= 2:
        part.fill(star_points(-r * 0.1, base + h * 0.45, 5, 2.2), metal("gold")["light"], outline=True, width=1.4)
    if tier >= 3:
        part.fill(star_points(-r * 1.45, base + h * 0.74, 3.6, 1.5), metal("gold")["main"], outline=True, width=1.2)
    return part


def draw_miner_cap(p, m, team, tier):
    part = Part()
    r, cy = head_geometry(p)
    brow = cy + r * 0.3
    dome = arc_points(-0.5, cy + 0.5, r + 2, 8, 178, 30)
    dome += [(-r - 1.5, brow), (r + 1, brow)]
    part.fill(dome, team["main"])
    part.fill(clip(dome, circle(-r - 12, cy, r + 14.5, 64)), team["shade"])
    part.outline(dome)
    peak = smooth([(r + 1, brow + 2), (r + 9, brow + 0.5), (r + 9.5, brow - 1.5), (r - 2, brow - 1)], 3)
    part.fill(peak, team["shade"], outline=True, width=2.2)
    # the lamp that makes the miner a miner at a glance
    lamp = rrect(r * 0.3, brow + 2, r * 0.3 + 7, brow + 9, 2)
    part.fill(lamp, metal("bronze")["main"], outline=True, width=2)
    fill_opacity(part, circle(r * 0.3 + 8, brow + 5.5, 5.5, 20), "#fff3b0", 0.6)
    part.fill(circle(r * 0.3 + 6, brow + 5.5, 2.2, 12), "#fff6c9")
    return part


# --------------------------------------------------------------------------
# Selection star and weapon trail.

def draw_star(p, m, colour):
    part = Part()
    fill_opacity(part, star_points(2.5, -3, 15, 6.5), "#221e2b", 0.35)
    s = star_points(0, 0, 15, 6.5)
    part.fill(s, colour["main"])
    part.fill(clip(s, half_plane(-1, -0.4, 0)), colour["shade"])
    part.outline(s, 2.4)
    part.fill(star_points(-2.5, 3, 3.5, 1.6), colour["light"])
    return part


def draw_swoosh(p, m, team, length):
    """A pale crescent trailing the blade's swing, on the side it came from."""
    part = Part()
    R = length
    outer = arc_points(0, 0, R + 4, 0, 75, 24)
    inner = arc_points(0, 0, R * 0.45, 75, 0, 24)
    fill_opacity(part, outer + inner, "#ffffff", 0.5)
    fill_opacity(part, arc_points(0, 0, R + 4, 0, 40, 16) + arc_points(0, 0, R * 0.78, 40, 0, 16), "#ffffff", 0.55)
    return part


# --------------------------------------------------------------------------
# Bodies of the unit kinds.

def draw_unit_torso(p, m, team, style):
    part = Part()
    tl = p["torso"]
    w = p["torso_w"] / 2
    skirt_top, low = 5, -p["skirt"]
    cloth = team
    if style == "bare":
        cloth = {"main": m["skin"], "shade": m["skin_shade"], "light": m["skin_light"]}
    skirt_col = team if style != "bare" else {"main": team["main"], "shade": team["shade"]}
    flare = 1.8 + (4 if style == "robe" else 0)
    skirt = smooth([(-w + 3.5, skirt_top), (w - 3, skirt_top), (w - 0.2, -2), (w + flare, low + 2.5),
                    (w - 2, low), (0, low - 0.8), (-w + 2, low), (-w - flare - 1.5, low + 2.5), (-w + 0.2, -2)], 5)
    part.fill(skirt, skirt_col["main"])
    part.fill(clip(skirt, half_plane(-1, 0, w * 0.3)), skirt_col["shade"])
    for x in (-w * 0.5, w * 0.15, w * 0.65):
        part.line([(x, skirt_top - 6), (x * 1.12, low + 2.5)], skirt_col["shade"], 1.8)
    if style == "robe":
        hem = band(skirt, "y", low - 2, low + 4)
        part.fill(hem, metal("gold")["main"])
        part.outline(hem, 1.6)
    if style == "armour":
        for x in (-w * 0.55, -w * 0.1, w * 0.35):
            strip = rrect(x, low + 1, x + w * 0.32, skirt_top, 1.5)
            part.fill(strip, m["leather"], outline=True, width=1.6)
    part.outline(skirt)
    belly = 4 if style == "bare" else 0
    body = clip(blob((0.5 + belly * 0.5, 10, w - 0.5 + belly), (2, tl - 10, w + 1), (-1, tl - 5, w - 1.5)),
                half_plane(0, 1, 3))
    part.fill(body, cloth["main"])
    part.fill(clip(body, circle(-w - 38, tl * 0.55, w + 32, 72)), cloth["shade"])
    part.fill(clip(body, circle(w + 1, tl - 7, 9.5, 48)), cloth["light"])
    if style == "armour":
        plate = clip(body, half_plane(0, 1, tl * 0.38))
        steel = metal("steel")
        part.fill(plate, steel["main"])
        part.fill(clip(plate, circle(-w - 30, tl * 0.7, w + 26, 64)), steel["shade"])
        part.line([(w * 0.2, tl - 6), (w * 0.7, tl * 0.55)], steel["light"], 2)
        part.outline(plate, 2)
    if style == "apron":
        apron = clip(body, half_plane(1, 0, w * 0.05))
        apron = clip(apron, half_plane(0, -1, -(tl - 8)))
        part.fill(apron, m["leather"])
        part.outline(apron, 1.8)
    if style == "archer":
        part.line([(-w + 1, tl - 4), (w - 2, 9)], m["leather_shade"], 3.2)
    if style == "bare":
        part.line([(-w * 0.2, tl * 0.42), (w * 0.55, tl * 0.3)], m["skin_shade"], 1.6)
        sash = clip(body, [(-w - 5, tl - 9), (-w - 5, tl - 1), (w + 6, 12), (w + 6, 4)])
        part.fill(sash, team["main"])
        part.outline(sash, 2)
    belt_col = m["leather"] if style != "robe" else team["shade"]
    belt = band(body, "y", 3, 10)
    part.fill(belt, belt_col)
    part.fill(band(belt, "y", 3, 5.2), m["leather_shade"])
    part.outline(belt, 2)
    buckle = rrect(w - 7.5 + belly, 2.5, w - 1.5 + belly, 10.5, 1.5)
    part.fill(buckle, m["gold"], outline=True, width=1.8)
    part.outline(body)
    return part


def draw_unit_upperarm(p, m, team, far, style):
    part = Part()
    L, r0, r1 = p["upperarm"], p["arm_w"] / 2 + 0.8, p["arm_w"] / 2 - 0.5
    if style == "bare":
        c = lambda k: lit(m, {"main": "skin", "shade": "skin_shade", "light": "skin_light"}[k], far)
    else:
        c = (lambda k: far_side(team[k])) if far else (lambda k: team[k])
    base = capsule(0, r0, L, r1)
    part.shaded(base, c("main"), c("shade"), circle(L / 2, -60, 56.5, 64))
    part.line([(10, r0 - 3), (L - 6, r1 - 2.6)], c("light"), 1.8)
    cuff = band(base, "x", L - 4, L + r1)
    part.fill(cuff, lit(m, "leather", far))
    part.outline(cuff, 1.6)
    if style == "bare":
        armband = band(base, "x", 6, 11)
        part.fill(armband, far_side(team["main"]) if far else team["main"])
        part.outline(armband, 1.6)
    if style in ("steel", "leather"):
        keys = ("steel", "steel_shade", "steel_light") if style == "steel" else \
            ("leather", "leather_shade", "leather_light")
        lower = clip(ellipse(2.5, 0, r0 + 3.5, r0 + 1.6, 48), half_plane(-1, 0, -10))
        part.fill(lower, lit(m, keys[1], far), outline=True, width=2.4)
        upper = clip(ellipse(-0.5, 0, r0 + 1.6, r0 + 2.2, 48), half_plane(-1, 0, -5.5))
        part.fill(upper, lit(m, keys[0], far))
        part.fill(clip(upper, circle(0.5, -40, 37.5, 64)), lit(m, keys[1], far))
        part.line([(-4, r0 - 0.5), (2.5, r0 - 0.2)], lit(m, keys[2], far), 1.8)
        part.outline(upper, 2.6)
    return part


def draw_unit_head(p, m, style):
    part = Part()
    neck = blob((-2.5, -5, 5.4 * p["head"] / 34), (-2, 4, 5.4 * p["head"] / 34))
    part.fill(neck, m["skin_shade"], outline=True)
    head, r, cy = head_outline(p)
    part.fill(head, m["skin"])
    part.fill(clip(head, circle(-r - 10, cy - 3, r + 12, 64)), m["skin_shade"])
    part.fill(clip(head, half_plane(0, -1, -(cy - r * 0.7))), m["skin_shade"])
    if style.get("hair", True):
        part.fill(clip(head, circle(-7, cy + 6, r - 0.5, 64)), m["hair"])
        part.fill(clip(head, half_plane(0.3, 1, cy + r * 0.78)), m["hair"])
        part.line([(-r * 0.55, cy + r * 0.55), (r * 0.05, cy + r * 0.8)], m["hair_light"], 2)
    ear = ellipse(-2, cy - 1.5, 3.2, 4.3)
    part.fill(ear, m["skin"], outline=True, width=1.8)
    part.line([(-2.3, cy), (-1.6, cy - 3)], m["skin_shade"], 1.4)
    part.fill(ellipse(r * 0.66, cy + 1.2, 1.9, 2.6), m["eye"])
    brow_tilt = style.get("brow", 0)
    part.line([(r * 0.5, cy + 5.6 + brow_tilt), (r * 0.86, cy + 5.0 - brow_tilt)], m["eye"], 2.2 + abs(brow_tilt) * 0.4)
    beard = style.get("beard")
    if beard:
        colour, length = beard
        b = smooth([(r * 0.95, cy - 4), (r * 0.85, cy - r * 0.75 - length * 0.4), (r * 0.35, cy - r - length),
                    (-r * 0.15, cy - r * 0.9 - length * 0.5), (-r * 0.3, cy - 3), (r * 0.3, cy - 6)], 5)
        part.fill(b, colour)
        part.fill(clip(b, half_plane(-1, 0, -r * 0.35)), mix(colour, "#221e2b", 0.2))
        part.outline(b, 2.4)
        part.line([(r * 0.55, cy - 3.5), (r * 0.95, cy - 2.5)], colour, 3)
    else:
        part.line([(r * 0.76, cy - 8.3), (r * 0.9, cy - 7.9)], m["mouth"], 1.8)
    part.outline(head)
    return part


def draw_shield_tier(p, m, team, tier):
    met = metal(["bronze", "iron", "steel", "gold"][tier])
    mm = dict(m)
    mm.update({"steel": met["main"], "steel_shade": met["shade"], "steel_light": met["light"]})
    return draw_shield(p, mm, team, False)


def tiers(prefix, count, drawer, team=False):
    """Attachments named <prefix><level>, one per upgrade level from 0."""
    return [(prefix + str(i), drawer, i, team) for i in range(count)]


# Each kind: its skeleton, proportions, looks, and props per slot. A slot's
# entry lists (attachment, drawer, argument, team-coloured) and names the
# setup attachment; "upgrades" lists the attachment names per upgrade level.
# Guard angles are world degrees (0 forward, 90 up) for the weapon arm (w*),
# the other arm (o*) and their props; see ROLE_BONES.
KINDS = [
    {
        "skeleton": "Miner", "type": "MINER",
        "summary": "worker: pickaxe, sack of gold on the back, cap with a lamp",
        "proportions": {"hip": 66, "upperleg": 31, "lowerleg": 30, "ankle": 6, "leg_w": 17, "hip_spread": 3,
                        "torso": 37, "torso_w": 38, "skirt": 10, "neck": 5, "head": 35,
                        "shoulder": 32, "upperarm": 25, "forearm": 23, "arm_w": 13, "tool": 46},
        "materials": {"cloth": "#6b5a48", "cloth_shade": "#524435", "cloth_light": "#84715c",
                      "hair": "#6b4226", "hair_light": "#8a5a38"},
        "torso": "apron", "arms": None, "head": {},
        "weapon_hand": "back",
        "slots": {
            "weapon": {"setup": "Pickaxe0", "attachments": tiers("Pickaxe", 4, draw_pickaxe)},
            "bag": {"setup": "Bag0", "attachments": tiers("Bag", 4, draw_bag)},
            "helm": {"setup": "MinerCap", "attachments": [("MinerCap", draw_miner_cap, 0, True)]},
        },
        "upgrades": {"weapon": ("miner_pickaxe", "Pickaxe", 4), "bag": ("miner_bag", "Bag", 4)},
        "guard": {"wu": -50, "wf": 20, "wp": 62, "ou": -72, "of": -10},
        "run_arms": {"wu": -58, "wf": 25, "wp": 70, "ou": -80, "of": -10},
        "swoosh": 52,
    },
    {
        "skeleton": "Zazuvevero", "type": "ZAZUVEVERO",
        "summary": "swordsman: sword, leather pauldrons, a cap that becomes a plumed helm",
        "proportions": {"hip": 71, "upperleg": 34, "lowerleg": 32, "ankle": 6, "leg_w": 16, "hip_spread": 3,
                        "torso": 40, "torso_w": 33, "skirt": 15, "neck": 6, "head": 34,
                        "shoulder": 35, "upperarm": 27, "forearm": 24, "arm_w": 13, "tool": 46},
        "materials": {},
        "torso": "tunic", "arms": "leather", "head": {},
        "weapon_hand": "back",
        "slots": {
            "weapon": {"setup": "Sword0", "attachments": tiers("Sword", 5, draw_tier_sword)},
            "helm": {"setup": "Helmet0", "attachments": tiers("Helmet", 4, draw_cap_helmet, True)},
        },
        "upgrades": {"weapon": ("zazuvevero_sword", "Sword", 5), "helm": ("zazuvevero_speed", "Helmet", 4)},
        "guard": {"wu": -45, "wf": 5, "wp": 76, "ou": -70, "of": -20},
        "run_arms": {"wu": -70, "wf": 0, "wp": 60, "ou": -78, "of": 0},
        "swoosh": 55,
    },
    {
        "skeleton": "Archer", "type": "ARCHER",
        "summary": "archer: bow in the front hand, quiver on the back, hood",
        "proportions": {"hip": 72, "upperleg": 35, "lowerleg": 33, "ankle": 6, "leg_w": 15, "hip_spread": 3,
                        "torso": 39, "torso_w": 30, "skirt": 13, "neck": 6, "head": 33,
                        "shoulder": 34, "upperarm": 27, "forearm": 24, "arm_w": 12,
                        "bow": 34, "string_rest": 9, "string_full": 40, "arrow": 60},
        "materials": {"cloth": "#5a5040", "cloth_shade": "#443c30", "cloth_light": "#74684f",
                      "hair": "#8a5a2e", "hair_light": "#a8743f"},
        "torso": "archer", "arms": None, "head": {},
        "weapon_hand": "front", "aim_bone": True, "string_arm_in_front": True,
        "slots": {
            "weapon": {"setup": "Bow", "attachments": [("Bow", draw_bow, 0.0, False), ("BowHalf", draw_bow, 0.5, False),
                                                       ("BowDrawn", draw_bow, 1.0, False)]},
            "Arrow1": {"setup": "Arrow", "bone": "weapon",
                       "attachments": [("Arrow", draw_arrow, 0.0, False), ("ArrowHalf", draw_arrow, 0.5, False),
                                       ("ArrowDrawn", draw_arrow, 1.0, False)]},
            "Quiver1": {"setup": "Quiver0", "attachments": tiers("Quiver", 4, draw_quiver)},
            "helm": {"setup": "ArcherHelm0", "attachments": tiers("ArcherHelm", 4, draw_hood, True)},
        },
        "upgrades": {"Quiver1": ("revodare_arrow / castle_archer", "Quiver", 4),
                     "helm": ("castle_archer", "ArcherHelm", 4)},
        "guard": {"wu": -62, "wf": -25, "wp": -25, "ou": -80, "of": -40},
        "run_arms": {"wu": -60, "wf": -20, "wp": -20, "ou": -75, "of": 0},
        "swoosh": None,
    },
    {
        "skeleton": "Revorazo", "type": "REVORAZO",
        "summary": "spearman: long spear, big team shield, steel breastplate, crested helmet",
        "proportions": {"hip": 71, "upperleg": 34, "lowerleg": 32, "ankle": 6, "leg_w": 17, "hip_spread": 3,
                        "torso": 41, "torso_w": 37, "skirt": 15, "neck": 6, "head": 34,
                        "shoulder": 36, "upperarm": 27, "forearm": 24, "arm_w": 14,
                        "shield_w": 38, "shield_h": 50, "shield_at": 12},
        "materials": {},
        "torso": "armour", "arms": "steel", "head": {},
        "weapon_hand": "back", "shield": True, "launch_bone": 10,
        "slots": {
            "weapon": {"setup": "Spear0", "attachments": tiers("Spear", 4, draw_spear) +
                       [("Sword", draw_short_sword, 0, False)]},
            "Arrow1": {"setup": "Shield0", "bone": "shield", "attachments": tiers("Shield", 4, draw_shield_tier, True)},
            "helm": {"setup": "Helmet0", "attachments": tiers("Helmet", 4, draw_crested_tier, True)},
        },
        "upgrades": {"weapon": ("revorazo_spear", "Spear", 4), "helm": ("revorazo_helmet", "Helmet", 4),
                     "Arrow1": ("revorazo_shield", "Shield", 4)},
        "guard": {"wu": -40, "wf": 12, "wp": 12, "ou": -72, "of": -2, "op": 0},
        "run_arms": {"wu": -55, "wf": 20, "wp": 25, "ou": -76, "of": 0, "op": 0},
        "swoosh": None,
        "alias_skins": ["Revorazo"],
    },
    {
        "skeleton": "Vudarero", "type": "VUDARERO",
        "summary": "caster: staff with a glowing orb, pointed hat, long robe, white beard",
        "proportions": {"hip": 70, "upperleg": 34, "lowerleg": 32, "ankle": 6, "leg_w": 15, "hip_spread": 3,
                        "torso": 41, "torso_w": 32, "skirt": 36, "neck": 5, "head": 34,
                        "shoulder": 35, "upperarm": 27, "forearm": 24, "arm_w": 13, "tool": 64},
        "materials": {"cloth": "#3d3548", "cloth_shade": "#2d2736", "cloth_light": "#544a62",
                      "hair": "#d9d6cf", "hair_light": "#f2f0ea"},
        "torso": "robe", "arms": None, "head": {"beard": ("#e6e3dc", 13), "brow": 1.2},
        "weapon_hand": "front",
        "slots": {
            "weapon": {"setup": "Staff0", "attachments": tiers("Staff", 4, draw_staff)},
            "helm": {"setup": "Hat0", "attachments": tiers("Hat", 4, draw_wizard_hat, True)},
        },
        "upgrades": {"weapon": ("vudarero_stun", "Staff", 4), "helm": ("vudarero_summon", "Hat", 4)},
        "guard": {"wu": -50, "wf": 25, "wp": 86, "ou": -95, "of": -70},
        "run_arms": {"wu": -55, "wf": 30, "wp": 80, "ou": -80, "of": -10},
        "swoosh": None,
    },
    {
        "skeleton": "Giant", "type": "GIANT",
        "summary": "giant: twice the size, bare-chested with a team sash, spiked club",
        "proportions": {"hip": 66, "upperleg": 31, "lowerleg": 30, "ankle": 10, "leg_w": 22, "hip_spread": 4,
                        "torso": 44, "torso_w": 48, "skirt": 14, "neck": 5, "head": 37,
                        "shoulder": 39, "upperarm": 28, "forearm": 26, "arm_w": 18, "tool": 62},
        "materials": {"skin": "#d59f78", "skin_shade": "#b07a57", "skin_light": "#eec2a0",
                      "cloth": "#7a5a3e", "cloth_shade": "#5d432d", "cloth_light": "#93704f",
                      "hair": "#3b2a20", "hair_light": "#55402f"},
        "torso": "bare", "arms": "bare", "head": {"hair": False, "beard": ("#3b2a20", 6), "brow": 1.6},
        "weapon_hand": "back", "root_scale": 1.9,
        "slots": {
            "weapon": {"setup": "Club", "attachments": [("Club", draw_club, 0, False)]},
        },
        "upgrades": {},
        "guard": {"wu": -55, "wf": -5, "wp": 55, "ou": -75, "of": -45},
        "run_arms": {"wu": -65, "wf": 0, "wp": 50, "ou": -75, "of": -20},
        "swoosh": 66,
    },
]

ROLE_BONES = {
    "back": {"wu": "upperarm_back", "wf": "forearm_back", "wp": "weapon",
             "ou": "upperarm_front", "of": "forearm_front", "op": "shield"},
    "front": {"wu": "upperarm_front", "wf": "forearm_front", "wp": "weapon",
              "ou": "upperarm_back", "of": "forearm_back", "op": None},
}


class KindRig(Rig):
    def __init__(self, kind):
        self.kind = kind
        p = kind["proportions"]
        self.p = p
        self.bones = {}
        self.order = []
        hand = kind["weapon_hand"]
        arm_parent = "bone3" if kind.get("aim_bone") else "torso"
        ax = 0 if kind.get("aim_bone") else p["shoulder"]
        bones = [
            ("root", None, 0, 0, 0, 0),
            ("hip", "root", 0, p["hip"], 0, 12),
            ("upperleg_back", "hip", -p["hip_spread"], 0, -90, p["upperleg"]),
            ("lowerleg_back", "upperleg_back", p["upperleg"], 0, 0, p["lowerleg"]),
            ("foot_back", "lowerleg_back", p["lowerleg"], 0, 90, 10),
            ("upperleg_front", "hip", p["hip_spread"], 0, -90, p["upperleg"]),
            ("lowerleg_front", "upperleg_front", p["upperleg"], 0, 0, p["lowerleg"]),
            ("foot_front", "lowerleg_front", p["lowerleg"], 0, 90, 10),
            ("torso", "hip", 0, 0, 90, p["torso"]),
            ("neck", "torso", p["torso"], 0, 0, p["neck"]),
            ("head", "neck", p["neck"], 0, 0, p["head"] - 4),
        ]
        if kind.get("aim_bone"):
            # the archer's aim: the code sets this bone's rotation to the bow angle
            bones.append(("bone3", "torso", p["shoulder"], 0, 0, 10))
        bones += [
            ("upperarm_back", arm_parent, ax, 2, -180, p["upperarm"]),
            ("forearm_back", "upperarm_back", p["upperarm"], 0, 0, p["forearm"]),
            ("upperarm_front", arm_parent, ax, -1, -180, p["upperarm"]),
            ("forearm_front", "upperarm_front", p["upperarm"], 0, 0, p["forearm"]),
            ("weapon", "forearm_" + hand, p["forearm"], 0, 0, p.get("tool", 40)),
        ]
        if kind.get("shield"):
            bones.append(("shield", "forearm_front", p["shield_at"], 0, 0, 10))
        if kind.get("aim_bone") or kind.get("launch_bone"):
            # where arrows and thrown spears leave the hand
            bones.append(("minerarm4", "weapon", kind.get("launch_bone", 4), 0, 0, 4))
        for name, parent, x, y, rot, length in bones:
            self.bones[name] = {"parent": parent, "x": x, "y": y, "rotation": rot, "length": length}
            self.order.append(name)

    def positions(self, local, hip_xy):
        """World (x, y) of every bone origin for local rotations (no scale)."""
        pos, ang = {}, {}
        for name in self.order:
            b = self.bones[name]
            parent = b["parent"]
            if parent is None:
                pos[name], ang[name] = (0.0, 0.0), local[name]
                continue
            pa = ang[parent]
            px, py = pos[parent]
            x, y = b["x"], b["y"]
            if name == "hip":
                x, y = x + hip_xy[0], y + hip_xy[1]
            r = math.radians(pa)
            pos[name] = (px + x * math.cos(r) - y * math.sin(r), py + x * math.sin(r) + y * math.cos(r))
            ang[name] = pa + local[name]
        return pos, ang


def arm_ik(l1, l2, shoulder, target, elbow_down=True):
    dx, dy = target[0] - shoulder[0], target[1] - shoulder[1]
    d = max(1e-3, min(math.hypot(dx, dy), l1 + l2 - 0.01))
    base = math.degrees(math.atan2(dy, dx))
    a = math.degrees(math.acos(max(-1.0, min(1.0, (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d)))))
    upper = base - a if elbow_down else base + a
    ex = shoulder[0] + l1 * math.cos(math.radians(upper))
    ey = shoulder[1] + l1 * math.sin(math.radians(upper))
    fore = math.degrees(math.atan2(target[1] - ey, target[0] - ex))
    return upper, fore


# --------------------------------------------------------------------------
# Poses of the unit kinds, written with arm roles: w* is the weapon arm and
# its prop, o* the other arm (and the shield for the spearman).

class KindContext:
    def __init__(self, kind):
        self.kind = kind
        self.p = kind["proportions"]
        self.rig = KindRig(kind)
        self.roles = dict(ROLE_BONES[kind["weapon_hand"]])
        if not kind.get("shield"):
            self.roles["op"] = None
        self.guard = dict(kind["guard"])
        self.a = self.p["ankle"]
        # hip drop that lays the body on the ground
        self.down = self.p["hip"] - (self.p["torso_w"] * 0.5 + 3)

    def arm_world(self, arms, base=None):
        a = dict(self.guard if base is None else base)
        a.update(arms or {})
        draw = a.pop("string", None)
        out = {}
        for role, angle in a.items():
            bone = self.roles.get(role)
            if bone:
                out[bone] = angle
        if draw is not None:
            out.update(self.string_arm(a, draw))
        return out

    def string_arm(self, arms, draw, lean=88):
        """The archer's drawing arm reaching the bowstring, pulled back by draw."""
        p = self.p
        tr = math.radians(lean)
        top = (p["shoulder"] * math.cos(tr), p["hip"] + p["shoulder"] * math.sin(tr))

        def side(off):
            return (top[0] - off * math.sin(tr), top[1] + off * math.cos(tr))

        s_front, s_back = side(-1), side(2)
        wu, wf, wp = (math.radians(arms[k]) for k in ("wu", "wf", "wp"))
        hand = (s_front[0] + p["upperarm"] * math.cos(wu) + p["forearm"] * math.cos(wf),
                s_front[1] + p["upperarm"] * math.sin(wu) + p["forearm"] * math.sin(wf))
        pull = p["string_rest"] + draw * (p["string_full"] - p["string_rest"])
        target = (hand[0] - pull * math.cos(wp), hand[1] - pull * math.sin(wp))
        upper, fore = arm_ik(p["upperarm"], p["forearm"], s_back, target, elbow_down=draw < 0.3)
        return {self.roles["ou"]: upper, self.roles["of"]: fore}

    def pose(self, hip=(0, 0), feet=(8, -7), lifts=(0, 0), lean=88, neck=None, head=None, arms=None,
             hip_rot=0, legs=None, ankles=None):
        world = {"torso": lean, "neck": lean + 1 if neck is None else neck, "head": 90 if head is None else head}
        world.update(self.arm_world(arms))
        k = {"hip": hip, "hip_rot": hip_rot, "world": world}
        if legs:
            k["local"] = {}
            for side, (swing, bend) in legs.items():
                k["local"]["upperleg_" + side] = -90 + swing
                k["local"]["lowerleg_" + side] = -bend
        else:
            k["ankles"] = ankles or {"front": (feet[0], self.a + lifts[0]), "back": (feet[1], self.a + lifts[1])}
        return k

    def layer(self, arms):
        return {"world": self.arm_world(arms), "layer": True}

    def rel(self, **offsets):
        """Guard arm angles shifted by offsets."""
        return {r: self.guard[r] + offsets.get(r, 0) for r in self.guard}


class Anim:
    def __init__(self, keys, loop=False, track=0, events=(), slots=None, use=""):
        self.keys, self.loop, self.track, self.use = keys, loop, track, use
        self.events = list(events)  # (time, name, string, float)
        self.slots = slots or {}    # slot -> [(time, attachment or None)]


def sound(t, group, volume):
    return (t, "Sound", group, volume)


def hit(t):
    return (t, "Hit", "", 0)


def seq(K, frames):
    return [(t, K.pose(**f), c) for t, f, c in frames]


def stand_anim(K):
    g = K.guard

    def breath(dy, lean, head, d):
        arms = {"wu": g["wu"] + d, "wf": g["wf"] + 1.5 * d, "ou": g["ou"] - d, "of": g["of"] - 0.5 * d}
        return K.pose(hip=(0, dy), lean=lean, head=head, arms=arms)

    return Anim([(0.0, breath(0, 88, 90, 0), EASE), (0.9, breath(-1.6, 90, 88.5, 2.5), EASE),
                 (1.8, breath(0, 88, 90, 0), None)], loop=True, use="stand")


def gait(K, period=0.64, stride=21, lean0=78, bounce=2.5, lift=1.0, swing=1.0, backwards=False, steps=True,
         step_volume=0.25, arms=None):
    """A stride cycle sampled eight times: each foot is on the ground 40% of
    the cycle, sliding back under the hip, and swings through the rest."""
    a = K.a
    n = 8
    base = dict(K.kind["run_arms"] if arms is None else arms)

    def track(points, phase):
        phase %= 1.0
        for (t0, v0), (t1, v1) in zip(points, points[1:]):
            if t0 <= phase <= t1:
                f = (phase - t0) / (t1 - t0)
                if isinstance(v0, tuple):
                    return tuple(x + (y - x) * f for x, y in zip(v0, v1))
                return v0 + (v1 - v0) * f
        return points[-1][1]

    ahead = 5 * stride / 21
    ankle_path = [(0.0, (ahead + stride, a)), (0.3, (ahead - stride * 0.5, a)),
                  (0.4, (ahead - stride, a + 5 * lift)), (0.5, (ahead - stride - 6 * stride / 21, a + 17 * lift)),
                  (0.625, (ahead - 12 * stride / 21, a + 30 * lift)), (0.75, (ahead + 8 * stride / 21, a + 26 * lift)),
                  (0.875, (ahead + stride + 7 * stride / 21, a + 11 * lift)), (1.0, (ahead + stride, a))]
    tilt_path = [(0.0, 8), (0.125, 0), (0.3, 0), (0.4, -28 * lift), (0.5, -45 * lift), (0.625, -30 * lift),
                 (0.75, -5), (0.875, 14 * lift), (1.0, 8)]
    keys = []
    for i in range(n + 1):
        ph = i / n
        s = math.sin(2 * math.pi * ph)
        c = math.cos(2 * math.pi * ph)
        wave = math.cos(4 * math.pi * (ph - 0.18))
        dy = -bounce - bounce * wave
        lean = lean0 + 1.5 * wave
        # arms swing against the legs: the front leg is forward at phase 0
        sw = {"front": -16 * c * swing, "back": 25 * c * swing}
        arm = dict(base)
        for role in ("wu", "ou"):
            side = "front" if K.roles[role] == "upperarm_front" else "back"
            arm[role] = base[role] + sw[side]
        for role, up in (("wf", "wu"), ("of", "ou")):
            side = "front" if K.roles[up] == "upperarm_front" else "back"
            arm[role] = base[role] + (sw[side] * 0.8 if side == "back" else sw[side] * 0.6) - (6 * s if side == "back" else 0)
        arm["wp"] = base["wp"] + 6 * c * swing
        pose = K.pose(hip=(0, dy), lean=lean, head=86 + 1.5 * wave, arms=arm,
                      ankles={"front": track(ankle_path, ph), "back": track(ankle_path, ph + 0.5)})
        pose["world"]["foot_front"] = track(tilt_path, ph)
        pose["world"]["foot_back"] = track(tilt_path, ph + 0.5)
        t = ph * period if not backwards else (1 - ph) * period
        keys.append((round(t, 4), pose, None))
    keys.sort(key=lambda k: k[0])
    events = [sound(0.0, "Step", step_volume), sound(round(period / 2, 4), "Step", step_volume)] if steps else []
    return Anim(keys, loop=True, events=events, use="run")


def block_layer(K, arms, brace=4):
    a2 = {r: v - brace for r, v in arms.items()}
    return Anim([(0.0, K.layer(arms), EASE), (0.3, K.layer(a2), EASE), (0.6, K.layer(arms), None)],
                loop=True, track=1, use="block")


def neutral_layer(K):
    return Anim([(0.0, K.layer({}), None), (0.3, K.layer({}), None)], track=1, use="neutral")


def stand_blocking(K):
    return Anim(seq(K, [(0.0, {}, EASE_OUT),
                        (0.25, {"hip": (-2, -7), "feet": (13, -13), "lean": 84, "head": 88}, EASE),
                        (0.4, {"hip": (-2, -7), "feet": (13, -13), "lean": 84, "head": 88}, None)]),
                use="standWhileBlocking")


def deaths(K):
    d = K.down
    a = K.a
    out = {}
    back_recoil = {"lean": 104, "neck": 110, "head": 118, "hip": (-5, -3), "feet": (12, -9),
                   "arms": {"wu": 40, "wf": 80, "wp": 150, "ou": -40, "of": 30, "op": 20}}
    back_buckle = {"lean": 140, "neck": 148, "head": 150, "hip": (-14, -22), "hip_rot": 38,
                   "ankles": {"front": (8, a + 3), "back": (-12, a + 5)},
                   "arms": {"wu": 95, "wf": 125, "wp": 190, "ou": 10, "of": 60, "op": 50}}

    def back_land(x=-26, head=182):
        return {"lean": 175, "neck": 178, "head": head, "hip": (x, -d), "hip_rot": 88,
                "legs": {"front": (22, 40), "back": (10, 18)},
                "arms": {"wu": 192, "wf": 186, "wp": 178, "ou": -12, "of": -2, "op": -70}}

    def back_bounce(x=-27):
        return {"lean": 172, "neck": 174, "head": 178, "hip": (x, -d + 3), "hip_rot": 84,
                "legs": {"front": (30, 48), "back": (16, 24)},
                "arms": {"wu": 182, "wf": 180, "wp": 176, "ou": -4, "of": 8, "op": -60}}

    def back_rest(x=-27):
        return {"lean": 176, "neck": 179, "head": 184, "hip": (x, -d), "hip_rot": 88,
                "legs": {"front": (24, 42), "back": (8, 12)},
                "arms": {"wu": 194, "wf": 184, "wp": 179, "ou": -14, "of": -4, "op": -74}}

    fwd_recoil = {"lean": 72, "neck": 66, "head": 58, "hip": (4, -3), "feet": (10, -12),
                  "arms": {"wu": -100, "wf": -60, "wp": 10, "ou": -110, "of": -80, "op": -20}}
    fwd_buckle = {"lean": 40, "neck": 34, "head": 28, "hip": (12, -22), "hip_rot": -38,
                  "ankles": {"front": (14, a + 2), "back": (-8, a + 8)},
                  "arms": {"wu": -40, "wf": -20, "wp": 0, "ou": -30, "of": -10, "op": -40}}

    def fwd_land(x=26):
        return {"lean": 3, "neck": 1, "head": -2, "hip": (x, -d), "hip_rot": -88,
                "legs": {"front": (-6, 24), "back": (4, 36)},
                "arms": {"wu": 8, "wf": 2, "wp": -4, "ou": 185, "of": 178, "op": 90}}

    def fwd_bounce(x=27):
        f = fwd_land(x)
        f.update({"hip": (x, -d + 3), "lean": 6, "head": 4, "legs": {"front": (-10, 34), "back": (2, 46)}})
        return f

    def with_fall(t, evs=()):
        return [sound(t, "BodyFall", 0.6)] + list(evs)

    out["Death1"] = Anim(seq(K, [(0.0, {}, EASE_OUT), (0.14, back_recoil, EASE_IN), (0.5, back_buckle, EASE_IN),
                                 (0.72, back_land(), EASE_OUT), (0.84, back_bounce(), EASE), (1.0, back_rest(), None)]),
                         events=with_fall(0.72), use="death")
    out["Death2"] = Anim(seq(K, [(0.0, {}, EASE_OUT), (0.16, fwd_recoil, EASE_IN), (0.5, fwd_buckle, EASE_IN),
                                 (0.74, fwd_land(), EASE_OUT), (0.86, fwd_bounce(), EASE), (1.02, fwd_land(28), None)]),
                         events=with_fall(0.74), use="death")
    kneel = {"lean": 80, "neck": 74, "head": 66, "hip": (-2, -30),
             "ankles": {"front": (16, a), "back": (-18, a + 3)},
             "arms": {"wu": -100, "wf": -100, "wp": -95, "ou": -92, "of": -96, "op": -70}}
    sway = dict(kneel)
    sway.update({"lean": 96, "head": 104, "hip": (-6, -34)})
    out["Death3"] = Anim(seq(K, [(0.0, {}, EASE_OUT), (0.18, back_recoil, EASE_IN), (0.5, kneel, EASE),
                                 (0.8, sway, EASE_IN), (1.05, back_land(-22, 178), EASE_OUT),
                                 (1.17, back_bounce(-23), EASE), (1.32, back_rest(-23), None)]),
                         events=with_fall(1.05), use="death")
    snap = dict(back_recoil)
    snap.update({"head": 150, "neck": 124, "lean": 110})
    out["Death-Headshot"] = Anim(seq(K, [(0.0, {}, EASE_OUT), (0.08, snap, EASE_IN), (0.34, back_buckle, EASE_IN),
                                         (0.54, back_land(), EASE_OUT), (0.64, back_bounce(), EASE),
                                         (0.8, back_rest(), None)]),
                                 events=with_fall(0.54), use="headShotDeath")
    nod = dict(fwd_recoil)
    nod.update({"head": 30, "neck": 52, "lean": 66})
    out["Death-Headshot-Forward"] = Anim(seq(K, [(0.0, {}, EASE_OUT), (0.08, nod, EASE_IN),
                                                 (0.34, fwd_buckle, EASE_IN), (0.56, fwd_land(), EASE_OUT),
                                                 (0.66, fwd_bounce(), EASE), (0.82, fwd_land(28), None)]),
                                         events=with_fall(0.56), use="headShotFrontDeath")
    flung = {"lean": 130, "neck": 140, "head": 160, "hip": (-36, 4), "hip_rot": 44,
             "legs": {"front": (40, 30), "back": (24, 20)},
             "arms": {"wu": 120, "wf": 150, "wp": 200, "ou": 60, "of": 90, "op": 60}}
    out["Death-Headshot-Spear"] = Anim(seq(K, [(0.0, {}, EASE_OUT), (0.08, snap, EASE_IN), (0.3, flung, EASE_IN),
                                               (0.52, back_land(-62), EASE_OUT), (0.64, back_bounce(-64), EASE),
                                               (0.86, back_rest(-65), None)]),
                                       events=with_fall(0.52), use="headShotSpearDeath")
    stagger = {"lean": 112, "neck": 122, "head": 150, "hip": (-18, -5), "feet": (-2, -26),
               "arms": {"wu": 120, "wf": 140, "wp": 170, "ou": 110, "of": 130, "op": 60}}
    sit = {"lean": 112, "neck": 118, "head": 140, "hip": (-26, -d * 0.7), "hip_rot": 14,
           "legs": {"front": (76, 34), "back": (62, 50)},
           "arms": {"wu": -150, "wf": -170, "wp": 190, "ou": -130, "of": -150, "op": -60}}
    out["Death-Headshot-Revorazo-Spear"] = Anim(seq(K, [(0.0, {}, EASE_OUT), (0.08, snap, EASE_IN),
                                                        (0.28, stagger, EASE), (0.55, sit, EASE_IN),
                                                        (0.85, back_land(-32), EASE_OUT),
                                                        (0.97, back_bounce(-33), EASE), (1.12, back_rest(-33), None)]),
                                                events=with_fall(0.85), use="headShotSpearDeath")
    pitched = {"lean": 36, "neck": 26, "head": 14, "hip": (34, 2), "hip_rot": -46,
               "legs": {"front": (-20, 30), "back": (-34, 20)},
               "arms": {"wu": -10, "wf": 10, "wp": 20, "ou": -20, "of": 0, "op": -30}}
    out["Death-Headshot-Forward-Spear"] = Anim(seq(K, [(0.0, {}, EASE_OUT), (0.08, nod, EASE_IN),
                                                       (0.3, pitched, EASE_IN), (0.52, fwd_land(60), EASE_OUT),
                                                       (0.64, fwd_bounce(62), EASE), (0.84, fwd_land(63), None)]),
                                               events=with_fall(0.52), use="headShotSpearFrontDeath")
    return out


def falls(K):
    d = K.down
    a = K.a
    recoil = {"lean": 104, "neck": 110, "head": 116, "hip": (-6, -3), "feet": (10, -10),
              "arms": {"wu": 40, "wf": 80, "wp": 150, "ou": -40, "of": 30, "op": 20}}
    air = {"lean": 132, "neck": 138, "head": 140, "hip": (-22, -12), "hip_rot": 40,
           "legs": {"front": (44, 34), "back": (26, 24)},
           "arms": {"wu": 110, "wf": 140, "wp": 190, "ou": 30, "of": 70, "op": 40}}
    lie = {"lean": 174, "neck": 176, "head": 178, "hip": (-28, -d), "hip_rot": 88,
           "legs": {"front": (26, 44), "back": (12, 22)},
           "arms": {"wu": 190, "wf": 184, "wp": 176, "ou": -10, "of": 0, "op": -66}}
    sit = {"lean": 100, "neck": 100, "head": 96, "hip": (-24, -d * 0.72), "hip_rot": 6,
           "legs": {"front": (84, 70), "back": (70, 96)},
           "arms": {"wu": -120, "wf": -100, "wp": 40, "ou": -110, "of": -80, "op": -30}}
    crouch = {"lean": 72, "neck": 76, "head": 84, "hip": (-12, -22),
              "ankles": {"front": (0, a), "back": (-22, a)},
              "arms": {"wu": -80, "wf": -40, "wp": 40, "ou": -90, "of": -50, "op": -20}}
    fall1 = Anim(seq(K, [(0.0, {}, EASE_OUT), (0.12, recoil, EASE_IN), (0.34, air, EASE_IN),
                         (0.52, lie, EASE_OUT), (0.95, lie, EASE), (1.2, sit, EASE), (1.48, crouch, EASE),
                         (1.8, {}, None)]),
                 events=[sound(0.52, "BodyFall", 0.5)], use="fall")
    fwd = {"lean": 70, "neck": 64, "head": 58, "hip": (5, -4), "feet": (12, -12),
           "arms": {"wu": -100, "wf": -70, "wp": 0, "ou": -105, "of": -80, "op": -20}}
    hands = {"lean": 22, "neck": 16, "head": 18, "hip": (10, -34),
             "ankles": {"front": (18, a), "back": (-16, a + 6)},
             "arms": {"wu": -84, "wf": -80, "wp": -10, "ou": -78, "of": -74, "op": -60}}
    rise = {"lean": 64, "neck": 70, "head": 80, "hip": (5, -16),
            "ankles": {"front": (16, a), "back": (-12, a)},
            "arms": {"wu": -70, "wf": -30, "wp": 40, "ou": -80, "of": -40, "op": -10}}
    fall2 = Anim(seq(K, [(0.0, {}, EASE_OUT), (0.12, fwd, EASE_IN), (0.36, hands, EASE_OUT), (0.9, hands, EASE),
                         (1.25, rise, EASE), (1.6, {}, None)]),
                 events=[sound(0.36, "BodyFall", 0.4)], use="fall")
    return {"Fall1": fall1, "Fall2": fall2}


def idles(K):
    g = K.guard
    look = Anim(seq(K, [(0.0, {}, EASE), (0.6, {"head": 102, "neck": 92, "lean": 91}, EASE),
                        (1.2, {"head": 76, "neck": 86, "lean": 86, "hip": (0, -1)}, EASE),
                        (1.8, {"head": 98, "lean": 89}, EASE), (2.4, {}, None)]), use="idle")
    rest = {"wu": g["wu"] - 15, "wf": g["wf"] + 45, "wp": g["wp"] + 35}
    shrug = dict(rest)
    shrug.update({"ou": g["ou"] + 25, "of": g["of"] + 40})
    shift = Anim(seq(K, [(0.0, {}, EASE), (0.5, {"arms": rest, "lean": 90}, EASE),
                         (1.0, {"arms": shrug, "hip": (0, 1.5), "head": 94}, EASE),
                         (1.5, {"arms": rest, "lean": 89}, EASE), (2.0, {}, None)]), use="idle")
    return {"Idle1": look, "Idle2": shift}


def cheer(K):
    a = K.a
    up = {"wu": 100, "wf": 112, "wp": 96, "ou": 104, "of": 118, "op": 60}
    up2 = {"wu": 118, "wf": 128, "wp": 108, "ou": 130, "of": 142, "op": 70}
    low = {"hip": (0, -6), "lean": 90, "head": 96, "arms": up}
    jump = {"hip": (0, 12), "lean": 92, "head": 100, "arms": up2,
            "ankles": {"front": (8, a + 12), "back": (-7, a + 14)}}
    small = {"hip": (0, 6), "lean": 91, "head": 98, "arms": up2,
             "ankles": {"front": (8, a + 6), "back": (-7, a + 7)}}
    return Anim(seq(K, [(0.0, low, EASE_OUT), (0.2, jump, EASE_IN), (0.4, low, EASE_OUT), (0.6, small, EASE_IN),
                        (0.8, low, None)]), loop=True, use="cheer")


def selected(K):
    salute = {"wu": 96, "wf": 100, "wp": 94}
    return Anim(seq(K, [(0.0, {}, EASE), (0.18, {"hip": (0, -6), "lean": 86}, EASE_OUT),
                        (0.4, {"arms": salute, "head": 96, "hip": (0, 2)}, EASE), (0.65, {"arms": salute, "head": 94}, EASE),
                        (0.9, {}, None)]), use="unitSelected")


def swing_anim(K, frames, hit_at, swoosh=None, length_events=(), use="attack", sound_at=None):
    events = [hit(hit_at)] + list(length_events)
    if sound_at is not None:
        events.append(sound(sound_at, "Swoosh", 0.35))
    slots = {}
    if swoosh and K.kind.get("swoosh"):
        slots["Swoosh"] = [(swoosh[0], "Swoosh"), (swoosh[1], None)]
    return Anim(seq(K, frames), events=events, slots=slots, use=use)


def chop(K, use="attack"):
    return swing_anim(K, [
        (0.0, {}, EASE_OUT),
        (0.24, {"hip": (-4, -3), "feet": (10, -10), "lean": 100, "neck": 101, "head": 96,
                "arms": {"wu": 122, "wf": 160, "wp": 200, "ou": -52, "of": 14}}, EASE_IN),
        (0.36, {"hip": (5, -6), "feet": (17, -13), "lean": 74, "neck": 76, "head": 82,
                "arms": {"wu": 8, "wf": -10, "wp": -32, "ou": -100, "of": -32}}, EASE_OUT),
        (0.48, {"hip": (6, -7), "feet": (17, -13), "lean": 70, "neck": 73, "head": 80,
                "arms": {"wu": -36, "wf": -62, "wp": -84, "ou": -110, "of": -40}}, EASE),
        (0.66, {"hip": (3, -4), "feet": (14, -11), "lean": 80, "neck": 82, "head": 86,
                "arms": {"wu": -50, "wf": 0, "wp": 40, "ou": -82, "of": -8}}, EASE),
        (0.85, {}, None)], 0.36, swoosh=(0.27, 0.5), sound_at=0.24, use=use)


def thrust(K, use="attack", spear=False):
    g = K.guard
    return swing_anim(K, [
        (0.0, {}, EASE_OUT),
        (0.2, {"hip": (-4, -3), "feet": (9, -10), "lean": 94, "head": 90,
               "arms": {"wu": -125, "wf": -15, "wp": 6 if spear else 8, "ou": g["ou"] + 4, "of": g["of"]}}, EASE_IN),
        (0.32, {"hip": (8, -7), "feet": (20, -14), "lean": 74, "head": 84,
                "arms": {"wu": -12, "wf": -2, "wp": 0, "ou": g["ou"] - 6, "of": g["of"] - 4}}, EASE_OUT),
        (0.42, {"hip": (8, -7), "feet": (20, -14), "lean": 75, "head": 84,
                "arms": {"wu": -10, "wf": 0, "wp": 1, "ou": g["ou"] - 6, "of": g["of"] - 4}}, EASE),
        (0.72, {}, None)], 0.32, swoosh=(0.22, 0.42), sound_at=0.2, use=use)


def overhand(K, use="attackSecondLine", reach=6):
    return swing_anim(K, [
        (0.0, {}, EASE_OUT),
        (0.24, {"hip": (-3, -2), "feet": (10, -10), "lean": 94, "head": 94,
                "arms": {"wu": 70, "wf": 128, "wp": 2}}, EASE_IN),
        (0.36, {"hip": (reach, -5), "feet": (18, -13), "lean": 78, "head": 86,
                "arms": {"wu": 18, "wf": 18, "wp": -12}}, EASE_OUT),
        (0.5, {"hip": (reach, -5), "feet": (18, -13), "lean": 79, "head": 86,
               "arms": {"wu": 10, "wf": 10, "wp": -14}}, EASE),
        (0.8, {}, None)], 0.36, swoosh=(0.26, 0.46), sound_at=0.24, use=use)


def quick_strike(K, use="attackWhileBlocking"):
    g = K.guard
    return swing_anim(K, [
        (0.0, {}, EASE_OUT),
        (0.13, {"hip": (-2, -5), "feet": (12, -12), "lean": 90,
                "arms": {"wu": g["wu"] + 55, "wf": g["wf"] + 70, "wp": g["wp"] + 50}}, EASE_IN),
        (0.25, {"hip": (5, -7), "feet": (16, -13), "lean": 78,
                "arms": {"wu": -25, "wf": -35, "wp": -45}}, EASE_OUT),
        (0.5, {}, None)], 0.25, swoosh=(0.14, 0.32), sound_at=0.13, use=use)


def shield_bash(K):
    g = K.guard
    return swing_anim(K, [
        (0.0, {}, EASE_OUT),
        (0.14, {"hip": (-4, -5), "feet": (11, -12), "lean": 92,
                "arms": {"ou": -95, "of": -30, "op": -6, "wu": -60, "wf": 0, "wp": 10}}, EASE_IN),
        (0.26, {"hip": (9, -7), "feet": (20, -13), "lean": 74,
                "arms": {"ou": -18, "of": 22, "op": 10, "wu": -30, "wf": 10, "wp": 5}}, EASE_OUT),
        (0.36, {"hip": (9, -7), "feet": (20, -13), "lean": 75,
                "arms": {"ou": -20, "of": 20, "op": 8, "wu": -32, "wf": 10, "wp": 5}}, EASE),
        (0.6, {}, None)], 0.26, sound_at=0.14, use="attackWhileBlocking")


def mine_swing(K, high, length, strike):
    return Anim(seq(K, [
        (0.0, {}, EASE_OUT),
        (strike - 0.16, {"hip": (-3, -2), "feet": (10, -10), "lean": 100 if high else 94, "head": 92,
                         "arms": {"wu": 132 if high else 90, "wf": 162 if high else 130, "wp": 182 if high else 160,
                                  "ou": -40, "of": 20}}, EASE_IN),
        (strike, {"hip": (5, -11), "feet": (18, -12), "lean": 60, "neck": 58, "head": 64,
                  "arms": {"wu": -28, "wf": -58, "wp": -98 if high else -106, "ou": -60, "of": -50}}, EASE_OUT),
        (strike + 0.08, {"hip": (5, -11), "feet": (18, -12), "lean": 61, "neck": 59, "head": 66,
                         "arms": {"wu": -30, "wf": -60, "wp": -96, "ou": -62, "of": -52}}, EASE),
        (strike + 0.24, {"hip": (2, -5), "feet": (13, -11), "lean": 78,
                         "arms": {"wu": -20, "wf": 30, "wp": 80}}, EASE),
        (length, {}, None)]),
        events=[(strike, "Mine", "", 0), sound(strike - 0.16, "Swoosh", 0.2)], use="mine")


def jump_attack(K):
    a = K.a
    return swing_anim(K, [
        (0.0, {}, EASE_OUT),
        (0.12, {"hip": (-2, -13), "feet": (10, -10), "lean": 80, "head": 84,
                "arms": {"wu": 60, "wf": 100, "wp": 120, "ou": -40, "of": 10}}, EASE_IN),
        (0.3, {"hip": (8, 20), "lean": 92, "head": 92,
               "ankles": {"front": (18, a + 22), "back": (-6, a + 28)},
               "arms": {"wu": 124, "wf": 152, "wp": 168, "ou": -10, "of": 40}}, EASE_IN),
        (0.45, {"hip": (14, 4), "lean": 70, "head": 78,
                "ankles": {"front": (26, a + 6), "back": (2, a + 14)},
                "arms": {"wu": 0, "wf": -22, "wp": -48, "ou": -100, "of": -40}}, EASE_OUT),
        (0.6, {"hip": (12, -12), "feet": (26, -4), "lean": 72, "head": 80,
               "arms": {"wu": -30, "wf": -60, "wp": -86, "ou": -100, "of": -50}}, EASE),
        (0.9, {}, None)], 0.45, swoosh=(0.32, 0.56), sound_at=0.3, use="jumpAttack")


def spear_throw(K):
    return Anim(seq(K, [
        (0.0, {}, EASE_OUT),
        (0.28, {"hip": (-5, -2), "feet": (12, -12), "lean": 100, "head": 94,
                "arms": {"wu": 150, "wf": 166, "wp": 10, "ou": -40, "of": 20, "op": 10}}, EASE_IN),
        (0.42, {"hip": (6, -6), "feet": (18, -13), "lean": 74, "head": 84,
                "arms": {"wu": 30, "wf": 20, "wp": 6, "ou": -90, "of": -30, "op": -10}}, EASE_OUT),
        (0.6, {"hip": (6, -6), "feet": (18, -13), "lean": 76, "head": 86,
               "arms": {"wu": -30, "wf": -40, "wp": -20, "ou": -86, "of": -20, "op": -6}}, EASE),
        (0.9, {}, None)]), events=[hit(0.42), sound(0.3, "Swoosh", 0.4)], use="spearThrow")


def lifted(K):
    a = K.a
    d1 = {"hip": (0, 22), "lean": 94, "head": 100, "ankles": {"front": (6, a + 16), "back": (-4, a + 12)},
          "arms": {"wu": 60, "wf": 96, "ou": 40, "of": 84, "op": 40}}
    d2 = {"hip": (0, 24), "lean": 90, "head": 96, "ankles": {"front": (-2, a + 12), "back": (4, a + 18)},
          "arms": {"wu": 44, "wf": 70, "ou": 60, "of": 100, "op": 50}}
    return Anim(seq(K, [(0.0, d1, EASE), (0.4, d2, EASE), (0.8, d1, None)]), loop=True, use="lifted")


def stun_cast(K):
    return Anim(seq(K, [
        (0.0, {}, EASE_OUT),
        (0.35, {"hip": (-3, -2), "feet": (10, -10), "lean": 96, "head": 98,
                "arms": {"wu": 52, "wf": 96, "wp": 96, "ou": -60, "of": -20}}, EASE_IN),
        (0.5, {"hip": (7, -7), "feet": (19, -13), "lean": 74, "head": 84,
               "arms": {"wu": 0, "wf": 0, "wp": 4, "ou": -110, "of": -60}}, EASE_OUT),
        (0.7, {"hip": (7, -7), "feet": (19, -13), "lean": 75, "head": 84,
               "arms": {"wu": 2, "wf": 2, "wp": 6, "ou": -108, "of": -60}}, EASE),
        (1.0, {}, None)]), events=[hit(0.5), sound(0.35, "Swoosh", 0.3)], use="stun")


def summon_cast(K):
    return Anim(seq(K, [
        (0.0, {}, EASE_OUT),
        (0.45, {"hip": (0, 2), "lean": 94, "head": 104,
                "arms": {"wu": 112, "wf": 100, "wp": 92, "ou": 120, "of": 132}}, EASE_IN),
        (0.6, {"hip": (2, -7), "feet": (12, -10), "lean": 80, "head": 84,
               "arms": {"wu": -28, "wf": -6, "wp": 92, "ou": -40, "of": -20}}, EASE_OUT),
        (0.9, {"hip": (2, -7), "feet": (12, -10), "lean": 81, "head": 86,
               "arms": {"wu": -26, "wf": -4, "wp": 92, "ou": -42, "of": -22}}, EASE),
        (1.2, {}, None)]), events=[hit(0.6)], use="summon")


def giant_smash(K):
    return swing_anim(K, [
        (0.0, {}, EASE_OUT),
        (0.45, {"hip": (-4, -3), "feet": (10, -10), "lean": 100, "head": 96,
                "arms": {"wu": 135, "wf": 165, "wp": 176, "ou": 60, "of": 110}}, EASE_IN),
        (0.6, {"hip": (6, -12), "feet": (20, -14), "lean": 64, "neck": 62, "head": 74,
               "arms": {"wu": -20, "wf": -45, "wp": -72, "ou": -40, "of": -60}}, EASE_OUT),
        (0.78, {"hip": (6, -12), "feet": (20, -14), "lean": 65, "neck": 63, "head": 76,
                "arms": {"wu": -22, "wf": -46, "wp": -74, "ou": -42, "of": -62}}, EASE),
        (1.1, {}, None)], 0.6, swoosh=(0.48, 0.66), sound_at=0.45, use="attack")


def giant_sweep(K):
    return swing_anim(K, [
        (0.0, {}, EASE_OUT),
        (0.4, {"hip": (-4, -4), "feet": (11, -11), "lean": 96, "head": 92,
               "arms": {"wu": 60, "wf": 120, "wp": 162, "ou": -40, "of": 10}}, EASE_IN),
        (0.55, {"hip": (5, -7), "feet": (18, -13), "lean": 76, "head": 84,
                "arms": {"wu": -18, "wf": -10, "wp": -8, "ou": -100, "of": -40}}, EASE_OUT),
        (0.7, {"hip": (6, -7), "feet": (18, -13), "lean": 74, "head": 82,
               "arms": {"wu": -60, "wf": -70, "wp": -60, "ou": -110, "of": -50}}, EASE),
        (1.0, {}, None)], 0.55, swoosh=(0.44, 0.66), sound_at=0.4, use="attack")


def giant_stomp(K):
    a = K.a
    return Anim(seq(K, [
        (0.0, {}, EASE_OUT),
        (0.35, {"hip": (-2, 2), "lean": 96, "head": 96, "ankles": {"front": (14, a + 30), "back": (-8, a)},
                "arms": {"wu": 0, "wf": 40, "wp": 80, "ou": -10, "of": 30}}, EASE_IN),
        (0.48, {"hip": (4, -10), "feet": (17, -9), "lean": 78, "head": 84,
                "arms": {"wu": -60, "wf": -20, "wp": 40, "ou": -70, "of": -40}}, EASE_OUT),
        (0.9, {}, None)]), events=[hit(0.48)], use="attackSecondLine")


def archer_arms(K, wu, wf, draw):
    return {"wu": wu, "wf": wf, "wp": wf, "string": draw}


def archer_hold(K):
    a1 = archer_arms(K, -36, -22, 0)
    a2 = archer_arms(K, -38, -24, 0)
    return Anim([(0.0, K.layer(a1), EASE), (0.8, K.layer(a2), EASE), (1.6, K.layer(a1), None)],
                loop=True, track=1, use="hold")


def archer_draw(K):
    rest = archer_arms(K, -36, -22, 0)
    keys = [(0.0, K.layer(rest), EASE),
            (0.23, K.layer(archer_arms(K, -14, -10, 0.5)), EASE),
            (0.46, K.layer(archer_arms(K, 4, 2, 1.0)), None),
            (0.575, K.layer(archer_arms(K, 4, 2, 1.0)), EASE_OUT),
            (0.64, K.layer(archer_arms(K, 5, 3, 1.25)), EASE),
            (0.8, K.layer(archer_arms(K, -10, -8, 0.6)), EASE),
            (0.98, K.layer(rest), None),
            (1.1, K.layer(rest), None)]
    slots = {"weapon": [(0.0, "Bow"), (0.12, "BowHalf"), (0.3, "BowDrawn"), (0.6, "Bow")],
             "Arrow1": [(0.0, "Arrow"), (0.12, "ArrowHalf"), (0.3, "ArrowDrawn"), (0.6, None), (0.98, "Arrow")]}
    return Anim(keys, track=1, events=[hit(0.6)], slots=slots, use="attack")


def block_set(K):
    g = K.guard
    if K.kind.get("shield"):
        poses = [{"ou": -2, "of": 84, "op": 8, "wu": -30, "wf": 28, "wp": 10},
                 {"ou": -16, "of": 62, "op": 4, "wu": -34, "wf": 22, "wp": 8},
                 {"ou": -42, "of": 30, "op": 0, "wu": -22, "wf": 16, "wp": 4}]
    else:
        poses = [{"wu": -8, "wf": 82, "wp": 124, "ou": -20, "of": 60},
                 {"wu": -28, "wf": 52, "wp": 98, "ou": -36, "of": 40},
                 {"wu": -50, "wf": 24, "wp": 66, "ou": -55, "of": 20}]
    return {"Block%d" % (i + 1): block_layer(K, pz) for i, pz in enumerate(poses)}


def kind_animations(K):
    """name -> Anim, in the order the README lists them."""
    kind = K.kind
    sk = kind["skeleton"]
    anims = {}
    anims["Stand"] = stand_anim(K)
    if sk == "Archer":
        anims["Revodare-Run"] = gait(K)
        anims["Revodare-Walk"] = gait(K, period=0.9, stride=11, lean0=86, bounce=0.8, lift=0.4, swing=0.3,
                                      step_volume=0.15)
        anims["Revodare-Walk2"] = gait(K, period=0.9, stride=11, lean0=86, bounce=0.8, lift=0.4, swing=0.3,
                                       backwards=True, step_volume=0.15)
        anims["Revodare-Walk"].use = anims["Revodare-Walk2"].use = "walk"
        anims["Revodare-Hold"] = archer_hold(K)
        anims["Revodare-Draw"] = archer_draw(K)
    else:
        anims["Revorazo-Run" if sk == "Revorazo" else "Run"] = gait(K)
        anims["Run-Blocking"] = gait(K, period=0.72, stride=13, lean0=84, bounce=1.4, lift=0.6, swing=0.4)
        anims["Run-Blocking"].use = "runWhileBlocking"
        anims["Stand-Blocking"] = stand_blocking(K)
        anims.update(block_set(K))
        anims["Block-Neutral"] = neutral_layer(K)
    if sk == "Miner":
        anims["Attack1"] = chop(K)
        anims["AttackSecondLine"] = overhand(K)
        anims["Miner-Mine1"] = mine_swing(K, True, 0.9, 0.5)
        anims["Miner-Mine2"] = mine_swing(K, False, 0.8, 0.42)
        anims["Block-Attack"] = quick_strike(K)
    elif sk == "Zazuvevero":
        anims["Attack1"] = chop(K)
        anims["Attack2"] = thrust(K)
        anims["AttackSecondLine"] = overhand(K)
        anims["Block-Attack"] = quick_strike(K)
        anims["Zazuvevero-JumpAttack"] = jump_attack(K)
    elif sk == "Revorazo":
        anims["Attack1"] = thrust(K, spear=True)
        anims["Attack2"] = overhand(K, use="attack", reach=4)
        anims["AttackSecondLine"] = overhand(K, reach=9)
        anims["Revorazo-Block-Attack2"] = shield_bash(K)
        anims["Revorazo-SpearThrow"] = spear_throw(K)
        anims["Revorazo-Lifted"] = lifted(K)
    elif sk == "Vudarero":
        anims["Attack1"] = chop(K)
        anims["AttackSecondLine"] = overhand(K)
        anims["Vudarero-Stun"] = stun_cast(K)
        anims["Vudarero-Summon"] = summon_cast(K)
        anims["Block-Attack"] = quick_strike(K)
    elif sk == "Giant":
        anims["Giant-Attack"] = giant_smash(K)
        anims["Giant-Attack2"] = giant_sweep(K)
        anims["Giant-Stomp"] = giant_stomp(K)
        anims["Block-Attack"] = quick_strike(K)
    anims.update(deaths(K))
    anims.update(falls(K))
    anims.update(idles(K))
    anims["Cheering"] = cheer(K)
    anims["Control-Unit1"] = selected(K)
    return anims


# --------------------------------------------------------------------------
# Assembly of the unit skeletons

TEAM_SKINS = [("Friendly", "friendly"), ("Enemy", "enemy")]
STAR_COLOURS = {"Starwdropshadow": metal("gold"),
                "StarEnemy": {"main": "#d8374a", "shade": "#9c1f30", "light": "#f59aa5"}}

# which template list an animation belongs in, by its use
USE_FIELDS = [
    ("stand", "standAnimations"), ("standWhileBlocking", "standWhileBlockingAnimations"),
    ("run", "runAnimations"), ("runWhileBlocking", "runWhileBlockingAnimations"),
    ("attack", "attackAnimations"), ("attackSecondLine", "attackAnimationsSecondLine"),
    ("attackWhileBlocking", "attackWhileBlockingAnimations"), ("block", "blockAnimations"),
    ("neutral", "neutralAnimationAfterBlocking"), ("death", "deathAnimations"),
    ("headShotDeath", "headShotDeathAnimations"), ("headShotFrontDeath", "headShotFrontDeathAnimation"),
    ("headShotSpearDeath", "headShotSpearDeathAnimations"),
    ("headShotSpearFrontDeath", "headShotSpearFrontDeathAnimation"),
    ("idle", "idleAnimations"), ("fall", "fallAnimations"), ("unitSelected", "unitSelectedAnimation"),
    ("jumpAttack", "jumpAttackAnimations"), ("spearThrow", "spearThrowAnimation"), ("mine", "mineAnimations"),
    ("stun", "stunAnimation"), ("summon", "summonAnimation"),
]
SINGLE_FIELDS = {"neutralAnimationAfterBlocking", "headShotFrontDeathAnimation", "headShotSpearFrontDeathAnimation",
                 "unitSelectedAnimation", "spearThrowAnimation", "stunAnimation", "summonAnimation"}


def unit_slot_list(kind):
    """Draw order, furthest back first: (slot, bone, setup attachment)."""
    props = kind["slots"]
    hand = kind["weapon_hand"]
    swoosh = [("Swoosh", "weapon", None)] if kind.get("swoosh") else []
    out = []
    for slot in ("bag", "Quiver1"):
        if slot in props:
            out.append((slot, "torso", props[slot]["setup"]))
    back_arm = [("upperarm_back", "upperarm_back", "upperarm_back"), ("forearm_back", "forearm_back", "forearm_back")]
    if hand == "back":
        back_arm += [("weapon", "weapon", props["weapon"]["setup"])] + swoosh
    back_arm += [("hand_back", "forearm_back", "hand_back")]
    if not kind.get("string_arm_in_front"):
        out += back_arm
    for side in ("back", "front"):
        out += [("upperleg_" + side, "upperleg_" + side, "upperleg_" + side),
                ("lowerleg_" + side, "lowerleg_" + side, "lowerleg_" + side),
                ("foot_" + side, "foot_" + side, "foot_" + side)]
    out += [("torso", "torso", "torso"), ("head", "head", "head")]
    if "helm" in props:
        out.append(("helm", "head", props["helm"]["setup"]))
    if kind.get("string_arm_in_front"):
        out += back_arm
    out += [("upperarm_front", "upperarm_front", "upperarm_front"), ("forearm_front", "forearm_front", "forearm_front")]
    if hand == "front":
        out.append(("weapon", "weapon", props["weapon"]["setup"]))
        if "Arrow1" in props and props["Arrow1"].get("bone") == "weapon":
            out.append(("Arrow1", "weapon", props["Arrow1"]["setup"]))
        out += swoosh
    out.append(("hand_front", "forearm_front", "hand_front"))
    if "Arrow1" in props and props["Arrow1"].get("bone") == "shield":
        out.append(("Arrow1", "shield", props["Arrow1"]["setup"]))
    out.append(("root", "root", None))
    return out


def build_unit(kind, out_dir):
    K = KindContext(kind)
    p = K.p
    m = dict(MATERIALS)
    m.update(kind["materials"])
    name = kind["skeleton"]
    img_dir = os.path.join(out_dir, name)
    if os.path.isdir(img_dir):
        shutil.rmtree(img_dir)
    os.makedirs(img_dir)
    images = {}

    def att(img_name, part, frame, offset=(0, 0)):
        if img_name not in images:
            text, w, h, centre = part.svg()
            with open(os.path.join(img_dir, img_name + ".svg"), "w", newline="\n") as f:
                f.write(text)
            images[img_name] = ((w, h), centre)
        size, centre = images[img_name]
        return region(img_name, size, centre, frame, offset)

    slot_bones = {slot: bone for slot, bone, _ in unit_slot_list(kind)}
    frames = {"helm": UPRIGHT, "bag": UPRIGHT, "Quiver1": UPRIGHT}

    body = {}
    for side in ("back", "front"):
        far = side == "back"
        body["upperleg_" + side] = att("upperleg_" + side, draw_upperleg(p, m, far), 0)
        body["lowerleg_" + side] = att("lowerleg_" + side, draw_lowerleg(p, m, far), 0)
        body["foot_" + side] = att("foot_" + side, draw_foot(p, m, far), 0)
        body["forearm_" + side] = att("forearm_" + side, draw_forearm(p, m, far), 0)
        body["hand_" + side] = att("hand_" + side, draw_hand(p, m, far), 0, (p["forearm"], 0))
    body["head"] = att("head", draw_unit_head(p, m, kind["head"]), UPRIGHT)

    def team_parts(skin_name, team_key):
        t = TEAMS[team_key]
        return {
            "torso": {"torso": att("torso_" + skin_name, draw_unit_torso(p, m, t, kind["torso"]), UPRIGHT)},
            "upperarm_back": {"upperarm_back": att("upperarm_back_" + skin_name,
                                                   draw_unit_upperarm(p, m, t, True, kind["arms"]), 0)},
            "upperarm_front": {"upperarm_front": att("upperarm_front_" + skin_name,
                                                     draw_unit_upperarm(p, m, t, False, kind["arms"]), 0)},
        }

    def props_for(skin_name, team_key, team_only):
        t = TEAMS[team_key]
        out = {}
        for slot, entry in kind["slots"].items():
            frame = frames.get(slot, 0)
            for attach, drawer, arg, coloured in entry["attachments"]:
                if team_only and not coloured:
                    continue
                img = attach + ("_" + skin_name if coloured else "")
                out.setdefault(slot, {})[attach] = att(img, drawer(p, m, t, arg), frame)
        return out

    top = p["hip"] + p["torso"] + p["neck"] + p["head"]
    default = {}
    for slot, bone, attach in unit_slot_list(kind):
        if slot in body:
            default[slot] = {attach: body[slot]}
    for slot, a in team_parts("Friendly", "friendly").items():
        default[slot] = a
    for slot, a in props_for("Friendly", "friendly", False).items():
        default[slot] = a
    if kind.get("swoosh"):
        default["Swoosh"] = {"Swoosh": att("Swoosh", draw_swoosh(p, m, None, kind["swoosh"]), 0)}
    default["root"] = {star: att(star, draw_star(p, m, colour), 0, (0, top + 26))
                       for star, colour in STAR_COLOURS.items()}
    skins = [{"name": "default", "attachments": {s: default[s] for s, _, _ in unit_slot_list(kind) if s in default}}]
    team_skins = []
    for skin_name, team_key in TEAM_SKINS:
        atts = team_parts(skin_name, team_key)
        atts.update(props_for(skin_name, team_key, True))
        team_skins.append({"name": skin_name, "attachments": {s: atts[s] for s, _, _ in unit_slot_list(kind)
                                                               if s in atts}})
    skins += team_skins
    for alias in kind.get("alias_skins", []):
        skins.append({"name": alias, "attachments": team_skins[0]["attachments"]})

    rig = K.rig
    base_local = {n: rig.bones[n]["rotation"] for n in rig.order}
    setup_local, _ = solve_pose(rig, K.pose(), base_local)
    for n in rig.order:
        rig.bones[n]["rotation"] = num(norm180(setup_local[n]), 2)
    setup_local = {n: rig.bones[n]["rotation"] for n in rig.order}

    bones = []
    for n in rig.order:
        b = rig.bones[n]
        if b["parent"] is None:
            s = kind.get("root_scale", 1)
            bones.append({"name": n, "scaleX": s, "scaleY": s} if s != 1 else {"name": n})
            continue
        bones.append({"name": n, "parent": b["parent"], "x": num(b["x"]), "y": num(b["y"]),
                      "rotation": b["rotation"], "scaleX": 1, "scaleY": 1, "length": num(b["length"])})
    slots = [{"name": s, "bone": b, "attachment": a, "color": "ffffffff"} for s, b, a in unit_slot_list(kind)]

    anims = kind_animations(K)
    animations = {}
    for anim_name, an in anims.items():
        doc_anim = {"bones": build_animation(rig, an.keys, setup_local), "slots": {}, "events": []}
        for slot, keys in an.slots.items():
            doc_anim["slots"][slot] = {"attachment": [{"time": num(t, 4), "name": a} for t, a in keys]}
        for t, ev, string, value in sorted(an.events, key=lambda e: (e[0], e[1])):
            doc_anim["events"].append({"time": num(t, 4), "name": ev, "int": 0, "float": num(value, 3),
                                       "string": string})
        animations[anim_name] = doc_anim

    doc = {
        "skeleton": {"name": name, "defaultMix": 0.15},
        "bones": bones,
        "slots": slots,
        "skins": skins,
        "events": [{"name": "Hit", "int": 0, "float": 0, "string": ""},
                   {"name": "Mine", "int": 0, "float": 0, "string": ""},
                   {"name": "Sound", "int": 0, "float": 0, "string": ""}],
        "animations": animations,
    }
    with open(os.path.join(out_dir, name + ".skeleton.json"), "w", newline="\n") as f:
        f.write(dumps(doc) + "\n")
    return doc, anims


def anim_length(doc_anim):
    t = 0.0
    for tls in doc_anim["bones"].values():
        for keys in tls.values():
            t = max(t, keys[-1]["time"])
    for tls in doc_anim["slots"].values():
        for keys in tls.values():
            t = max(t, keys[-1]["time"])
    for e in doc_anim["events"]:
        t = max(t, e["time"])
    return t


def template_lists(anims):
    fields = {}
    for name, an in anims.items():
        for use, field in USE_FIELDS:
            if an.use == use:
                fields.setdefault(field, []).append(name)
    return fields


def readme_text(built):
    """The list other content is written against: skeletons, sprites, sounds."""
    import gen_sounds
    import gen_sprites
    out = []
    w = out.append
    w("# Skeletons, sprites and sounds of the battle")
    w("")
    w("Written by `tools/gen_skeletons.py` from the tables it builds the skeletons from (the sprite and")
    w("sound lists come from `tools/gen_sprites.py` and `tools/gen_sounds.py`), so it never drifts from")
    w("what is in content. Do not edit by hand: change the generators and run them again.")
    w("")
    w("Every unit skeleton is loaded as `{\"asset\": \"Skeletons/<Name>\"}` and drawn at the")
    w("`SkeletonAnimation` default `scale` 0.01 (a unit stands about 1.5 world units tall; the giant,")
    w("whose root bone is scaled, about 2.9). Skeleton point (0, 0) is between the feet; x grows towards")
    w("the way the unit faces.")
    w("")
    w("Common to every unit skeleton:")
    w("")
    w("- Skins: `default` (the body, every attachment, friendly colours), `Friendly` and `Enemy` (the")
    w("  team-coloured parts: torso, sleeves and the team-coloured props). Templates set `skin` to")
    w("  \"Friendly\" and `enemySkin` to \"Enemy\".")
    w("- Slot \"root\" (bone `root`, empty in the setup pose) holds the selection stars \"Starwdropshadow\"")
    w("  (gold, friendly) and \"StarEnemy\" (crimson), drawn above the head, in front of everything.")
    w("- Events: \"Hit\" (the blow lands), \"Mine\" (the pickaxe strikes gold), \"Sound\" (its string names")
    w("  a sound group, its float is the volume factor; \"Step\" is a footstep).")
    w("- Arm bones `upperarm_back`, `forearm_back`, `upperarm_front`, `forearm_front` (their names hold")
    w("  \"arm\", so the arms-only run is built from them); `weapon` is the held prop's bone.")
    w("- Track 1 animations (the block layer, the archer's bow) key only the arms and their props.")
    w("- The head-shot deaths use the unit's default names: \"Death-Headshot\", \"Death-Headshot-Forward\",")
    w("  \"Death-Headshot-Spear\", \"Death-Headshot-Revorazo-Spear\", \"Death-Headshot-Forward-Spear\";")
    w("  also \"Cheering\" and \"Control-Unit1\" in every skeleton.")
    w("- Animations never key the upgrade slots (\"weapon\", \"helm\", \"bag\", \"Quiver1\", \"Arrow1\"),")
    w("  except the archer's bow and nocked arrow while it draws, so attachments set by code stay.")
    w("")
    for kind, doc, anims in built:
        name = kind["skeleton"]
        w("## %s (`%s`)" % (name, kind["type"]))
        w("")
        w("`Skeletons/%s.skeleton.json`, images in `Skeletons/%s/`: %s." % (name, name, kind["summary"]))
        w("")
        w("- Skins: %s." % ", ".join("`%s`" % s["name"] for s in doc["skins"]))
        for alias in kind.get("alias_skins", []):
            w("  `%s` is the friendly look under the name scripted scenes ask for." % alias)
        read = ["`root`", "`weapon`"]
        if kind.get("aim_bone"):
            read.append("`bone3` (the aim: its rotation is the bow angle, 0 level)")
        if any(b["name"] == "minerarm4" for b in doc["bones"]):
            read.append("`minerarm4` (where the %s leaves the hand)" % ("arrow" if kind.get("aim_bone") else "spear"))
        if kind.get("root_scale"):
            read.append("`root` is scaled %s" % num(kind["root_scale"]))
        w("- Bones the code reads: %s." % ", ".join(read))
        w("- Slots, back to front (slot: bone, setup attachment):")
        for s in doc["slots"]:
            w("  - \"%s\": `%s`, %s" % (s["name"], s["bone"], "\"%s\"" % s["attachment"] if s["attachment"] else "empty"))
        w("- Attachments per slot (team-coloured ones are in `Friendly` and `Enemy` under the same name):")
        for slot, entry in kind["slots"].items():
            names = ["\"%s\"%s" % (a, " (team)" if c else "") for a, _, _, c in entry["attachments"]]
            w("  - \"%s\": %s" % (slot, ", ".join(names)))
        if kind.get("swoosh"):
            w("  - \"Swoosh\": \"Swoosh\" (the weapon trail, keyed on during swings)")
        w("  - \"root\": \"Starwdropshadow\", \"StarEnemy\"")
        if kind["upgrades"]:
            w("- Upgrade attachments by level (index = upgrade level, from 0):")
            for slot, (upgrade, prefix, count) in kind["upgrades"].items():
                w("  - \"%s\" by \"%s\": [%s]" % (slot, upgrade, ", ".join("\"%s%d\"" % (prefix, i) for i in range(count))))
        else:
            w("- No upgrade attachments (the giant's upgrade makes it bigger).")
        if name == "Revorazo":
            w("- The sidearm drawn after a throw is the weapon attachment \"Sword\" (the template's `sword`).")
        w("- Animations (seconds; loop as played by the unit; events at their times):")
        for anim_name, an in anims.items():
            da = doc["animations"][anim_name]
            evs = ", ".join("%s%s %s" % (e["name"], " \"%s\"" % e["string"] if e["string"] else "",
                                         fmt(e["time"])) for e in da["events"])
            w("  - \"%s\": %s s, %s, track %d%s" % (anim_name, fmt(anim_length(da)),
                                                  "loop" if an.loop else "once", an.track,
                                                  "; " + evs if evs else ""))
        w("- Template lists:")
        for field, names in template_lists(anims).items():
            if field in SINGLE_FIELDS:
                w("  - `%s`: \"%s\"" % (field, names[0]))
            else:
                w("  - `%s`: [%s]" % (field, ", ".join("\"%s\"" % n for n in names)))
        if name == "Archer":
            w("  - no block animations: the archer's track 1 is its bow (\"Revodare-Hold\", \"Revodare-Draw\";")
            w("    the draw's first 0.46 s go from rest to full draw, the release starts at 0.575 s, the arrow")
            w("    leaves on its \"Hit\" at 0.6 s and 0.98 s is the rest pose again)")
        w("")
    w("## The engine's humanoid")
    w("")
    w("`Skeletons/humanoid.skeleton.json` is the engine demo's soldier (skins `default`, `friendly`,")
    w("`enemy`; animations `stand`, `run`, `attack`, `block`, `death`). The game's units do not use it.")
    w("")
    w("## Sprites")
    w("")
    w("Written by `tools/gen_sprites.py` into `Sprites/Battle/` (SVG, each with a `.sprite.json`")
    w("sidecar giving its pixels per unit and pivot). Sizes are world units at the sidecar's scale.")
    w("")
    for group, entries in gen_sprites.catalogue():
        w("### %s" % group)
        w("")
        for path, size, note in entries:
            w("- `%s`: %s x %s, %s" % (path, fmt(size[0]), fmt(size[1]), note))
        w("")
    w("### Floating numbers and texts")
    w("")
    w("No sprite: damage and healing numbers are world `TextMesh` texts in the default font (DejaVu")
    w("Sans, CJK fallback), `BOLD`, about 0.35 units high, on the sorting layer \"UI\"; the health")
    w("bar's frame and fill above are the sprites to pair them with.")
    w("")
    w("## Sound groups")
    w("")
    w("Written by `tools/gen_sounds.py` into `Sounds/` as `<group>_<n>.wav`; the sound player groups")
    w("clips by the name before the last \"_\". Effects are 44.1 kHz mono, peak about -6 dBFS (the groups that")
    w("play many at once, footsteps and flesh impacts, -9 to -16 dBFS); music loops are 22.05 kHz, seamless.")
    w("")
    for group, count, note in gen_sounds.groups():
        w("- \"%s\" (%d): %s" % (group, count, note))
    w("")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=DEFAULT_OUT, help="output folder (default content/Skeletons)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    doc = build(SOLDIER, args.out)
    print("wrote %s: %d bones, %d slots, %d skins, animations %s"
          % (os.path.join(args.out, doc["skeleton"]["name"] + ".skeleton.json"), len(doc["bones"]),
             len(doc["slots"]), len(doc["skins"]), ", ".join(doc["animations"])))
    built = []
    for kind in KINDS:
        doc, anims = build_unit(kind, args.out)
        built.append((kind, doc, anims))
        print("wrote %s: %d bones, %d slots, %d animations"
              % (os.path.join(args.out, kind["skeleton"] + ".skeleton.json"), len(doc["bones"]), len(doc["slots"]),
                 len(doc["animations"])))
    with open(os.path.join(args.out, "README.md"), "w", newline="\n") as f:
        f.write(readme_text(built))
    print("wrote %s" % os.path.join(args.out, "README.md"))


if __name__ == "__main__":
    main()
