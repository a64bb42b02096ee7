"""End-to-end bank and lobby panels of the real client, headless, run the way scripts/play runs it
(play.py: the world, the run's default bank password in the client's secure store, the staged asset
pack) with lobby_bank.script: the change of a bank password that is still the default, a deposit, a
withdrawal and a transfer to a friend, with the world's balances following each; the bank log; the
bag, customer-service, help and settings panels opened, asked to quit on the back key and closed to
the lobby; the second lobby. No password and no digest of one appears in the output or the world's log.

Run: FISHCLIENT=path/to/fishclient REEF_ASSET_PACK=path/to/asset-pack \
     /usr/bin/python3 -m unittest -v test_bank   (in tests/e2e)
By hand: scripts/play --headless --script tests/e2e/lobby_bank.script \
     --account demo:demo123:508263:5000000 --account friend:friend123:friend456
"""

import hashlib
import os
import plistlib
import re
import shutil
import unittest

import client_run
import run_secrets
from client_run import play

RUN_TIMEOUT_SECONDS = 240
SCRIPT = os.path.join(client_run.HERE, "lobby_bank.script")
NEW_BANK_PASSWORD = "135790"
LOGIN_PASSWORD = "demo123"
CARRIED = 5000000
FRIEND_GAME_ID = 100002
# The demo account with gold enough for the transfer and the world's default bank password, which the
# run puts in the client's secure store; and the friend.
ACCOUNTS = ("demo:%s:%s:%d" % (LOGIN_PASSWORD, run_secrets.DEFAULT_BANK_PASSWORD, CARRIED), play.FRIEND_ACCOUNT)
SECRETS = [run_secrets.DEFAULT_BANK_PASSWORD, NEW_BANK_PASSWORD, LOGIN_PASSWORD]
BANK_LINE = re.compile(r"bank (\d+): (\w+) \(carried (\d+), bank (\d+)(?:; game id (\d+) bank (\d+))?\)")


class BankRun(unittest.TestCase):
    def setUp(self):
        why = client_run.unavailable()
        if why:
            self.skipTest(why)
        self.folder, self.env = client_run.home("fishclient_bank_")

    def tearDown(self):
        if hasattr(self, "folder"):
            shutil.rmtree(self.folder, ignore_errors=True)

    def test_the_bank_and_the_panels_from_the_lobby(self):
        world_dir = os.path.join(self.folder, "world")
        run = client_run.run_play(SCRIPT, world_dir, self.env, ACCOUNTS, RUN_TIMEOUT_SECONDS,
                                  scale=client_run.SMALL_SURFACE)
        out = run.stdout
        with open(os.path.join(world_dir, "world.log")) as f:
            log = f.read()
        self.assertEqual(run.returncode, 0, out[-4000:] + "\n--- world ---\n" + log[-3000:])

        # The bank requests in order, each with the balances the world holds after it: the probe
        # and the change of the default password, the figures, a deposit of 500000, a withdrawal of
        # 100000, the friend's look-up and a transfer of 200000 (of which the friend's bank gets
        # 198000 after the tax), and the figures again for the log.
        lines = [m.groups() for m in BANK_LINE.finditer(log)]
        friend = str(FRIEND_GAME_ID)
        self.assertEqual(lines, [
            ("102", "changed", "5000000", "0", None, None),
            ("102", "changed", "5000000", "0", None, None),
            ("404", "info", "5000000", "0", None, None),
            ("400", "success", "4500000", "500000", None, None),
            ("401", "success", "4600000", "400000", None, None),
            ("407", "target", "4600000", "400000", None, None),
            ("402", "success", "4600000", "200000", friend, "198000"),
            ("404", "info", "4600000", "200000", None, None),
        ], log)
        self.assertIn("CChangeBankPWD::Callback", out)

        # Every screen came, and each panel's back key asked to quit before it closed to the lobby.
        for screen in ("CChangeBankPWD", "CDeposit", "CWithdrawingMoney", "CSubsidize", "CBankLog", "CBag",
                       "CRoomServer", "CGameHelp", "CRoomSetting", "CEnjoy"):
            self.assertIn("scene %s shown" % screen, out)
        self.assertEqual(out.count("the quit question is open"), 4)
        self.assertEqual(out.count("scene RoomLayer shown"), 8)
        # The settings panel's switch was stored in the run's own home.
        with open(os.path.join(play.run_settings_folder(world_dir), "UserDefaults.plist"), "rb") as f:
            defaults = plistlib.load(f)
        self.assertEqual(defaults.get("ShakeScreenSW"), 1)
        self.assertEqual(defaults.get("setMusic"), 0)

        for secret in SECRETS:
            for text in (secret, hashlib.md5(secret.encode()).hexdigest()):
                self.assertNotIn(text, out)
                self.assertNotIn(text, log)


if __name__ == "__main__":
    unittest.main()
