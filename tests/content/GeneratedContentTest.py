#!/usr/bin/env python3
"""The content generators reproduce the committed skeletons and sounds byte for byte, and the
comparison notices a committed file that drifted, went missing or went stale."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")
CHECKER = os.path.join(ROOT, "tools", "check_generated.py")
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.dont_write_bytecode = True  # keep the source tree clean

import check_generated  # noqa: E402


def flip_byte(path, at):
    with open(path, "r+b") as f:
        f.seek(at)
        b = f.read(1)
        f.seek(at)
        f.write(bytes([b[0] ^ 0x01]))


def truncate(path, size):
    with open(path, "r+b") as f:
        f.truncate(size)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


# What happens to a copy of the committed files, and the one problem the comparison must report.
DRIFTS = [
    ("a sample changed", lambda c: flip_byte(os.path.join(c, "Sounds", "SwordHit_2.wav"), 1000),
     "Sounds/SwordHit_2.wav: differs from a fresh run (54728 bytes committed, 54728 generated, "
     "first difference at byte 1000)"),
    ("a clip cut short", lambda c: truncate(os.path.join(c, "Sounds", "Click_1.wav"), 100),
     "Sounds/Click_1.wav: differs from a fresh run (100 bytes committed, 4012 generated, "
     "first difference at byte 100)"),
    ("the skeleton edited by hand",
     lambda c: flip_byte(os.path.join(c, "Skeletons", "humanoid.skeleton.json"), 0),
     "Skeletons/humanoid.skeleton.json: differs from a fresh run"),
    ("an image missing", lambda c: os.remove(os.path.join(c, "Skeletons", "humanoid", "sword.svg")),
     "Skeletons/humanoid/sword.svg: written by the generator but not in content"),
    ("an image the generator dropped",
     lambda c: write(os.path.join(c, "Skeletons", "humanoid", "old_sword.svg"), "<svg/>"),
     "Skeletons/humanoid/old_sword.svg: in content but not written by the generator"),
    ("a clip the generator dropped",
     lambda c: shutil.copy(os.path.join(c, "Sounds", "Death_1.wav"), os.path.join(c, "Sounds", "Death_3.wav")),
     "Sounds/Death_3.wav: in content but not written by the generator"),
]


class GeneratedContentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="vornhal-generated-")
        cls.generated = os.path.join(cls.tmp.name, "generated")
        check_generated.run_generators(cls.generated)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def committed_files(self):
        return sorted(folder + "/" + rel for _, folder in check_generated.GENERATORS
                      for rel in check_generated.files_under(os.path.join(CONTENT, folder)))

    def copy_of_content(self, name):
        copy = os.path.join(self.tmp.name, name)
        for _, folder in check_generated.GENERATORS:
            shutil.copytree(os.path.join(CONTENT, folder), os.path.join(copy, folder))
        return copy

    def test_a_fresh_run_writes_every_committed_file_byte_for_byte(self):
        compared, problems = check_generated.compare(self.generated, CONTENT)
        self.assertEqual(problems, [])
        committed = self.committed_files()
        self.assertIn("Skeletons/humanoid.skeleton.json", committed)
        self.assertIn("Sounds/Music_Menu_1.wav", committed)
        self.assertEqual(compared, len(committed))

    def test_each_kind_of_drift_is_reported_by_file(self):
        for i, (what, drift, expected) in enumerate(DRIFTS):
            with self.subTest(what):
                copy = self.copy_of_content("drift%d" % i)
                drift(copy)
                _, problems = check_generated.compare(self.generated, copy)
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(expected), problems[0])

    def test_a_generator_that_writes_nothing_leaves_every_committed_file_reported(self):
        empty = os.path.join(self.tmp.name, "empty")
        os.makedirs(empty)
        compared, problems = check_generated.compare(empty, CONTENT)
        self.assertEqual(compared, 0)
        self.assertEqual(len(problems), len(self.committed_files()))

    def test_the_command_line_fails_on_drift_and_passes_on_the_repository(self):
        copy = self.copy_of_content("cli")
        flip_byte(os.path.join(copy, "Sounds", "Error_1.wav"), 44)
        bad = subprocess.run([sys.executable, CHECKER, "--content", copy], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
        self.assertEqual(bad.returncode, 1, bad.stdout)
        self.assertIn("Sounds/Error_1.wav: differs from a fresh run", bad.stdout)
        good = subprocess.run([sys.executable, CHECKER], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
        self.assertEqual(good.returncode, 0, good.stdout)
        self.assertIn("%d generated files match" % len(self.committed_files()), good.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
