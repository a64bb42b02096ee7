#!/usr/bin/python3
"""Runs the client against the local world: starts the login server (with its room servers), the
HTTP download host and the payment service on 127.0.0.1, starts the client pointed at them (with
the run's payment keys and default bank password in its secure store), and stops the world when the
client ends. The client's exit status is this program's.

Run: /usr/bin/python3 tools/world/play.py --client PATH [--headless [--headless-scale S]] [--fixed-step]
                                           [--frames N] [--screenshot FILE [--screenshot-frame N]]
                                           [--script FILE] [--pack DIR] [--log-dir DIR] [--world FILE]
The client's options are handed on as given (the client checks their values). All world servers
write one log (--log-dir/world.log); the client's scripts can wait on its lines. A run with --script
or --world gives the client a fresh home of its own (--log-dir/client: settings, data, cache), so that
it starts as on a first launch and leaves the player's client as it was. Without --log-dir the run's
folder is a temporary one, removed at the end with all it holds (the log, the key files, the staged
pack and the client home); with --log-dir only the secrets go: the key files and the client home's
secure store (the run's payment keys and default bank password). Stopped by Ctrl-C or SIGTERM, it
hands the signal on to the client, stops the world and cleans up as at a normal end, and ends with
128 + the signal's number (130, 143), as a shell reports a stopped command; further signals meanwhile
are ignored. Every value of a world file and of the command line is checked before anything starts
(values.py): one that cannot be taken is refused in one line naming it, with status 2.

A world file (JSON) sets the world up for a scripted run; every member is optional:
  "accounts":     ["NAME:PASSWORD[:BANKPASSWORD[:SCORE]]", ...]   the accounts the world knows
  "table_script": ["SECONDS COMMAND", ...]   what every fish table does after its first seat
                                             (fish_table.py lists the commands)
  "table_options": ["--catch-factor", "1000", ...]   the login server's options for its fish
                                             tables (server.py's "fish tables" group, named in
                                             full; no other option of the login server)
  "download_rules": [{...}, ...]             scripted replies and faults of the download host
                                             (http_host.py's rules, e.g. {"path": "/down/plov.txt",
                                             "fault": "trickle"}: a status line, then a byte now and then)
  "pay_rules":    [{...}, ...]               the same for the payment service (pay_service.py)
  "silences":     {"logon": N, "room_logon": N, "room_logon_after": K, "bank": {"SUB": N, ...}}
                  requests that get no answer at all: the first N logons, the first N room logons
                  (the room server accepts the link and says nothing; with "room_logon_after" the N
                  after the first K, which are answered), the first N bank requests of sub command SUB
                  (not carried out either)
  "bank_answers": {"lost": {"SUB": N, ...}, "late": {"SUB": SECONDS or [SECONDS, N], ...}}   bank
                  requests that are carried out but answered otherwise: the first N bank requests of
                  sub command SUB get no answer ever ("lost"), or theirs SECONDS later ("late"; the
                  first one only when no N is given)
  "room_relogon": "late:2"                   how a room answers the logon of a player whose room link
                  went down at a table: "no-seat" (he left the table; the default), or, his seat
                  kept meanwhile, "seat", "seat-no-info" (back at it, never told so), "late:SECONDS",
                  "close" (every such link closed unanswered) or "refuse" (an empty text); see
                  server.py's --room-relogon
  "hot_update":   {"version": "1.0.1", "assets": {"NAME": "SOURCE", ...}}   the download host
                  publishes this version, in which the pack's file NAME (a path in the pack's search
                  folders, e.g. "vesk/scene/bg3.start") has the bytes of the pack's file SOURCE (the
                  manifest gives each file's MD5 text and size); both are plain relative names that
                  stay inside the pack's search folder, links included
  "lockstep":     false                      a scripted run on fixed steps is in lockstep with the
                  world unless this says otherwise: a run whose story needs an HTTP reply to come
                  while the client goes on drawing (a payment answered late) turns it off, as a
                  lockstep client waits for its HTTP exchanges before each frame
"""

import hashlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TOOLS_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TOOLS_DIR)

