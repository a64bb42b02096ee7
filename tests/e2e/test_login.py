"""End-to-end login of the real client, headless, against the local world, driven by --script: a
first launch logs in with a typed account and reaches the lobby, a second launch in the same home
picks the remembered account and logs in, a wrong password shows the server's text, and a
registration reaches the lobby. The secure store's file is the owner's only, no password or its
digest appears in the client's output or the world's log, and the world refuses nothing (but the
wrong password) and finds nothing malformed.

Run: FISHCLIENT=path/to/fishclient FISHCLIENT_PACK=path/to/asset-pack \
     /usr/bin/python3 -m unittest -v test_login   (in tests/e2e)
The taps need the widgets' pictures, so the run needs the asset pack.
"""

import hashlib
import os
import shutil
import stat
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "world"))
import play  # noqa: E402  (the same runner scripts/play uses)

import client_run  # noqa: E402

CLIENT = os.environ.get("FISHCLIENT", "")
# The built asset pack (the taps need its pictures' sizes).
PACK = os.environ.get("FISHCLIENT_PACK", "")
RUN_TIMEOUT_SECONDS = 180
ACCOUNT, PASSWORD = "player1", "hidden77"
NEW_ACCOUNT, NEW_PASSWORD = "fresh_1", "newpass9"
SECRETS = [PASSWORD, NEW_PASSWORD, "wrongpass"]

# Where the login screen's widgets are, in design points (origin bottom left), with the pack's pictures.
ACCOUNT_FIELD = (590, 272)
PASSWORD_FIELD = (590, 190)
REMEMBER_BOX = (635, 150)
LOGIN_BUTTON = (540, 100)
REGISTER_BUTTON = (750, 100)
ARROW = (820, 285)
# The first remembered name: the list hangs from (570, 260), scaled 0.8; the name starts 35 points in.
FIRST_REMEMBERED_NAME = (620, 248)
# The registration screen's fields and its confirm button (anchored at its lower left corner).
REGISTER_FIELDS = [(625, 346), (625, 290), (625, 235)]
CONFIRM_BUTTON = (500, 95)


def tap(point):
    return "tap %d %d\n" % point


class LoginRun(unittest.TestCase):
    def setUp(self):
        if not CLIENT or not os.access(CLIENT, os.X_OK):
            self.skipTest("FISHCLIENT does not name the client executable")
        if not os.path.isdir(os.path.join(PACK, "Resources")):
            self.skipTest("FISHCLIENT_PACK does not name a built asset pack")
        self.folder, self.env = client_run.home("fishclient_login_")
        self.outputs = []
        self.world = play.World(self.folder, accounts=("%s:%s" % (ACCOUNT, PASSWORD),), lockstep=True)
        self.world.give_client_secrets(self.env)
        self.expected_refusals = []  # texts of the refusals a test brings about on purpose
        self.env["REEF_RESOURCE_DIR"] = play.stage_pack(PACK, self.folder, self.world)

    def tearDown(self):
        if hasattr(self, "world"):
            self.world.stop()
            with open(self.world.log_path) as f:
                world_log = f.read()
            for secret in SECRETS:
                for text in (secret, hashlib.md5(secret.encode()).hexdigest()):
                    self.assertNotIn(text, world_log)
                    for output in self.outputs:
                        self.assertNotIn(text, output)
            problems = [line for line in world_log.splitlines()
                        if "check failure:" in line
                        or ("refused" in line and not any(e in line for e in self.expected_refusals))]
            self.assertEqual(problems, [])
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_script(self, name, body):
        script = os.path.join(self.folder, name + ".script")
        with open(script, "w") as f:
            f.write("timeout 600\nwait-scene LoginLayer\n" + body + "quit\n")
        env = dict(self.env, **self.world.client_environment())
        run = subprocess.run([CLIENT, "--headless", "--fixed-step", "--script", script] + self.world.client_options(),
                             env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, timeout=RUN_TIMEOUT_SECONDS)
        self.outputs.append(run.stdout)
        self.assertEqual(run.returncode, 0, run.stdout)
        return run.stdout

    def world_log(self):
        with open(self.world.log_path) as f:
            return f.read()

    def test_first_launch_logs_in_and_a_second_launch_offers_the_remembered_account(self):
        out = self.run_script("first", tap(ACCOUNT_FIELD) + "text %s\n" % ACCOUNT + tap(PASSWORD_FIELD)
                              + "text %s\n" % PASSWORD + tap(REMEMBER_BOX) + tap(LOGIN_BUTTON)
                              + "wait-scene RoomLayer\nwait 5\n")
        self.assertIn("Login %s" % ACCOUNT, out)
        self.assertIn("scene RoomLayer shown", out)
        store = os.path.join(self.env["XDG_CONFIG_HOME"], "reef2d", "SecureStore.plist")
        self.assertEqual(stat.S_IMODE(os.stat(store).st_mode), 0o600)
        with open(store) as f:
            self.assertIn(PASSWORD, f.read())
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "reef2d", "UserDefaults.plist")) as f:
            defaults = f.read()
        self.assertIn(ACCOUNT, defaults)
        self.assertNotIn(PASSWORD, defaults)

        out = self.run_script("second", tap(ARROW) + "wait 5\n" + tap(FIRST_REMEMBERED_NAME) + "wait 2\n"
                              + tap(LOGIN_BUTTON) + "wait-scene RoomLayer\nwait 5\n")
        self.assertIn("scene RoomLayer shown", out)
        self.assertEqual(self.world_log().count("logon of '%s'" % ACCOUNT), 2)

    def test_a_wrong_password_shows_the_servers_text(self):
        self.expected_refusals = ["logon refused for '%s'" % ACCOUNT]
        out = self.run_script("wrong", tap(ACCOUNT_FIELD) + "text %s\n" % ACCOUNT + tap(PASSWORD_FIELD)
                              + "text wrongpass\n" + tap(LOGIN_BUTTON)
                              + "wait-log logon refused for '%s'\nwait 30\n" % ACCOUNT)
        self.assertIn("帐号或密码错误", out)
        self.assertNotIn("scene RoomLayer shown", out)

    def test_registration_logs_on_again_and_reaches_the_lobby(self):
        body = tap(REGISTER_BUTTON) + "wait-scene RegisterLayer\n"
        for point, text in zip(REGISTER_FIELDS, (NEW_ACCOUNT, NEW_PASSWORD, NEW_PASSWORD)):
            body += tap(point) + "text %s\n" % text
        body += tap(CONFIRM_BUTTON) + "wait-scene RoomLayer\nwait 5\n"
        out = self.run_script("register", body)
        self.assertIn("scene RoomLayer shown", out)
        log = self.world_log()
        self.assertIn("registered '%s'" % NEW_ACCOUNT, log)
        self.assertEqual(log.count("logon of '%s'" % NEW_ACCOUNT), 2)


if __name__ == "__main__":
    unittest.main()
