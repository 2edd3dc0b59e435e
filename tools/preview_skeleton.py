#!/usr/bin/env python3
"""Poses a skeleton from its JSON and writes one SVG strip of frames per
animation, so art and motion can be judged without the game.

    python3 tools/preview_skeleton.py content/Skeletons/humanoid.skeleton.json --out /tmp/preview
    python3 tools/preview_skeleton.py SKELETON.json --skin enemy --anim run --frames 10

Each strip is a self-contained SVG (the attachment images are inlined), so any
SVG rasteriser can turn it into a picture. The bone maths follows the format:
local = translate * rotate * scale, world = parent world * local, region
attachments centred at their x/y in bone space, y up.
"""

import argparse
import json
import math
import os
import re


def mat_mul(a, b):
    # 2x3 affine matrices (a, b, c, d, tx, ty): x' = a x + c y + tx, y' = b x + d y + ty
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
            a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


def local_mat(x, y, rot, sx, sy):
    r = math.radians(rot)
    c, s = math.cos(r), math.sin(r)
    return (c * sx, s * sx, -s * sy, c * sy, x, y)


def bezier_ease(curve, p):
    cx1, cy1, cx2, cy2 = curve
    lo, hi = 0.0, 1.0
    for _ in range(40):
        t = (lo + hi) / 2
        x = 3 * (1 - t) ** 2 * t * cx1 + 3 * (1 - t) * t * t * cx2 + t ** 3
        if x < p:
            lo = t
        else:
            hi = t
    t = (lo + hi) / 2
    return 3 * (1 - t) ** 2 * t * cy1 + 3 * (1 - t) * t * t * cy2 + t ** 3


def sample(keys, t, fields):
    if not keys or t < keys[0]["time"]:
        return None
    if t >= keys[-1]["time"]:
        k = keys[-1]
        return [k.get(f, 0) for f in fields]
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t < b["time"]:
            p = (t - a["time"]) / (b["time"] - a["time"])
            curve = a.get("curve", "linear")
            if curve == "stepped":
                p = 0.0
            elif isinstance(curve, list):
                p = bezier_ease(curve, p)
            return [a.get(f, 0) + (b.get(f, 0) - a.get(f, 0)) * p for f in fields]
    return None


def duration(anim):
    end = 0.0
    for tl in anim.get("bones", {}).values():
        for keys in tl.values():
            end = max(end, keys[-1]["time"])
    for tl in anim.get("slots", {}).values():
        for keys in tl.values():
            end = max(end, keys[-1]["time"])
    for ev in anim.get("events", []):
        end = max(end, ev["time"])
    return end


class Skeleton:
    def __init__(self, path):
        with open(path) as f:
            self.data = json.load(f)
        self.dir = os.path.join(os.path.dirname(path), self.data["skeleton"]["name"])
        self.bones = self.data["bones"]
        self.skins = {s["name"]: s["attachments"] for s in self.data["skins"]}
        self.images = {}

    def image(self, name):
        if name not in self.images:
            with open(os.path.join(self.dir, name + ".svg")) as f:
                text = f.read()
            m = re.search(r'viewBox="0 0 ([\d.]+) ([\d.]+)"', text)
            inner = re.sub(r"^.*?<svg[^>]*>", "", text, flags=re.S)
            inner = re.sub(r"</svg>\s*$", "", inner)
            pts = []
            for d in re.findall(r' d="([^"]*)"', inner):
                nums = [float(v) for v in re.findall(r"-?[\d.]+", d)]
                pts.extend(zip(nums[0::2], nums[1::2]))
            self.images[name] = (float(m.group(1)), float(m.group(2)), inner, pts)
        return self.images[name]

    def pose(self, anims, t):
        """World matrices of bones with the animations applied in order (later
        ones override the timelines they key, as on higher tracks)."""
        local = {}
        for b in self.bones:
            local[b["name"]] = [b.get("x", 0), b.get("y", 0), b.get("rotation", 0),
                                b.get("scaleX", 1), b.get("scaleY", 1)]
        setup = {k: list(v) for k, v in local.items()}
        attach = {}
        for anim_name, anim_t in ((a, t if at is None else at) for a, at in anims):
            anim = self.data["animations"][anim_name]
            for bone, tls in anim.get("bones", {}).items():
                s = setup[bone]
                if "rotate" in tls:
                    v = sample(tls["rotate"], anim_t, ["angle"])
                    if v:
                        local[bone][2] = s[2] + v[0]
                if "translate" in tls:
                    v = sample(tls["translate"], anim_t, ["x", "y"])
                    if v:
                        local[bone][0], local[bone][1] = s[0] + v[0], s[1] + v[1]
                if "scale" in tls:
                    v = sample(tls["scale"], anim_t, ["x", "y"])
                    if v:
                        local[bone][3], local[bone][4] = s[3] * v[0], s[4] * v[1]
            for slot, tls in anim.get("slots", {}).items():
                keys = [k for k in tls.get("attachment", []) if k["time"] <= anim_t]
                if keys:
                    attach[slot] = keys[-1]["name"]
        world = {}
        for b in self.bones:
            m = local_mat(*local[b["name"]])
            parent = b.get("parent")
            world[b["name"]] = mat_mul(world[parent], m) if parent else m
        return world, attach

    def draw(self, world, attach_over, skin, ox, oy, scale):
        out = []
        default = self.skins.get("default", {})
        chosen = self.skins.get(skin, {}) if skin else {}
        lowest = None
        for slot in self.data["slots"]:
            name = attach_over.get(slot["name"], slot.get("attachment"))
            if not name:
                continue
            att = chosen.get(slot["name"], {}).get(name) or default.get(slot["name"], {}).get(name)
            if not att:
                continue
            w, h, inner, pts = self.image(att["image"])
            am = local_mat(att.get("x", 0), att.get("y", 0), att.get("rotation", 0),
                           att.get("scaleX", 1), att.get("scaleY", 1))
            # image pixels (u right, v down) to attachment space, centred
            sx, sy = att["width"] / w, att["height"] / h
            im = (sx, 0, 0, -sy, -att["width"] / 2, att["height"] / 2)
            m = mat_mul(mat_mul(world[slot["bone"]], am), im)
            # the lowest drawn point (path vertices less half an outline) shows
            # whether a pose sinks into the ground or floats above it
            for u, v in pts:
                y = m[1] * u + m[3] * v + m[5] - 1.5
                if lowest is None or y < lowest[0]:
                    lowest = (y, slot["name"])
            # skeleton space (y up) to the page (y down)
            page = (scale, 0, 0, -scale, ox, oy)
            g = mat_mul(page, m)
            out.append('<g transform="matrix(%s)">%s</g>'
                       % (" ".join("%.4f" % v for v in g), inner))
        return "\n".join(out), lowest


