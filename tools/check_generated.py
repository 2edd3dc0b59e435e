#!/usr/bin/env python3
"""Checks that the content generators reproduce the committed files byte for byte.

Runs every generator of GENERATORS (skeletons, sounds, sprites) into a temporary
folder and compares what they write with content/: a file that differs, one the generator
writes but content/ lacks, and one content/ holds in a generator's folder that
the generator no longer writes are all reported. Exits 1 when anything differs.

    python3 tools/check_generated.py
    python3 tools/check_generated.py --content DIR   # compare with another copy
"""

import argparse
import os
import subprocess
import sys
import tempfile

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)

# Generator script and the folder under content/ it writes. Each folder holds only what its
# generator writes, so a file there that a fresh run does not produce is stale.
GENERATORS = [
    ("gen_skeletons.py", "Skeletons"),
    ("gen_sounds.py", "Sounds"),
    ("gen_sprites.py", "Sprites/Battle"),
]


def run_generators(out_dir, python=sys.executable):
    """Runs every generator into out_dir/<folder>; raises with its output if one fails."""
    for script, folder in GENERATORS:
        target = os.path.join(out_dir, folder)
        proc = subprocess.run([python, os.path.join(TOOLS, script), "--out", target],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if proc.returncode != 0:
            raise RuntimeError("%s failed with status %d:\n%s" % (script, proc.returncode, proc.stdout))


def files_under(top):
    """Relative paths of every file under top, sorted, with '/' separators."""
    found = []
    for dirpath, _, names in os.walk(top):
        for name in names:
            rel = os.path.relpath(os.path.join(dirpath, name), top)
            found.append(rel.replace(os.sep, "/"))
    return sorted(found)


def _first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def compare(generated_dir, content_dir):
    """Returns (files compared, problems) between a generator run and a content folder."""
    problems = []
    compared = 0
    for _, folder in GENERATORS:
        produced = files_under(os.path.join(generated_dir, folder))
        for rel in produced:
            path = folder + "/" + rel
            committed = os.path.join(content_dir, folder, rel)
            if not os.path.isfile(committed):
                problems.append("%s: written by the generator but not in content" % path)
                continue
            with open(os.path.join(generated_dir, folder, rel), "rb") as f:
                fresh = f.read()
            with open(committed, "rb") as f:
                old = f.read()
            compared += 1
            if fresh != old:
                problems.append("%s: differs from a fresh run (%d bytes committed, %d generated, first "
                                "difference at byte %d)" % (path, len(old), len(fresh),
                                                           _first_difference(old, fresh)))
        stale = set(files_under(os.path.join(content_dir, folder))) - set(produced)
        for rel in sorted(stale):
            problems.append("%s/%s: in content but not written by the generator" % (folder, rel))
    return compared, problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--content", default=os.path.join(ROOT, "content"),
                    help="content folder to compare with (default: the repository's)")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="vornhal-gen-") as out:
        try:
            run_generators(out)
        except RuntimeError as e:
            print(e, file=sys.stderr)
            return 1
        compared, problems = compare(out, args.content)
    for p in problems:
        print(p)
    if problems:
        print("%d problem(s); regenerate with the tools above or fix the generator" % len(problems))
        return 1
    print("%d generated files match %s" % (compared, args.content))
    return 0


if __name__ == "__main__":
    sys.exit(main())
