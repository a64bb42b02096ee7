"""The world's refusals, one table: every value of a world file and of a world program's command line
that cannot be taken is refused in one line that names its member or option, with status 2, before
anything starts; never with a traceback. Each case runs the program's main() in this process; a few
run the program itself, so that its status and whole output are seen as a shell sees them."""

import contextlib
import io
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import unittest
from unittest import mock

TOOLS_WORLD = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(os.path.dirname(TOOLS_WORLD))
sys.path.append(TOOLS_WORLD)
import http_host  # noqa: E402
import pay_service  # noqa: E402
import play  # noqa: E402
from world import server  # noqa: E402

REFUSED = 2

# (world file text, what the one line says after "play: ")
WORLD_FILES = [
    ('{"download_rules": [{"path": "/x", "fault": "explode"}]}', "download_rules[0]: unknown fault mode 'explode'"),
    ('{"download_rules": [{"path": "/x"}, {"path": "/x", "status": "abc"}]}',
     "download_rules[1]: status: 'abc' is not a whole number"),
    ('{"download_rules": [{"path": "/x", "fault": "trickle", "every": NaN}]}',
     "download_rules[0]: every: nan is not a finite number of seconds"),
    ('{"download_rules": [3]}', "download_rules[0]: a rule needs a \"path\" text"),
    ('{"pay_rules": [{"path": "/x", "delay": -1}]}', "pay_rules[0]: delay: -1 is not a number of seconds from 0 up"),
    ('{"pay_rules": [{"path": "/x", "order": "mine"}]}', "pay_rules[0]: order: 'mine' is not \"other\""),
    ('{"bank_answers": 3}', "bank_answers: 3 is not a JSON object"),
    ('{"bank_answers": [1]}', "bank_answers: [1] is not a JSON object"),
    ('{"bank_answers": {"soon": {}}}', "bank_answers: unknown kinds soon"),
    ('{"bank_answers": {"lost": 3}}', "bank_answers.lost: 3 is not a JSON object"),
    ('{"bank_answers": {"lost": {"abc": 1}}}', "bank_answers.lost.abc: 'abc' is not a whole number"),
    ('{"bank_answers": {"lost": {"400": 1.5}}}', "bank_answers.lost.400: 1.5 is not a whole number"),
    # NaN would answer at once and infinity never; a text is no number at all.
    ('{"bank_answers": {"late": {"402": NaN}}}', "bank_answers.late.402: nan is not a finite number of seconds"),
    ('{"bank_answers": {"late": {"402": Infinity}}}', "bank_answers.late.402: inf is not a finite number of seconds"),
    ('{"bank_answers": {"late": {"402": -1}}}', "bank_answers.late.402: -1 is not a number of seconds from 0 up"),
    ('{"bank_answers": {"late": {"402": "3"}}}', "bank_answers.late.402: '3' is not a finite number of seconds"),
    ('{"bank_answers": {"late": {"402": [null, 1]}}}', "bank_answers.late.402: None is not a finite number"),
    ('{"bank_answers": {"late": {"402": [1, 2, 3]}}}', "bank_answers.late.402: [1, 2, 3] is not SECONDS or [SECONDS, N]"),
    ('{"bank_answers": {"late": {"402": [1, -2]}}}', "bank_answers.late.402: -2 is not a whole number from 0 up"),
    ('{"silences": {"logon": NaN}}', "silences.logon: nan is not a whole number"),
    ('{"silences": {"room_logon": Infinity}}', "silences.room_logon: inf is not a whole number"),
    ('{"silences": {"room_logon_after": -1}}', "silences.room_logon_after: -1 is not a whole number from 0 up"),
    ('{"silences": {"logon": true}}', "silences.logon: True is not a whole number"),
    ('{"silences": {"bank": {"400": "x"}}}', "silences.bank.400: 'x' is not a whole number"),
    ('{"silences": {"bank": 2}}', "silences.bank: 2 is not a JSON object"),
    ('{"silences": {"quiet": 1}}', "silences: unknown kinds quiet"),
    ('{"room_relogon": "late:abc"}', "room_relogon: 'abc' is not a finite number of seconds"),
    ('{"room_relogon": "late:nan"}', "room_relogon: nan is not a finite number of seconds"),
    ('{"room_relogon": "late:inf"}', "room_relogon: inf is not a finite number of seconds"),
    ('{"room_relogon": "late:-1"}', "room_relogon: -1.0 is not a number of seconds from 0 up"),
    ('{"room_relogon": "late"}', "room_relogon: 'late' is not one of no-seat, seat, seat-no-info, close, refuse or late:SECONDS"),
    ('{"room_relogon": "seat:2"}', "room_relogon: 'seat:2' is not one of"),
    ('{"room_relogon": 3}', "room_relogon: 3 is not a text"),
    ('{"accounts": ["demo"]}', "accounts[0]: an account is NAME:PASSWORD[:BANKPASSWORD[:SCORE]]"),
    ('{"accounts": ["demo:pw:bank:lots"]}', "accounts[0]: SCORE: 'lots' is not a whole number"),
    ('{"accounts": [3]}', "accounts[0]: 3 is not a text"),
    ('{"table_script": ["soon traces"]}', "table_script[0] (SECONDS COMMAND): 'soon' is not a finite number"),
    ('{"table_script": ["NaN traces"]}', "table_script[0] (SECONDS COMMAND): nan is not a finite number"),
    ('{"table_script": ["5"]}', "table_script[0]: '5' has no command after its SECONDS"),
    ('{"table_options": ["--catch-factor", "nan"]}', "table_options: argument --catch-factor: nan is not a finite"),
    ('{"table_options": ["--bogus"]}', "table_options: unrecognized arguments: --bogus"),
    # Only the fish tables' options: the login server's own stay the runner's, abbreviations too.
    ('{"table_options": ["--port", "9999"]}', "table_options: unrecognized arguments: --port 9999"),
    ('{"table_options": ["--port=9999"]}', "table_options: unrecognized arguments: --port=9999"),
    ('{"table_options": ["--account", "x:y"]}', "table_options: unrecognized arguments: --account x:y"),
    ('{"table_options": ["--idle-timeout", "1"]}', "table_options: unrecognized arguments: --idle-timeout 1"),
    ('{"table_options": ["--silent-logon", "1"]}', "table_options: unrecognized arguments: --silent-logon 1"),
    ('{"table_options": ["--catch", "5"]}', "table_options: unrecognized arguments: --catch 5"),
    # A rule's method and headers are checked as the rule is read, not when a request meets them.
    ('{"download_rules": [{"path": "/x", "method": 5}]}', "download_rules[0]: method: 5 is not a text"),
    ('{"pay_rules": [{"path": "/x", "method": ["GET"]}]}', "pay_rules[0]: method: ['GET'] is not a text"),
    ('{"download_rules": [{"path": "/x", "headers": {"X-Fish": "\u9c7c"}}]}',
     "download_rules[0]: headers.X-Fish: '\u9c7c' is not Latin-1 text"),
    ('{"pay_rules": [{"path": "/x", "headers": {"X-Fish": "\u9c7c"}}]}',
     "pay_rules[0]: headers.X-Fish: '\u9c7c' is not Latin-1 text"),
    ('{"download_rules": [{"path": "/x", "headers": {"X-\u9c7c": "v"}}]}',
     "download_rules[0]: headers: 'X-\u9c7c' is not Latin-1 text"),
    ('{"download_rules": [{"path": "/x", "headers": {"X-Size": 5}}]}', "download_rules[0]: headers.X-Size: 5 is not a text"),
    ('{"download_rules": [{"path": "/x", "headers": ["X-A"]}]}', "download_rules[0]: headers: ['X-A'] is not a JSON object"),
    ('{"download_rules": [{"path": "/x", "fault": "redirect", "location": "/\u9c7c"}]}',
     "download_rules[0]: location: '/\u9c7c' is not Latin-1 text"),
    # A hot update's files stay inside the pack: its names and sources are plain relative names.
    ('{"hot_update": {"assets": {"vesk/scene/bg3.start": "../../etc/hostname"}}}',
     "hot_update.assets.vesk/scene/bg3.start: '../../etc/hostname' is no plain relative name"),
    ('{"hot_update": {"assets": {"vesk/scene/bg3.start": "/etc/hostname"}}}',
     "hot_update.assets.vesk/scene/bg3.start: '/etc/hostname' is no plain relative name"),
    ('{"hot_update": {"assets": {"vesk/scene/bg3.start": "vesk/"}}}',
     "hot_update.assets.vesk/scene/bg3.start: 'vesk/' is no plain relative name"),
    ('{"hot_update": {"assets": {"../bg3.start": "vesk/scene/bg0.start"}}}',
     "hot_update.assets: '../bg3.start' is no plain relative name"),
    # Nested deeper than the JSON reader follows: one line, not a RecursionError's traceback.
    ("[" * 200000 + "]" * 200000, "its JSON is nested too deep to read"),
    ('{"download_rules": ' + "[" * 200000 + "]" * 200000 + "}", "its JSON is nested too deep to read"),
    ('{"hot_update": {"version": 2}}', "hot_update.version: 2 is not a text"),
    ('{"hot_update": {"assets": []}}', "hot_update.assets: [] is not a JSON object"),
    ('{"hot_update": {"assets": {"a.png": 1}}}', "hot_update.assets.a.png: 1 is not a text"),
    ('{"hot_update": {"when": 1}}', "hot_update.when: unknown member"),
    ('{"lockstep": "yes"}', "lockstep: 'yes' is not true or false"),
    ('{"speed": 1}', "speed: unknown member"),
    ('[]', "a world file holds one JSON object"),
    ('nope', "Expecting value"),
]

