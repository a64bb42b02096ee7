"""End-to-end road to a table of the real client, headless, against the local world, driven by the
same script scripts/play --script takes (lobby_table.script): the lobby after the login, the first
room, the table chooser with its status requests every second, a free chair, the loading screen, the
game, and back to the room list after standing up.

Run: FISHCLIENT=path/to/fishclient REEF_ASSET_PACK=path/to/asset-pack \
     /usr/bin/python3 -m unittest -v test_lobby   (in tests/e2e)
The taps need the widgets' pictures, so the run needs the asset pack.
"""

import os
import re
import shutil
import unittest

import client_run
from client_run import play

RUN_TIMEOUT_SECONDS = 240
SCRIPT = os.path.join(client_run.HERE, "lobby_table.script")
TABLE_INFO = re.compile(r"recv main=3 sub=9 size=6 .*payload=\[ff ff 00 00 ([0-9a-f]{2}) ([0-9a-f]{2})\]")


class LobbyRun(unittest.TestCase):
    def setUp(self):
        why = client_run.unavailable()
        if why:
            self.skipTest(why)
        pack = client_run.PACK
        self.folder, self.env = client_run.home("fishclient_lobby_")
        # A copy of the pack whose manifests name this world's download host, on a free port, so
        # that runs side by side do not meet on one.
        self.world = play.World(self.folder, lockstep=True)
        self.env["REEF_RESOURCE_DIR"] = play.stage_pack(pack, self.folder, self.world)

    def tearDown(self):
        if hasattr(self, "world"):
            self.world.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_the_road_from_the_lobby_to_a_table_and_back(self):
        run = client_run.run(SCRIPT, self.world, self.env, RUN_TIMEOUT_SECONDS, scale=client_run.SMALL_SURFACE)
        self.assertEqual(run.returncode, 0, run.stdout[-4000:])
        out = run.stdout
        with open(self.world.log_path) as f:
            log = f.read()
        for screen in ("RoomLayer", "CChoseTable", "Longing"):
            self.assertIn("scene %s shown" % screen, out)
        self.assertIn("room logon of user", log)
        # The chooser asked every second for the rows it shows (before any touch: 3, then 0).
        first_tables = [int(m.group(1), 16) + 256 * int(m.group(2), 16) for m in TABLE_INFO.finditer(log)]
        self.assertGreaterEqual(len(first_tables), 4, log)
        self.assertEqual(first_tables[:4], [3, 0, 3, 0])
        # The sit-down, the twelve pictures, the game's seat, then the stand-up and the room list.
        self.assertIn("TouchChair: 2", out)
        self.assertIn("curReloadImgNum = 12", out)
        self.assertIn("table 1: chair 2 seated", log)
        self.assertIn("recv main=3 sub=4 size=5", log)
        self.assertEqual(out.count("scene RoomLayer shown"), 2)
        self.assertEqual(log.count("logon of 'demo'"), 2)
        # The client has no DefaultBankPassword here, as one started by hand without the world's
        # secrets: it sends no bank-password probe (it has no digest for one), and the world refused
        # nothing.
        self.assertIn("DefaultBankPassword: the setting is missing", out)
        self.assertNotIn("recv main=3 sub=102", log)
        self.assertNotIn("check failure:", log)


if __name__ == "__main__":
    unittest.main()
