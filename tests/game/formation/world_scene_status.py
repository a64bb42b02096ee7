"""Prints the scene-status records the world's fish table sends for every formation and group start,
one line each: "STATUS TYPE HEX" (status 0 formation, 1 group), packed by the table's own code."""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools"))
from world import fish_layouts as fl  # noqa: E402
from world import fish_table  # noqa: E402


class Table:
    """What FishTable.start_scene reads: its index, the seeded fish source, the ids and the broadcast."""

    def __init__(self):
        self.index = 0
        self.fish_random = random.Random(7)
        self.settings = fish_table.TableSettings()
        self.scene_index = 0
        self.slide = 0
        self.next_fish_id = 1
        self.fish = {}
        self.sent = []

    def clock(self):
        return 0.0

    def new_fish(self, kind, path, lifetime=None):
        return fish_table.FishTable.new_fish(self, kind, path, lifetime)

    def broadcast(self, sub, payload=b"", skip_chair=None):
        self.sent.append((sub, payload))


for status, counts in ((0, fl.FORMATION_COUNTS), (1, fl.GROUP_COUNTS)):
    for scene_type in range(len(counts)):
        table = Table()
        fish_table.FishTable.start_scene(table, status, scene_type, new_background=status == 0)
        (sub, payload), = table.sent
        assert sub == fl.SUB_SCENE_STATUS
        print(status, scene_type, payload.hex())