import http_host  # noqa: E402
import pay_service  # noqa: E402
import run_secrets  # noqa: E402
from world import server as login_server  # noqa: E402
from world import values  # noqa: E402

LOOPBACK = "127.0.0.1"
# A player account the world knows, for trying the game by hand: name, password, bank password and
# the gold carried, enough for the bank's quick amounts and a transfer (100000 at the least).
DEMO_ACCOUNT = "demo:demo123:bank123:5000000"
# A second player to send bank transfers to (game id 100002, the one after the demo account's).
FRIEND_ACCOUNT = "friend:friend123:friend456"
DEFAULT_ACCOUNTS = (DEMO_ACCOUNT, FRIEND_ACCOUNT)
# The world stays up as long as the client runs; these only bound a world whose client was killed.
WORLD_IDLE_SECONDS = 6 * 3600
WORLD_MAX_SECONDS = 24 * 3600
START_TIMEOUT_SECONDS = 20.0
STOP_TIMEOUT_SECONDS = 10.0
# How long a client stopped by a signal may take to end before it is killed.
CLIENT_STOP_SECONDS = 10.0
POLL_SECONDS = 0.05
# The folder in the run's log folder that is the client's own home in a run set up by a script or a
# world file (see main): its settings, data, cache and URL hand-off socket.
CLIENT_HOME = "client"


def wait_for_file(path, process, what):
    deadline = time.monotonic() + START_TIMEOUT_SECONDS
    while time.monotonic() < deadline:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            with open(path) as f:
                return int(f.read().strip())
        if process.poll() is not None:
            raise RuntimeError("%s ended before it listened (status %d)" % (what, process.returncode))
        time.sleep(POLL_SECONDS)
    raise RuntimeError("%s did not start within %.0f s" % (what, START_TIMEOUT_SECONDS))


def read_port(process, name):
    """The port of a world server that writes "<name> listening on <host>:<port>" first."""
    line = process.stdout.readline()
    if not line.startswith(name + " listening on "):
        raise RuntimeError("%s did not start: %r" % (name, line))
    return int(line.rsplit(":", 1)[1])


