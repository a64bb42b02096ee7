"""scripts/play and its runner (play.py): help is no error; the client's options reach the client as
given; a run stopped by SIGTERM ends its client and world and removes its key files and staged pack,
as a normal end does. The client here is a stand-in that writes down its command line and waits to be stopped."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

TOOLS_WORLD = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.append(TOOLS_WORLD)
import play  # noqa: E402

PLAY = os.path.join(TOOLS_WORLD, "play.py")
DEADLINE_SECONDS = 30.0

# Writes its arguments, one a line, to the file named by STAND_IN_ARGS; on SIGTERM writes
# "terminated" to STAND_IN_SIGNAL and ends; ends by itself after a minute.
STAND_IN_CLIENT = textwrap.dedent("""\
    #!/usr/bin/python3
    import os, signal, sys, time
    def stop(signum, frame):
        with open(os.environ["STAND_IN_SIGNAL"], "w") as f:
            f.write("terminated")
        sys.exit(0)
    signal.signal(signal.SIGTERM, stop)
    with open(os.environ["STAND_IN_ARGS"] + ".new", "w") as f:
        f.write("\\n".join(sys.argv[1:]))
    os.replace(os.environ["STAND_IN_ARGS"] + ".new", os.environ["STAND_IN_ARGS"])
    time.sleep(60)
""")


class WorldFileTest(unittest.TestCase):
    def test_a_late_bank_answer_that_is_no_finite_number_of_seconds_is_refused_in_one_line(self):
        # NaN would answer at once and infinity never; a text is no number at all.
        for late in [float("nan"), float("inf"), -1, "3", [None, 1]]:
            with self.subTest(late=late):
                with self.assertRaises(ValueError) as refused:
                    play.bank_answer_options({"late": {"402": late}})
                self.assertIn("bank_answers: late 402", str(refused.exception))
        with tempfile.TemporaryDirectory() as folder:
            world = os.path.join(folder, "world.json")
            with open(world, "w") as f:
                f.write('{"bank_answers": {"late": {"402": NaN}}}')
            run = subprocess.run([sys.executable, PLAY, "--client", "/bin/true", "--world", world, "--log-dir", folder],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30)
        self.assertEqual(run.returncode, 2)
        self.assertEqual(run.stderr, "play: bank_answers: late 402: nan is not a finite number of seconds\n")


class ClientOptionsTest(unittest.TestCase):
    class NoWorld:
        def client_options(self):
            return []

    def test_values_reach_the_client_as_given(self):
        cases = [
            # (play.py's options, what the client gets after its path)
            (["--frames", "0"], ["--frames", "0"]),
            (["--headless", "--headless-scale", "0"], ["--headless", "--headless-scale", "0.0"]),
            (["--frames", "30"], ["--frames", "30"]),
            (["--screenshot", "shot.png", "--screenshot-frame", "12"],
             ["--screenshot", "shot.png", "--screenshot-frame", "12"]),
            (["--screenshot", "shot.png", "--screenshot-frame", "0"],
             ["--screenshot", "shot.png", "--screenshot-frame", "0"]),
            ([], []),
        ]
        for options, expected in cases:
            with self.subTest(options=options):
                args = play.parse_args(["--client", "fishclient"] + options)
                self.assertEqual(play.client_command(args, self.NoWorld()), ["fishclient"] + expected)


class UsageTest(unittest.TestCase):
    def test_help_is_no_error_and_a_mistake_is_one(self):
        # These end before scripts/play installs or builds anything.
        script = os.path.join(os.path.dirname(os.path.dirname(TOOLS_WORLD)), "scripts", "play")
        for options, status in ((["-h"], 0), (["--help"], 0), (["--fast"], 64), (["--frames"], 64)):
            with self.subTest(options=options):
                run = subprocess.run([script] + options, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertIn("--screenshot-frame N", run.stdout if status == 0 else run.stderr)


class StoppedRunTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="play_test_")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.client = os.path.join(self.folder, "client")
        with open(self.client, "w") as f:
            f.write(STAND_IN_CLIENT)
        os.chmod(self.client, 0o755)
        # A pack to stage: the runner copies it for the world and the client.
        self.pack = os.path.join(self.folder, "pack")
        for part in ("Resources", "world-http"):
            os.makedirs(os.path.join(self.pack, part))
        self.temporary = os.path.join(self.folder, "tmp")
        os.makedirs(self.temporary)
        self.env = dict(os.environ, TMPDIR=self.temporary, HOME=self.folder,
                        XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                        STAND_IN_ARGS=os.path.join(self.folder, "args"),
                        STAND_IN_SIGNAL=os.path.join(self.folder, "signal"))

    def wait_for(self, path):
        deadline = time.monotonic() + DEADLINE_SECONDS
        while not os.path.exists(path):
            self.assertLess(time.monotonic(), deadline, "%s did not appear" % path)
            time.sleep(0.05)

    def test_sigterm_ends_the_client_and_the_world_and_removes_the_run_files(self):
        # Its own process group, so that whatever a failed run leaves behind can be stopped here.
        run = subprocess.Popen(["/usr/bin/python3", PLAY, "--client", self.client, "--pack", self.pack,
                                "--headless"], env=self.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, start_new_session=True)
        self.addCleanup(self.stop_group, run)
        self.wait_for(self.env["STAND_IN_ARGS"])
        (run_folder,) = os.listdir(self.temporary)
        run_folder = os.path.join(self.temporary, run_folder)
        run_files = ("pay-sign.key", "pay-public.key", "Resources", "http-root")
        for name in run_files:
            self.assertTrue(os.path.exists(os.path.join(run_folder, name)), name)

        run.send_signal(signal.SIGTERM)
        _, errors = run.communicate(timeout=DEADLINE_SECONDS)
        self.assertEqual(run.returncode, 0, errors)  # the client's status: it ended on the signal
        with open(self.env["STAND_IN_SIGNAL"]) as f:
            self.assertEqual(f.read(), "terminated")
        self.assertEqual([name for name in run_files if os.path.exists(os.path.join(run_folder, name))], [])
        self.assertTrue(os.path.exists(os.path.join(run_folder, "world.log")), "the world's log stays")
        with open(os.path.join(run_folder, "world.log")) as f:
            log = f.read()
        self.assertNotIn("Traceback", errors + log)

    def stop_group(self, run):
        try:
            os.killpg(run.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        run.wait()


if __name__ == "__main__":
    unittest.main()
