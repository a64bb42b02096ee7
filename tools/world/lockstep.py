"""The lockstep link: a test-only control connection on which a scripted client (fishclient
--lockstep PORT) moves the world's clock on frame by frame, so that the same script gives the same
frames however fast or loaded the machine is. The game's own links are not touched: the control link
is a connection of its own on 127.0.0.1, one line each way per frame.

Before it draws frame N the client sends
    frame N up PORT:SENT ... down PORT ...
naming its game links by their local port (the world sees it as the peer's port) with the bytes it
has written on each, and the links it has closed since the last line. The world waits until it has
taken and handled every byte named, accepted every link named and handled the end of every closed
one (and logs each closed one); then it moves its clock (clock.LockstepClock) on to frame N, which
runs the timers due by then, and answers
    ok PORT:WRITTEN[:end] ...
with the bytes it has handed to each named link in all (":end": it has closed the link). The client
reads no more and no less than that before it draws the frame. A wait longer than
SETTLE_TIMEOUT_SECONDS of wall time (a client that named a link the world never saw) is answered
"error TEXT" and logged.
"""

import asyncio
import logging
import os

from world import clock as world_clock

log = logging.getLogger("world")

LOOPBACK = "127.0.0.1"
SETTLE_TIMEOUT_SECONDS = 60.0
MAX_LINE_BYTES = 65536


class LockstepError(Exception):
    pass


def parse_frame_line(line):
    """(frame, {port: bytes sent}, [closed ports]) of a client's line; LockstepError when unusable."""
    words = line.split()
    if len(words) < 2 or words[0] != "frame" or not words[1].isdigit():
        raise LockstepError("not a frame line: %r" % line[:80])
    frame, up, down = int(words[1]), {}, []
    part = None
    try:
        for word in words[2:]:
            if word in ("up", "down"):
                part = word
            elif part == "up":
                port, sent = word.split(":")
                up[int(port)] = int(sent)
            elif part == "down":
                down.append(int(word))
            else:
                raise ValueError(word)
    except ValueError as why:
        raise LockstepError("unusable word in %r: %s" % (line[:80], why))
    return frame, up, down


class LockstepControl:
    """The world's end of the lockstep link; the world (server.World) runs on its clock."""

    def __init__(self, world, port_file):
        if not isinstance(world.clock, world_clock.LockstepClock):
            raise ValueError("a lockstep world needs a LockstepClock")
        self.world = world
        self.clock = world.clock
        self.port_file = port_file
        self.server = None
        self.port = None

    async def start(self):
        self.server = await asyncio.start_server(self._serve, LOOPBACK, 0)
        self.port = self.server.sockets[0].getsockname()[1]
        temp = self.port_file + ".tmp"
        with open(temp, "w") as f:
            f.write("%d\n" % self.port)
        os.replace(temp, self.port_file)
        log.info("lockstep control listening on %s:%d", LOOPBACK, self.port)

    def close(self):
        if self.server is not None:
            self.server.close()

    def session_of(self, port):
        """The newest session whose peer has this port, or None."""
        for session in reversed(self.world.sessions):
            if session.peer_port == port:
                return session
        return None

    def settled(self, up, down):
        for port, sent in up.items():
            session = self.session_of(port)
            if session is None or (session.bytes_read < sent and not session.finished):
                return False
        for port in down:
            session = self.session_of(port)
            if session is not None and not session.finished:
                return False
        return True

    async def step(self, line):
        frame, up, down = parse_frame_line(line)
        if not await self.world.wait_until(lambda: self.settled(up, down), SETTLE_TIMEOUT_SECONDS):
            waiting = [p for p, s in up.items() if not self.session_of(p) or self.session_of(p).bytes_read < s]
            raise LockstepError("frame %d: the world did not get the client's bytes (links %s)" % (frame, waiting))
        self.world.touch()
        for port in down:
            # What the client reported, so that a run's log shows its links' ends were waited for.
            log.info("lockstep frame %d: the client ended its link from port %d", frame, port)
        self.clock.advance_to(frame / world_clock.FRAMES_PER_SECOND)
        answer = []
        for port in up:
            session = self.session_of(port)
            answer.append("%d:%d%s" % (port, session.bytes_written, ":end" if session.closed else ""))
        return "ok " + " ".join(answer)

    async def _serve(self, reader, writer):
        log.info("lockstep client connected")
        try:
            while True:
                line = await reader.readline()
                if not line:
                    break
                if len(line) > MAX_LINE_BYTES:
                    raise LockstepError("line too long")
                try:
                    answer = await self.step(line.decode("ascii", "replace"))
                except LockstepError as why:
                    log.error("lockstep: %s", why)
                    answer = "error %s" % why
                writer.write((answer + "\n").encode("ascii"))
                await writer.drain()
        except (ConnectionError, OSError, asyncio.LimitOverrunError, ValueError) as error:
            log.warning("lockstep link failed: %s", error)
        finally:
            writer.close()
            log.info("lockstep client gone")
