"""Runs the local world: /usr/bin/python3 -m world (with tools/ on PYTHONPATH)."""
import sys

from world.server import main

sys.exit(main())