# (program, its command line, what the one line says after "PROGRAM: ")
COMMAND_LINES = [
    ("play", ["--client", "x", "--login-port", "70000"], "argument --login-port: 70000 is not a whole number from 0 to 65535"),
    ("play", ["--client", "x", "--account", "demo"], "argument --account: an account is NAME:PASSWORD"),
    ("play", ["--client", "x", "--world", "/nonexistent/w.json"], "--world: /nonexistent/w.json: No such file"),
    ("play", ["--frames", "3"], "the following arguments are required: --client"),
    ("server", ["--idle-timeout", "nan"], "argument --idle-timeout: nan is not a finite number of seconds"),
    ("server", ["--max-lifetime", "inf"], "argument --max-lifetime: inf is not a finite number of seconds"),
    ("server", ["--heartbeat-interval", "-1"], "argument --heartbeat-interval: -1.0 is not a number of seconds"),
    ("server", ["--trace-interval", "nan"], "argument --trace-interval: nan is not a finite"),
    ("server", ["--catch-factor", "inf"], "argument --catch-factor: inf is not a finite number"),
    ("server", ["--port", "-1"], "argument --port: -1 is not a whole number from 0 to 65535"),
    ("server", ["--silent-logon", "1.5"], "argument --silent-logon: '1.5' is not a whole number"),
    ("server", ["--room-relogon", "late:abc"], "argument --room-relogon: 'abc' is not a finite number of seconds"),
    ("server", ["--room-relogon", "late:nan"], "argument --room-relogon: nan is not a finite number of seconds"),
    ("server", ["--room-relogon", "soon"], "argument --room-relogon: 'soon' is not one of"),
    ("server", ["--late-bank-answer", "401:soon"], "argument --late-bank-answer: 'soon' is not a finite number"),
    ("server", ["--late-bank-answer", "401:inf"], "argument --late-bank-answer: inf is not a finite number"),
    ("server", ["--late-bank-answer", "401"], "argument --late-bank-answer: '401' is not SUB:SECONDS[:N]"),
    ("server", ["--lost-bank-answer", "400:"], "argument --lost-bank-answer: '400:' is not SUB[:N]"),
    ("server", ["--silent-bank", "x:1"], "argument --silent-bank: 'x' is not a whole number"),
    ("server", ["--account", "demo:pw:bank:lots"], "argument --account: SCORE: 'lots' is not a whole number"),
    ("server", ["--table-script", "/nonexistent"], "argument --table-script: /nonexistent: No such file"),
    ("server", ["--port-file", "/nonexistent/port"], "argument --port-file: /nonexistent/port: no folder /nonexistent"),
    ("http_host", ["--idle", "nan"], "argument --idle: nan is not a finite number of seconds"),
    ("http_host", ["--max-time", "inf"], "argument --max-time: inf is not a finite number of seconds"),
    ("http_host", ["--port", "65536"], "argument --port: 65536 is not a whole number from 0 to 65535"),
    ("http_host", ["--script", "/nonexistent"], "--script: /nonexistent: No such file"),
    ("http_host", ["--script", "RULES"], "--script: RULES: status: 'abc' is not a whole number"),
    ("pay_service", ["--sign-key-file", "KEY", "--idle", "nan"], "argument --idle: nan is not a finite"),
    ("pay_service", ["--sign-key-file", "KEY", "--max-time=-inf"], "argument --max-time: -inf is not a finite"),
    ("pay_service", ["--sign-key-file", "/nonexistent"], "--sign-key-file: /nonexistent: No such file"),
    ("pay_service", ["--sign-key-file", "KEY", "--public-key-file", "KEY"], "--public-key-file: KEY: "),
    ("pay_service", ["--sign-key-file", "KEY", "--seed-orders", "1001:many"],
     "argument --seed-orders: 'many' is not a whole number"),
    ("pay_service", ["--sign-key-file", "KEY", "--seed-orders", "1001"], "argument --seed-orders: '1001' is not USER:COUNT"),
    ("pay_service", ["--sign-key-file", "KEY", "--script", "RULES"], "--script: RULES: status: 'abc'"),
    ("pay_service", ["--sign-key-file", "KEY", "--seed-order", "1001:7:0"],
     "argument --seed-order: '1001:7:0' is not USER:CHANNEL:STATUS:AGE"),
    ("pay_service", ["--sign-key-file", "KEY", "--seed-order", "1001:7:0:nan"],
     "argument --seed-order: nan is not a finite number of seconds"),
    ("pay_service", ["--sign-key-file", "KEY", "--seed-order", "1001:99:0:0"], "--seed-order: no channel 99"),
    ("pay_service", ["--sign-key-file", "KEY", "--backdate-orders", "inf"], "argument --backdate-orders: inf is not"),
    ("pay_service", ["--sign-key-file", "KEY", "--backdate-orders", "4000"], "--backdate-orders: 4000.0 is not 0 to"),
    ("pay_service", ["--sign-key-file", "KEY", "--calendar-offset", "1.5"],
     "argument --calendar-offset: '1.5' is not a whole number"),
    ("pay_service", ["--sign-key-file", "KEY", "--calendar-offset", "-86401"],
     "argument --calendar-offset: -86401 is not a whole number from -86400 to 86400"),
    ("pay_service", ["--sign-key-file", "KEY", "--calendar-offset", "86401"],
     "argument --calendar-offset: 86401 is not a whole number from -86400 to 86400"),
    ("server", ["--refuse-sit-down", "some"], "argument --refuse-sit-down: 'some' is not a whole number"),
    ("server", ["--refuse-table-info", "some:text"], "argument --refuse-table-info: 'some' is not a whole number"),
    ("server", ["--refuse-table-info", "-1"], "argument --refuse-table-info: -1 is not a whole number from 0 up"),
    ("server", ["--refuse-table-info", ":text"], "argument --refuse-table-info: '' is not a whole number"),
    ("server", ["--room-relogon", "seat-no-info:1"], "argument --room-relogon: 'seat-no-info:1' is not one of"),
    # A file that is not a regular file is refused at once: a FIFO would be waited on without end.
    ("play", ["--client", "x", "--world", "FIFO"], "--world: FIFO: not a regular file"),
    ("play", ["--client", "x", "--world", "FOLDER"], "--world: FOLDER: not a regular file"),
    ("server", ["--table-script", "FIFO"], "argument --table-script: FIFO: not a regular file"),
    ("http_host", ["--script", "FIFO"], "--script: FIFO: not a regular file"),
    ("http_host", ["--server-list", "FIFO"], "--server-list: FIFO: not a regular file"),
    ("http_host", ["--script", "DEEP"], "--script: DEEP: its JSON is nested too deep to read"),
    ("pay_service", ["--sign-key-file", "FIFO"], "--sign-key-file: FIFO: not a regular file"),
    ("pay_service", ["--sign-key-file", "KEY", "--public-key-file", "FIFO"], "--public-key-file: FIFO: not a regular file"),
    ("pay_service", ["--sign-key-file", "KEY", "--script", "FIFO"], "--script: FIFO: not a regular file"),
    ("pay_service", ["--sign-key-file", "KEY", "--script", "DEEP"], "--script: DEEP: its JSON is nested too deep"),
]

