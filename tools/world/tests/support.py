"""Helpers of the world's tests: a world run in a background thread, a client from the wire module,
and the requests built byte by byte from their layouts (not through world.layouts)."""

import asyncio
import hashlib
import logging
import socket
import struct
import threading

from world import realm, server, wire

DEADLINE_SECONDS = 10.0


class RecordingHandler(logging.Handler):
    def __init__(self):
        super().__init__()
        self.lines = []

    def emit(self, record):
        self.lines.append(record.getMessage())


class WorldThread:
    """Runs a world in a background thread; the test talks to it with plain sockets."""

    def __init__(self, world):
        self.world = world
        self.ready = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.loop = None

    @classmethod
    def echo(cls, **options):
        """A world of the plain echo service, for tests of the packet layer itself."""
        return cls(server.World(server.EchoService, **options))

    def _run(self):
        async def serve():
            task = asyncio.ensure_future(self.world.serve())
            while self.world._server is None and not task.done():
                await asyncio.sleep(0.01)
            self.loop = asyncio.get_running_loop()
            self.ready.set()
            await task
        asyncio.run(serve())

    def __enter__(self):
        self.thread.start()
        self.ready.wait(DEADLINE_SECONDS)
        return self

    def call(self, function):
        """Runs `function` on the world's loop and returns once it has run, so that whatever the test
        sends afterwards reaches the world after it."""
        done = threading.Event()

        def run():
            try:
                function()
            finally:
                done.set()

        self.loop.call_soon_threadsafe(run)
        if not done.wait(DEADLINE_SECONDS):
            raise AssertionError("the world's loop did not run the call")

    def stop(self):
        if self.loop:
            self.loop.call_soon_threadsafe(self.world.stop, "test over")
        self.thread.join(DEADLINE_SECONDS)

    def __exit__(self, *exc):
        if self.thread.is_alive():
            self.stop()


def login_world(*accounts, silences=None):
    return realm.build_world(port=0, accounts=accounts, heartbeat_interval=0, idle_timeout=20,
                             max_lifetime=60, silences=silences)


class Client:
    """The client's side of one link, from the wire module's scrambler."""

    def __init__(self, port):
        self.sock = socket.create_connection((server.LOOPBACK, port), timeout=DEADLINE_SECONDS)
        self.out = wire.Scrambler()
        self.inp = wire.Scrambler()
        self.buffer = b""

    def send(self, main, sub, payload=b""):
        self.sock.sendall(self.out.scramble(main, sub, payload, with_key=(self.out.count == 0)))

    def receive(self):
        while True:
            if len(self.buffer) >= 4:
                size = struct.unpack_from("<H", self.buffer, 2)[0]
                if len(self.buffer) >= size:
                    raw, self.buffer = self.buffer[:size], self.buffer[size:]
                    return self.inp.unscramble(raw)
            chunk = self.sock.recv(4096)
            if not chunk:
                return None
            self.buffer += chunk

    def receive_until(self, main, sub):
        """Every message up to and including the first (main, sub)."""
        got = []
        while True:
            message = self.receive()
            if message is None:
                raise AssertionError("link closed before main=%d sub=%d; got %r" % (main, sub, got))
            got.append(message)
            if message[:2] == (main, sub):
                return got

    def close(self):
        self.sock.close()


def w16(text, size):
    data = text.encode("utf-16-le")
    return data + bytes(size - len(data))


def md5hex(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def text_at(payload, offset):
    raw = payload[offset:]
    raw = raw[:len(raw) // 2 * 2]
    return raw.decode("utf-16-le").split("\0", 1)[0]


# Requests, byte by byte.

def mobile_logon(account, password):
    return (struct.pack("<HIB", 2015, 0x060B0003, 0) + w16(md5hex(password), 66) + w16(account, 64)
            + bytes(90))


def register(account, password, bank_password):
    return (struct.pack("<HIB", 0, 0x060B0003, 16) + w16(password, 66) + w16(bank_password, 66) + bytes(3)
            + w16(account, 64) + w16(account, 64) + bytes(90))


def room_logon(user_id, password, chooser=True):
    return (struct.pack("<HIBHHI", 2015, 0x07000000, 16, 0 if chooser else 0x1000, 3, user_id)
            + w16(md5hex(password), 66) + bytes(66))


def game_option():
    return struct.pack("<BII", 0, 0x060B0003, 0x060B0003)


def sit_down(table, chair):
    return struct.pack("<HH", table, chair) + bytes(66)


def deposit(user_id, amount):
    return struct.pack("<Iq", user_id, amount) + bytes(66)


def withdraw(user_id, amount, bank_password):
    return struct.pack("<Iq", user_id, amount) + w16(md5hex(bank_password), 66) + bytes(66)


def change_bank_password(user_id, old, new):
    return struct.pack("<I", user_id) + w16(md5hex(new), 66) + w16(md5hex(old), 66)


def lookup(game_id):
    return b"\0" + w16(str(game_id), 64)


def transfer(user_id, amount, bank_password, game_id, nickname):
    return (struct.pack("<IBq", user_id, 0, amount) + w16(md5hex(bank_password), 66) + w16(str(game_id), 64)
            + bytes(64) + w16(nickname, 66))
