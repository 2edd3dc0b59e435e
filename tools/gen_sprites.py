#!/usr/bin/env python3
"""Draws the battle's sprites into content/Sprites/Battle/ as SVG with sidecars.

Flat vector art in the units' style (filled shapes, a dark outline, one shade
and one highlight): the daylight field in three parallax layers, statues and
the wall, the gold mine, markers, health bar parts and status icons, effect
sprites, interface panels, buttons, icons and the build buttons' portraits.
Output is byte-identical on every run (a fixed seed, fixed number format).

    python3 tools/gen_sprites.py            # writes content/Sprites/Battle/
    python3 tools/gen_sprites.py --out DIR  # writes elsewhere
"""

import argparse
import json
import math
import os
import random
import shutil
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_skeletons as gs  # noqa: E402  (the units' drawing helpers and palettes)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUT = os.path.join(ROOT, "content", "Sprites", "Battle")
OUTLINE = gs.OUTLINE
TEAM = gs.TEAMS


def f(v):
    return gs.fmt(v)


class Svg:
    """A y-down canvas of w x h pixels."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.items = []

    def bands(self, x, y, w, h, stops, n=24, vertical=True):
        """A stepped gradient: n strips blending between the stops (flat
        strips rasterise the same everywhere, unlike gradient fills)."""
        for i in range(n):
            t = (i + 0.5) / n
            for (o0, c0), (o1, c1) in zip(stops, stops[1:]):
                if o0 <= t <= o1:
                    colour = gs.mix(c0, c1, (t - o0) / (o1 - o0))
                    break
            if vertical:
                self.rect(x, y + h * i / n, w, h / n + 0.6, colour)
            else:
                self.rect(x + w * i / n, y, w / n + 0.6, h, colour)

    def poly(self, pts, fill, stroke=None, sw=3.0, opacity=None):
        if len(pts) < 3:
            return
        d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts) + " Z"
        a = 'fill="%s"' % fill
        if stroke:
            a += ' stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (stroke, f(sw))
        if opacity is not None:
            a += ' fill-opacity="%s"' % f(opacity)
        self.items.append('<path d="%s" %s/>' % (d, a))

    def line(self, pts, colour, sw, opacity=None):
        d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts)
        a = 'fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"' % (colour, f(sw))
        if opacity is not None:
            a += ' stroke-opacity="%s"' % f(opacity)
        self.items.append('<path d="%s" %s/>' % (d, a))

    def rect(self, x, y, w, h, fill, rx=0, stroke=None, sw=3.0, opacity=None):
        a = 'x="%s" y="%s" width="%s" height="%s" fill="%s"' % (f(x), f(y), f(w), f(h), fill)
        if rx:
            a += ' rx="%s"' % f(rx)
        if stroke:
            a += ' stroke="%s" stroke-width="%s"' % (stroke, f(sw))
        if opacity is not None:
            a += ' fill-opacity="%s"' % f(opacity)
        self.items.append("<rect %s/>" % a)

    def circle(self, cx, cy, r, fill, stroke=None, sw=3.0, opacity=None):
        a = 'cx="%s" cy="%s" r="%s" fill="%s"' % (f(cx), f(cy), f(r), fill)
        if stroke:
            a += ' stroke="%s" stroke-width="%s"' % (stroke, f(sw))
        if opacity is not None:
            a += ' fill-opacity="%s"' % f(opacity)
        self.items.append("<circle %s/>" % a)

    def part(self, part, x, y, scale=1.0, rot=0.0):
        """Draws a skeleton Part (y up, origin at its joint) at (x, y)."""
        c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
        for kind, pts, attrs in part.items:
            tp = [(x + scale * (px * c - py * s), y - scale * (px * s + py * c)) for px, py in pts]
            if kind == "poly":
                if attrs["fill"]:
                    self.poly(tp, attrs["fill"], opacity=attrs.get("fill_opacity"))
                if attrs["stroke"]:
                    self.line(tp + [tp[0]], attrs["stroke"], attrs["sw"] * scale)
            else:
                self.line(tp, attrs["stroke"], attrs["sw"] * scale, attrs.get("opacity"))

    def text(self):
        head = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (
            self.w, self.h, self.w, self.h)
        return "\n".join([head] + self.items + ["</svg>"]) + "\n"


def wavy(x0, x1, base, amp, waves, rng, step=40, h=None):
    """A ridge line from x0 to x1: summed sines with seeded phases."""
    phases = [(rng.uniform(0, 6.28), w, a) for w, a in zip(waves, amp)]
    pts = []
    x = x0
    while x <= x1 + 0.1:
        y = base + sum(a * math.sin(ph + 2 * math.pi * x / w) for ph, w, a in phases)
        pts.append((x, y))
        x += step
    return pts


# --------------------------------------------------------------------------
# The field

def sky(rng):
    s = Svg(2400, 1200)
    s.bands(0, 0, 2400, 1200, [(0, "#7fb6e6"), (0.55, "#bcdcf0"), (1, "#f3e3bf")], 40)
    s.circle(1850, 240, 110, "#fff4c8", opacity=0.35)
    s.circle(1850, 240, 70, "#fff7da")
    for cx, cy, k in ((400, 220, 1.0), (1100, 150, 0.8), (1500, 330, 0.6), (2150, 420, 0.7), (250, 480, 0.5)):
        for dx, dy, r in ((0, 0, 60), (70, 10, 48), (-65, 15, 44), (30, -30, 46), (-20, 20, 50)):
            s.circle(cx + dx * k * 1.6, cy + dy * k, r * k * 1.3, "#ffffff", opacity=0.85)
    far = wavy(0, 2400, 840, (38, 18), (900, 330), rng)
    s.poly([(0, 1200)] + far + [(2400, 1200)], "#9fb8c9")
    near = wavy(0, 2400, 930, (30, 14), (700, 260), rng)
    s.poly([(0, 1200)] + near + [(2400, 1200)], "#8fae8f")
    return s


def sunset_sky():
    # Two skies stacked: the day at the top, the same sky at sunset below. The sunset decor slides
    # the texture's view from the upper half to the lower one, through 0.2 .. 0.7 of the width.
    s = Svg(2400, 2400)
    s.bands(0, 0, 2400, 1200, [(0, "#7fb6e6"), (0.55, "#bcdcf0"), (1, "#f3e3bf")], 40)
    s.bands(0, 1200, 2400, 1200, [(0, "#3b3f7a"), (0.45, "#d9745a"), (0.8, "#f5b35e"), (1, "#fbe0a0")], 40)
    s.circle(1080, 330, 90, "#fff4c8", opacity=0.35)
    s.circle(1080, 330, 56, "#fff7da")
    s.circle(1080, 2050, 130, "#ffd27a", opacity=0.45)
    s.circle(1080, 2050, 84, "#ffe9b0")
    return s


def banner():
    # A pennant on a pole, its pivot at the pole's foot so that a sway turns it about the ground.
    s = Svg(80, 200)
    s.rect(8, 10, 8, 188, "#6b4a2b", stroke=OUTLINE, sw=2)
    s.circle(12, 10, 7, "#f2c14e", stroke=OUTLINE, sw=2)
    s.poly([(16, 20), (76, 38), (16, 58)], "#3f7fc4", stroke=OUTLINE, sw=2)
    s.poly([(16, 58), (60, 72), (16, 86)], "#f2c14e", stroke=OUTLINE, sw=2)
    return s


def hills(rng):
    w, h = 4400, 120  # 40 pixels per unit: 110 x 3 units, far off, so everything on it is small
    s = Svg(w, h)
    ridge = wavy(0, w, 50, (18, 8, 3), (1300, 520, 160), rng, step=20)
    s.poly([(0, h)] + ridge + [(w, h)], "#86ab70")
    s.poly([(0, h)] + [(x, y + 26) for x, y in ridge] + [(w, h)], "#77a062")
    for i in range(90):
        x = rng.uniform(20, w - 20)
        base = min(y for xx, y in ridge if abs(xx - x) < 20) + rng.uniform(6, 30)
        r = rng.uniform(4, 7)
        s.rect(x - 1, base - 2, 2, 6, "#5b4330")
        s.circle(x, base - r, r, "#5f8a4d", stroke=OUTLINE, sw=1)
        s.circle(x - r * 0.3, base - r * 1.25, r * 0.45, "#78a262")
    for x in (700, 2300, 3600):
        y = min(yy for xx, yy in ridge if abs(xx - x) < 20) + 5
        s.rect(x - 9, y - 16, 18, 16, "#b9ad9a", stroke=OUTLINE, sw=1.2)
        s.poly([(x - 12, y - 16), (x, y - 27), (x + 12, y - 16)], "#8b5a42", stroke=OUTLINE, sw=1.2)
        s.rect(x - 2.5, y - 9, 5, 9, "#5b4330")
    return s


def ground(rng):
    w, h = 4400, 200  # 110 x 5 units at 40 pixels per unit
    s = Svg(w, h)
    top = wavy(0, w, 10, (3, 2), (400, 90), rng, step=20)
    s.poly([(0, h)] + top + [(w, h)], "#8fbf5e")
    s.bands(0, 20, w, h - 20, [(0, "#8fbf5e"), (0.5, "#7fb050"), (1, "#6a9a40")], 12)
    s.line(top, "#a9d36f", 4)
    track = wavy(0, w, 108, (5, 3), (700, 200), rng, step=20)
    lower = [(x, y + 30) for x, y in reversed(track)]
    s.poly(track + lower, "#b9a173", opacity=0.55)
    for i in range(420):
        x, y = rng.uniform(0, w), rng.uniform(22, h - 6)
        c = "#5f8f3a" if rng.random() < 0.6 else "#9ccb63"
        s.line([(x - 3, y + 4), (x, y - 5), (x + 3, y + 4)], c, 1.6)
    for i in range(60):
        x, y = rng.uniform(0, w), rng.uniform(30, h - 10)
        r = rng.uniform(2.5, 5)
        s.poly([(x - r, y + r * 0.6), (x - r * 0.6, y - r * 0.6), (x + r * 0.7, y - r * 0.5), (x + r, y + r * 0.6)],
               "#a29a8c", stroke=OUTLINE, sw=1.2)
    for i in range(40):
        x, y = rng.uniform(0, w), rng.uniform(24, h - 10)
        s.circle(x, y, 2.2, rng.choice(["#f4e36b", "#ffffff", "#e98fb0"]))
    return s


# --------------------------------------------------------------------------
# Structures

def statue(team, fallen=False):
    t = TEAM[team]
    stone, shade, light = "#b9b4aa", "#8f8a80", "#dcd8cf"
    if not fallen:
        s = Svg(300, 460)
        s.poly([(40, 460), (260, 460), (245, 380), (55, 380)], shade, stroke=OUTLINE)
        s.rect(70, 300, 160, 84, stone, stroke=OUTLINE, rx=4)
        s.rect(70, 300, 40, 84, shade)
        s.rect(90, 322, 120, 40, t["main"], stroke=OUTLINE, sw=2.4, rx=3)
        s.poly([(150, 330), (168, 342), (150, 354), (132, 342)], t["emblem"], stroke=OUTLINE, sw=1.6)
        # the figure: a warrior with a raised sword
        s.poly([(112, 300), (188, 300), (180, 210), (120, 210)], stone, stroke=OUTLINE)
        s.poly([(120, 210), (180, 210), (186, 130), (114, 130)], stone, stroke=OUTLINE)
        s.poly([(114, 130), (138, 130), (140, 210), (120, 210)], shade)
        s.poly([(160, 210), (200, 150), (214, 160), (178, 226)], light, stroke=OUTLINE, sw=2.4)
        s.circle(150, 104, 28, stone, stroke=OUTLINE)
        s.poly([(122, 98), (150, 70), (178, 98)], t["main"], stroke=OUTLINE, sw=2.4)
        s.poly([(182, 140), (228, 70), (236, 76), (192, 146)], "#d7dde4", stroke=OUTLINE, sw=2.4)
        s.rect(176, 132, 26, 8, "#dcae48", stroke=OUTLINE, sw=2)
        s.poly([(96, 170), (120, 150), (126, 250), (92, 232)], t["main"], stroke=OUTLINE, sw=2.4)
        s.line([(150, 300), (150, 212)], shade, 2)
        return s
    s = Svg(420, 220)
    s.poly([(30, 220), (390, 220), (380, 180), (40, 180)], shade, stroke=OUTLINE)
    for x, y, r in ((70, 170, 26), (120, 176, 18), (330, 172, 22), (360, 182, 14), (250, 184, 16)):
        s.circle(x, y, r, stone, stroke=OUTLINE, sw=2.4)
    s.poly([(120, 170), (300, 150), (306, 120), (124, 136)], stone, stroke=OUTLINE)
    s.poly([(300, 150), (346, 150), (352, 116), (306, 120)], shade, stroke=OUTLINE)
    s.circle(92, 146, 26, stone, stroke=OUTLINE)
    s.poly([(150, 140), (250, 132), (252, 150), (152, 158)], t["main"], stroke=OUTLINE, sw=2.4)
    s.poly([(40, 110), (96, 118), (94, 126), (40, 120)], "#d7dde4", stroke=OUTLINE, sw=2.2)
    return s


def wall():
    s = Svg(150, 330)
    wood, shade = "#8a5a35", "#65401f"
    for i, x in enumerate((12, 42, 72, 102)):
        top = 30 + (i % 2) * 14
        s.poly([(x, 290), (x, top + 18), (x + 15, top), (x + 30, top + 18), (x + 30, 290)], wood, stroke=OUTLINE)
        s.rect(x, top + 18, 9, 272 - top, shade)
    for y in (120, 220):
        s.rect(6, y, 138, 16, "#6a4128", stroke=OUTLINE, rx=3)
    s.poly([(0, 330), (150, 330), (142, 282), (8, 282)], "#9a958b", stroke=OUTLINE)
    for x in (30, 75, 118):
        s.line([(x, 286), (x - 4, 326)], "#77736b", 2)
    return s


def mine(rng):
    s = Svg(240, 150)
    gold = gs.metal("gold")
    s.poly([(6, 150), (30, 96), (80, 60), (150, 52), (206, 84), (234, 150)], "#8a7d6a", stroke=OUTLINE)
    s.poly([(6, 150), (30, 96), (80, 60), (96, 150)], "#6f6454")
    for i in range(16):
        x = rng.uniform(50, 200)
        y = rng.uniform(70, 135)
        r = rng.uniform(7, 13)
        pts = [(x + r * math.cos(a), y + r * 0.75 * math.sin(a)) for a in [k * math.pi / 3 + 0.3 for k in range(6)]]
        s.poly(pts, gold["main"], stroke=OUTLINE, sw=2)
        s.poly([(x - r * 0.4, y - r * 0.3), (x + r * 0.1, y - r * 0.6), (x + r * 0.3, y - r * 0.1)], gold["light"])
    for x, y in ((96, 58), (170, 64), (126, 98)):
        gs_star = gs.star_points(x, -y, 7, 2.5)
        s.poly([(px, -py) for px, py in gs_star], "#fff6c9")
    return s


def barricade(rng):
    """Rubble heaped across the field: stones, a broken beam and a plank, on a shadow."""
    s = Svg(220, 160)
    s.poly([(2, 158), (218, 158), (204, 140), (16, 140)], "#4e4a44", opacity=0.4)
    s.poly([(30, 40), (190, 70), (186, 86), (26, 56)], gs.DARK_WOOD["main"], stroke=OUTLINE)
    s.line([(40, 48), (178, 74)], gs.DARK_WOOD["light"], 2)
    stones = []
    for i in range(11):
        x = 24 + i * 17 + rng.uniform(-5, 5)
        y = 130 + rng.uniform(-8, 8) - 30 * math.sin(math.pi * (i + 0.5) / 11)
        stones.append((x, y, rng.uniform(17, 25)))
    for x, y, r in sorted(stones, key=lambda t: t[1]):
        pts = [(x + r * math.cos(a), y + r * 0.78 * math.sin(a))
               for a in [k * math.pi / 3.5 + rng.uniform(-0.2, 0.2) for k in range(7)]]
        s.poly(pts, "#a39d92", stroke=OUTLINE, sw=2.6)
        s.poly([(x - r * 0.5, y - r * 0.35), (x + r * 0.1, y - r * 0.62), (x + r * 0.35, y - r * 0.2)], "#c9c4b9")
    s.poly([(120, 30), (134, 24), (166, 118), (152, 124)], gs.WOOD["main"], stroke=OUTLINE)
    s.line([(128, 34), (156, 112)], gs.WOOD["light"], 2)
    return s


def crown(level):
    """The statue's crown for income upgrade level 1 to 3: bronze, steel, then gold with gems."""
    metal = gs.metal(("bronze", "steel", "gold")[level - 1])
    s = Svg(64, 48)
    points = (3, 4, 5)[level - 1]
    top = [(6, 40)]
    for k in range(points):
        x0 = 6 + 52 * k / points
        x1 = 6 + 52 * (k + 0.5) / points
        top += [(x0, 18 if k else 40), (x1, 6)]
    top += [(58, 18), (58, 40)]
    s.poly(top, metal["main"], stroke=OUTLINE, sw=2.6)
    s.rect(6, 32, 52, 9, metal["shade"], stroke=OUTLINE, sw=2)
    s.line([(10, 34), (54, 34)], metal["light"], 1.6)
    if level == 3:
        for x, colour in ((18, "#c0304a"), (32, "#3a7fd0"), (46, "#c0304a")):
            s.circle(x, 36.5, 3.2, colour, stroke=OUTLINE, sw=1.2)
    return s


