"""The local world's TCP server: accepts client links on 127.0.0.1 and speaks the packet layer.

Each accepted link is a Session with its own scrambler state (wire.Link). The session logs every
packet it receives, sends the server's heartbeats and checks that the client echoes them, and hands
every other packet to a Service. A Service is what a server says (the echo service here; the login
and room servers grow from the same base). The World stops by itself after an idle time with no
traffic, after a maximum lifetime, or on SIGTERM/SIGINT.

Run:  /usr/bin/python3 -m world --port 0 --port-file PATH   (with tools/ on PYTHONPATH)
      /usr/bin/python3 -m world --service login --account NAME:PASSWORD   (login and room servers)
"""

import asyncio
import logging
import os
import signal
import struct
import sys
import time

from world import clock as world_clock
from world import values
from world import wire

LOOPBACK = "127.0.0.1"
LOGIN_PORT = 9301
LOG_PAYLOAD_BYTES = 64  # payload bytes shown per logged message
READ_CHUNK_BYTES = 65536
WATCHDOG_PERIOD_SECONDS = 0.1

log = logging.getLogger("world")


class Service:
    """What a server answers. Subclasses override the hooks; the base answers nothing."""

    name = "silent"

    def on_connect(self, session):
        pass

    def on_message(self, session, packet):
        pass

    def on_close(self, session):
        pass

    def shown_payload(self, packet):
        """The payload as the message log shows it; services blank out what must not be logged."""
        return packet.payload


class CheckedService(Service):
    """A service whose requests have layouts: each one is checked before it is handled, and a request
    that does not match its layout (or has none) is logged as a check failure and not handled."""

    requests = {}

    def layout_of(self, packet):
        return self.requests.get((packet.main, packet.sub))

    def shown_payload(self, packet):
        layout = self.layout_of(packet)
        if layout is None or len(packet.payload) != layout.size:
            return b"" if layout is None or any(f.secret for f in layout.fields) else packet.payload
        return layout.redacted(packet.payload)

    def on_message(self, session, packet):
        layout = self.layout_of(packet)
        if layout is None:
            session.check_failure("no layout for main=%d sub=%d (%d bytes)" % (packet.main, packet.sub,
                                                                              len(packet.payload)))
            return
        problems = layout.problems(packet.payload)
        for problem in problems:
            session.check_failure(problem)
        if not problems:
            self.handle(session, packet, layout.decode(packet.payload))

    def handle(self, session, packet, fields):
        pass


class EchoService(Service):
    """Sends every message back with the same commands and payload: proof that both ends agree."""

    name = "echo"

    def on_message(self, session, packet):
        session.send(packet.main, packet.sub, packet.payload)


SERVICES = {cls.name: cls for cls in (Service, EchoService)}


