#!/usr/bin/env python3
"""Seed inputs for fuzz_user_defaults: the files kept in tests/fuzz/seeds/user_defaults. Usage: user_defaults_seeds.py OUTPUT_DIR"""
import sys

from fixture_seeds import from_kept

from_kept("user_defaults", sys.argv[1])