def sash(colour):
    """A ribbon worn across the statue's chest, for a skin theme."""
    s = Svg(90, 130)
    s.poly([(8, 6), (30, 2), (84, 112), (62, 122)], colour["main"], stroke=OUTLINE, sw=2.6)
    s.poly([(12, 8), (22, 6), (70, 108), (64, 112)], colour["light"])
    s.poly([(56, 110), (72, 128), (78, 114), (88, 126), (84, 104)], colour["shade"], stroke=OUTLINE, sw=2)
    return s


def archer_walk():
    """Planks behind the wall where the castle archers stand, leaning with the field's depth."""
    s = Svg(240, 250)
    # 100 px a unit: the field is 2.5 deep and leans 1 unit towards the enemy over that depth.
    planks = 10
    for i in range(planks):
        y0, y1 = 250 - i * 25, 250 - (i + 1) * 25
        lean0, lean1 = 100 * i / planks, 100 * (i + 1) / planks
        colour = gs.WOOD["main"] if i % 2 else gs.WOOD["light"]
        s.poly([(10 + lean0, y0), (130 + lean0, y0), (130 + lean1, y1), (10 + lean1, y1)], colour)
        s.line([(10 + lean1, y1), (130 + lean1, y1)], gs.WOOD["shade"], 1.6)
    s.line([(10, 249), (110, 1), (230, 1), (130, 249), (10, 249)], OUTLINE, 2.4)
    return s


