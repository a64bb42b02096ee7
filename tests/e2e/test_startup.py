"""End-to-end start-up of the real client, headless, against the local world: the start-up scenes end
on the login screen (checked on the screenshot's pixels), a start-up that cannot reach the download
host, or whose server list or hot-update files only trickle in, fails with status 1 within the HTTP
time-out, a hot update whose files flood or trickle in stops each at its bound and ends start-up with
status 1, a window run with no display (no display variable, or one that names no display server)
fails with status 1 and says so, a second launch with a URL hands it to the running client of its own
settings folder (never to a client of another folder), a link at the lock file is refused, and a plain
play after a run whose world published a hot update still reaches the login screen.

Run: FISHCLIENT=path/to/fishclient /usr/bin/python3 -m unittest -v test_startup   (in tests/e2e)
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "world"))
import play  # noqa: E402  (the same runner scripts/play uses)
import run_secrets  # noqa: E402

CLIENT = os.environ.get("FISHCLIENT", "")
# The built asset pack; without it the client starts with no pictures and no local manifest.
PACK = os.environ.get("FISHCLIENT_PACK", "")
RUN_TIMEOUT_SECONDS = 120
# What a start-up with a shortened HTTP time-out may take beyond it on a loaded machine (the launch
# under the sanitizers included), far below the days an unbounded exchange would wait.
TRICKLE_SLACK_SECONDS = 45
# How long a failed hot update's message stays before the start-up ends.
UPDATE_MESSAGE_SECONDS = 4
FRAMES = 300
# The hot-update run with flooding and trickling files: five updates of about the floor's window each
# (shortened for the run) and the message's 4 s, with room for a loaded machine.
FLOOR_BYTES_PER_SECOND = 4096
FLOOR_WINDOW_SECONDS = 1
# The cap of an asset file, set small for the run, and the size the manifest gives for the endless
# flood: far above the cap, which bounds it all the same.
MAX_ASSET_BYTES = 1 << 20
MANIFEST_SIZE_ABOVE_THE_CAP = 10 ** 12
HOT_UPDATE_BOUND_SECONDS = 90
TRICKLE_BYTES_PER_SECOND = 100
# Updates after the first failed one (the hot-update scene's retries).
UPDATE_RETRIES = 4
# What the host may write to a client that stopped reading: socket buffers, no more.
FLOOD_SENT_BOUND_BYTES = 64 * 1024 * 1024
# Points of the login screen in image pixels (top-down): the two frame strips (one picture, the upper
# one turned over), the background beside the panel, and the panel's middle.
UPPER_FRAME, LOWER_FRAME = (100, 34), (100, 686)
BACKGROUND, PANEL = (100, 400), (400, 340)


class ClientRun(unittest.TestCase):
    def setUp(self):
        if not CLIENT or not os.access(CLIENT, os.X_OK):
            self.skipTest("FISHCLIENT does not name the client executable")
        self.folder = tempfile.mkdtemp(prefix="fishclient_e2e_")
        self.env = dict(os.environ)
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
            self.env[name] = os.path.join(self.folder, name.lower())
        self.env["REEF_HANDOFF_SOCKET"] = os.path.join(self.folder, "handoff.sock")
        # Never the pack linked beside the client: its manifests name the default download host.
        self.env["REEF_RESOURCE_DIR"] = os.path.join(self.folder, "no-resources")
        os.makedirs(self.env["REEF_RESOURCE_DIR"])
        self.world = None
        # The client's code paths are leak-checked in the GoogleTest suites; here, a whole process
        # under the sanitizers now and then reports a 56-byte block of the sanitizer runtime itself
        # (its stack unreadable, so no suppression can name it), which would make these runs flaky.
        self.env["ASAN_OPTIONS"] = "detect_leaks=0"

    def tearDown(self):
        if self.world:
            self.world.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start_world(self, lockstep=False, download_rules=(), hot_update=None):
        """The local world (in lockstep with a scripted client on request, with the download host's
        rules given), with the client pointed at it and given the pack staged for it (publishing
        the hot update given, as a world file's "hot_update")."""
        self.world = play.World(self.folder, lockstep=lockstep, download_rules=download_rules)
        self.env.update(self.world.client_environment())
        if PACK and os.path.isdir(os.path.join(PACK, "Resources")):
            self.env["REEF_RESOURCE_DIR"] = play.stage_pack(PACK, self.folder, self.world, hot_update)
        return self.world

    def client(self, *args, **kwargs):
        return subprocess.Popen([CLIENT] + list(args), env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, **kwargs)

    def run_within(self, limit, *args):
        """Runs the client to its end; returns its status, output and run time in seconds. Fails the
        test when the client is still running after `limit` seconds."""
        started = time.monotonic()
        run = self.client(*args)
        try:
            output, _ = run.communicate(timeout=limit)
        except subprocess.TimeoutExpired:
            run.kill()
            output, _ = run.communicate()
            self.fail("the client was still running after %d s:\n%s" % (limit, output))
        return run.returncode, output, time.monotonic() - started

    def wait_for_world_log(self, world, text):
        """The world's log once it holds `text` (a trickled reply is logged when the host sees the
        client gone, at its next byte), or as it stands after ten seconds."""
        deadline = time.monotonic() + 10
        while True:
            with open(world.log_path) as log:
                logged = log.read()
            if text in logged or time.monotonic() > deadline:
                return logged
            time.sleep(0.1)

    def test_start_up_ends_on_the_login_screen(self):
        shot = os.path.join(self.folder, "login.png")
        world = self.start_world()
        run = subprocess.run([CLIENT, "--headless", "--frames", str(FRAMES), "--screenshot", shot],
                             env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             timeout=RUN_TIMEOUT_SECONDS)
        world.stop()
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertIn("response code: 200", run.stdout)
        with open(world.log_path) as log:
            self.assertIn("GET /down/plov.txt -> 200", log.read())
        if PACK:
            # The pack's pictures load, and its published version is the one the client has.
            self.assertNotIn("is missing", run.stdout)
            self.assertIn("UPDATE_FINISHED | ALREADY_UP_TO_DATE", run.stdout)
        image = Image.open(shot).convert("RGB")
        self.assertEqual(image.size, (1280, 720))
        if PACK:
            self.assert_login_pictures(image)

    def assert_login_pictures(self, image):
        """The login screen's pictures are drawn: both frame strips alike, the panel over the background."""
        self.assertEqual(image.getpixel(UPPER_FRAME), image.getpixel(LOWER_FRAME))
        self.assertNotEqual(image.getpixel(PANEL), image.getpixel(BACKGROUND))
        self.assertNotEqual(image.getpixel(UPPER_FRAME), image.getpixel(BACKGROUND))

    def test_a_script_waits_for_the_login_scene_and_the_world_log(self):
        shot = os.path.join(self.folder, "scripted.png")
        script = os.path.join(self.folder, "login.script")
        with open(script, "w") as f:
            f.write("wait-scene LoginLayer\nwait-log GET /down/plov.txt\nscreenshot %s\n"
                    "tap 640 360\nkey escape\nwait 2\nquit\n" % shot)
        world = self.start_world(lockstep=True)
        run = subprocess.run([CLIENT, "--headless", "--fixed-step", "--script", script] + world.client_options(),
                             env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, timeout=RUN_TIMEOUT_SECONDS)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertIn("scene LoginLayer shown", run.stdout)
        if PACK:
            self.assert_login_pictures(Image.open(shot).convert("RGB"))

    def test_a_script_that_times_out_fails_the_run(self):
        script = os.path.join(self.folder, "never.script")
        with open(script, "w") as f:
            f.write("timeout 30\nwait-scene NoSuchScene\n")
        self.env["REEF_DOWNLOAD_HOST"] = "http://127.0.0.1:1"
        run = self.client("--headless", "--script", script)
        output, _ = run.communicate(timeout=RUN_TIMEOUT_SECONDS)
        # Start-up fails first (status 1) or the wait times out (status 2); never a success.
        self.assertNotEqual(run.returncode, 0, output)

    def test_unreachable_download_host_fails_with_status_1(self):
        # Port 1 on loopback: nothing listens, the connection is refused at once.
        self.env["REEF_DOWNLOAD_HOST"] = "http://127.0.0.1:1"
        run = self.client("--headless", "--frames", str(FRAMES))
        output, _ = run.communicate(timeout=RUN_TIMEOUT_SECONDS)
        self.assertEqual(run.returncode, 1, output)
        self.assertIn("start-up failed: server list unreachable", output)
        self.assertNotIn("screenshot", output)

    def test_a_trickling_server_list_fails_with_status_1_within_the_bound(self):
        # The host answers 200 and then sends a byte every 0.9 s of a body that would take ten days.
        # The HTTP time-out (a minute by default) is shortened for the run.
        bound = 3
        world = self.start_world(download_rules=[{"path": "/down/plov.txt", "fault": "trickle"}])
        self.env["REEF_HTTP_TIMEOUT"] = str(bound)
        status, output, elapsed = self.run_within(bound + TRICKLE_SLACK_SECONDS, "--headless", "--headless-scale", "0.5")
        self.assertEqual(status, 1, output)
        self.assertIn("start-up failed: server list unreachable: The request timed out.", output)
        self.assertGreaterEqual(elapsed, bound)
        text = self.wait_for_world_log(world, "fault=trickle")
        self.assertIn("GET /down/plov.txt -> 200", text)
        self.assertIn("fault=trickle", text)

    def test_a_trickling_hot_update_fails_with_status_1_within_the_bound(self):
        # The server list comes; the version file and then the manifest trickle in a byte every
        # 0.9 s. The HTTP time-out (a minute by default) bounds each fetch of the hot update too.
        if not PACK:
            self.skipTest("FISHCLIENT_PACK does not name a built asset pack")
        bound = 3
        world = self.start_world(download_rules=[{"path": "/hotupdate/version.manifest", "fault": "trickle"},
                                                 {"path": "/hotupdate/project.manifest", "fault": "trickle"}])
        self.env["REEF_HTTP_TIMEOUT"] = str(bound)
        # Far below one fetch's default minute.
        limit = 2 * bound + UPDATE_MESSAGE_SECONDS + TRICKLE_SLACK_SECONDS
        status, output, elapsed = self.run_within(limit, "--headless", "--headless-scale", "0.5")
        self.assertEqual(status, 1, output)
        self.assertIn("start-up failed: hot update: Fail to download manifest file, update skipped.", output)
        self.assertGreaterEqual(elapsed, bound + UPDATE_MESSAGE_SECONDS)
        text = self.wait_for_world_log(world, "GET /hotupdate/version.manifest -> 200")
        self.assertIn("GET /hotupdate/version.manifest -> 200", text)
        self.assertIn("fault=trickle", text)

    def test_an_unreachable_update_host_fails_with_status_1(self):
        # The server list comes, but the pack's manifests name a host where nothing listens: the
        # hot update fails and the start-up ends with status 1, its scenes torn down cleanly.
        if not PACK:
            self.skipTest("FISHCLIENT_PACK does not name a built asset pack")
        world = self.start_world()
        host = world.client_environment()["REEF_DOWNLOAD_HOST"] + "/"
        for where, _, names in os.walk(self.env["REEF_RESOURCE_DIR"]):
            for name in (n for n in names if n.endswith(".manifest")):
                path = os.path.join(where, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text.replace(host, "http://127.0.0.1:1/"))
        run = self.client("--headless", "--frames", str(FRAMES))
        output, _ = run.communicate(timeout=RUN_TIMEOUT_SECONDS)
        self.assertEqual(run.returncode, 1, output)
        self.assertIn("start-up failed: hot update", output)
        self.assertNotIn("AddressSanitizer", output)

    def test_hot_update_downloads_stop_at_their_bounds_and_leave_no_partial_file(self):
        # The world publishes three changed pack files, their sizes in the manifest. The host floods
        # the first without end (its manifest giving a size far above the cap), announces a
        # gigabyte for the second and trickles the third (its true size, a kilobyte every ten
        # seconds); it answers the version file with a redirect, which is no version file. Each
        # download stops at its bound: the flood at the cap, the trickle at the low-speed floor, set
        # by the user defaults to 4 KiB/s over 1 s so that the run is short. The update fails and is
        # retried four times, and start-up ends with its message and status 1, leaving the storage
        # folder as a new update finds it: no partial file, no saved download states, no version
        # file, no empty asset folder.
        if not PACK:
            self.skipTest("FISHCLIENT_PACK does not name a built asset pack")
        names = ["vesk/scene/bg1.start", "vesk/scene/bg2.start", "vesk/scene/bg3.start"]
        rules = [{"path": "/hotupdate/" + names[0], "method": "GET", "fault": "flood"},
                 {"path": "/hotupdate/" + names[1], "method": "GET", "fault": "flood", "length": 1 << 30},
                 {"path": "/hotupdate/" + names[2], "method": "GET", "fault": "throttle",
                  "rate": TRICKLE_BYTES_PER_SECOND},
                 {"path": "/hotupdate/version.manifest", "fault": "redirect",
                  "location": "/hotupdate/version.manifest"}]
        world = self.start_world(download_rules=rules, hot_update={
            "version": "1.0.1", "assets": {name: "vesk/scene/bg0.start" for name in names}})
        manifest_path = os.path.join(world.http_root, "hotupdate", "project.manifest")
        with open(manifest_path, encoding="utf-8") as f:
            manifest = json.load(f)
        manifest["assets"][names[0]]["size"] = MANIFEST_SIZE_ABOVE_THE_CAP
        with open(manifest_path, "w", encoding="utf-8") as f:
            json.dump(manifest, f)
        settings = run_secrets.client_settings_folder(self.env)
        os.makedirs(settings, exist_ok=True)
        run_secrets.update_store(os.path.join(settings, run_secrets.USER_DEFAULTS),
                                 {"HotUpdateFloorBytesPerSecond": FLOOR_BYTES_PER_SECOND,
                                  "HotUpdateFloorWindowSeconds": FLOOR_WINDOW_SECONDS,
                                  "HotUpdateMaxAssetBytes": MAX_ASSET_BYTES})
        status, output, _ = self.run_within(HOT_UPDATE_BOUND_SECONDS, "--headless", "--headless-scale", "0.5")
        world.stop()
        self.assertEqual(status, 1, output)
        self.assertIn("start-up failed: hot update: Update failed.", output)
        self.assertIn("version.manifest was answered with HTTP status 302, not the file", output)
        self.assertEqual(output.count("is larger than its bound of %d bytes" % MAX_ASSET_BYTES), UPDATE_RETRIES + 1,
                         output)
        self.assertEqual(output.count("is larger than its bound"), 2 * (UPDATE_RETRIES + 1), output)
        partial = [os.path.join(where, name) for where, _, files in os.walk(self.folder)
                   for name in files if name.endswith(".temp")]
        self.assertEqual(partial, [])
        storage = output.split("Storage path : ", 1)[1].splitlines()[0]
        self.assertTrue(storage.startswith(self.folder), storage)
        self.assertFalse(os.path.exists(os.path.join(storage, "version.manifest")))
        empty = [where for where, folders, files in os.walk(storage)
                 if not folders and not files and os.path.normpath(where) != os.path.normpath(storage)]
        self.assertEqual(empty, [])
        with open(world.log_path) as log:
            floods = [line for line in log if "fault=flood" in line]
        self.assertEqual(len(floods), 2 * (UPDATE_RETRIES + 1), floods)
        for line in floods:
            # What the host could write before the client hung up: far below the gigabyte.
            self.assertLess(int(line.rsplit("(", 1)[1].split()[0]), FLOOD_SENT_BOUND_BYTES, line)

    def test_a_second_launch_hands_its_url_to_the_running_client(self):
        signal = os.path.join(self.folder, "signal.log")
        open(signal, "w").close()
        script = os.path.join(self.folder, "wait.script")
        with open(script, "w") as f:
            f.write("wait-log handed over\nwait 2\nquit\n")
        self.start_world()  # the first client stays at the login screen while the URL comes
        first = self.client("--headless", "--script", script, "--world-log", signal)
        try:
            deadline = time.monotonic() + RUN_TIMEOUT_SECONDS
            while not os.path.exists(self.env["REEF_HANDOFF_SOCKET"]) and time.monotonic() < deadline:
                time.sleep(0.02)
            second = subprocess.run([CLIENT, "reedPay://safepay/?resultStatus=9000"], env=self.env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                    timeout=RUN_TIMEOUT_SECONDS)
            # A second client of its own in the same home would overwrite the first one's settings
            # and money records: it says so and how to run another, and ends.
            third = subprocess.run([CLIENT, "--headless", "--frames", "1"], env=self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                   timeout=RUN_TIMEOUT_SECONDS)
            with open(signal, "a") as f:
                f.write("handed over\n")
            output, _ = first.communicate(timeout=RUN_TIMEOUT_SECONDS)
        finally:
            if first.poll() is None:
                first.kill()
                first.wait()
        self.assertEqual(second.returncode, 0, second.stdout)
        self.assertEqual(third.returncode, 1, third.stdout)
        self.assertIn("another client runs with the settings folder %s/reef2d/; one client per settings folder"
                      % self.env["XDG_CONFIG_HOME"], third.stdout)
        self.assertIn("XDG_CONFIG_HOME=", third.stdout)
        self.assertIn("(its URL hand-off socket follows its settings folder unless REEF_HANDOFF_SOCKET names one)",
                      third.stdout)
        self.assertNotIn("scene ", third.stdout)
        self.assertIn("URL handed to the running client", second.stdout)
        # No pay screen waits for an outcome here: the URL arrives and is ignored.
        self.assertIn("pay return URL ignored: no payment is awaited", output)
        self.assertIn("open URL (36 characters): not taken", output)

    def test_two_clients_in_two_folders_each_take_their_own_urls(self):
        # No socket named: each client's follows its settings folder, in a runtime folder of the test's.
        self.env.pop("REEF_HANDOFF_SOCKET", None)
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        signal = os.path.join(self.folder, "signal.log")
        open(signal, "w").close()
        script = os.path.join(self.folder, "wait.script")
        with open(script, "w") as f:
            f.write("wait-log handed over\nwait 2\nquit\n")
        self.start_world()  # both clients stay at the login screen while the URLs come
        # Told apart by their lengths, the only thing the client logs of a URL.
        urls = {"a": "reedPay://safepay/?resultStatus=9000", "b": "reedPay://safepay/?resultStatus=8000&from=b"}
        envs, outputs, clients = {}, {}, {}
        try:
            for name in ("a", "b"):
                envs[name] = dict(self.env, **{var: os.path.join(self.folder, name, var.lower())
                                               for var in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME")})
                outputs[name] = os.path.join(self.folder, name + ".out")
                with open(outputs[name], "w") as out:
                    clients[name] = subprocess.Popen([CLIENT, "--headless", "--script", script, "--world-log", signal],
                                                     env=envs[name], stdout=out, stderr=subprocess.STDOUT)
                # Listening, or not, before the next one starts.
                deadline = time.monotonic() + RUN_TIMEOUT_SECONDS
                while time.monotonic() < deadline and clients[name].poll() is None:
                    with open(outputs[name], errors="replace") as f:
                        text = f.read()
                    if "URLs are handed over at" in text or "UrlHandoff: another client listens" in text:
                        break
                    time.sleep(0.05)
            for name in ("a", "b"):
                sent = subprocess.run([CLIENT, urls[name]], env=envs[name], stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, text=True, timeout=RUN_TIMEOUT_SECONDS)
                self.assertEqual(sent.returncode, 0, sent.stdout)
                self.assertIn("URL handed to the running client", sent.stdout)
            with open(signal, "a") as f:
                f.write("handed over\n")
            for name in ("a", "b"):
                clients[name].wait(timeout=RUN_TIMEOUT_SECONDS)
        finally:
            for client in clients.values():
                if client.poll() is None:
                    client.kill()
                    client.wait()
        texts = {}
        for name in ("a", "b"):
            with open(outputs[name], errors="replace") as f:
                texts[name] = f.read()
        sockets = {}
        for name, other in (("a", "b"), ("b", "a")):
            with self.subTest(client=name):
                text = texts[name]
                self.assertEqual(clients[name].returncode, 0, text)
                self.assertIn("URLs are handed over at %s/reef2d-handoff-" % runtime, text)
                sockets[name] = text.split("URLs are handed over at ", 1)[1].split("\n", 1)[0]
                self.assertIn("open URL (%d characters): not taken" % len(urls[name]), text)
                self.assertNotIn("open URL (%d characters)" % len(urls[other]), text)
        self.assertNotEqual(sockets.get("a"), sockets.get("b"))

    def test_a_link_at_the_lock_file_is_never_followed(self):
        # A link where client.lock goes, dangling or naming a file of the user's: the client says so
        # in one line and ends with status 1; the link stays, nothing is made or changed where it points.
        outside = os.path.join(self.folder, "outside")
        os.mkdir(outside)
        kept = os.path.join(outside, "kept.txt")
        with open(kept, "w") as f:
            f.write("the user's own file\n")
        os.chmod(kept, 0o644)
        settings = os.path.join(self.env["XDG_CONFIG_HOME"], "reef2d")
        os.makedirs(settings, mode=0o700)
        lock = os.path.join(settings, "client.lock")
        for target in (os.path.join(outside, "made-through-the-link"), kept):
            with self.subTest(target=target):
                if os.path.lexists(lock):  # the case before failed
                    os.remove(lock)
                os.symlink(target, lock)
                run = subprocess.run([CLIENT, "--headless", "--frames", "1"], env=self.env, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, timeout=RUN_TIMEOUT_SECONDS)
                self.assertEqual(run.returncode, 1, run.stdout)
                self.assertIn("fishclient: %s/client.lock in the settings folder is a link, not a file; the client "
                              "never locks through a link (remove it and start again)\n" % settings, run.stdout)
                self.assertNotIn("scene ", run.stdout)
                self.assertEqual(os.readlink(lock), target)
                self.assertEqual(sorted(os.listdir(outside)), ["kept.txt"])
                with open(kept) as f:
                    self.assertEqual(f.read(), "the user's own file\n")
                self.assertEqual(os.stat(kept).st_mode & 0o7777, 0o644)
                os.remove(lock)

    def test_a_window_run_with_no_display_says_so_and_fails(self):
        # Nothing is drawn offscreen unasked: the run ends at once, pointing at --headless, whether no
        # variable names a display or no display server answers at the one named.
        stale_x = ":%d" % next(number for number in range(97, 200)
                               if not os.path.exists("/tmp/.X11-unix/X%d" % number)
                               and not os.path.exists("/tmp/.X%d-lock" % number))
        cases = [
            ({}, "DISPLAY and WAYLAND_DISPLAY are not set"),
            ({"DISPLAY": stale_x}, "no display server answers at DISPLAY=" + stale_x),
            ({"WAYLAND_DISPLAY": "no-such-display"}, "no display server answers at WAYLAND_DISPLAY=no-such-display"),
            ({"DISPLAY": stale_x, "WAYLAND_DISPLAY": "no-such-display"},
             "no display server answers at DISPLAY=%s or WAYLAND_DISPLAY=no-such-display" % stale_x),
        ]
        for names, reason in cases:
            with self.subTest(names=names):
                for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
                    self.env.pop(name, None)
                # The Wayland display is looked for in the runtime folder: one of the test's own.
                self.env.update(names, XDG_RUNTIME_DIR=self.folder)
                run = self.client("--frames", str(FRAMES))
                output, _ = run.communicate(timeout=RUN_TIMEOUT_SECONDS)
                self.assertEqual(run.returncode, 1, output)
                self.assertIn("no display to open a window on (%s); run with --headless" % reason, output)
                self.assertNotIn("scene ", output)

    def test_a_plain_play_after_a_run_whose_world_published_an_update_reaches_the_login_screen(self):
        # The player's own home (no XDG folders set): first the road's world, which publishes a newer
        # version of the pack, with a script that waits for its download; then a plain play on a new
        # world, whose download host has another port.
        if not PACK:
            self.skipTest("FISHCLIENT_PACK does not name a built asset pack")
        env = {name: value for name, value in self.env.items() if not name.startswith("XDG_")}
        env["HOME"] = os.path.join(self.folder, "home")
        script = os.path.join(self.folder, "update.script")
        with open(script, "w") as f:
            f.write("timeout 120\nwait-log GET /hotupdate/vesk/scene/bg3.start -> 200\nwait-scene LoginLayer\nquit\n")
        play_py = ["/usr/bin/python3", play.__file__, "--client", CLIENT, "--pack", PACK, "--headless"]
        for number, options in enumerate((["--headless-scale", "0.5", "--fixed-step", "--script", script, "--world",
                                           os.path.join(HERE, "road.world.json")],
                                          ["--frames", str(FRAMES)])):
            run = subprocess.run(play_py + options + ["--log-dir", os.path.join(self.folder, "world%d" % number)],
                                 env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                 timeout=RUN_TIMEOUT_SECONDS)
            self.assertEqual(run.returncode, 0, run.stdout)
            self.assertIn("scene LoginLayer shown", run.stdout)
        self.assertIn("UPDATE_FINISHED | ALREADY_UP_TO_DATE", run.stdout)

    def test_a_launch_url_is_opened_after_launch(self):
        self.env["REEF_DOWNLOAD_HOST"] = "http://127.0.0.1:1"
        run = self.client("--headless", "--frames", "3", "https://example.test/?reedPay=9000")
        output, _ = run.communicate(timeout=RUN_TIMEOUT_SECONDS)
        self.assertIn("open URL (34 characters): not taken", output)
        self.assertNotIn("pay return URL", output)


if __name__ == "__main__":
    unittest.main()
