#!/usr/bin/env python3
"""The game and the program use the engine through its public headers only: no file under game/ or
app/ includes an engine header kept apart for the engine's own sources (engine/<area>/internal/, or
one named *Internal.hpp). And every public engine header compiles on its own, so that including any
one of them is enough.

Run with -k Internal or -k Public for one half. The compile half needs --cxx and may take
--include-dirs=a,b for third-party headers."""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCANNED = ("game", "app")
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')

OPTIONS = argparse.Namespace(cxx=None, include_dirs=[], jobs=4)


def is_internal(header):
    """True for an engine header that only the engine's own sources may include."""
    if not header.startswith("engine/"):
        return False
    parts = header.split("/")
    return "internal" in parts[1:-1] or parts[-1].endswith("Internal.hpp")


def internal_includes(root, folders=SCANNED):
    """Every include of an internal engine header under `folders`: (file, line, header)."""
    found = []
    for folder in folders:
        top = os.path.join(root, folder)
        for base, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if m and is_internal(m.group(1)):
                            found.append((os.path.relpath(path, root), number, m.group(1)))
    return found


def describe(found):
    return "\n".join(f"{path}:{line}: includes the engine-internal header {header}" for path, line, header in found)


def public_headers(root):
    headers = []
    for base, dirs, files in os.walk(os.path.join(root, "engine")):
        dirs.sort()
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/")
            if name.endswith(".hpp") and not is_internal(rel):
                headers.append(rel)
    return headers


def compile_alone(header):
    """The compiler's complaint about a file that includes only `header`, or None."""
    command = [OPTIONS.cxx, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Wpedantic", "-Werror",
               "-I", ROOT, f'-DVORNHAL_SOURCE_DIR="{ROOT}"']
    for folder in OPTIONS.include_dirs:
        command += ["-isystem", folder]
    command += ["-x", "c++", "-"]
    result = subprocess.run(command, input=f'#include "{header}"\n', capture_output=True, text=True)
    if result.returncode == 0:
        return None
    return "\n".join(result.stderr.splitlines()[:12])


class InternalHeaderScanTest(unittest.TestCase):
    def test_the_scan_names_the_file_and_line_of_an_internal_include(self):
        with tempfile.TemporaryDirectory() as tree:
            os.makedirs(os.path.join(tree, "game", "battle"))
            os.makedirs(os.path.join(tree, "app"))
            with open(os.path.join(tree, "game", "battle", "Unit.cpp"), "w") as f:
                f.write('#include "game/battle/Unit.hpp"\n\n#include "engine/ui/internal/UiInternal.hpp"\n')
            with open(os.path.join(tree, "app", "main.cpp"), "w") as f:
                f.write('#include <vector>\n  #  include "engine/input/InputInternal.hpp"\n'
                        '#include "engine/core/GameObject.hpp"\n// #include "engine/internal/x.hpp" is text\n')
            with open(os.path.join(tree, "game", "notes.txt"), "w") as f:
                f.write('#include "engine/core/internal/World.hpp"\n')
            found = internal_includes(tree)
            self.assertEqual(found, [
                ("game/battle/Unit.cpp", 3, "engine/ui/internal/UiInternal.hpp"),
                ("app/main.cpp", 2, "engine/input/InputInternal.hpp"),
            ])
            self.assertIn("game/battle/Unit.cpp:3: includes the engine-internal header engine/ui/internal/UiInternal.hpp",
                          describe(found))

    def test_what_counts_as_internal(self):
        cases = {
            "engine/ui/internal/UiInternal.hpp": True,
            "engine/core/internal/World.hpp": True,
            "engine/input/InputInternal.hpp": True,
            "engine/ui/Image.hpp": False,
            "engine/core/Core.hpp": False,
            "game/shared/Internal.hpp": False,
            "engine/internal.hpp": False,
        }
        for header, internal in cases.items():
            with self.subTest(header):
                self.assertEqual(is_internal(header), internal)

    def test_game_and_app_include_no_internal_engine_header(self):
        found = internal_includes(ROOT)
        self.assertEqual(found, [], "\n" + describe(found))


class PublicHeadersCompileTest(unittest.TestCase):
    def test_every_public_engine_header_compiles_on_its_own(self):
        if not OPTIONS.cxx:
            self.skipTest("no compiler given (--cxx)")
        headers = public_headers(ROOT)
        self.assertGreater(len(headers), 0)
        with concurrent.futures.ThreadPoolExecutor(max_workers=OPTIONS.jobs) as pool:
            complaints = {h: c for h, c in zip(headers, pool.map(compile_alone, headers)) if c}
        report = "\n\n".join(f"{h} does not compile on its own:\n{c}" for h, c in sorted(complaints.items()))
        self.assertEqual(sorted(complaints), [], "\n" + report)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--cxx")
    parser.add_argument("--include-dirs", default="")
    parser.add_argument("--jobs", type=int, default=4)
    known, rest = parser.parse_known_args()
    OPTIONS.cxx = known.cxx
    # The compiler's own folders stay its own: naming them again upsets its search order.
    OPTIONS.include_dirs = [d for d in known.include_dirs.split(",") if d and d not in ("/usr/include",
                                                                                         "/usr/local/include")]
    OPTIONS.jobs = max(1, known.jobs)
    sys.dont_write_bytecode = True
    unittest.main(argv=[sys.argv[0]] + rest)