# --------------------------------------------------------------------------
# Markers, bars, icons, effects

def star(colour):
    s = Svg(64, 64)
    pts = [(32 + x, 33 - y) for x, y in gs.star_points(0, 0, 27, 11.5)]
    s.poly([(x + 3, y + 4) for x, y in pts], "#221e2b", opacity=0.35)
    s.poly(pts, colour["main"], stroke=OUTLINE, sw=3)
    s.poly([(32 + x, 33 - y) for x, y in gs.star_points(-4, 5, 6, 2.6)], colour["light"])
    return s


def bar_frame():
    s = Svg(120, 24)
    s.rect(1.5, 1.5, 117, 21, "#221e2b", rx=6, stroke="#f2f0ea", sw=2)
    return s


def bar_fill():
    s = Svg(112, 16)
    s.rect(0, 0, 112, 16, "#ffffff", rx=4)
    s.rect(0, 10, 112, 6, "#d8d8d8", rx=3)
    return s


def icon_slow():
    s = Svg(48, 48)
    s.circle(24, 24, 21, "#2f6f9f", stroke=OUTLINE, sw=3)
    for a in range(0, 180, 60):
        c, si = math.cos(math.radians(a)), math.sin(math.radians(a))
        s.line([(24 - 14 * c, 24 - 14 * si), (24 + 14 * c, 24 + 14 * si)], "#e8f6ff", 3.2)
    s.circle(24, 24, 3.5, "#e8f6ff")
    return s


def icon_burn():
    s = Svg(48, 48)
    s.circle(24, 24, 21, "#8f2a1c", stroke=OUTLINE, sw=3)
    s.poly([(24, 7), (33, 22), (34, 32), (24, 40), (14, 32), (15, 21), (20, 26)], "#f08a2a", stroke=OUTLINE, sw=2)
    s.poly([(24, 20), (29, 29), (24, 36), (19, 30)], "#ffd35a")
    return s


def icon_poison():
    s = Svg(48, 48)
    s.circle(24, 24, 21, "#3f6b2a", stroke=OUTLINE, sw=3)
    s.poly([(24, 8), (33, 26), (30, 36), (18, 36), (15, 26)], "#9be05a", stroke=OUTLINE, sw=2)
    s.circle(20, 27, 3, "#e7ffd0")
    return s


def blood(rng):
    s = Svg(64, 64)
    s.circle(32, 32, 14, "#a8182a")
    for i in range(9):
        a = rng.uniform(0, 6.28)
        d = rng.uniform(14, 26)
        s.circle(32 + d * math.cos(a), 32 + d * math.sin(a), rng.uniform(3, 6), "#a8182a")
    s.circle(27, 27, 4, "#d84a5a")
    return s


def drop(colour, light):
    s = Svg(24, 32)
    s.poly([(12, 2), (20, 18), (18, 26), (12, 30), (6, 26), (4, 18)], colour, stroke=OUTLINE, sw=1.6)
    s.circle(10, 20, 2.5, light)
    return s


def spark():
    s = Svg(64, 64)
    s.poly([(32 + x, 32 - y) for x, y in gs.star_points(0, 0, 30, 6, 4, 45)], "#fff1a8", opacity=0.9)
    s.poly([(32 + x, 32 - y) for x, y in gs.star_points(0, 0, 18, 4, 4, 0)], "#ffffff")
    return s


