"""scripts/play and its runner (play.py): help is no error; the client's options reach the client as
given, numbers it cannot use included; a run ends its client and world and leaves nothing of itself in
the temporary folder, whether the client ends, SIGTERM or Ctrl-C stops it (the run's status then
128 and the signal's number), with or without a fresh client home, and further stop signals do not
cut that short; a kept log folder keeps no secret. The client here is a stand-in that writes down its
command line and waits to be let go or stopped."""

import os
import re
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
# Long enough for a signal the runner did not ignore to have been handled.
SIGNAL_SETTLE_SECONDS = 0.3

# Writes its arguments, one a line, to the file named by STAND_IN_ARGS and its settings folder
# (XDG_CONFIG_HOME) to STAND_IN_HOME; ends when the file STAND_IN_RELEASE appears. On SIGTERM or
# SIGINT it writes the signal's name to STAND_IN_SIGNAL and ends, with STAND_IN_HOLD set only once
# STAND_IN_RELEASE appears (a client that takes its time to end). Ends by itself after a minute.
STAND_IN_CLIENT = textwrap.dedent("""\
    #!/usr/bin/python3
    import os, signal, sys, time
    def wait_for_release():
        deadline = time.monotonic() + 60
        while not os.path.exists(os.environ["STAND_IN_RELEASE"]) and time.monotonic() < deadline:
            time.sleep(0.02)
    def stop(signum, frame):
        with open(os.environ["STAND_IN_SIGNAL"], "w") as f:
            f.write(signal.Signals(signum).name)
        if os.environ.get("STAND_IN_HOLD"):
            wait_for_release()
        sys.exit(0)
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    with open(os.environ["STAND_IN_HOME"], "w") as f:
        f.write(os.environ.get("XDG_CONFIG_HOME", ""))
    with open(os.environ["STAND_IN_ARGS"] + ".new", "w") as f:
        f.write("\\n".join(sys.argv[1:]))
    os.replace(os.environ["STAND_IN_ARGS"] + ".new", os.environ["STAND_IN_ARGS"])
    wait_for_release()
""")


