#!/usr/bin/env python3
"""Seed inputs for fuzz_particles: the particles tests' fixtures (*.plist). Usage: particles_seeds.py OUTPUT_DIR"""
import sys

from fixture_seeds import from_fixtures

from_fixtures("particles", "*.plist", sys.argv[1])