def ground_slam():
    s = Svg(256, 96)
    s.poly(gs.ellipse(128, 60, 122, 30, 64), "#c9b48a", opacity=0.55)
    s.poly(gs.ellipse(128, 60, 92, 21, 64), "#e6d6b0", opacity=0.6)
    for x, y, r in ((40, 46, 14), (80, 34, 18), (128, 28, 22), (176, 34, 18), (216, 46, 14)):
        s.circle(x, y, r, "#d8c7a2", opacity=0.8)
    for x, y in ((60, 20), (100, 10), (156, 12), (196, 22)):
        s.poly([(x - 5, y + 4), (x, y - 4), (x + 6, y + 3)], "#8a7d6a", stroke=OUTLINE, sw=1.5)
    return s


def dust():
    s = Svg(64, 64)
    for x, y, r in ((24, 36, 16), (40, 34, 14), (32, 24, 13)):
        s.circle(x, y, r, "#d8c7a2", opacity=0.75)
    return s


def stone_chip():
    s = Svg(32, 32)
    s.poly([(4, 22), (10, 6), (24, 4), (29, 18), (18, 29)], "#a29a8c", stroke=OUTLINE, sw=2)
    s.poly([(10, 6), (24, 4), (18, 12)], "#c9c2b5")
    return s


def snowflake():
    s = Svg(48, 48)
    for a in range(0, 180, 60):
        c, si = math.cos(math.radians(a)), math.sin(math.radians(a))
        s.line([(24 - 20 * c, 24 - 20 * si), (24 + 20 * c, 24 + 20 * si)], "#2f6f9f", 6)
        s.line([(24 - 20 * c, 24 - 20 * si), (24 + 20 * c, 24 + 20 * si)], "#e8f6ff", 3)
    return s


def scorch():
    s = Svg(200, 64)
    s.poly(gs.ellipse(100, 32, 96, 26, 64), "#2e2620", opacity=0.55)
    s.poly(gs.ellipse(100, 32, 60, 16, 64), "#1d1712", opacity=0.6)
    return s


def shockwave():
    s = Svg(128, 128)
    ring = gs.circle(64, 64, 60, 64) + list(reversed(gs.circle(64, 64, 48, 64)))
    s.poly(ring, "#e2f8ff", opacity=0.7)
    s.circle(64, 64, 40, "#8fdcf2", opacity=0.25)
    return s


def coin():
    g = gs.metal("gold")
    s = Svg(32, 32)
    s.circle(16, 16, 13, g["main"], stroke=OUTLINE, sw=2.4)
    s.circle(16, 16, 8, g["shade"])
    s.line([(11, 11), (15, 9)], g["light"], 2)
    return s


def glow():
    s = Svg(64, 64)
    for r, o in ((30, 0.25), (20, 0.45), (10, 0.8)):
        s.circle(32, 32, r, "#fff6c9", opacity=o)
    return s


# --------------------------------------------------------------------------
# Interface

def panel():
    s = Svg(96, 96)
    s.rect(2, 2, 92, 92, "#2c2a38", rx=14, stroke="#c9a86b", sw=3)
    s.rect(8, 8, 80, 80, "#353243", rx=10)
    return s


def button(face, rim, light):
    s = Svg(96, 64)
    s.rect(2, 4, 92, 58, rim, rx=14, stroke=OUTLINE, sw=3)
    s.rect(2, 2, 92, 52, face, rx=14, stroke=OUTLINE, sw=3)
    s.rect(12, 8, 72, 10, light, rx=5, opacity=0.7)
    return s


def scroll_sprite():
    s = Svg(256, 320)
    s.bands(20, 30, 216, 260, [(0, "#ecd6a4"), (0.5, "#fbf0d2"), (1, "#ecd6a4")], 16, vertical=False)
    s.rect(20, 30, 216, 260, "none", stroke=OUTLINE, sw=3)
    for y in (18, 302):
        s.rect(6, y - 16, 244, 32, "#c9a86b", rx=16, stroke=OUTLINE, sw=3)
        s.rect(6, y - 16, 244, 10, "#e3c98e", rx=5)
        for x in (0, 250):
            s.circle(x + 3, y, 10, "#8a5a35", stroke=OUTLINE, sw=2.4)
    s.line([(40, 60), (216, 60)], "#d9c08a", 2)
    s.line([(40, 260), (216, 260)], "#d9c08a", 2)
    return s


def icon_gold():
    g = gs.metal("gold")
    s = Svg(64, 64)
    for x, y in ((22, 40), (42, 40), (32, 24)):
        s.poly(gs.ellipse(x, y + 4, 14, 6, 24), g["shade"], stroke=OUTLINE, sw=2.4)
        s.poly(gs.ellipse(x, y, 14, 6, 24), g["main"], stroke=OUTLINE, sw=2.4)
        s.line([(x - 6, y - 1), (x + 2, y - 2)], g["light"], 2)
    return s


def icon_population():
    s = Svg(64, 64)
    for x, c in ((22, "#8eaac3"), (42, "#5f7c97")):
        s.circle(x, 22, 10, c, stroke=OUTLINE, sw=2.6)
        s.poly([(x - 14, 58), (x - 12, 38), (x, 33), (x + 12, 38), (x + 14, 58)], c, stroke=OUTLINE, sw=2.6)
    return s


def stance(kind):
    s = Svg(80, 80)
    colours = {"Garrison": "#5f7c97", "Defend": "#c9a86b", "Attack": "#b3283c"}
    s.circle(40, 40, 36, colours[kind], stroke=OUTLINE, sw=3)
    s.circle(40, 40, 29, "#2c2a38", opacity=0.35)
    steel = gs.metal("steel")
    if kind == "Garrison":
        s.rect(20, 34, 40, 26, "#b9b4aa", stroke=OUTLINE, sw=2.4)
        for x in (20, 32, 44):
            s.rect(x, 24, 8, 12, "#b9b4aa", stroke=OUTLINE, sw=2.4)
        s.rect(35, 44, 10, 16, "#5b4330")
    elif kind == "Defend":
        pts = [(24, 22), (56, 22), (56, 40), (40, 60), (24, 40)]
        s.poly(pts, steel["main"], stroke=OUTLINE, sw=2.6)
        s.poly([(40, 22), (56, 22), (56, 40), (40, 60)], steel["shade"])
        s.line([(40, 26), (40, 54)], "#f2f0ea", 2.4)
    else:
        for a in (45, 135):
            c, si = math.cos(math.radians(a)), math.sin(math.radians(a))
            s.line([(40 - 22 * c, 40 + 22 * si), (40 + 22 * c, 40 - 22 * si)], OUTLINE, 8)
            s.line([(40 - 22 * c, 40 + 22 * si), (40 + 22 * c, 40 - 22 * si)], steel["light"], 4)
    return s


PORTRAIT_KIND = {k["skeleton"]: k for k in gs.KINDS}


def portrait(name):
    """A build button's face: the kind's head, headgear and weapon."""
    kind = PORTRAIT_KIND[name]
    p = kind["proportions"]
    m = dict(gs.MATERIALS)
    m.update(kind["materials"])
    t = gs.TEAMS["friendly"]
    s = Svg(128, 128)
    s.rect(3, 3, 122, 122, "#d9e3ec", rx=18, stroke=OUTLINE, sw=4)
    s.rect(9, 9, 110, 60, "#eef3f7", rx=14)
    scale = 1.75 * 34.0 / p["head"]
    hx, hy = 58, 88
    weapon = kind["slots"]["weapon"]["attachments"][0]
    _, drawer, arg, _ = weapon
    # grip, angle and size of the weapon shown beside the head
    wx, wy, wrot, wscale = {"Miner": (88, 120, 62, 1.15), "Zazuvevero": (86, 122, 64, 1.3),
                            "Archer": (96, 78, 10, 1.45), "Revorazo": (78, 124, 64, 0.72),
                            "Vudarero": (98, 124, 86, 0.95), "Giant": (84, 124, 60, 1.0)}[name]
    s.part(drawer(p, m, t, arg), wx, wy, wscale, wrot)
    s.part(gs.draw_unit_torso(p, m, t, kind["torso"]), hx - 2, hy + 50, scale * 0.95)
    s.part(gs.draw_unit_head(p, m, kind["head"]), hx, hy, scale)
    helm = kind["slots"].get("helm")
    if helm:
        att = [a for a in helm["attachments"] if a[0] == helm["setup"]][0]
        s.part(att[1](p, m, t, att[2]), hx, hy, scale)
    s.rect(3, 3, 122, 122, "none", rx=18, stroke=OUTLINE, sw=4)
    return s