class Session:
    """One client link: framing, scrambling both ways, heartbeats and the message log."""

    def __init__(self, world, reader, writer, number):
        self.world = world
        self.reader = reader
        self.writer = writer
        self.number = number
        self.link = wire.Link()
        peer = writer.get_extra_info("peername")
        self.peer = "%s:%d" % (peer[0], peer[1]) if peer else "?"
        self.peer_port = peer[1] if peer else None
        # Bytes taken off the link and handled, and bytes handed to it: a lockstep run's measure.
        self.bytes_read = 0
        self.bytes_written = 0
        self.finished = False  # the session's end has been handled (the service's on_close ran)
        self._heartbeat = None
        self.heartbeats_sent = 0
        self.heartbeats_echoed = 0
        self._outstanding = []  # payloads of heartbeats not echoed yet, oldest first
        self._closed = False
        self.service = None
        self.account = None  # the logged-on player, once a logon succeeded

    def tag(self):
        return "link %d (%s)" % (self.number, self.peer)

    @property
    def closed(self):
        return self._closed

    def send(self, main, sub, payload=b""):
        if self._closed:
            return
        data = self.link.pack(main, sub, payload)
        log.info("%s send main=%d sub=%d size=%d", self.tag(), main, sub, len(payload))
        self.bytes_written += len(data)
        self.writer.write(data)

    def check_failure(self, problem):
        self.world.check_failures += 1
        log.error("%s check failure: %s", self.tag(), problem)

    def send_heartbeat(self):
        """Sends the next heartbeat and returns its number (its payload)."""
        payload = struct.pack("<I", self.heartbeats_sent + 1)
        self.heartbeats_sent += 1
        self._outstanding.append(payload)
        self.send(wire.MAIN_HEARTBEAT, wire.SUB_HEARTBEAT, payload)
        return self.heartbeats_sent

    def heartbeat_echoed(self, number):
        """True once the client has echoed heartbeat `number`: it has read everything sent before it."""
        return 0 < number <= self.heartbeats_sent and struct.pack("<I", number) not in self._outstanding

    def close(self, reason):
        if self._closed:
            return
        self._closed = True
        log.info("%s closed: %s", self.tag(), reason)
        self.writer.close()

    async def run(self, service):
        self.service = service
        log.info("%s accepted (%s)", self.tag(), service.name)
        service.on_connect(self)
        self._schedule_heartbeat()
        self.world.progressed()
        try:
            while not self._closed:
                data = await self.reader.read(READ_CHUNK_BYTES)
                if not data:
                    self.close("peer closed")
                    break
                self.world.touch()
                try:
                    packets = self.link.feed(data)
                except wire.WireError as error:
                    log.warning("%s wire error: %s", self.tag(), error)
                    self.close("wire error")
                    break
                for packet in packets:
                    self._received(service, packet)
                self.bytes_read += len(data)
                self.world.progressed()
                await self.writer.drain()
        except (ConnectionError, OSError) as error:
            self.close("socket error: %s" % error)
        finally:
            if self._heartbeat is not None:
                self._heartbeat.cancel()
            service.on_close(self)
            self.close("session over")
            log.info("%s heartbeats sent=%d echoed=%d", self.tag(), self.heartbeats_sent,
                     self.heartbeats_echoed)
            self.finished = True
            self.world.progressed()

    def _received(self, service, packet):
        payload = service.shown_payload(packet)
        shown = payload[:LOG_PAYLOAD_BYTES].hex(" ")
        more = " ..." if len(payload) > LOG_PAYLOAD_BYTES else ""
        key = " key=%08X" % packet.key if packet.key is not None else ""
        log.info("%s recv main=%d sub=%d size=%d%s payload=[%s%s]", self.tag(), packet.main,
                 packet.sub, len(packet.payload), key, shown, more)
        if packet.main == wire.MAIN_HEARTBEAT:
            if packet.sub == wire.SUB_HEARTBEAT:
                self._heartbeat_echo(packet.payload)
            return
        service.on_message(self, packet)

    def _heartbeat_echo(self, payload):
        if self._outstanding and self._outstanding[0] == payload:
            self._outstanding.pop(0)
            self.heartbeats_echoed += 1
            log.info("%s heartbeat echoed ok", self.tag())
        else:
            log.warning("%s heartbeat echo mismatch", self.tag())

    def _schedule_heartbeat(self):
        if self.world.heartbeat_interval > 0 and not self._closed:
            self._heartbeat = self.world.clock.call_later(self.world.heartbeat_interval, self._beat)

    def _beat(self):
        if not self._closed:
            self.send_heartbeat()
            self._schedule_heartbeat()


class Listener:
    """One listening port of the world and the service that answers there."""

    def __init__(self, service_factory, port=0):
        self.service_factory = service_factory
        self.port = port
        self.server = None


