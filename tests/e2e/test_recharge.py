"""End-to-end wallet recharge of the real client, headless, run the way scripts/play runs it (play.py:
the world with its payment service, fresh payment keys in the client's secure store, the staged
asset pack) with recharge_alipay.script: the lobby opens the recharge screen, an amount is picked and
typed, confirm creates the order, the cashier answers, the stand-in SDK pays through the world and
returns through the app's open-URL path, the success layer shows, and the order records follow; the
SMS and bank-card screens show their tips. A second run leaves a payment unfinished (its result
comes late, after the player has gone and come back): the new screen awaits it, a confirm sends no
second order, and the payment's result shows.

Run: FISHCLIENT=path/to/fishclient REEF_ASSET_PACK=path/to/asset-pack \
     /usr/bin/python3 -m unittest -v test_recharge   (in tests/e2e)
"""

import os
import re
import shutil
import subprocess
import unittest

from PIL import Image

import client_run
from client_run import play

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PLAY = os.path.join(ROOT, "tools", "world", "play.py")
SCRIPT = os.path.join(HERE, "recharge_alipay.script")
UNFINISHED_SCRIPT = os.path.join(HERE, "recharge_unfinished.script")
UNFINISHED_WORLD = os.path.join(HERE, "recharge_unfinished.world.json")
CLIENT = os.environ.get("FISHCLIENT", "")
RUN_TIMEOUT_SECONDS = 240
# 20 yuan picked, "5" typed after it: 205 yuan, in fen.
ORDERED_FEN = 20500
# The runs draw at the small surface; the points below are design points, top-down, scaled to it.
SCALE = client_run.SMALL_SURFACE


def at_scale(x, y):
    return (int(x * SCALE), int(y * SCALE))


# Inside every tip's box, above its text (top-down), and on the screen's background beside the panel.
TIP_POINT = at_scale(640, 340)
BACKGROUND_POINT = at_scale(640, 500)
# The records screen's first row, below the tabs.
FIRST_RECORD_POINT = at_scale(640, 250)


