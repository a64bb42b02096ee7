"""End-to-end road of the real client to the fish table, headless, against the local world, driven by
the script scripts/play --script takes (fish_table.script) and the world's table script
(fish_table.table): login, lobby, table chooser, a free chair (the script's chair 2, and chair 1 with
the view turned), the loading screen and the seated game;
the table's scene status ends the notice and starts a background change; touches aim and fire paced
shots the table accepts, a fish under a bullet gives a catch request the table pays and the gold
label rises; the back key opens and closes the exit box, the menu's return button and the box's
confirm stand up and the room list comes back. The world refuses nothing and finds nothing malformed,
and the client misses no asset file. The world runs in lockstep with the client's frames: the road
run again on one core beside a busy loop gives the same screenshots, bit for bit.

Run: FISHCLIENT=path/to/fishclient REEF_ASSET_PACK=path/to/asset-pack \
     /usr/bin/python3 -m unittest -v test_table   (in tests/e2e)
"""

import os
import re
import shutil
import subprocess
import unittest

from PIL import Image

import client_run
from client_run import play
import run_secrets  # noqa: E402  (on the path client_run sets)

RUN_TIMEOUT_SECONDS = 600
SCRIPT = os.path.join(client_run.HERE, "fish_table.script")
TABLE_SCRIPT = os.path.join(client_run.HERE, "fish_table.table")
# The bank password is the world's default one, which the world gives the client, so that the
# lobby's bank-password probe is a well-formed request the bank answers.
ACCOUNT = "demo:demo123:%s" % run_secrets.DEFAULT_BANK_PASSWORD
# No fish traces and no resident shots but the table script's, and every valid catch pays.
TABLE_OPTIONS = ["--table-script", TABLE_SCRIPT, "--trace-interval", "0", "--resident-interval", "0",
                 "--catch-factor", "1000"]

# The script's chair (2, the own cannon at the bottom) and the chooser's point of chair 1, whose
# view is turned.
SCRIPT_CHAIR, SCRIPT_CHAIR_POINT = 2, "tap 684 266"
TURNED_CHAIR, TURNED_CHAIR_POINT = 1, "tap 684 388"
# The screenshots fish_table.script takes at the table.
TABLE_SHOTS = ("table-background.png", "table-catch.png", "table-exit-box.png")
# A loop that keeps a core busy, beside a run under load.
BUSY_LOOP = ["/usr/bin/python3", "-c", "while True: pass"]
EXCHANGE = r"exchange: chair %d score (\d+)"
SHOT = r"shot accepted: chair %d bullet (\d+) kind (\d+) multiple (\d+)"
PAID = r"catch paid: chair %d fish \[([\d, ]+)\] win (\d+)"
GOLD_RISE = re.compile(r"CGameScene: the gold label rises from (\d+) to (\d+)")
# The engine's line for a file name found under none of its search folders; a name without a folder
# is a system font's, looked up as a file first.
MISSING = re.compile(r"FileUtils: (.*) is under no search path")
FAILED_READS = ("could not decode", "SoundFileDecoder: cannot open")


