"""The world over loopback: a client built from the wire module talks to a running World."""

import asyncio
import logging
import socket
import struct
import threading
import unittest

from world import server, wire

DEADLINE_SECONDS = 10.0


class RecordingHandler(logging.Handler):
    def __init__(self):
        super().__init__()
        self.lines = []

    def emit(self, record):
        self.lines.append(record.getMessage())


class WorldThread:
    """Runs a World in a background thread; the test talks to it with a plain socket."""

    def __init__(self, **options):
        self.world = server.World(server.EchoService, **options)
        self.ready = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)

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

    def stop(self):
        self.loop.call_soon_threadsafe(self.world.stop, "test over")
        self.thread.join(DEADLINE_SECONDS)

    def __exit__(self, *exc):
        if self.thread.is_alive():
            self.stop()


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


class WorldOverLoopback(unittest.TestCase):
    def setUp(self):
        self.handler = RecordingHandler()
        server.log.addHandler(self.handler)
        server.log.setLevel(logging.INFO)
        self.addCleanup(server.log.removeHandler, self.handler)

    def test_echo_and_heartbeats(self):
        with WorldThread(heartbeat_interval=0.05, idle_timeout=5, max_lifetime=20) as w:
            client = Client(w.world.port)
            client.send(7, 8, b"first")
            self.assertEqual(client.receive(), (7, 8, b"first"))
            echoed = 0
            while echoed < 2:
                main, sub, payload = client.receive()
                if (main, sub) == (0, 1):
                    client.send(0, 1, payload)
                    echoed += 1
            client.send(7, 9, bytes(range(64)))
            while True:
                reply = client.receive()
                if reply[:2] == (7, 9):
                    break
            self.assertEqual(reply[2], bytes(range(64)))
            client.sock.close()
            w.stop()
        lines = self.handler.lines
        self.assertTrue(any("world listening on 127.0.0.1:" in line for line in lines))
        self.assertTrue(any("recv main=7 sub=8 size=5 key=A55A3C96" in line for line in lines))
        self.assertGreaterEqual(sum("heartbeat echoed ok" in line for line in lines), 2)
        self.assertFalse(any("mismatch" in line or "wire error" in line for line in lines))

    def test_garbage_closes_the_link(self):
        with WorldThread(heartbeat_interval=0, idle_timeout=5, max_lifetime=20) as w:
            sock = socket.create_connection((server.LOOPBACK, w.world.port), timeout=DEADLINE_SECONDS)
            sock.sendall(struct.pack("<BBHHH", 1, 0, 3, 0, 0))
            self.assertEqual(sock.recv(16), b"")  # the world hung up
            sock.close()
        self.assertTrue(any("packet size 3 out of range" in line for line in self.handler.lines))

    def test_stops_by_itself(self):
        cases = [({"idle_timeout": 0.3, "max_lifetime": 20}, "world stopping: idle timeout"),
                 ({"idle_timeout": 20, "max_lifetime": 0.3}, "world stopping: max lifetime reached")]
        for options, line in cases:
            with self.subTest(line=line):
                with WorldThread(heartbeat_interval=0, **options) as w:
                    w.thread.join(DEADLINE_SECONDS)
                    self.assertFalse(w.thread.is_alive())
                self.assertIn(line, self.handler.lines)

if __name__ == "__main__":
    unittest.main()
