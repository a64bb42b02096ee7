"""What the end-to-end runs of the real client share: the executable and the built asset pack named by
the environment (FISHCLIENT, REEF_ASSET_PACK), a temporary home of the client's own, and a headless
run of one script against the local world: the client started on a world the test holds, or the
whole run made by the runner scripts/play uses."""

import os
import plistlib
import stat
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "world"))
import play  # noqa: E402  (the tests start their world through it)

PLAY = os.path.join(ROOT, "tools", "world", "play.py")

CLIENT = os.environ.get("FISHCLIENT", "")
PACK = os.environ.get("REEF_ASSET_PACK", "")


def unavailable():
    """Why the client cannot be run here, or None. The taps need the pack's pictures."""
    if not CLIENT or not os.access(CLIENT, os.X_OK):
        return "FISHCLIENT does not name the client executable"
    if not os.path.isdir(os.path.join(PACK, "Resources")):
        return "REEF_ASSET_PACK does not name a built asset pack"
    return None


def private_environment(folder):
    """This process's environment with the client's settings, data, cache and URL hand-off socket
    inside `folder`, so that runs see neither the user's nor each other's; the leak checker is off
    (the engine keeps its singletons to the end)."""
    env = play.private_client_environment(os.environ, folder)
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    return env


# The surface of the runs that compare whole frames or read no pixel: half the design size each way.
SMALL_SURFACE = 0.5


def home(prefix):
    """A new temporary folder, and the client's environment with its settings, data and cache in it."""
    folder = tempfile.mkdtemp(prefix=prefix)
    return folder, private_environment(folder)


def run(script, world, env, timeout, cwd=None, scale=1.0):
    """The client run headless on `script` against `world` (in lockstep with it when the world was
    made with lockstep=True), in the folder `cwd` (where the script's screenshots go), its surface
    `scale` times the design size (a run that reads no pixel at a fixed place draws at
    SMALL_SURFACE: the software GL's drawing is most of a run's time). Its output is decoded
    leniently: a log line may carry a name that is not UTF-8."""
    options = [] if scale == 1.0 else ["--headless-scale", str(scale)]
    return subprocess.run([CLIENT, "--headless", "--fixed-step", "--script", script] + options + world.client_options(),
                          env=dict(env, **world.client_environment()), cwd=cwd,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
                          timeout=timeout)


def run_play(script, log_dir, env, accounts, timeout, scale=1.0):
    """The run scripts/play makes (the world with its payment service and the run's secrets given to
    the client, the staged pack), headless on `script` with its surface `scale` times the design size,
    with the world knowing `accounts`; the world's log goes to `log_dir`/world.log."""
    command = ["/usr/bin/python3", PLAY, "--client", CLIENT, "--pack", PACK, "--headless", "--fixed-step",
               "--script", script, "--log-dir", log_dir]
    if scale != 1.0:
        command += ["--headless-scale", str(scale)]
    for account in accounts:
        command += ["--account", account]
    return subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", timeout=timeout)


class SecureStoreWatch:
    """Reads the secure store of a run's client home (its payment keys) while the run goes on: the
    runner removes the store at the run's end, with --log-dir too. `store` is its last content read,
    `mode` its permission bits then; use it as a context around the run."""

    POLL_SECONDS = 0.1

    def __init__(self, log_dir):
        self.path = os.path.join(play.run_settings_folder(log_dir), "SecureStore.plist")
        self.store = {}
        self.mode = None
        self._done = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._done.set()
        self._thread.join()
        return False

    def _watch(self):
        while not self._done.wait(self.POLL_SECONDS):
            try:
                with open(self.path, "rb") as f:
                    mode = stat.S_IMODE(os.fstat(f.fileno()).st_mode)
                    store = plistlib.load(f)
            except (OSError, ValueError, plistlib.InvalidFileException):
                continue  # not there yet, gone, or being replaced
            if isinstance(store, dict):
                self.store, self.mode = store, mode
