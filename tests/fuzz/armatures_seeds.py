#!/usr/bin/env python3
"""Seed inputs for fuzz_armatures: the files kept in tests/fuzz/seeds/armatures. Usage: armatures_seeds.py OUTPUT_DIR"""
import sys

from fixture_seeds import from_kept

from_kept("armatures", sys.argv[1])