class World:
    """The listening servers with their self-stop rules: the first listener's port is the world's
    port; further listeners (room servers) are bound before it."""

    def __init__(self, service_factory, port=0, heartbeat_interval=5.0, idle_timeout=60.0,
                 max_lifetime=600.0, port_file=None, clock=None, lockstep_port_file=None):
        """`clock` is what every timer of the world runs on (clock.py; the machine's by default);
        `lockstep_port_file`: the world also listens for a lockstep client (lockstep.py) on a free
        port it writes there, and its clock (a LockstepClock) is then moved on by that client."""
        self.main = Listener(service_factory, port)
        self.clock = clock or (world_clock.LockstepClock() if lockstep_port_file else world_clock.REAL)
        self.lockstep = None
        if lockstep_port_file:
            from world import lockstep  # builds on this module
            self.lockstep = lockstep.LockstepControl(self, lockstep_port_file)
        self._progress = None
        self.extra = []
        self.heartbeat_interval = heartbeat_interval
        self.idle_timeout = idle_timeout
        self.max_lifetime = max_lifetime
        self.port_file = port_file
        self.sessions = []
        self.check_failures = 0
        self._started = time.monotonic()
        self._last_activity = self._started
        self._stop = None
        self._server = None
        self._count = 0
        self.on_stop = None  # called once the world has stopped serving, before its last log line

    @property
    def port(self):
        return self.main.port

    def add_listener(self, service_factory, port=0):
        listener = Listener(service_factory, port)
        self.extra.append(listener)
        return listener

    def touch(self):
        self._last_activity = time.monotonic()

    def progressed(self):
        """A session was accepted, handled what it read, or ended: wakes whoever waits on that."""
        if self._progress is not None:
            self._progress.set()

    async def wait_until(self, done, timeout):
        """Waits until done() is true, checked whenever a session made progress; False after
        `timeout` seconds of wall time."""
        deadline = time.monotonic() + timeout
        while True:
            self._progress.clear()
            if done():
                return True
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return False
            try:
                await asyncio.wait_for(self._progress.wait(), remaining)
            except asyncio.TimeoutError:
                return done()

    def stop(self, reason):
        if self._stop and not self._stop.is_set():
            log.info("world stopping: %s", reason)
            self._stop.set()

    async def _accept(self, listener, reader, writer):
        self._count += 1
        self.touch()
        session = Session(self, reader, writer, self._count)
        self.sessions.append(session)
        await session.run(listener.service_factory())
        self.touch()

    async def _bind(self, listener):
        async def accept(reader, writer):
            await self._accept(listener, reader, writer)

        listener.server = await asyncio.start_server(accept, LOOPBACK, listener.port)
        listener.port = listener.server.sockets[0].getsockname()[1]
        log.info("world listening on %s:%d", LOOPBACK, listener.port)

    async def serve(self):
        """Runs until a stop rule fires; returns the list of sessions it served."""
        self._stop = asyncio.Event()
        self._progress = asyncio.Event()
        if self.lockstep is not None:
            await self.lockstep.start()
        for listener in self.extra:
            await self._bind(listener)
        await self._bind(self.main)
        self._server = self.main.server
        if self.port_file:
            temp = self.port_file + ".tmp"
            with open(temp, "w") as f:
                f.write("%d\n" % self.port)
            os.replace(temp, self.port_file)
        watchdog = asyncio.ensure_future(self._watchdog())
        try:
            await self._stop.wait()
        finally:
            watchdog.cancel()
            listeners = [self.main] + self.extra
            for listener in listeners:
                listener.server.close()
            if self.lockstep is not None:
                self.lockstep.close()
            for session in self.sessions:
                session.close("world stopped")
            for listener in listeners:
                await listener.server.wait_closed()
            if self.on_stop is not None:
                self.on_stop()
            log.info("world stopped: check failures=%d", self.check_failures)
        return self.sessions

    async def _watchdog(self):
        while True:
            await asyncio.sleep(WATCHDOG_PERIOD_SECONDS)
            now = time.monotonic()
            if now - self._started > self.max_lifetime:
                self.stop("max lifetime reached")
            elif now - self._last_activity > self.idle_timeout:
                self.stop("idle timeout")