class RechargeRun(unittest.TestCase):
    def setUp(self):
        if not CLIENT or not os.access(CLIENT, os.X_OK):
            self.skipTest("FISHCLIENT does not name the client executable")
        self.pack = os.environ.get("REEF_ASSET_PACK", "")
        if not os.path.isdir(os.path.join(self.pack, "Resources")):
            self.skipTest("REEF_ASSET_PACK does not name a built asset pack")
        self.folder, self.env = client_run.home("fishclient_recharge_")
        self.env["PYTHONDONTWRITEBYTECODE"] = "1"

    def tearDown(self):
        if hasattr(self, "folder"):
            shutil.rmtree(self.folder, ignore_errors=True)

    def shot(self, name):
        return Image.open(os.path.join(self.folder, name)).convert("RGB")

    def play(self, script, *world):
        """Runs play.py headless on `script` (with `--world FILE` when given) in the test's folder;
        asserts it ended well and returns the client's output and the world's log."""
        world_dir = os.path.join(self.folder, "world")
        # The run's secure store is read while it goes on: the runner removes it at the end.
        with client_run.SecureStoreWatch(world_dir) as self.store:
            run = subprocess.run(["/usr/bin/python3", PLAY, "--client", CLIENT, "--pack", self.pack, "--headless",
                                  "--headless-scale", str(SCALE), "--fixed-step", "--script", script, *world,
                                  "--log-dir", world_dir],
                                 cwd=self.folder, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 text=True, timeout=RUN_TIMEOUT_SECONDS)
        self.assertEqual(run.returncode, 0, run.stdout[-4000:])
        self.assertFalse(os.path.exists(self.store.path), "the run's secure store outlived it")
        with open(os.path.join(world_dir, "world.log")) as f:
            return run.stdout, f.read()

    def test_a_wallet_recharge_from_the_lobby_to_its_record(self):
        out, log = self.play(SCRIPT)

        # The lobby's pay button, the recharge screen, back to the lobby, again, the records, back, the
        # SMS screen and the bank-card screen.
        self.assertEqual(out.count("scene Calipay shown"), 3)
        self.assertEqual(out.count("scene RoomLayer shown"), 2)
        self.assertIn("scene CPayRecords shown", out)
        self.assertIn("scene CSMS shown", out)
        self.assertIn("scene CBankCard shown", out)
        # The picked and typed amount is ordered; cashier, stand-in SDK, settlement, return URL.
        self.assertIn("pay_service: GET /recharge/pay_config -> 200", log)
        self.assertIn("created for channel 7: %d fen" % ORDERED_FEN, log)
        self.assertIn("pay_service: GET /pay/cashier -> 200", log)
        self.assertIn("status 0 -> 10", log)
        self.assertIn("status 10 -> 39", log)
        self.assertIn("pay_service: POST /sdk/pay -> 200", log)
        self.assertRegex(out, r"open URL \(\d+ characters\): payment result taken")
        self.assertIn("pay_service: GET /recharge/order_list -> 200", log)
        # Every request passed the world's checks: signatures, forms, the bank probe's digests.
        for refused in ("check failure:", "pay refused", " -> 400", " -> 500"):
            self.assertNotIn(refused, log)
        self.assertNotIn("StandInPaySdk:", out)

        # The keys came from the secure store, owner-only, and show up in no log.
        self.assertEqual(self.store.mode, 0o600)
        store = self.store.store
        for name in ("PaySignKey", "PayRsaPrivateKey"):
            self.assertTrue(store[name])
            self.assertNotIn(store[name], out)
            self.assertNotIn(store[name], log)

        # The over-limit tip is drawn over the panel and gone once it has faded; the success layer
        # covers the whole screen; the records list the one order in a row over their background.
        typed, tip, gone, result, records = (self.shot(name) for name in ("typed.png", "tip.png", "tip_gone.png",
                                                                           "result.png", "records.png"))
        self.assertNotEqual(tip.getpixel(TIP_POINT), typed.getpixel(TIP_POINT))
        self.assertEqual(gone.getpixel(TIP_POINT), typed.getpixel(TIP_POINT))
        for point in (TIP_POINT, BACKGROUND_POINT):
            self.assertNotEqual(result.getpixel(point), typed.getpixel(point))
        self.assertNotEqual(records.getpixel(FIRST_RECORD_POINT), records.getpixel(BACKGROUND_POINT))
        for screen in ("sms", "card"):
            self.assertNotEqual(self.shot(screen + "_tip.png").getpixel(TIP_POINT),
                                self.shot(screen + ".png").getpixel(TIP_POINT), screen)

    def test_an_unfinished_payment_is_awaited_and_no_second_order_goes(self):
        out, log = self.play(UNFINISHED_SCRIPT, "--world", UNFINISHED_WORLD)
        # One order, paid in the world; its answer came after the player had left and come back.
        self.assertEqual(len(re.findall(r"created for channel 7", log)), 1)
        self.assertIn("order T00000001 status 10 -> 39", log)
        self.assertNotIn("T00000002", log)
        self.assertEqual(log.count("pay_service: POST /sdk/pay -> 200"), 1)
        # The confirm on the new screen sent nothing; the late result was taken for its order.
        self.assertIn("pay screen: a money request is still awaited; nothing sent", out)
        self.assertNotIn("pay return URL ignored", out)
        self.assertEqual(len(re.findall(r"open URL \(\d+ characters\): payment result taken", out)), 1)
        for refused in ("check failure:", "pay refused", " -> 400", " -> 500"):
            self.assertNotIn(refused, log)
        # The payment's success layer covers the new screen.
        screen, result = self.shot("screen.png"), self.shot("result.png")
        for point in (TIP_POINT, BACKGROUND_POINT):
            self.assertNotEqual(result.getpixel(point), screen.getpixel(point))

if __name__ == "__main__":
    unittest.main()
