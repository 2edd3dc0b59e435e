#!/usr/bin/env python3
"""Authors the humanoid skeletons in content/Skeletons/.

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


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=DEFAULT_OUT, help="output folder (default content/Skeletons)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    doc = build(SOLDIER, args.out)
    print("wrote %s: %d bones, %d slots, %d skins, animations %s"
          % (os.path.join(args.out, doc["skeleton"]["name"] + ".skeleton.json"), len(doc["bones"]),
             len(doc["slots"]), len(doc["skins"]), ", ".join(doc["animations"])))


if __name__ == "__main__":
    main()