def parse_args(argv):
    from world import room  # the login server's world builds on this module
    parser = values.Parser(prog="server", description="Local game world on 127.0.0.1.")
    parser.add_argument("--port", type=values.option(values.port_text), default=None,
                        help="TCP port; 0 picks a free one (default: %d for the login server, else 0)"
                        % LOGIN_PORT)
    parser.add_argument("--port-file", type=values.option(values.writable_path),
                        help="write the bound port to this file")
    parser.add_argument("--service", choices=sorted(SERVICES) + ["login"], default="echo",
                        help="login: the login server with its room servers")
    parser.add_argument("--account", type=values.option(account_text), action="append", default=[],
                        help="login: an account NAME:PASSWORD[:BANKPASSWORD[:SCORE]] (repeatable)")
    parser.add_argument("--room-port", type=values.option(values.port_text), action="append", default=[],
                        help="login: the port of each room server in turn (default: free ports)")
    parser.add_argument("--heartbeat-interval", type=SECONDS, default=5.0,
                        help="seconds between heartbeats on each link; 0 sends none")
    parser.add_argument("--idle-timeout", type=SECONDS, default=60.0,
                        help="stop after this many seconds without traffic")
    parser.add_argument("--max-lifetime", type=SECONDS, default=600.0,
                        help="stop after this many seconds in any case")
    parser.add_argument("--log", help="append the message log to this file instead of stderr")
    parser.add_argument("--lockstep-port-file", type=values.option(values.writable_path),
                        help="run on game time that a lockstep client moves on (lockstep.py); the "
                             "control port is written to this file")
    parser.add_argument("--lockstep-time-file", type=values.option(values.writable_path),
                        help="with --lockstep-port-file: keep the game time in this file for the world's "
                             "other processes (clock.SharedClock)")
    silence = parser.add_argument_group("silences (login service): requests that get no answer at all")
    silence.add_argument("--silent-logon", type=COUNT, default=0, metavar="N",
                         help="the first N logons on the login server")
    silence.add_argument("--silent-room-logon", type=COUNT, default=0, metavar="N",
                         help="the first N room logons (the room accepts the link and says nothing)")
    silence.add_argument("--silent-room-logon-after", type=COUNT, default=0, metavar="K",
                         help="the room logons of --silent-room-logon are the N after the first K, which "
                              "are answered (K 1: a player who entered a room, lost the link and enters "
                              "again gets no answer)")
    silence.add_argument("--room-relogon", type=values.option(relogon_text), default="no-seat", metavar="MODE",
                         help="the room logon of a player whose room link went down at a table: no-seat "
                              "(he left the table with the link; the default), or, his seat kept while he "
                              "is away: seat (he is back at it), seat-no-info (back at it, but the table "
                              "never names the seat to his client again), late:SECONDS (back at it, "
                              "answered SECONDS later on the world's clock), close (the link of his every "
                              "logon is closed unanswered), refuse (refused with an empty text)")
    silence.add_argument("--refuse-sit-down", type=values.option(values.whole_text), default=0, metavar="N",
                         help="the first N sit-downs are refused with a request failure whose text is empty")
    silence.add_argument("--refuse-table-info", type=values.option(refusal_text), action="append", default=[],
                         metavar="N[:TEXT]",
                         help="the next N table-information requests (the table chooser's) are answered with "
                              "a request failure with TEXT, or none (repeatable: each after the one before)")
    silence.add_argument("--take-out-at-chooser", choices=room.CHOOSER_TAKE_OUTS, metavar="WHEN",
                         help="the next player at a table chooser is taken out of the room (his own status 1), "
                              "once: leave (the answer to his leave, which his client sends after a refused "
                              "request) or unprompted (right after his first table information is answered)")
    silence.add_argument("--silent-bank", type=values.option(sub_count_text), action="append", default=[],
                         metavar="SUB[:N]",
                         help="the first N (default 1) bank requests of sub command SUB, on either "
                              "server; they are not carried out either (repeatable)")
    silence.add_argument("--lost-bank-answer", type=values.option(sub_count_text), action="append", default=[],
                         metavar="SUB[:N]",
                         help="the first N (default 1) bank requests of sub command SUB are carried out "
                              "and their answers never sent (repeatable)")
    silence.add_argument("--late-bank-answer", type=values.option(late_answer_text), action="append", default=[],
                         metavar="SUB:SECONDS[:N]",
                         help="the first N (default 1) bank requests of sub command SUB are carried out "
                              "and answered SECONDS later, on the world's clock (repeatable)")
    add_table_options(parser.add_argument_group("fish tables (login service)"))
    return parser.parse_args(argv)


def parse_table_args(argv):
    """The fish tables' options alone (a world file's "table_options"): any other option is refused
    as unknown, and so is an abbreviation, which the whole command line might read as another."""
    parser = values.Parser(prog="server", allow_abbrev=False)
    add_table_options(parser)
    return parser.parse_args(argv)


def add_table_options(table):
    table.add_argument("--seed", type=int, default=2015, help="seed of the tables' random sources")
    table.add_argument("--catch-factor", type=values.option(values.number_text), default=3.0,
                       help="a valid catch pays with chance FACTOR / the fish's multiple (at most 1)")
    table.add_argument("--trace-interval", type=SECONDS, default=2.0,
                       help="seconds between batches of fish traces; 0 sends them only on command")
    table.add_argument("--resident-interval", type=SECONDS, default=1.5,
                       help="seconds between the resident players' shots; 0 for none")
    table.add_argument("--table-control", help="a file whose appended lines are table commands, run at once")
    table.add_argument("--table-script", type=values.option(values.readable_file),
                       help="a file of 'SECONDS COMMAND' lines each table runs after its first seat")


# The types of the options: each refuses a bad value in one line (values.py).
SECONDS = values.option(values.seconds_text)
COUNT = values.option(values.whole_text)


def account_text(text, name):
    """NAME:PASSWORD[:BANKPASSWORD[:SCORE]], checked (accounts.parse_account)."""
    from world import accounts  # the login server's world builds on this module
    values.text(text, name)
    try:
        accounts.parse_account(text)
    except ValueError as refused:
        raise values.Refused(name, str(refused)) from None
    return text