class ClientOptionsTest(unittest.TestCase):
    class NoWorld:
        def client_options(self):
            return []

    def test_values_reach_the_client_as_given(self):
        cases = [
            # (play.py's options, what the client gets after its path)
            (["--frames", "0"], ["--frames", "0"]),
            (["--headless", "--headless-scale", "0"], ["--headless", "--headless-scale", "0"]),
            # Numbers the client cannot use are its to refuse, not the runner's.
            (["--frames", "2.5"], ["--frames", "2.5"]),
            (["--headless", "--headless-scale", "abc"], ["--headless", "--headless-scale", "abc"]),
            (["--screenshot", "shot.png", "--screenshot-frame=-3"],
             ["--screenshot", "shot.png", "--screenshot-frame", "-3"]),
            (["--frames=--headless"], ["--frames", "--headless"]),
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
                if status == 0:
                    # Every option of the usage line has a line that says what it does.
                    usage = run.stdout.splitlines()[0]
                    for option in sorted(set(re.findall(r"--[a-z-]+", usage))):
                        self.assertRegex(run.stdout, r"\n  %s( [A-Z:\[\]]+)*\s+[a-z]" % re.escape(option))


class BenchLaunchTest(unittest.TestCase):
    def test_a_launch_it_cannot_measure_ends_with_one_line_and_status_1(self):
        launch = os.path.join(os.path.dirname(os.path.dirname(TOOLS_WORLD)), "bench", "launch")
        with tempfile.TemporaryDirectory() as folder:
            pack = os.path.join(folder, "pack")
            for part in ("Resources", "world-http"):
                os.makedirs(os.path.join(pack, part))
            cases = [([], "launch: no asset pack at "),  # beside /bin/false there is none
                     (["--pack", pack], "launch: the client did not reach the login screen (status 1")]
            for options, said in cases:
                with self.subTest(options=options):
                    run = subprocess.run(["/usr/bin/python3", launch, "--client", "/bin/false", "--runs", "1"] + options,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
                    self.assertEqual(run.returncode, 1, run.stderr)
                    self.assertEqual((run.stdout, run.stderr.count("\n")), ("", 1), run.stderr)
                    self.assertTrue(run.stderr.startswith(said), run.stderr)


class RunFolderTest(unittest.TestCase):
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
        self.script = os.path.join(self.folder, "run.script")
        self.world_file = os.path.join(self.folder, "run.world.json")
        for path, text in ((self.script, "quit\n"), (self.world_file, "{}\n")):
            with open(path, "w") as f:
                f.write(text)
        self.temporary = os.path.join(self.folder, "tmp")
        os.makedirs(self.temporary)
        self.base_env = dict(os.environ, TMPDIR=self.temporary, HOME=self.folder,
                             XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                             STAND_IN_ARGS=os.path.join(self.folder, "args"),
                             STAND_IN_HOME=os.path.join(self.folder, "home"),
                             STAND_IN_RELEASE=os.path.join(self.folder, "release"),
                             STAND_IN_SIGNAL=os.path.join(self.folder, "signal"))

    def wait_for(self, path):
        deadline = time.monotonic() + DEADLINE_SECONDS
        while not os.path.exists(path):
            self.assertLess(time.monotonic(), deadline, "%s did not appear" % path)
            time.sleep(0.05)

    def start(self, options, **env):
        """play.py with the stand-in client and the pack, once the client runs: (process, run folder)."""
        for name in ("STAND_IN_ARGS", "STAND_IN_HOME", "STAND_IN_RELEASE", "STAND_IN_SIGNAL"):
            if os.path.exists(self.base_env[name]):
                os.remove(self.base_env[name])
        # Its own process group: what a failed run leaves behind can be found and stopped here.
        run = subprocess.Popen(["/usr/bin/python3", PLAY, "--client", self.client, "--pack", self.pack,
                                "--headless"] + options, env=dict(self.base_env, **env),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                               start_new_session=True)
        self.addCleanup(self.stop_group, run)
        self.wait_for(self.base_env["STAND_IN_ARGS"])
        if "--log-dir" in options:
            return run, options[options.index("--log-dir") + 1]
        (run_folder,) = os.listdir(self.temporary)
        return run, os.path.join(self.temporary, run_folder)

    def let_go(self):
        open(self.base_env["STAND_IN_RELEASE"], "w").close()

    def finish(self, run, stop=None):
        _, errors = run.communicate(timeout=DEADLINE_SECONDS)
        # The client's status (0 here) at its own end; a run stopped by a signal says so as a shell
        # does, 128 and the signal's number, whatever the client's status.
        self.assertEqual(run.returncode, 0 if stop is None else 128 + stop, errors)
        self.assertNotIn("Traceback", errors)
        # The client and every world server ended before the runner did.
        with self.assertRaises(ProcessLookupError, msg="a process of the run is left"):
            os.killpg(run.pid, 0)

    def test_nothing_of_a_run_without_a_log_folder_stays_however_it_ends(self):
        kinds = (("plain", []), ("script", ["--script", self.script]), ("world", ["--world", self.world_file]))
        endings = (("the client ends", None), ("SIGTERM", signal.SIGTERM), ("Ctrl-C", signal.SIGINT))
        for kind, options in kinds:
            for ending, stop in endings:
                with self.subTest(kind=kind, ending=ending):
                    run, run_folder = self.start(options)
                    expected = ["pay-sign.key", "pay-public.key", "Resources", "http-root", "world.log"]
                    if kind != "plain":
                        expected.append(play.CLIENT_HOME)
                        with open(self.base_env["STAND_IN_HOME"]) as f:
                            self.assertTrue(f.read().startswith(os.path.join(run_folder, play.CLIENT_HOME) + "/"))
                    for name in expected:
                        self.assertTrue(os.path.exists(os.path.join(run_folder, name)), name)
                    if stop is None:
                        self.let_go()
                    else:
                        run.send_signal(stop)
                    self.finish(run, stop)
                    if stop is not None:
                        with open(self.base_env["STAND_IN_SIGNAL"]) as f:
                            self.assertEqual(f.read(), stop.name)
                    self.assertEqual(os.listdir(self.temporary), [])

    def test_a_log_folder_keeps_the_log_and_the_client_home_and_loses_the_secrets(self):
        log_dir = os.path.join(self.folder, "log")
        settings = play.run_settings_folder(log_dir)
        for stop in (None, signal.SIGTERM):
            with self.subTest(stop=stop):
                run, _ = self.start(["--script", self.script, "--log-dir", log_dir])
                # The client's secure store held the run's payment keys and default bank password.
                self.assertEqual(sorted(os.listdir(settings)), ["SecureStore.plist", "UserDefaults.plist"])
                if stop is None:
                    self.let_go()
                else:
                    run.send_signal(stop)
                self.finish(run, stop)
                self.assertEqual(sorted(name for name in ("world.log", play.CLIENT_HOME, "pay-sign.key", "pay-public.key")
                                        if os.path.exists(os.path.join(log_dir, name))), [play.CLIENT_HOME, "world.log"])
                # Its secure store goes like the key files; its user defaults (the public key) stay.
                self.assertEqual(os.listdir(settings), ["UserDefaults.plist"])
                self.assertEqual(os.listdir(self.temporary), [])

    def test_further_stop_signals_while_the_client_ends_do_not_cut_the_clean_up_short(self):
        # The client takes its time to end after the first signal; the others come meanwhile: a
        # second SIGTERM, a second and third Ctrl-C, or a Ctrl-C after SIGTERM.
        for signals in ((signal.SIGTERM, signal.SIGTERM), (signal.SIGINT, signal.SIGINT, signal.SIGINT),
                        (signal.SIGTERM, signal.SIGINT)):
            with self.subTest(signals=[stop.name for stop in signals]):
                run, run_folder = self.start(["--world", self.world_file], STAND_IN_HOLD="1")
                run.send_signal(signals[0])
                self.wait_for(self.base_env["STAND_IN_SIGNAL"])
                for stop in signals[1:]:
                    run.send_signal(stop)
                    time.sleep(SIGNAL_SETTLE_SECONDS)
                self.let_go()
                self.finish(run, signals[0])
                self.assertFalse(os.path.exists(run_folder))

    def stop_group(self, run):
        try:
            os.killpg(run.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        run.wait()


if __name__ == "__main__":
    unittest.main()