class World:
    """The login server, the HTTP host and the payment service as child processes."""

    def __init__(self, log_dir, login_port=0, http_port=0, http_root=None, accounts=DEFAULT_ACCOUNTS,
                 world_args=(), table_script=(), download_rules=(), pay_rules=(), lockstep=False):
        """`world_args` are further options of the login server (e.g. its fish tables' settings,
        --table-script FILE, --catch-factor F; see server.py); `table_script`, `download_rules` and
        `pay_rules` are members of a world file (see the top of this file). `lockstep`: the world's
        clock moves on only with a scripted client's frames (lockstep.py); the client gets
        client_options() to join it."""
        self.log_path = os.path.join(log_dir, "world.log")
        # The download host serves this folder; files may be added while it runs.
        self.http_root = http_root or os.path.join(log_dir, "http-root")
        os.makedirs(self.http_root, exist_ok=True)
        self.processes = []
        env = dict(os.environ, PYTHONPATH=TOOLS_DIR, PYTHONDONTWRITEBYTECODE="1")
        port_file = os.path.join(log_dir, "login.port")
        if os.path.exists(port_file):
            os.remove(port_file)
        command = ["/usr/bin/python3", "-m", "world", "--service", "login", "--port", str(login_port),
                   "--port-file", port_file, "--log", self.log_path,
                   "--idle-timeout", str(WORLD_IDLE_SECONDS), "--max-lifetime", str(WORLD_MAX_SECONDS)]
        for account in accounts:
            command += ["--account", account]
        command += list(world_args)
        lockstep_file = os.path.join(log_dir, "lockstep.port")
        if os.path.exists(lockstep_file):
            os.remove(lockstep_file)
        # The payment service stamps its orders with the lockstep world's game time, which the login
        # server shares in this file.
        time_file = os.path.join(log_dir, "lockstep.time")
        if os.path.exists(time_file):
            os.remove(time_file)
        if lockstep:
            command += ["--lockstep-port-file", lockstep_file, "--lockstep-time-file", time_file]
        self.lockstep_port = None
        if table_script:
            command += ["--table-script", write_lines(os.path.join(log_dir, "table.script"), table_script)]
        http_command = ["/usr/bin/python3", os.path.join(TOOLS_DIR, "world", "http_host.py"),
                        "--port", str(http_port), "--log", self.log_path,
                        "--idle", str(WORLD_IDLE_SECONDS), "--max-time", str(WORLD_MAX_SECONDS),
                        "--root", self.http_root]
        if download_rules:
            http_command += ["--script", write_rules(os.path.join(log_dir, "download-rules.json"), download_rules)]
        try:
            login = subprocess.Popen(command, env=env)
            self.processes.append(login)
            http = subprocess.Popen(http_command, env=env, stdout=subprocess.PIPE, text=True)
            self.processes.append(http)
            # Fresh payment keys for each world; the client gets them through give_client_secrets.
            self.secrets = run_secrets.RunSecrets(log_dir)
            pay_command = ["/usr/bin/python3", os.path.join(TOOLS_DIR, "world", "pay_service.py"),
                           "--port", "0", "--log", self.log_path, "--sign-key-file",
                           self.secrets.sign_key_file, "--public-key-file", self.secrets.public_key_file,
                           "--idle", str(WORLD_IDLE_SECONDS), "--max-time", str(WORLD_MAX_SECONDS)]
            if pay_rules:
                pay_command += ["--script", write_rules(os.path.join(log_dir, "pay-rules.json"), pay_rules)]
            if lockstep:
                pay_command += ["--lockstep-time-file", time_file]
            pay = subprocess.Popen(pay_command, env=env, stdout=subprocess.PIPE, text=True)
            self.processes.append(pay)
            self.login_port = wait_for_file(port_file, login, "the login server")
            if lockstep:
                self.lockstep_port = wait_for_file(lockstep_file, login, "the lockstep link")
            self.http_port = read_port(http, "http_host")
            self.pay_port = read_port(pay, "pay_service")
        except BaseException:  # a stop signal while starting too: nothing is left running
            self.stop()
            raise

    def client_environment(self):
        """What points the client at this world."""
        return {
            "REEF_LOGIN_HOST": LOOPBACK,
            "REEF_LOGIN_PORT": str(self.login_port),
            "REEF_DOWNLOAD_HOST": "http://%s:%d" % (LOOPBACK, self.http_port),
            "REEF_PAY_SERVICE_URL": "http://%s:%d" % (LOOPBACK, self.pay_port),
        }

    def client_options(self):
        """The client's options that join this world: its log for wait-log, and the lockstep link
        when the world has one (the client then also needs --fixed-step and --script)."""
        options = ["--world-log", self.log_path]
        if self.lockstep_port:
            options += ["--lockstep", str(self.lockstep_port)]
        return options

    def give_client_secrets(self, env):
        """Puts this world's payment keys and default bank password where a client started with
        `env` reads them."""
        self.secrets.give_to_client(env)

    def stop(self):
        for process in self.processes:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for process in self.processes:
            try:
                process.wait(timeout=STOP_TIMEOUT_SECONDS)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            if process.stdout:
                process.stdout.close()
        self.processes = []
        if hasattr(self, "secrets"):
            self.secrets.remove_files()


def write_lines(path, lines):
    with open(path, "w", encoding="utf-8") as f:
        f.writelines("%s\n" % line for line in lines)
    return path


def write_rules(path, rules):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(list(rules), f)
    return path


# A world file's members and the JSON type each must have (see the top of this file). A new member is
# listed here, and its values are checked in read_world_file or login_options with values.py's checks,
# so that a value the world cannot take is refused in one line naming the member before anything starts.
WORLD_MEMBERS = {"accounts": list, "table_script": list, "download_rules": list, "pay_rules": list,
                 "hot_update": dict, "table_options": list, "silences": dict, "bank_answers": dict,
                 "room_relogon": str, "lockstep": bool}
JSON_KINDS = {list: "a JSON list", dict: "a JSON object", str: "a text", bool: "true or false"}