def sub_count_text(text, name):
    """SUB[:N] (N 1 when not given): a bank request's sub command and a count, as a pair."""
    parts = values.parts_text(text, name, "SUB[:N]", 1, 2)
    return (values.whole_text(parts[0], name, 0, 65535),
            values.whole_text(parts[1], name) if len(parts) > 1 else 1)


def late_answer_text(text, name):
    """SUB:SECONDS[:N] (N 1 when not given): sub command, delay and count."""
    parts = values.parts_text(text, name, "SUB:SECONDS[:N]", 2, 3)
    return (values.whole_text(parts[0], name, 0, 65535), values.seconds_text(parts[1], name),
            values.whole_text(parts[2], name) if len(parts) > 2 else 1)


def refusal_text(text, name):
    """N[:TEXT]: how many requests a refusal answers and its text ("" none), as a pair."""
    count, _, said = values.text(text, name).partition(":")
    return values.whole_text(count, name), said


def relogon_text(text, name):
    """A room's answer to a player whose link went down at a table (room.RELOGON_MODES): the mode,
    and for "late" its finite, non-negative SECONDS after a colon."""
    from world import room  # the login server's world builds on this module
    mode, colon, seconds = values.text(text, name).partition(":")
    if mode not in room.RELOGON_MODES or (mode == "late") != bool(colon):
        raise values.Refused(name, "%r is not one of %s or late:SECONDS"
                             % (text, ", ".join(m for m in room.RELOGON_MODES if m != "late")))
    if colon:
        values.seconds_text(seconds, name)
    return text


def silences_of(args):
    """The requests the options leave unanswered, as the realm counts them."""
    silences = {"logon": args.silent_logon,
                "room logon": (args.silent_room_logon_after, args.silent_room_logon)}
    for sub, count in args.silent_bank:
        silences["bank %d" % sub] = count
    return silences


def bank_answers_of(args):
    """The bank answers the options lose or delay (bank.AnswerFaults)."""
    from world import bank  # the login server's world builds on this module
    faults = bank.AnswerFaults()
    for sub, count in args.lost_bank_answer:
        faults.add(sub, "lost", count)
    for sub, seconds, count in args.late_bank_answer:
        faults.add(sub, "late", count, seconds)
    return faults


def main(argv=None):
    try:
        args = parse_args(sys.argv[1:] if argv is None else argv)
        handler = logging.FileHandler(args.log) if args.log else logging.StreamHandler(sys.stderr)
    except values.Refused as refused:
        return values.refuse("server", refused)
    except OSError as error:
        return values.refuse("server", values.Refused("--log", "%s: %s" % (args.log, error.strerror)))
    handler.setFormatter(logging.Formatter("%(asctime)s %(levelname)s %(message)s"))
    log.addHandler(handler)
    log.setLevel(logging.INFO)
    clock = (world_clock.LockstepClock(share_path=args.lockstep_time_file) if args.lockstep_port_file
             else world_clock.REAL)
    options = dict(heartbeat_interval=args.heartbeat_interval, idle_timeout=args.idle_timeout, clock=clock,
                   max_lifetime=args.max_lifetime, port_file=args.port_file,
                   lockstep_port_file=args.lockstep_port_file)
    if args.service == "login":
        bank_answers = bank_answers_of(args)
        from world import fish_table, realm  # the login server's world builds on this module
        table = fish_table.TableSettings(seed=args.seed, catch_factor=args.catch_factor,
                                         trace_interval=args.trace_interval,
                                         resident_interval=args.resident_interval, control=args.table_control,
                                         script=args.table_script, clock=clock)
        world = realm.build_world(port=LOGIN_PORT if args.port is None else args.port,
                                  accounts=args.account, room_ports=args.room_port, table=table,
                                  silences=silences_of(args), bank_answers=bank_answers,
                                  relogon=args.room_relogon, sit_down_refusals=args.refuse_sit_down,
                                  table_info_refusals=args.refuse_table_info,
                                  chooser_take_out=args.take_out_at_chooser,
                                  **options)
    else:
        world = World(SERVICES[args.service], port=args.port or 0, **options)

    async def run():
        loop = asyncio.get_running_loop()
        for sig in (signal.SIGTERM, signal.SIGINT):
            loop.add_signal_handler(sig, world.stop, "signal %d" % sig)
        await world.serve()

    try:
        asyncio.run(run())
    except OSError as error:  # a port taken by another program
        sys.stderr.write("server: could not listen: %s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