def strip(skel, anims, skin, frames, scale, cell_w, cell_h, times=None, label_times=False):
    main = anims[-1][0] if anims else None
    dur = max((duration(skel.data["animations"][a]) for a, _ in anims), default=0.0)
    if times is None:
        times = [dur * i / (frames - 1) for i in range(frames)] if frames > 1 else [0.0]
    W, H = int(cell_w * scale * len(times)), int(cell_h * scale)
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (W, H, W, H),
             '<rect x="0" y="0" width="%d" height="%d" fill="#dfe8ee"/>' % (W, H)]
    ground_y = H - 18 * scale
    parts.append('<rect x="0" y="%.1f" width="%d" height="%.1f" fill="#9bb07a"/>'
                 % (ground_y, W, H - ground_y))
    report = []
    for i, t in enumerate(times):
        x0 = i * cell_w * scale
        if i:
            parts.append('<rect x="%.1f" y="0" width="1" height="%d" fill="#b9c6cf"/>' % (x0, H))
        world, attach = skel.pose([(a, at) for a, at in anims], t)
        body, lowest = skel.draw(world, attach, skin, x0 + cell_w * scale * 0.5, ground_y, scale)
        parts.append(body)
        report.append((t, lowest[0] if lowest else 0.0, lowest[1] if lowest else "-"))
    parts.append("</svg>")
    return "\n".join(parts) + "\n", report, main


def main():
    ap = argparse.ArgumentParser(description="Writes SVG frame strips of a skeleton's animations.")
    ap.add_argument("skeleton")
    ap.add_argument("--out", default="/tmp/skeleton_preview")
    ap.add_argument("--skin", default=None)
    ap.add_argument("--anim", action="append", help="animation to show (default: all)")
    ap.add_argument("--over", default=None, help="show --anim layered over this looping animation")
    ap.add_argument("--frames", type=int, default=8)
    ap.add_argument("--times", default=None, help="comma-separated frame times instead of --frames")
    ap.add_argument("--scale", type=float, default=2.0)
    ap.add_argument("--setup", action="store_true", help="also write the setup pose in every skin")
    args = ap.parse_args()

    skel = Skeleton(args.skeleton)
    os.makedirs(args.out, exist_ok=True)
    names = args.anim or list(skel.data["animations"])
    cell_w, cell_h = 200, 200
    for name in names:
        anims = [(name, None)]
        if args.over:
            anims = [(args.over, None), (name, None)]
        times = [float(t) for t in args.times.split(",")] if args.times else None
        text, report, _ = strip(skel, anims, args.skin, args.frames, args.scale, cell_w, cell_h, times=times)
        tag = name if not args.over else "%s_over_%s" % (name, args.over)
        path = os.path.join(args.out, "%s%s.svg" % (tag, "_" + args.skin if args.skin else ""))
        with open(path, "w") as f:
            f.write(text)
        print(path)
        print("  lowest point per frame: " + ", ".join("%.2fs %.1f (%s)" % r for r in report))
    if args.setup:
        skins = [s["name"] for s in skel.data["skins"]]
        parts = []
        for skin in skins:
            text, _, _ = strip(skel, [], skin, 1, args.scale, cell_w, cell_h, times=[0.0])
            parts.append(text)
        # a row of single frames, one per skin
        W = int(cell_w * args.scale)
        H = int(cell_h * args.scale)
        inner = []
        for i, text in enumerate(parts):
            body = re.sub(r"^<svg[^>]*>", "", text.strip()).rsplit("</svg>", 1)[0]
            inner.append('<g transform="translate(%d 0)">%s</g>' % (i * W, body))
        path = os.path.join(args.out, "setup_skins.svg")
        with open(path, "w") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n</svg>\n'
                    % (W * len(parts), H, W * len(parts), H, "\n".join(inner)))
        print(path)


if __name__ == "__main__":
    main()