def read_world_file(path):
    """The members of a world file (see the top of this file), every value checked: a Refused (one
    line naming the member) for the first one that cannot be taken."""
    try:
        setup = values.json_file(path)
    except OSError as error:
        raise values.Refused("--world", "%s: %s" % (path, error.strerror)) from None
    except ValueError as error:  # not JSON, not UTF-8, nested too deep, or not a regular file
        raise values.Refused("--world", "%s: %s" % (path, error)) from None
    if not isinstance(setup, dict):
        raise values.Refused("--world", "%s: a world file holds one JSON object" % path)
    for name, value in setup.items():
        if name not in WORLD_MEMBERS:
            raise values.Refused(name, "unknown member")
        if not isinstance(value, WORLD_MEMBERS[name]):
            raise values.Refused(name, "%r is not %s" % (value, JSON_KINDS[WORLD_MEMBERS[name]]))
    for index, account in enumerate(setup.get("accounts", ())):
        login_server.account_text(account, "accounts[%d]" % index)
    for index, line in enumerate(setup.get("table_script", ())):
        name = "table_script[%d]" % index
        at, _, command = values.text(line, name).strip().partition(" ")
        values.seconds_text(at, name + " (SECONDS COMMAND)")
        if not command.strip():
            raise values.Refused(name, "%r has no command after its SECONDS" % line)
    checked_rules("download_rules", setup.get("download_rules", ()), http_host.Rule)
    checked_rules("pay_rules", setup.get("pay_rules", ()), pay_service.PayRule)
    hot_update = setup.get("hot_update", {})
    for key, value in hot_update.items():
        if key == "version":
            values.text(value, "hot_update.version")
        elif key == "assets":
            if not isinstance(value, dict):
                raise values.Refused("hot_update.assets", "%r is not a JSON object" % (value,))
            for asset, source in value.items():
                values.relative_name(asset, "hot_update.assets")
                values.relative_name(source, "hot_update.assets.%s" % asset)
        else:
            raise values.Refused("hot_update.%s" % key, "unknown member")
    return setup


def checked_rules(member, rules, rule):
    """Makes each of a world file's rules (http_host.Rule, pay_service.PayRule) once, as the host will."""
    for index, entry in enumerate(rules):
        try:
            rule(entry)
        except (ValueError, TypeError, AttributeError) as refused:
            raise values.Refused("%s[%d]" % (member, index), str(refused)) from None


def login_options(setup):
    """The login server's options for a world file's members, checked as the login server checks its
    command line (a member's value it would refuse is a Refused naming the member)."""
    options = [str(option) for option in setup.get("table_options", ())]
    try:
        # Only the fish tables' options: the login server's own (its port, accounts, log, bounds) are
        # the runner's to set.
        login_server.parse_table_args(options)
        login_server.parse_args(options)
    except ValueError as refused:
        raise values.Refused("table_options", str(refused)) from None
    options += silence_options(setup.get("silences", {}))
    options += bank_answer_options(setup.get("bank_answers", {}))
    if "room_relogon" in setup:
        options += ["--room-relogon", login_server.relogon_text(setup["room_relogon"], "room_relogon")]
    return options


def kinds_of(member, value, kinds):
    """A JSON object member's value, whose keys must be among `kinds`."""
    if not isinstance(value, dict):
        raise values.Refused(member, "%r is not a JSON object" % (value,))
    unknown = sorted(set(value) - set(kinds))
    if unknown:
        raise values.Refused(member, "unknown kinds %s" % ", ".join(unknown))
    return value


def sub_counts(member, value):
    """{"SUB": N, ...}: bank sub commands and counts, checked, in order of the sub command."""
    counts = []
    for sub, count in kinds_of(member, value, value).items():
        name = "%s.%s" % (member, sub)
        counts.append((values.whole_text(sub, name, 0, 65535), count, name))
    return sorted(counts)