class TableRun(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        why = client_run.unavailable()
        if why:
            self.skipTest(why)
        pack = client_run.PACK
        self.folder, self.env = client_run.home("fishclient_table_")
        self.world = self.start_world(self.folder, self.env)

    @staticmethod
    def start_world(folder, env):
        """A fresh world in lockstep for a client with the home `env` names, the pack staged for it."""
        world = play.World(folder, accounts=(ACCOUNT,), world_args=TABLE_OPTIONS, lockstep=True)
        world.give_client_secrets(env)
        env.update(world.client_environment())
        env["REEF_RESOURCE_DIR"] = play.stage_pack(client_run.PACK, folder, world)
        return world

    def tearDown(self):
        if hasattr(self, "world"):
            self.world.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_the_road_to_a_catch_at_the_table_and_back_gives_the_same_frames_under_load(self):
        self.check_road(SCRIPT_CHAIR, SCRIPT)
        # The same road from a fresh world and home, everything on one core that a busy loop shares:
        # the world's clock moves with the client's frames, so the table's fish, shots and catches
        # land in the same frames and every screenshot is the same, bit for bit.
        folder, env = client_run.home("fishclient_table_load_")
        cores = os.sched_getaffinity(0)
        try:
            os.sched_setaffinity(0, {min(cores)})  # the world, the client and the loop inherit it
            busy = subprocess.Popen(BUSY_LOOP)
            try:
                world = self.start_world(folder, env)
                try:
                    run = client_run.run(SCRIPT, world, env, RUN_TIMEOUT_SECONDS, cwd=folder,
                                         scale=client_run.SMALL_SURFACE)
                finally:
                    world.stop()
            finally:
                busy.kill()
                busy.wait()
        finally:
            os.sched_setaffinity(0, cores)
        try:
            self.assertEqual(run.returncode, 0, run.stdout[-6000:])
            for name in TABLE_SHOTS:
                with Image.open(os.path.join(self.folder, name)) as first, \
                        Image.open(os.path.join(folder, name)) as again:
                    self.assertEqual(first.size, (640, 360), name)  # the small surface's frames
                    self.assertEqual(first.size, again.size, name)
                    self.assertTrue(first.tobytes() == again.tobytes(), "%s differs between the runs" % name)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_the_same_road_in_the_turned_view_of_chair_1(self):
        # The script with the other chair: the HUD stays upright in the turned view, so its taps
        # stay where they are, and the touch aims across the table as well.
        with open(SCRIPT, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(SCRIPT_CHAIR_POINT, text)
        script = os.path.join(self.folder, "turned.script")
        with open(script, "w", encoding="utf-8") as f:
            f.write(text.replace(SCRIPT_CHAIR_POINT, TURNED_CHAIR_POINT)
                    .replace("chair %d" % SCRIPT_CHAIR, "chair %d" % TURNED_CHAIR))
        self.check_road(TURNED_CHAIR, script)

    def check_road(self, chair, script):
        run = client_run.run(script, self.world, self.env, RUN_TIMEOUT_SECONDS, cwd=self.folder,
                             scale=client_run.SMALL_SURFACE)
        self.world.stop()
        out = run.stdout
        with open(self.world.log_path) as f:
            log = f.read()
        self.assertEqual(run.returncode, 0, out[-6000:] + "\n--- world log ---\n" + log[-6000:])

        # Seated; the view turned for chairs 0 and 1 only. The table's first message after the
        # seat is the scene status, which ends the notice and starts the background change.
        self.assertIn("table 1: chair %d seated" % chair, log)
        self.assertIn("scene CGameScene shown", out)
        self.assertEqual("CGameScene: the view turns for own chair %d" % chair in out, chair < 2)
        self.assertIn("GameMessageDispatcher: the scene status ends the notice", out)
        self.assertNotIn("fish traces end the notice", out)
        self.assertIn("CGameScene: background change to picture 1 begins", out)
        self.assertIn("CGameScene: background change ends", out)

        # Touches and the auto-fire button fire shots the table takes, with ids from 1 on.
        shots = [tuple(int(v) for v in m.groups()) for m in re.finditer(SHOT % chair, log)]
        self.assertGreater(len(shots), 1, log[-4000:])
        self.assertEqual([s[0] for s in shots], list(range(1, len(shots) + 1)))

        # A fish under a bullet: the table pays the catch, and the own gold label rises, after the
        # exchange's rise to the table's score, by no more than the catches paid (a frame's shots
        # take some off, and catches that land in one frame make one rise).
        wins = [int(m.group(2)) for m in re.finditer(PAID % chair, log)]
        self.assertTrue(wins, log[-4000:])
        rises = [(int(m.group(1)), int(m.group(2))) for m in GOLD_RISE.finditer(out)]
        self.assertEqual(rises[0], (0, int(re.search(EXCHANGE % chair, log).group(1))))
        self.assertGreater(len(rises), 1, out[-4000:])
        self.assertLessEqual(len(rises) - 1, len(wins))
        self.assertLessEqual(sum(after - before for before, after in rises[1:]), sum(wins))

        # The exit box's confirm stands up (the game's record: table 1, the own chair) and the room
        # list is shown again.
        self.assertIn("recv main=3 sub=4 size=5 payload=[01 00 %02x 00 01]" % chair, log)
        self.assertIn("table 1: chair %d left" % chair, log)
        self.assertEqual(out.count("scene RoomLayer shown"), 2)

        # Nothing refused or malformed on the world's side, nothing missing on the client's.
        problems = [line for line in log.splitlines()
                    if " WARNING " in line or " ERROR " in line or "refused" in line]
        self.assertEqual(problems, [])
        self.assertIn("check failures=0", log)
        missing = [name for name in MISSING.findall(out) if "/" in name or "." in name]
        self.assertEqual(missing, [])
        for text in FAILED_READS:
            self.assertNotIn(text, out)


if __name__ == "__main__":
    unittest.main()
