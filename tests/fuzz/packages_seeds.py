#!/usr/bin/env python3
"""Seed inputs for fuzz_packages, made with Python's zipfile: a package with a folder and files, and
one whose entries try to leave the storage folder. Usage: packages_seeds.py OUTPUT_DIR"""
import os
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
with zipfile.ZipFile(os.path.join(out, "plain.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("res/", "")
    z.writestr("res/a.txt", "asset a " * 20)
    z.writestr("b.bin", bytes(range(256)))
with zipfile.ZipFile(os.path.join(out, "escape.zip"), "w") as z:
    z.writestr("../outside.txt", "x")
    z.writestr("/tmp/absolute.txt", "x")