def silence_options(silences):
    """The login server's options for a world file's "silences" member."""
    kinds_of("silences", silences, ("logon", "room_logon", "room_logon_after", "bank"))
    options = []
    for kind in ("logon", "room_logon", "room_logon_after"):
        if kind in silences:
            count = values.whole(silences[kind], "silences.%s" % kind)
            options += ["--silent-%s" % kind.replace("_", "-"), str(count)]
    for sub, count, name in sub_counts("silences.bank", silences.get("bank", {})):
        options += ["--silent-bank", "%d:%d" % (sub, values.whole(count, name))]
    return options


def bank_answer_options(answers):
    """The login server's options for a world file's "bank_answers" member."""
    kinds_of("bank_answers", answers, ("lost", "late"))
    options = []
    for sub, count, name in sub_counts("bank_answers.lost", answers.get("lost", {})):
        options += ["--lost-bank-answer", "%d:%d" % (sub, values.whole(count, name))]
    for sub, late, name in sub_counts("bank_answers.late", answers.get("late", {})):
        if isinstance(late, list):
            if len(late) != 2:
                raise values.Refused(name, "%r is not SECONDS or [SECONDS, N]" % (late,))
            seconds, count = values.seconds(late[0], name), values.whole(late[1], name)
        else:
            seconds, count = values.seconds(late, name), 1
        options += ["--late-bank-answer", "%d:%r:%d" % (sub, seconds, count)]
    return options


def pack_file(resources, name):
    """The pack's file NAME (a plain relative name, values.relative_name) in its search folders, or
    None; a name that leads out of its search folder, through a link too, names no file of the pack."""
    top = os.path.join(resources, "assets", "tarpo")
    for folder in sorted(os.listdir(top)):
        search = os.path.realpath(os.path.join(top, folder))
        path = os.path.realpath(os.path.join(search, name))
        if os.path.commonpath([path, search]) == search and os.path.isfile(path):
            return path
    return None


def publish_update(resources, http_root, update):
    """Makes the download host publish a newer version of the pack's manifest with the files of
    `update["assets"]` changed (see the world file); the client downloads them on its update check."""
    folder = os.path.join(http_root, "hotupdate")
    assets = {}
    for name, source in sorted(update.get("assets", {}).items()):
        parts = values.relative_name(name, "hot_update.assets").split("/")
        values.relative_name(source, "hot_update.assets.%s" % name)
        source_path = pack_file(resources, source)
        if source_path is None or pack_file(resources, name) is None:
            raise values.Refused("hot_update.assets", "%s or %s is not in the pack" % (name, source))
        target = os.path.join(folder, *parts)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source_path, target)
        with open(target, "rb") as f:
            content = f.read()
        assets[name] = {"md5": hashlib.md5(content).hexdigest(), "size": len(content)}
    for manifest in ("version.manifest", "project.manifest"):
        path = os.path.join(folder, manifest)
        with open(path, encoding="utf-8") as f:
            document = json.load(f)
        document["version"] = update.get("version", document["version"])
        if manifest == "project.manifest":
            document["assets"] = assets
        with open(path, "w", encoding="utf-8") as f:
            json.dump(document, f, indent=4)


def stage_pack(pack_dir, folder, world, update=None):
    """A copy of the built asset pack (its Resources and world-http folders) in `folder` whose
    hot-update manifests name this world's download host instead of the one the pack was built
    for, with world-http served by the world's HTTP host, publishing `update` when given (see
    publish_update). Returns the copy's resource folder."""
    resources = os.path.join(folder, "Resources")
    shutil.rmtree(resources, ignore_errors=True)
    shutil.copytree(os.path.join(pack_dir, "Resources"), resources, symlinks=True)
    shutil.copytree(os.path.join(pack_dir, "world-http"), world.http_root, dirs_exist_ok=True)
    built_for = None
    manifests = []
    for top in (resources, world.http_root):
        for where, _, names in os.walk(top):
            manifests += [os.path.join(where, name) for name in names if name.endswith(".manifest")]
    for path in manifests:
        with open(path, encoding="utf-8") as f:
            url = json.load(f).get("packageUrl", "")
        if url.startswith("http://") and built_for is None:
            built_for = "http://" + url[len("http://"):].split("/", 1)[0]
    if built_for:
        host = world.client_environment()["REEF_DOWNLOAD_HOST"]
        for path in manifests:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace(built_for + "/", host + "/"))
    if update:
        publish_update(resources, world.http_root, update)
    return resources


