#!/usr/bin/env python3
"""Seed inputs for fuzz_bitmap_fonts: the fonts tests' fixtures (*.fnt). Usage: bitmap_fonts_seeds.py OUTPUT_DIR"""
import sys

from fixture_seeds import from_fixtures

from_fixtures("fonts", "*.fnt", sys.argv[1])
