#!/usr/bin/python3
"""Times a full build of the placeholder asset pack (goal: well under a minute).

Run: /usr/bin/python3 bench/asset_pack.py BUILD_DIR [RUNS]
BUILD_DIR holds the built reef-assets tool (tools/assets/reef-assets); the pack is made into a
temporary folder RUNS times (default 3) and the fastest and the mean wall time are printed.
"""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "tools", "assets", "pack", "make_pack.py")


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    tool = os.path.join(sys.argv[1], "tools", "assets", "reef-assets")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    times = []
    with tempfile.TemporaryDirectory() as work:
        for _ in range(runs):
            start = time.monotonic()
            subprocess.run(["/usr/bin/python3", GENERATOR, "--tool", tool, "--out", os.path.join(work, "pack")],
                           check=True, stdout=subprocess.DEVNULL)
            times.append(time.monotonic() - start)
    print("asset pack: fastest %.2f s, mean %.2f s over %d runs" % (min(times), sum(times) / len(times), runs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