MAINS = {"play": play.main, "server": server.main, "http_host": http_host.main, "pay_service": pay_service.main}


class Taken(Exception):
    """A program took what it should have refused and was about to serve."""


def serve(*args, **kwargs):
    raise Taken()


class RefusalTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="world_refusals_")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.files = {"RULES": self.write("rules.json", '[{"path": "/x", "status": "abc"}]'),
                      "KEY": self.write("key", "0123456789abcdef0123456789abcdef"),
                      "DEEP": self.write("deep.json", "[" * 200000 + "]" * 200000),
                      "FIFO": os.path.join(self.folder, "fifo"), "FOLDER": self.folder}
        os.mkfifo(self.files["FIFO"])
        # Were a program to wait on the FIFO after all, a writer comes and goes, so that it reads an
        # empty file and the case fails rather than hangs.
        done = threading.Event()
        writer = threading.Thread(target=self.unblock, args=(self.files["FIFO"], done), daemon=True)
        writer.start()
        self.addCleanup(writer.join)
        self.addCleanup(done.set)
        # play.main takes over the stop signals; this process keeps its own.
        for stop in (signal.SIGINT, signal.SIGTERM):
            self.addCleanup(signal.signal, stop, signal.getsignal(stop))

    @staticmethod
    def unblock(fifo, done):
        while not done.wait(0.2):
            try:
                os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
            except OSError:  # no reader
                pass

    def write(self, name, content):
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write(content)
        return path

    def refusal(self, program, argv):
        """main()'s status and its standard error; nothing may start."""
        argv = [self.files.get(arg, arg) for arg in argv]
        errors = io.StringIO()
        # A value taken after all must not leave a server serving in this process.
        with contextlib.redirect_stderr(errors), contextlib.redirect_stdout(io.StringIO()), \
                mock.patch.object(http_host, "run", serve), mock.patch.object(server.asyncio, "run", serve):
            try:
                status = MAINS[program](argv)
            except Taken:
                status = "taken"
        return status, errors.getvalue()

    def assert_one_line(self, program, status, errors, expected):
        self.assertEqual(status, REFUSED, errors)
        self.assertEqual(errors.count("\n"), 1, errors)
        self.assertTrue(errors.startswith(program + ": "), errors)
        name = errors.split(": ")[1]
        self.assertEqual(errors.count(name + ": "), 1, "the name said twice: " + errors)
        for placeholder, path in self.files.items():
            expected = expected.replace(placeholder, path)
        self.assertIn(expected, errors)
        self.assertNotIn("Traceback", errors)

    def test_every_bad_value_is_refused_in_one_line_naming_it(self):
        for content, expected in WORLD_FILES:
            with self.subTest(world=content):
                world = self.write("world.json", content)
                status, errors = self.refusal("play", ["--client", "/bin/false", "--world", world,
                                                       "--log-dir", os.path.join(self.folder, "log")])
                self.assert_one_line("play", status, errors, expected)
                started = os.path.exists(os.path.join(self.folder, "log"))
                shutil.rmtree(os.path.join(self.folder, "log"), ignore_errors=True)  # the next case's own
                self.assertFalse(started, "the run started")
        for program, argv, expected in COMMAND_LINES:
            with self.subTest(program=program, argv=argv):
                status, errors = self.refusal(program, argv)
                self.assert_one_line(program, status, errors, expected)

    def test_the_programs_themselves_end_with_the_one_line_and_status_2(self):
        world = self.write("world.json", '{"room_relogon": "late:abc"}')
        runs = [
            ("play", [sys.executable, play.__file__, "--client", "/bin/false", "--world", world],
             "room_relogon: 'abc' is not a finite number of seconds"),
            ("server", [sys.executable, "-m", "world", "--service", "login", "--idle-timeout", "nan"],
             "argument --idle-timeout: nan is not a finite number of seconds"),
            ("http_host", [sys.executable, http_host.__file__, "--max-time", "inf"],
             "argument --max-time: inf is not a finite number of seconds"),
            ("pay_service", [sys.executable, pay_service.__file__, "--sign-key-file", self.files["KEY"],
                             "--seed-orders", "1001"], "argument --seed-orders: '1001' is not USER:COUNT"),
            # The runner with no client at all: one line of its own, status 2 from argparse's check.
            ("play", [sys.executable, play.__file__], "the following arguments are required: --client"),
        ]
        env = dict(os.environ, PYTHONPATH=os.path.dirname(TOOLS_WORLD), PYTHONDONTWRITEBYTECODE="1")
        for program, command, expected in runs:
            with self.subTest(command=command[1:]):
                run = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                     timeout=30)
                self.assertEqual(run.stdout, "")
                self.assert_one_line(program, run.returncode, run.stderr, expected)

    def test_a_port_another_program_holds_is_said_in_one_line(self):
        with socket.socket() as held:
            held.bind(("127.0.0.1", 0))
            held.listen()
            port = str(held.getsockname()[1])
            env = dict(os.environ, PYTHONPATH=os.path.dirname(TOOLS_WORLD), PYTHONDONTWRITEBYTECODE="1")
            for program, command in (("server", [sys.executable, "-m", "world", "--service", "login", "--port", port]),
                                     ("http_host", [sys.executable, http_host.__file__, "--port", port]),
                                     ("pay_service", [sys.executable, pay_service.__file__, "--port", port,
                                                      "--sign-key-file", self.files["KEY"]])):
                with self.subTest(program=program):
                    run = subprocess.run(command + ["--log", os.path.join(self.folder, "log")],
                                         env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30)
                    self.assertEqual(run.returncode, 1, run.stderr)
                    self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
                    self.assertTrue(run.stderr.startswith(program + ": could not listen: "), run.stderr)

    def test_a_hot_update_publishes_no_file_from_outside_the_pack(self):
        # A pack with one file of its own, a file and a folder that are links out of it, and a file
        # beside the pack; the published update may take only the pack's own file.
        resources = os.path.join(self.folder, "Resources")
        search = os.path.join(resources, "assets", "tarpo", "scene")
        os.makedirs(os.path.join(search, "vesk"))
        outside = os.path.join(self.folder, "outside")
        os.makedirs(outside)
        for path, content in ((os.path.join(search, "vesk", "bg0.start"), "pack"),
                              (os.path.join(search, "vesk", "bg3.start"), "old"),
                              (os.path.join(outside, "secret.txt"), "secret")):
            with open(path, "w") as f:
                f.write(content)
        os.symlink(os.path.join(outside, "secret.txt"), os.path.join(search, "vesk", "link.start"))
        os.symlink(outside, os.path.join(search, "linked"))
        http_root = os.path.join(self.folder, "http")
        os.makedirs(os.path.join(http_root, "hotupdate"))
        for manifest in ("version.manifest", "project.manifest"):
            self.write(os.path.join(http_root, "hotupdate", manifest), '{"version": "1.0.0"}')
        published = os.path.join(http_root, "hotupdate", "vesk", "bg3.start")
        cases = [("vesk/link.start", "hot_update.assets: vesk/bg3.start or vesk/link.start is not in the pack"),
                 ("linked/secret.txt", "hot_update.assets: vesk/bg3.start or linked/secret.txt is not in the pack"),
                 ("../../../../outside/secret.txt",
                  "hot_update.assets.vesk/bg3.start: '../../../../outside/secret.txt' is no plain relative name"),
                 ("vesk/bg0.start", None)]
        for source, refusal in cases:
            with self.subTest(source=source):
                update = {"version": "1.0.1", "assets": {"vesk/bg3.start": source}}
                if refusal is None:
                    play.publish_update(resources, http_root, update)
                    with open(published) as f:
                        self.assertEqual(f.read(), "pack")
                    continue
                with self.assertRaises(play.values.Refused) as refused:
                    play.publish_update(resources, http_root, update)
                self.assertEqual(str(refused.exception), refusal)
                self.assertFalse(os.path.exists(published))

    def test_values_in_range_are_taken(self):
        # What the checks take, at their bounds: the runner's world options and the servers' own.
        options = play.login_options({"silences": {"logon": 0, "room_logon": 2, "bank": {"400": 1}},
                                      "bank_answers": {"lost": {"400": 1}, "late": {"401": [0, 2], "402": 0.5}},
                                      "room_relogon": "seat-no-info", "table_options": ["--catch-factor", "1e3"]})
        args = server.parse_args(options + ["--port", "65535", "--idle-timeout", "0", "--account", "a:b:c:0"])
        self.assertEqual((args.silent_logon, args.silent_room_logon, args.silent_bank), (0, 2, [(400, 1)]))
        self.assertEqual((args.lost_bank_answer, args.late_bank_answer), ([(400, 1)], [(401, 0.0, 2), (402, 0.5, 1)]))
        self.assertEqual((args.room_relogon, args.catch_factor, args.port, args.idle_timeout),
                         ("seat-no-info", 1000.0, 65535, 0.0))
        self.assertEqual(server.parse_args(["--room-relogon", "late:0", "--refuse-sit-down", "2"]).room_relogon, "late:0")
        # A refusal's count, and its text up to the end (colons and all), or none.
        self.assertEqual(server.parse_args(["--refuse-table-info", "0", "--refuse-table-info", "2:房间:繁忙",
                                            "--refuse-table-info", "1:"]).refuse_table_info,
                         [(0, ""), (2, "房间:繁忙"), (1, "")])


if __name__ == "__main__":
    unittest.main()
