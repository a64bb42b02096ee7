"""The lockstep clock and link: game time moves only with the client's frame lines, timers fire in
time order at their own time, and the world answers a frame only after it has handled the bytes the
client names, with what it has written on each link."""

import os
import socket
import tempfile
import unittest

from world import clock, lockstep, server, wire
from world.tests.support import DEADLINE_SECONDS, Client, WorldThread


class LockstepClockTest(unittest.TestCase):
    def test_timers_fire_in_time_order_at_their_own_time_also_when_scheduled_by_a_timer(self):
        ticks = clock.LockstepClock()
        fired = []
        ticks.call_later(0.5, lambda: fired.append(("b", ticks())))
        ticks.call_later(0.2, lambda: (fired.append(("a", ticks())),
                                       ticks.call_later(0.1, lambda: fired.append(("a+", ticks())))))
        ticks.call_later(0.5, lambda: fired.append(("c", ticks())))
        ticks.call_later(2.0, lambda: fired.append(("late", ticks()))).cancel()
        ticks.advance_to(1.0)
        self.assertEqual(fired, [("a", 0.2), ("a+", 0.2 + 0.1), ("b", 0.5), ("c", 0.5)])
        self.assertEqual(ticks(), 1.0)
        ticks.advance_to(3.0)
        self.assertEqual(len(fired), 4)  # the cancelled timer never fires
        ticks.advance_to(2.0)
        self.assertEqual(ticks(), 3.0)  # time never goes back

    def test_frame_lines(self):
        self.assertEqual(lockstep.parse_frame_line("frame 7 up 4001:12 4002:0 down 3999\n"),
                         (7, {4001: 12, 4002: 0}, [3999]))
        self.assertEqual(lockstep.parse_frame_line("frame 1 up down"), (1, {}, []))
        for bad in ("", "frame x up", "frame 3 4001:2", "frame 3 up 4001", "go 3 up"):
            with self.assertRaises(lockstep.LockstepError, msg=bad):
                lockstep.parse_frame_line(bad)


class LockstepLinkTest(unittest.TestCase):
    def test_heartbeats_come_with_the_frames_and_answers_count_what_the_world_wrote(self):
        folder = tempfile.mkdtemp(prefix="world_lockstep_")
        port_file = os.path.join(folder, "lockstep.port")
        world = server.World(server.EchoService, heartbeat_interval=1.0, idle_timeout=10, max_lifetime=30,
                             lockstep_port_file=port_file)
        with WorldThread(world) as w:
            with open(port_file) as f:
                control = socket.create_connection((server.LOOPBACK, int(f.read())), timeout=DEADLINE_SECONDS)
            replies = control.makefile("r")

            def frame(number, up="", down=""):
                control.sendall(("frame %d up %s down %s\n" % (number, up, down)).encode())
                return replies.readline().split()

            client = Client(w.world.port)
            port = client.sock.getsockname()[1]
            sent = len(wire.Scrambler().scramble(7, 8, b"hello", with_key=True))
            client.send(7, 8, b"hello")
            # The answer waits for the world to take the 5-byte message, whose echo it counts.
            answer = frame(1, "%d:%d" % (port, sent))
            self.assertEqual(answer[0], "ok")
            echo = int(answer[1].split(":")[1])
            self.assertEqual(client.receive(), (7, 8, b"hello"))
            # No heartbeat in the 29 frames before one second of game time, however long they take.
            self.assertEqual(frame(29, "%d:%d" % (port, sent)), ["ok", "%d:%d" % (port, echo)])
            answer = frame(30, "%d:%d" % (port, sent))
            written = int(answer[1].split(":")[1])
            self.assertGreater(written, echo)
            main, sub, _ = client.receive()
            self.assertEqual((main, sub), (0, 1))
            # A link the client closed is waited for until the world has handled its end.
            client.close()
            self.assertEqual(frame(31, "", str(port)), ["ok"])
            self.assertTrue(w.world.lockstep.session_of(port).finished)
            control.close()