def private_client_environment(env, folder):
    """`env` with the client's settings, data and cache folders and its URL hand-off socket inside
    `folder`, so that the client sees neither the player's nor another run's."""
    env = dict(env)
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(folder, name.lower())
    env["REEF_HANDOFF_SOCKET"] = os.path.join(folder, "handoff.sock")
    return env


def run_settings_folder(log_dir):
    """The client's settings folder (its user defaults and secure store) of a run set up by a script
    or a world file whose log went to `log_dir`."""
    return run_secrets.client_settings_folder(private_client_environment({}, os.path.join(log_dir, CLIENT_HOME)))


def client_command(args, world):
    command = [args.client] + world.client_options()
    if args.headless:
        command.append("--headless")
    # Values are handed on as given (0 and "2.5" included): the client refuses the ones it cannot use.
    if args.headless_scale is not None:
        command += ["--headless-scale", args.headless_scale]
    if args.frames is not None:
        command += ["--frames", args.frames]
    if args.screenshot is not None:
        command += ["--screenshot", args.screenshot]
    if args.screenshot_frame is not None:
        command += ["--screenshot-frame", args.screenshot_frame]
    if args.script is not None:
        command += ["--script", args.script]
    if args.fixed_step:
        command.append("--fixed-step")
    return command


def parse_args(argv):
    parser = values.Parser(prog="play", description="Run the client against the local world.")
    parser.add_argument("--client", required=True, help="the fishclient executable")
    parser.add_argument("--headless", action="store_true", help="draw offscreen, no window")
    # The client's numbers are taken as text: the client says what is wrong with one, as it would
    # when run on its own.
    parser.add_argument("--headless-scale", help="with --headless: the offscreen surface's share "
                                                 "of the design size (0.25 to 1)")
    parser.add_argument("--frames", help="quit after this many frames")
    parser.add_argument("--screenshot", help="write the last frame (or --screenshot-frame's) to this PNG file")
    parser.add_argument("--screenshot-frame", help="the frame the screenshot shows")
    parser.add_argument("--script", help="replay this script of input and waits (app/ScriptPlayer.h)")
    parser.add_argument("--fixed-step", action="store_true",
                        help="exactly 1/30 s of game time per frame (with --script: in lockstep with the world)")
    parser.add_argument("--pack", help="the built asset pack (<build>/asset-pack): a copy pointed at "
                                       "this world is given to the client and the download host")
    parser.add_argument("--login-port", type=values.option(values.port_text), default=0,
                        help="0 picks a free port")
    parser.add_argument("--http-port", type=values.option(values.port_text), default=0,
                        help="0 picks a free port")
    parser.add_argument("--log-dir", help="where the world's log goes, kept after the run (default: a "
                                         "temporary folder, removed at the end)")
    parser.add_argument("--world", help="a world file (JSON) that sets the world up for a scripted run")
    parser.add_argument("--account", action="append", type=values.option(login_server.account_text),
                        help="an account the world knows, NAME:PASSWORD[:BANKPASSWORD[:SCORE]] "
                             "(repeatable; default %s)" % " and ".join(DEFAULT_ACCOUNTS))
    return parser.parse_args(argv)


class Stopped(Exception):
    """SIGINT (Ctrl-C) or SIGTERM (as `timeout` or a service manager stops a run) came."""

    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


STOP_SIGNALS = (signal.SIGINT, signal.SIGTERM)


def raise_stopped(signum, frame):
    # Once only: a second signal (a second Ctrl-C, a second SIGTERM) must not cut the clean-up short.
    ignore_stop_signals()
    raise Stopped(signum)


def ignore_stop_signals():
    for stop in STOP_SIGNALS:
        signal.signal(stop, signal.SIG_IGN)