# --------------------------------------------------------------------------
# Rewards: gems, stars, chests and the battle items' icons

GEM = {"main": "#4fa8e8", "shade": "#2a6fb0", "light": "#bfe6ff", "deep": "#1d4f86"}


def gem_shape(s, cx, cy, r):
    """A cut gem: a flat table, a crown of facets and a pointed pavilion."""
    top, girdle, tip = cy - r * 0.62, cy - r * 0.18, cy + r * 0.86
    crown = [(cx - r * 0.5, top), (cx + r * 0.5, top), (cx + r, girdle), (cx - r, girdle)]
    pavilion = [(cx - r, girdle), (cx + r, girdle), (cx, tip)]
    s.poly(crown, GEM["main"], stroke=OUTLINE, sw=max(1.6, r * 0.09))
    s.poly(pavilion, GEM["shade"], stroke=OUTLINE, sw=max(1.6, r * 0.09))
    s.poly([(cx - r * 0.5, top), (cx - r * 0.18, girdle), (cx - r, girdle)], GEM["light"])
    s.poly([(cx + r * 0.5, top), (cx + r, girdle), (cx + r * 0.18, girdle)], GEM["shade"])
    s.poly([(cx - r * 0.18, girdle), (cx + r * 0.18, girdle), (cx, tip)], GEM["main"])
    s.poly([(cx + r * 0.18, girdle), (cx + r, girdle), (cx, tip)], GEM["deep"])
    s.line([(cx - r * 0.3, top + r * 0.12), (cx + r * 0.05, top + r * 0.12)], "#ffffff", max(1.2, r * 0.08))


def gem():
    s = Svg(64, 64)
    gem_shape(s, 32, 32, 26)
    return s


def reward_star():
    s = Svg(96, 96)
    gold = gs.metal("gold")
    pts = [(48 + x, 50 - y) for x, y in gs.star_points(0, 0, 42, 18)]
    s.poly([(x + 3, y + 4) for x, y in pts], "#221e2b", opacity=0.3)
    s.poly(pts, gold["main"], stroke=OUTLINE, sw=4)
    inner = [(48 + x, 50 - y) for x, y in gs.star_points(0, 0, 30, 13)]
    s.poly(inner, gold["light"], opacity=0.55)
    s.poly([(48 + x, 50 - y) for x, y in gs.star_points(-8, 10, 8, 3.4)], "#fffbe8")
    return s


def star_slot():
    """The empty star the flying stars land on."""
    s = Svg(96, 96)
    pts = [(48 + x, 50 - y) for x, y in gs.star_points(0, 0, 42, 18)]
    s.poly(pts, "#3a3646", stroke="#c9a86b", sw=4)
    return s


def reward_bar_frame():
    s = Svg(240, 40)
    s.rect(2, 2, 236, 36, "#221e2b", rx=14, stroke="#c9a86b", sw=3)
    s.rect(8, 8, 224, 24, "#3a3646", rx=10)
    return s


def reward_bar_fill():
    gold = gs.metal("gold")
    s = Svg(224, 24)
    s.rect(0, 0, 224, 24, gold["main"], rx=10)
    s.rect(0, 15, 224, 9, gold["shade"], rx=4)
    s.rect(8, 4, 208, 5, gold["light"], rx=2.5)
    return s


def chest(opened=False, size=(160, 128)):
    w, h = size
    s = Svg(w, h)
    k = w / 160.0
    wood, shade, dark = "#9a6334", "#74471f", "#4f2f15"
    gold = gs.metal("gold")
    x0, x1 = 14 * k, 146 * k
    body_top, bottom = 62 * k, 118 * k
    if opened:
        for r, o in ((58, 0.25), (40, 0.45), (22, 0.8)):
            s.circle(80 * k, 58 * k, r * k, "#fff3b0", opacity=o)
        for a in (-60, -30, 0, 30, 60):
            c, si = math.cos(math.radians(a - 90)), math.sin(math.radians(a - 90))
            s.line([(80 * k + 24 * k * c, 58 * k + 24 * k * si), (80 * k + 60 * k * c, 58 * k + 60 * k * si)],
                   "#fff6c9", 5 * k, opacity=0.8)
        lid = [(x0 + 6 * k, 40 * k), (x1 - 6 * k, 40 * k), (x1 - 2 * k, 14 * k), (x0 + 2 * k, 14 * k)]
        s.poly(lid, shade, stroke=OUTLINE, sw=3 * k)
        s.rect(x0 + 10 * k, 18 * k, x1 - x0 - 20 * k, 8 * k, gold["main"], stroke=OUTLINE, sw=2 * k)
        s.poly([(x0, body_top), (x1, body_top), (x1 - 8 * k, body_top - 14 * k), (x0 + 8 * k, body_top - 14 * k)],
               dark, stroke=OUTLINE, sw=3 * k)
        for i, gx in enumerate((50, 80, 110)):
            gem_shape(s, gx * k, (body_top - 10 * k) - (i % 2) * 6 * k, 11 * k)
    else:
        s.poly([(x0, body_top), (x0 + 4 * k, 30 * k), (40 * k, 14 * k), (120 * k, 14 * k), (x1 - 4 * k, 30 * k),
                (x1, body_top)], wood, stroke=OUTLINE, sw=3 * k)
        s.poly([(x0 + 4 * k, 30 * k), (40 * k, 14 * k), (120 * k, 14 * k), (x1 - 4 * k, 30 * k)], "#b07a4c")
    s.rect(x0, body_top, x1 - x0, bottom - body_top, wood, stroke=OUTLINE, sw=3 * k)
    s.rect(x0, bottom - 14 * k, x1 - x0, 14 * k, shade)
    for bx in (34, 118):
        s.rect(bx * k, (14 if not opened else body_top / k) * k, 10 * k, bottom - (14 * k if not opened else body_top),
               gold["main"], stroke=OUTLINE, sw=2.4 * k)
    s.rect(x0, body_top - 4 * k, x1 - x0, 9 * k, gold["shade"], stroke=OUTLINE, sw=2.4 * k)
    s.rect(68 * k, body_top - 8 * k, 24 * k, 28 * k, gold["main"], rx=4 * k, stroke=OUTLINE, sw=2.4 * k)
    s.circle(80 * k, body_top + 4 * k, 4 * k, dark)
    s.rect(78.5 * k, body_top + 4 * k, 3 * k, 9 * k, dark)
    s.rect(x0, bottom, x1 - x0, 0.1, OUTLINE)
    return s


