#!/usr/bin/env python3
"""Seed inputs for fuzz_manifests: the files kept in tests/fuzz/seeds/manifests. Usage: manifests_seeds.py OUTPUT_DIR"""
import sys

from fixture_seeds import from_kept

from_kept("manifests", sys.argv[1])
