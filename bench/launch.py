#!/usr/bin/python3
"""Launch time of the client: from process start to the first frame of the login screen, headless,
against the local world. Each run starts a fresh client with a fresh writable folder; the time is
taken when the client's "scene LoginLayer shown" line arrives. Reports the median, best and worst.

Run: /usr/bin/python3 bench/launch.py --client build/release/app/fishclient [--runs 10]
The goal is under 1 s.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "world"))
import play  # noqa: E402

LOGIN_SHOWN = "scene LoginLayer shown"
RUN_TIMEOUT_SECONDS = 60
GOAL_SECONDS = 1.0


def one_launch(client, env, folder):
    script = os.path.join(folder, "quit.script")
    with open(script, "w") as f:
        f.write("wait-scene LoginLayer\nquit\n")
    start = time.monotonic()
    process = subprocess.Popen([client, "--headless", "--script", script], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, bufsize=1)
    shown = None
    for line in process.stdout:
        if shown is None and LOGIN_SHOWN in line:
            shown = time.monotonic() - start
    status = process.wait(timeout=RUN_TIMEOUT_SECONDS)
    if shown is None or status != 0:
        raise RuntimeError("the client did not reach the login screen (status %d)" % status)
    return shown


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True)
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="fishclient_launch_")
    world = play.World(folder)
    times = []
    try:
        for run in range(args.runs):
            run_folder = os.path.join(folder, "run%d" % run)
            os.makedirs(run_folder)
            env = dict(os.environ, **world.client_environment())
            for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
                env[name] = os.path.join(run_folder, name.lower())
            env["REEF_HANDOFF_SOCKET"] = os.path.join(run_folder, "handoff.sock")
            times.append(one_launch(args.client, env, run_folder))
    finally:
        world.stop()
        shutil.rmtree(folder, ignore_errors=True)
    median = statistics.median(times)
    print("launch to first login frame, headless, %d runs: median %.3f s, best %.3f s, worst %.3f s (goal < %.1f s)"
          % (len(times), median, min(times), max(times), GOAL_SECONDS))
    return 0 if median < GOAL_SECONDS else 1


if __name__ == "__main__":
    sys.exit(main())
