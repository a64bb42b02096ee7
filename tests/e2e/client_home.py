"""The set-up of a client run in a test: the client and the asset pack the environment names, and
the client's settings, data and cache folders and URL hand-off socket all inside the test's own new
folder, so that runs neither see the user's nor each other's; the leak checker is off (the engine
keeps its singletons to the end)."""

import os
import tempfile


def private_environment(folder):
    env = dict(os.environ)
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(folder, name.lower())
    env["REEF_HANDOFF_SOCKET"] = os.path.join(folder, "handoff.sock")
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    return env


def client_with_pack(test, prefix):
    """Skips `test` unless FISHCLIENT names the client and REEF_ASSET_PACK a built asset pack;
    otherwise (client, pack, a new folder, the client's environment in that folder)."""
    client = os.environ.get("FISHCLIENT", "")
    if not client or not os.access(client, os.X_OK):
        test.skipTest("FISHCLIENT does not name the client executable")
    pack = os.environ.get("REEF_ASSET_PACK", "")
    if not os.path.isdir(os.path.join(pack, "Resources")):
        test.skipTest("REEF_ASSET_PACK does not name a built asset pack")
    folder = tempfile.mkdtemp(prefix=prefix)
    return client, pack, folder, private_environment(folder)