def remove_client_secrets(client_home):
    """Removes the secure store of a run's client home (the run's payment keys and default bank
    password, the remembered passwords), as the world's key files go, and any copy being written."""
    folder = run_secrets.client_settings_folder(private_client_environment({}, client_home))
    if os.path.isdir(folder):
        for name in os.listdir(folder):
            if name.startswith(run_secrets.SECURE_STORE):
                os.remove(os.path.join(folder, name))


def stop_client(client, signum):
    """Hands the stop signal on to the client and waits for it to end (killing it after a while)."""
    client.send_signal(signum)
    try:
        client.wait(timeout=CLIENT_STOP_SECONDS)
    except subprocess.TimeoutExpired:
        client.kill()
        client.wait()


def main(argv=None):
    for stop in STOP_SIGNALS:
        signal.signal(stop, raise_stopped)
    try:
        args = parse_args(sys.argv[1:] if argv is None else argv)
        setup = read_world_file(args.world) if args.world else {}
        world_args = login_options(setup)
    except ValueError as refused:
        return values.refuse("play", refused)
    except Stopped as stop:
        return 128 + stop.signum
    accounts = args.account or setup.get("accounts") or DEFAULT_ACCOUNTS
    world = None
    client = None
    client_home = None
    log_dir = args.log_dir
    try:
        if log_dir:
            os.makedirs(log_dir, exist_ok=True)
        else:
            log_dir = tempfile.mkdtemp(prefix="fishworld_")
        # A run set up by a script or a world file is a demonstration or a test: its client starts as
        # on a first launch, from a home of its own, and leaves the player's settings, remembered
        # accounts and downloaded updates alone. (A world that publishes a hot update would otherwise
        # leave the player's client a manifest that names this world's download host, which is gone
        # by the next run.)
        client_home = os.path.join(log_dir, CLIENT_HOME) if args.script or args.world else None
        # A scripted run on fixed steps runs in lockstep with the world: the same script, the same frames.
        world = World(log_dir, args.login_port, args.http_port, accounts=accounts, world_args=world_args,
                      table_script=setup.get("table_script", ()), download_rules=setup.get("download_rules", ()),
                      pay_rules=setup.get("pay_rules", ()),
                      lockstep=bool(args.fixed_step and args.script and setup.get("lockstep", True)))
        sys.stderr.write("play: world on %s (login %d, http %d, pay %d), log %s%s\n"
                         % (LOOPBACK, world.login_port, world.http_port, world.pay_port, world.log_path,
                            "" if args.log_dir else " (removed at the end; --log-dir keeps it)"))
        env = dict(os.environ, **world.client_environment())
        if client_home:
            shutil.rmtree(client_home, ignore_errors=True)
            os.makedirs(client_home)
            os.chmod(client_home, 0o700)  # the hand-off socket's folder must be the user's own
            env = private_client_environment(env, client_home)
        world.give_client_secrets(env)
        if args.pack:
            env["REEF_RESOURCE_DIR"] = stage_pack(args.pack, log_dir, world, setup.get("hot_update"))
        client = subprocess.Popen(client_command(args, world), env=env)
        status = client.wait()
        ignore_stop_signals()  # the run is over: a stop signal now would only cut the clean-up short
    except Stopped as stop:
        # The client gets the same signal and ends as it would on its own; then the world goes. The
        # run reports the stop as a shell does: 128 and the signal's number.
        if client is not None:
            stop_client(client, stop.signum)
        status = 128 + stop.signum
    except values.Refused as refused:  # a world file's hot update that the pack cannot make
        status = values.refuse("play", refused)
    except (OSError, RuntimeError, ValueError) as failed:
        # The world did not start, the pack could not be staged or the client could not be run.
        sys.stderr.write("play: %s\n" % failed)
        status = 1
    finally:
        ignore_stop_signals()
        if world is not None:
            world.stop()
        # Everything of a run goes with it (its log, key files, staged pack and client home) unless
        # --log-dir named where to keep it; even then its secrets go.
        if log_dir and not args.log_dir:
            shutil.rmtree(log_dir, ignore_errors=True)
        elif client_home:
            remove_client_secrets(client_home)
    return status


if __name__ == "__main__":
    sys.exit(main())