def prop(s, name, slot, index, x, y, scale, rot, team="friendly", recolour=None):
    """Draws one of a unit kind's attachments (weapon, helmet, shield) on an icon; `recolour` maps
    colours of the drawing to others (a golden helmet)."""
    kind = PORTRAIT_KIND[name]
    p = kind["proportions"]
    m = dict(gs.MATERIALS)
    m.update(kind["materials"])
    _, drawer, arg, _ = kind["slots"][slot]["attachments"][index]
    part = drawer(p, m, gs.TEAMS[team], arg)
    if recolour:
        for _, _, attrs in part.items:
            for key in ("fill", "stroke"):
                if attrs.get(key) in recolour:
                    attrs[key] = recolour[attrs[key]]
    s.part(part, x, y, scale, rot)


ITEM_BADGES = {
    "MINER_GOLD_RUSH": ("#e0b440", "#a97c2a"),
    "ZAZUVEVERO_RAGE": ("#d8553f", "#8f2a1c"),
    "REVODARE_RAIN": ("#5f9bd1", "#2f5f8f"),
    "REVORAZO_MADNESS": ("#9b6ad1", "#5b3a8f"),
    "SPAWN_ZUVUV": ("#6cc47a", "#3a7f48"),
    "STATUE_TURRET": ("#9fb4c7", "#5f7c97"),
    "GOLDEN_REVORAZO": ("#f0cd63", "#b08a2f"),
    "THE_ELITE": ("#c9a86b", "#7a5a2f"),
    "THE_ANCIENT_GIANT": ("#b58a64", "#6f4a2d"),
    "BASIC_LOOT_BOX": ("#8aa8c0", "#4f6d86"),
}


def projectile(name, slot, index, w, h, origin):
    """A thrown or shot missile flying along +x, drawn with the unit's own attachment art; the
    pivot sits at its point, where it strikes."""
    s = Svg(w, h)
    prop(s, name, slot, index, origin, h / 2, 1.0, 0)
    return s


def flame(s, cx, cy, h, colour, core):
    s.poly([(cx, cy - h), (cx + h * 0.34, cy - h * 0.35), (cx + h * 0.3, cy), (cx, cy + h * 0.18),
            (cx - h * 0.3, cy), (cx - h * 0.34, cy - h * 0.35)], colour, stroke=OUTLINE, sw=2)
    s.poly([(cx, cy - h * 0.55), (cx + h * 0.16, cy - h * 0.15), (cx, cy + h * 0.05), (cx - h * 0.16, cy - h * 0.15)],
           core)


def item_icon(item):
    s = Svg(128, 128)
    face, rim = ITEM_BADGES[item]
    s.rect(4, 4, 120, 120, rim, rx=24, stroke=OUTLINE, sw=4)
    s.rect(10, 10, 108, 104, face, rx=20)
    s.rect(18, 16, 92, 14, "#ffffff", rx=7, opacity=0.25)
    gold = gs.metal("gold")
    if item == "MINER_GOLD_RUSH":
        for x, y in ((44, 96), (64, 100), (84, 96), (54, 86), (74, 86), (64, 76)):
            s.poly(gs.ellipse(x, y + 3, 12, 5, 20), gold["shade"], stroke=OUTLINE, sw=2)
            s.poly(gs.ellipse(x, y, 12, 5, 20), gold["light"], stroke=OUTLINE, sw=2)
        prop(s, "Miner", "weapon", 3, 30, 78, 1.45, 40)
    elif item == "ZAZUVEVERO_RAGE":
        flame(s, 64, 96, 70, "#ff9a3c", "#ffe27a")
        prop(s, "Zazuvevero", "weapon", 3, 38, 96, 1.35, 62)
    elif item == "REVODARE_RAIN":
        for i, (x, y) in enumerate(((40, 26), (64, 20), (88, 26))):
            prop(s, "Archer", "Arrow1", 0, x + 14, y, 1.1, -108)
        for x in (36, 60, 84):
            s.line([(x + 4, 100), (x + 10, 106)], "#e8f6ff", 3)
    elif item == "REVORAZO_MADNESS":
        s.circle(64, 66, 40, "#c9a7f0", opacity=0.45)
        prop(s, "Revorazo", "weapon", 2, 36, 94, 0.7, 50)
        prop(s, "Revorazo", "Arrow1", 2, 72, 72, 1.05, 0)
    elif item == "SPAWN_ZUVUV":
        s.circle(64, 56, 28, "#e7ffd0", opacity=0.6)
        s.rect(56, 34, 16, 44, "#ffffff", rx=3, stroke=OUTLINE, sw=2.4)
        s.rect(42, 48, 44, 16, "#ffffff", rx=3, stroke=OUTLINE, sw=2.4)
        prop(s, "Vudarero", "weapon", 1, 50, 102, 0.68, 72)
    elif item == "STATUE_TURRET":
        s.line([(64, 40), (112, 20)], "#fff1a8", 8, opacity=0.8)
        s.line([(64, 40), (112, 20)], "#ffffff", 3)
        s.poly([(40, 112), (88, 112), (84, 96), (44, 96)], "#8f8a80", stroke=OUTLINE, sw=2.6)
        s.rect(48, 56, 32, 42, "#b9b4aa", stroke=OUTLINE, sw=2.6)
        s.circle(64, 44, 13, "#b9b4aa", stroke=OUTLINE, sw=2.6)
        s.circle(64, 44, 5, "#fff1a8")
    elif item == "GOLDEN_REVORAZO":
        for r, o in ((46, 0.25), (34, 0.4)):
            s.circle(64, 66, r, "#fff6c9", opacity=o)
        golden = {}
        for name in ("steel", "iron"):
            for shade in ("main", "shade", "light"):
                golden[gs.metal(name)[shade]] = gold[shade]
        for colour in gs.TEAMS["friendly"].values():
            if isinstance(colour, str):
                golden.setdefault(colour, gold["shade"])
        prop(s, "Revorazo", "helm", 3, 64, 96, 1.7, 0, "friendly", golden)
        s.poly([(64 + x, 104 - y) for x, y in gs.star_points(0, 0, 10, 4.2)], gold["light"], stroke=OUTLINE, sw=2)
    elif item == "THE_ELITE":
        crown = [(30, 92), (30, 52), (46, 70), (64, 42), (82, 70), (98, 52), (98, 92)]
        s.poly(crown, gold["main"], stroke=OUTLINE, sw=3)
        s.rect(30, 84, 68, 12, gold["shade"], stroke=OUTLINE, sw=2.6)
        for x, c in ((46, "#d8553f"), (64, "#4fa8e8"), (82, "#6cc47a")):
            s.circle(x, 90, 4.5, c, stroke=OUTLINE, sw=1.6)
        for x, y in ((30, 52), (64, 42), (98, 52)):
            s.circle(x, y, 5, gold["light"], stroke=OUTLINE, sw=2)
    elif item == "THE_ANCIENT_GIANT":
        prop(s, "Giant", "weapon", 0, 30, 104, 1.25, 48)
        for x, y in ((88, 100), (100, 92)):
            s.circle(x, y, 6, "#a29a8c", stroke=OUTLINE, sw=2)
    elif item == "BASIC_LOOT_BOX":
        small = chest(False, (96, 77))
        s.items.append('<g transform="translate(16 26)">')
        s.items.extend(small.items)
        s.items.append("</g>")
    s.rect(4, 4, 120, 120, "none", rx=24, stroke=OUTLINE, sw=4)
    return s


ITEM_NAMES = ["MINER_GOLD_RUSH", "ZAZUVEVERO_RAGE", "REVODARE_RAIN", "REVORAZO_MADNESS", "SPAWN_ZUVUV",
              "STATUE_TURRET", "GOLDEN_REVORAZO", "THE_ELITE", "THE_ANCIENT_GIANT", "BASIC_LOOT_BOX"]


