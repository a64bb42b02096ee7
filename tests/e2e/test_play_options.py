"""scripts/play as a player types it: a number the client cannot use gets the client's own reason and
status 64, not the runner's usage, and the run leaves nothing in the temporary folder.

Run: REEF_PLAY_BUILD_DIR=<build with the client> /usr/bin/python3 -m unittest -v test_play_options
(in tests/e2e).
"""

import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = os.environ.get("REEF_PLAY_BUILD_DIR", "")
RUN_TIMEOUT_SECONDS = 120
USAGE_STATUS = 64


class PlayOptionsTest(unittest.TestCase):
    def setUp(self):
        if not BUILD or not os.access(os.path.join(BUILD, "app", "fishclient"), os.X_OK):
            self.skipTest("REEF_PLAY_BUILD_DIR does not hold the built client")
        self.folder = tempfile.mkdtemp(prefix="play_options_")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def test_numbers_the_client_cannot_use_get_its_reason_and_status(self):
        cases = [
            (["--frames", "2.5"], "fishclient: --frames needs a positive whole number"),
            (["--headless-scale", "abc"], "fishclient: --headless-scale needs a number from 0.25 to 1"),
            # A number left out: the next option is the value, which the client refuses as it would
            # on its own.
            (["--frames", "--fixed-step"], "fishclient: --frames needs a positive whole number"),
        ]
        for options, reason in cases:
            with self.subTest(options=options):
                temporary = tempfile.mkdtemp(dir=self.folder)
                env = dict(os.environ, TMPDIR=temporary, REEF_PLAY_JOBS="2", ASAN_OPTIONS="detect_leaks=0")
                for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
                    env[name] = os.path.join(self.folder, name.lower())
                run = subprocess.run([os.path.join(ROOT, "scripts", "play"), "--headless"] + options,
                                     cwd=self.folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, timeout=RUN_TIMEOUT_SECONDS)
                self.assertEqual(run.returncode, USAGE_STATUS, run.stdout)
                self.assertIn(reason, run.stdout)
                self.assertNotIn("play.py", run.stdout)
                self.assertEqual(os.listdir(temporary), [])


if __name__ == "__main__":
    unittest.main()
