#!/usr/bin/env python3
"""Seed inputs for fuzz_property_lists: the files tests' fixtures (*.plist). Usage: property_lists_seeds.py OUTPUT_DIR"""
import sys

from fixture_seeds import from_fixtures

from_fixtures("files", "*.plist", sys.argv[1])