def reward_entries():
    e = [
        ("Rewards/Gem", gem, (64, 64), 100, (0.5, 0.5), None, "gem: counters and fly-ins"),
        ("Rewards/Star", reward_star, (96, 96), 100, (0.5, 0.5), None, "award star that flies to the star bar"),
        ("Rewards/StarSlot", star_slot, (96, 96), 100, (0.5, 0.5), None, "where the award stars land"),
        ("Rewards/BarFrame", reward_bar_frame, (240, 40), 100, (0.5, 0.5),
         {"left": 16, "right": 16, "top": 16, "bottom": 16}, "9-slice frame of the star bar"),
        ("Rewards/BarFill", reward_bar_fill, (224, 24), 100, (0, 0.5), None, "gold fill of the star bar"),
        ("Rewards/Chest", chest, (160, 128), 100, (0.5, 0.5), None, "closed loot box"),
        ("Rewards/ChestOpen", lambda: chest(True), (160, 128), 100, (0.5, 0.5), None,
         "opened loot box spilling gems and light"),
    ]
    for name in ITEM_NAMES:
        e.append(("Items/" + name, (lambda n: lambda: item_icon(n))(name), (128, 128), 100, (0.5, 0.5), None,
                  "battle item icon: " + name))
    return e

# --------------------------------------------------------------------------
# Campaign map and armory

def map_land():
    r = random.Random(21)
    s = Svg(1280, 720)
    s.rect(0, 0, 1280, 720, "#6f9fc0")
    s.bands(0, 0, 1280, 720, [(0, "#7fb0cf"), (1, "#5e8fb2")], 12)
    coast = [(40, 120), (200, 60), (420, 90), (640, 40), (880, 80), (1100, 50), (1240, 130),
             (1250, 380), (1220, 640), (980, 690), (700, 660), (420, 700), (160, 660), (60, 520), (30, 300)]
    s.poly(coast, "#e6d3a0", stroke=OUTLINE, sw=4)
    inner = [(x + (640 - x) * 0.04, y + (360 - y) * 0.05) for x, y in coast]
    s.poly(inner, "#a9c77a")
    # the road's places (scene "Map", in this image's pixels) stay clear of woods and hills
    places = [(120, 560), (220, 470), (320, 565), (430, 490), (490, 385), (385, 285), (500, 210), (630, 265),
              (710, 375), (830, 465), (955, 390), (1035, 280), (1160, 220)]

    def clear(x, y, room):
        return all((x - px) ** 2 + (y - py) ** 2 > room * room for px, py in places)

    for _ in range(26):
        x, y = r.uniform(140, 1140), r.uniform(140, 600)
        if clear(x, y, 60):
            s.poly([(x - 34, y + 16), (x, y - 22), (x + 34, y + 16)], "#8fb465")
    for _ in range(40):
        x, y = r.uniform(120, 1160), r.uniform(130, 620)
        if clear(x, y, 40):
            s.circle(x, y, 9, "#5f8a45", stroke="#3f5f2e", sw=2)
    for x, y in ((1020, 560), (1100, 600), (1160, 545)):
        s.poly([(x - 40, y + 30), (x, y - 40), (x + 40, y + 30)], "#b7a58a", stroke=OUTLINE, sw=3)
        s.poly([(x - 12, y - 18), (x, y - 40), (x + 12, y - 18)], "#f4f1ea")
    return s


def map_dot():
    s = Svg(24, 24)
    s.circle(12, 12, 8, "#5a3a1e", stroke="#f3e2b8", sw=2)
    return s


def map_place():
    s = Svg(64, 64)
    s.circle(32, 34, 26, "#3a2a18", opacity=0.35)
    s.circle(32, 30, 24, "#e8d6a8", stroke=OUTLINE, sw=3)
    s.circle(32, 30, 14, "#c9a86b", stroke="#a98a52", sw=2)
    return s


def map_flag():
    s = Svg(96, 128)
    s.rect(18, 8, 8, 116, "#6b4a2a", rx=3, stroke=OUTLINE, sw=2)
    s.poly([(26, 12), (90, 30), (26, 52)], "#c8342c", stroke=OUTLINE, sw=3)
    s.poly([(26, 16), (70, 29), (26, 34)], "#e2584d")
    s.circle(22, 8, 6, "#f2c14e", stroke=OUTLINE, sw=2)
    return s


def map_badge():
    s = Svg(40, 40)
    s.circle(20, 20, 17, "#d83a2e", stroke="#fff6dc", sw=3)
    s.rect(17, 9, 6, 15, "#fff6dc", rx=3)
    s.circle(20, 29, 3.2, "#fff6dc")
    return s


def armory_tick():
    s = Svg(48, 48)
    s.circle(24, 24, 21, "#3f8f4a", stroke=OUTLINE, sw=3)
    s.line([(13, 25), (21, 33), (36, 15)], "#f4f1ea", 6)
    return s


def map_armory_entries():
    return [
        ("Map/Land", map_land, (1280, 720), 100, (0.5, 0.5), None, "the campaign map: land, hills, woods and sea"),
        ("Map/Dot", map_dot, (24, 24), 100, (0.5, 0.5), None, "one dot of the army's trail"),
        ("Map/Place", map_place, (64, 64), 100, (0.5, 0.5), None, "a place on the road (a level)"),
        ("Map/Flag", map_flag, (96, 128), 100, (22 / 96, 0), None, "the flag on the next level; pivot at the pole's foot"),
        ("Map/Badge", map_badge, (40, 40), 100, (0.5, 0.5), None, "reminder badge: something to spend"),
        ("Armory/Tick", armory_tick, (48, 48), 100, (0.5, 0.5), None, "fully upgraded mark on an upgrade box"),
    ]


