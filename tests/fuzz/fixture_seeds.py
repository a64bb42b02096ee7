#!/usr/bin/env python3
"""Shared by the seed scripts of the engine readers: copies the files that one of the tests' fixture
generators (tests/data/<area>/make_fixtures.py) writes, or the seeds kept in tests/fuzz/seeds/<name>,
into a fuzz target's seed folder."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def from_fixtures(area, pattern, out):
    """Runs tests/data/<area>/make_fixtures.py and copies every file matching pattern (recursively)."""
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as made:
        script = os.path.join(ROOT, "tests", "data", area, "make_fixtures.py")
        if subprocess.run(["/usr/bin/python3", script, made], capture_output=True).returncode != 0:
            return
        for path in glob.glob(os.path.join(made, "**", pattern), recursive=True):
            shutil.copy(path, os.path.join(out, os.path.basename(path)))


def from_kept(name, out):
    """Copies the seeds kept in tests/fuzz/seeds/<name>."""
    os.makedirs(out, exist_ok=True)
    for path in glob.glob(os.path.join(ROOT, "tests", "fuzz", "seeds", name, "*")):
        shutil.copy(path, os.path.join(out, os.path.basename(path)))


if __name__ == "__main__":
    sys.exit("a module for the *_seeds.py scripts")
