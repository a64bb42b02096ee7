"""The world over loopback: a client built from the wire module talks to a running World."""

import logging
import socket
import struct
import unittest

from world import server

from world.tests.support import DEADLINE_SECONDS, Client, RecordingHandler, WorldThread

class WorldOverLoopback(unittest.TestCase):
    def setUp(self):
        self.handler = RecordingHandler()
        server.log.addHandler(self.handler)
        server.log.setLevel(logging.INFO)
        self.addCleanup(server.log.removeHandler, self.handler)

    def test_echo_and_heartbeats(self):
        with WorldThread.echo(heartbeat_interval=0.05, idle_timeout=5, max_lifetime=20) as w:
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
        with WorldThread.echo(heartbeat_interval=0, idle_timeout=5, max_lifetime=20) as w:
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
                with WorldThread.echo(heartbeat_interval=0, **options) as w:
                    w.thread.join(DEADLINE_SECONDS)
                    self.assertFalse(w.thread.is_alive())
                self.assertIn(line, self.handler.lines)

if __name__ == "__main__":
    unittest.main()