def catalogue_entries():
    """(path, builder, (width, height) in pixels, pixels per unit, pivot, border, note)."""
    rng = random.Random
    e = [
        ("Field/Sky", lambda: sky(rng(1)), (2400, 1200), 100, (0.5, 0.5), None,
         "daylight sky with far hills; follows the camera (layer Background)"),
        ("Field/SunsetSky", sunset_sky, (2400, 2400), 100, (0.5, 0.5), None,
         "day sky above, sunset sky below; the sunset decor slides its view from one to the other"),
        ("Field/Banner", banner, (80, 200), 100, (0.15, 0), None,
         "pennant on a pole for the hills; its pivot at the pole's foot"),
        ("Field/Hills", lambda: hills(rng(2)), (4400, 120), 40, (0.5, 0), None,
         "middleground hills, trees and farms along the whole field; its bottom edge at the horizon"),
        ("Field/Ground", lambda: ground(rng(3)), (4400, 200), 40, (0.5, 1), None,
         "grass strip the units stand on, with a worn track; its top edge just above BATTLEFIELD_TOP"),
        ("Structures/StatueFriendly", lambda: statue("friendly"), (300, 460), 100, (0.5, 0), None,
         "the player's statue on its plinth"),
        ("Structures/StatueEnemy", lambda: statue("enemy"), (300, 460), 100, (0.5, 0), None, "the enemy's statue"),
        ("Structures/StatueFriendlyFallen", lambda: statue("friendly", True), (420, 220), 100, (0.5, 0), None,
         "the player's statue toppled into pieces"),
        ("Structures/StatueEnemyFallen", lambda: statue("enemy", True), (420, 220), 100, (0.5, 0), None,
         "the enemy's statue toppled into pieces"),
        ("Structures/Wall", wall, (150, 330), 100, (0.5, 0), None, "palisade on a stone footing"),
        ("Structures/Mine", lambda: mine(rng(4)), (240, 150), 100, (0.5, 0), None,
         "gold heap; scale it down as it empties"),
        ("Structures/Barricade", lambda: barricade(rng(6)), (220, 160), 100, (0.5, 0), None,
         "rubble barricade across the middle of the field"),
        ("Structures/Crown1", lambda: crown(1), (64, 48), 100, (0.5, 0), None, "statue crown, income level 1"),
        ("Structures/Crown2", lambda: crown(2), (64, 48), 100, (0.5, 0), None, "statue crown, income level 2"),
        ("Structures/Crown3", lambda: crown(3), (64, 48), 100, (0.5, 0), None, "statue crown, income level 3"),
        ("Structures/SashGold", lambda: sash(gs.metal("gold")), (90, 130), 100, (0.5, 0.5), None,
         "statue sash of the \"gold\" skin theme"),
        ("Structures/ArcherWalk", archer_walk, (240, 250), 100, (170 / 240, 1), None,
         "planks behind the wall where the castle archers stand; pivot at the middle of its top edge"),
        ("Markers/Star", lambda: star(gs.metal("gold")), (64, 64), 100, (0.5, 0.5), None,
         "selection star of the player's unit"),
        ("Markers/StarEnemy", lambda: star(gs.STAR_COLOURS["StarEnemy"]), (64, 64), 100, (0.5, 0.5), None,
         "selection star of an enemy's controlled unit"),
        ("Health/BarFrame", bar_frame, (120, 24), 100, (0.5, 0.5), {"left": 8, "right": 8, "top": 8, "bottom": 8},
         "9-slice frame of the health bar"),
        ("Health/BarFill", bar_fill, (112, 16), 100, (0, 0.5), {"left": 5, "right": 5, "top": 5, "bottom": 5},
         "white fill, tinted by the bar colour; pivot on its left edge"),
        ("Health/IconSlow", icon_slow, (48, 48), 100, (0.5, 0.5), None, "status icon: slowed"),
        ("Health/IconBurn", icon_burn, (48, 48), 100, (0.5, 0.5), None, "status icon: burning"),
        ("Health/IconPoison", icon_poison, (48, 48), 100, (0.5, 0.5), None, "status icon: poisoned"),
        ("Effects/Blood", lambda: blood(rng(5)), (64, 64), 100, (0.5, 0.5), None, "blood splash"),
        ("Effects/BloodDrop", lambda: drop("#a8182a", "#d84a5a"), (24, 32), 100, (0.5, 0.5), None,
         "blood particle"),
        ("Effects/Spark", spark, (64, 64), 100, (0.5, 0.5), None, "spark of a blocked blow or a pickaxe"),
        ("Effects/GroundSlam", ground_slam, (256, 96), 100, (0.5, 0.3), None, "dust ring of a giant's blow"),
        ("Effects/Dust", dust, (64, 64), 100, (0.5, 0.5), None, "dust puff particle"),
        ("Effects/Stone", stone_chip, (32, 32), 100, (0.5, 0.5), None, "stone debris particle"),
        ("Effects/SnowFlake", snowflake, (48, 48), 100, (0.5, 0.5), None, "slow effect over a unit"),
        ("Effects/Scorch", scorch, (200, 64), 100, (0.5, 0.5), None, "scorch mark of the stun blast"),
        ("Effects/Shockwave", shockwave, (128, 128), 100, (0.5, 0.5), None, "ring of the stun blast"),
        ("Effects/Coin", coin, (32, 32), 100, (0.5, 0.5), None, "gold coin particle (drop-off, mine)"),
        ("Effects/Glow", glow, (64, 64), 100, (0.5, 0.5), None, "soft light particle (spawn, summon)"),
        ("Effects/Arrow", lambda: projectile("Archer", "Arrow1", 0, 72, 16, 19), (72, 16), 100, (70 / 72, 0.5),
         None, "an arrow in flight, pointing right; pivot at its head"),
        ("Effects/Spear", lambda: projectile("Revorazo", "weapon", 0, 160, 28, 46), (160, 28), 100, (154 / 160, 0.5),
         None, "a thrown spear in flight, pointing right; pivot at its point"),
        ("Ui/Panel", panel, (96, 96), 100, (0.5, 0.5), {"left": 24, "right": 24, "top": 24, "bottom": 24},
         "9-slice battle panel"),
        ("Ui/Button", lambda: button("#e8d6a8", "#a98a52", "#fff6dc"), (96, 64), 100, (0.5, 0.5),
         {"left": 22, "right": 22, "top": 20, "bottom": 22}, "9-slice button, normal"),
        ("Ui/ButtonPressed", lambda: button("#c9b07a", "#8a6d3c", "#e8d6a8"), (96, 64), 100, (0.5, 0.5),
         {"left": 22, "right": 22, "top": 20, "bottom": 22}, "9-slice button, pressed"),
        ("Ui/ButtonDisabled", lambda: button("#a8a49c", "#77736b", "#c9c5bc"), (96, 64), 100, (0.5, 0.5),
         {"left": 22, "right": 22, "top": 20, "bottom": 22}, "9-slice button, disabled"),
        ("Ui/Scroll", scroll_sprite, (256, 320), 100, (0.5, 0.5), {"left": 30, "right": 30, "top": 64, "bottom": 64},
         "the start scroll, 9-slice parchment with rolled ends"),
        ("Ui/IconGold", icon_gold, (64, 64), 100, (0.5, 0.5), None, "gold counter icon"),
        ("Ui/IconPopulation", icon_population, (64, 64), 100, (0.5, 0.5), None, "population counter icon"),
        ("Ui/StanceGarrison", lambda: stance("Garrison"), (80, 80), 100, (0.5, 0.5), None, "stance toggle: garrison"),
        ("Ui/StanceDefend", lambda: stance("Defend"), (80, 80), 100, (0.5, 0.5), None, "stance toggle: defend"),
        ("Ui/StanceAttack", lambda: stance("Attack"), (80, 80), 100, (0.5, 0.5), None, "stance toggle: attack"),
    ]
    for name in ("Miner", "Zazuvevero", "Archer", "Revorazo", "Vudarero", "Giant"):
        e.append(("Portraits/" + name, (lambda n: lambda: portrait(n))(name), (128, 128), 100, (0.5, 0.5), None,
                  "build button portrait"))
    e.extend(reward_entries())
    e.extend(map_armory_entries())
    return e


def catalogue():
    """(group, [(content path, size in world units, note)]) for the README."""
    groups = {}
    for path, _, px, ppu, _, _, note in catalogue_entries():
        groups.setdefault(path.split("/")[0], []).append(
            ("Sprites/Battle/" + path, (px[0] / ppu, px[1] / ppu), note))
    return list(groups.items())


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=DEFAULT_OUT, help="output folder (default content/Sprites/Battle)")
    args = ap.parse_args()
    if os.path.isdir(args.out):
        shutil.rmtree(args.out)
    for path, build, px, ppu, pivot, border, _ in catalogue_entries():
        svg = build()
        assert (svg.w, svg.h) == px, path
        target = os.path.join(args.out, *path.split("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target + ".svg", "w", newline="\n") as fh:
            fh.write(svg.text())
        side = {"pixelsPerUnit": ppu, "pivot": [pivot[0], pivot[1]]}
        if border:
            side["border"] = border
        if px[0] <= 256 and px[1] <= 256:
            side["scale"] = 2  # small art stays crisp when the camera zooms
        with open(target + ".sprite.json", "w", newline="\n") as fh:
            fh.write(json.dumps(side) + "\n")
    print("wrote %d sprites into %s" % (len(catalogue_entries()), args.out))


if __name__ == "__main__":
    main()
