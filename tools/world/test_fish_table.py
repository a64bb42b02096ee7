"""The fish table: prelude, fish from the seeded source, shots, catch claims, exchange and the test
hooks. Records are read back byte by byte here with struct at the layouts' offsets, not through
world.fish_layouts."""

import logging
import os
import struct
import tempfile
import unittest

from world import fish_table, room, server
from world.tests import support

CHAIR_NEAR = 2


class FakeSession:
    def __init__(self, name):
        self.name = name
        self.sent = []
        self.heartbeats = 0
        self.closed = None

    def send(self, main, sub, payload=b""):
        self.sent.append((main, sub, bytes(payload)))

    def send_heartbeat(self):
        """Sent as the real session sends it, numbered from 1; never echoed here."""
        self.heartbeats += 1
        self.send(0, 1, struct.pack("<I", self.heartbeats))
        return self.heartbeats

    def heartbeat_echoed(self, number):
        return False

    def close(self, reason):
        self.closed = reason

    def tag(self):
        return self.name

    def take(self, sub=None):
        got = [m for m in self.sent if sub is None or m[1] == sub]
        self.sent = [m for m in self.sent if not (sub is None or m[1] == sub)]
        return got


class Clock:
    def __init__(self):
        self.now = 100.0
        self.timers = []  # (when, callback), run by hand

    def __call__(self):
        return self.now

    def call_later(self, delay, callback):
        self.timers.append((self.now + delay, callback))


# Byte-level readers of the server's records.
def traces(payload):
    out = []
    for off in range(0, len(payload), 56):
        pts = struct.unpack_from("<12f", payload, off)
        kind, fish_id = struct.unpack_from("<Ii", payload, off + 48)
        out.append((list(zip(pts[::2], pts[1::2])), kind, fish_id))
    return out


def shot(payload):
    kind, bullet, chair, report, angle, multiple = struct.unpack_from("<iiHHfi", payload)
    return kind, bullet, chair, report, round(angle, 1), multiple, struct.unpack_from("<b", payload, 32)[0]


def catch(payload):
    energy, chair = struct.unpack_from("<fH", payload, 4)
    return chair, list(struct.unpack_from("<5i", payload, 10)), list(struct.unpack_from("<5q", payload, 30)), \
        struct.unpack_from("<i", payload, 70)[0]


# Requests byte by byte.
def fire(bullet, kind=0, multiple=10, mode=0, angle=15.0, check=None):
    body = struct.pack("<iifiiB", bullet, kind, angle, multiple, 0, mode)
    x = 0
    for b in body:
        x ^= b
    return body + bytes([x if check is None else check])


def catch_request(chair, fish_ids, bullet, kind=0, multiple=10, power=1, mode=0):
    ids = (list(fish_ids) + [-1] * 5)[:5]
    return struct.pack("<H5iiiiiB", chair, *ids, kind, bullet, multiple, power, mode)


def sweep_request(chair, fish_id, fish_kind, bullet, further, kind=0, multiple=10, mode=0):
    ids = list(further) + [0] * (270 - len(further))
    return (struct.pack("<Hiiiiii", chair, fish_id, fish_kind, kind, bullet, multiple, len(further))
            + struct.pack("<270i", *ids) + struct.pack("<B", mode))


class TableTest(unittest.TestCase):
    def setUp(self):
        self.handler = support.RecordingHandler()
        server.log.addHandler(self.handler)
        self.addCleanup(server.log.removeHandler, self.handler)
        server.log.setLevel(logging.INFO)
        self.clock = Clock()
        self.settings = fish_table.TableSettings(catch_factor=1000.0, trace_interval=2.0, resident_interval=0,
                                                 clock=self.clock)

    def make_room(self, settings=None):
        relay = fish_table.FishTableRelay(settings or self.settings)
        place = room.Room(None, "test", 1, relay)
        place.add_resident(9001, 900001, "resident", 0, 1)
        return place, relay

    def seat(self, place, relay, user_id, chair, table=0, gold=5000):
        session = FakeSession("player %d" % user_id)
        user = room.RoomUser(user_id, user_id + 1000, "p%d" % user_id, gold, session)
        user.table, user.chair, user.status = table, chair, room.STATUS_SIT
        place.users[user_id] = user
        self.request(relay, place, user, 18, b"")
        return user

    def request(self, relay, place, user, sub, payload):
        layout = relay.requests[(200, sub)]
        self.assertEqual(layout.problems(payload), [])
        relay.on_message(place, user, server_packet(sub, payload), layout.decode(payload))

    def refusals(self):
        return [line for line in self.handler.lines if "refused" in line]

    def test_prelude_and_traces_from_the_seed(self):
        def play(seed):
            settings = fish_table.TableSettings(seed=seed, clock=self.clock, resident_interval=0)
            place, relay = self.make_room(settings)
            user = self.seat(place, relay, 1, CHAIR_NEAR)
            for _ in range(3):
                relay.tick()
                self.clock.now += 2.0
            self.clock.now = 100.0
            return user.session.sent

        sent = play(7)
        self.assertEqual([m[1] for m in sent[:3]], [119, 113, 112])
        self.assertEqual(struct.unpack("<HH", sent[0][2]), (0, CHAIR_NEAR))
        info = sent[1][2]
        self.assertEqual(len(info), 312)
        self.assertEqual(list(info[:4]), [0, 1, 1, 0])  # the resident on chair 1, the player on 2
        self.assertEqual(info[4 + 64:4 + 64 + 16].decode("utf-16-le"), "resident")
        batches = [m[2] for m in sent if m[1] == 101]
        self.assertEqual(len(batches), 3)
        fish = [t for b in batches for t in traces(b)]
        self.assertEqual([f[2] for f in fish], list(range(1, 10)))
        for points, kind, _ in fish:
            self.assertLessEqual(kind, 16)
            self.assertTrue(points[0][0] < 0 or points[0][0] > 1280)
        self.assertEqual(play(7), sent)
        self.assertNotEqual(play(8), sent)

    def test_shots_are_relayed_to_the_others_only_and_checked(self):
        place, relay = self.make_room()
        me = self.seat(place, relay, 1, CHAIR_NEAR)
        other = self.seat(place, relay, 2, 3)
        self.request(relay, place, me, 12, b"\1")
        self.assertEqual(struct.unpack("<Hq8xq", me.session.take(102)[0][2]), (CHAIR_NEAR, 100, 4900))
        me.session.take()
        other.session.take()

        self.request(relay, place, me, 2, fire(1, angle=15.5))
        self.assertEqual(me.session.take(103), [])
        self.assertEqual([shot(m[2]) for m in other.session.take(103)], [(0, 1, CHAIR_NEAR, 0xFFFF, 15.5, 10, 0)])
        self.assertEqual(relay.tables[0].scores[CHAIR_NEAR], 90)

        cases = [
            ("check byte", fire(2, check=0x55)),
            ("special shot without", fire(3, kind=11, mode=1)),
            ("fire kind 11 with shot mode 0", fire(4, kind=11, mode=0)),
            ("already flying", fire(1)),
            ("triple-shot bullet of fire kind 3", fire(5, kind=3, mode=2)),
            ("below the shot's", fire(6, multiple=1000)),
            ("multiple 0", fire(7, multiple=0)),
        ]
        for why, payload in cases:
            with self.subTest(why):
                self.request(relay, place, me, 2, payload)
                self.assertIn(why, self.refusals()[-1])
                self.assertEqual(other.session.take(103), [])
        self.assertEqual(relay.tables[0].scores[CHAIR_NEAR], 90)

    def test_residents_shoot_and_catch(self):
        settings = fish_table.TableSettings(catch_factor=1000.0, trace_interval=1.0, resident_interval=1.0,
                                            clock=self.clock)
        place, relay = self.make_room(settings)
        me = self.seat(place, relay, 1, CHAIR_NEAR)  # the resident sits on chair 1 of table 0
        for _ in range(20):
            relay.tick()
            self.clock.now += 1.0
        shots = [shot(m[2]) for m in me.session.take(103)]
        self.assertGreater(len(shots), 10)
        self.assertTrue(all(s[2] == 1 and s[3] == 0xFFFF and s[5] == 10 for s in shots))
        self.assertTrue(all(100 <= s[4] <= 260 for s in shots))  # the far side aims down the screen
        catches = [catch(m[2]) for m in me.session.take(104)]
        self.assertTrue(catches)
        self.assertTrue(all(c[0] == 1 and c[2][0] > 0 for c in catches))

    def fish_near_and_far(self, relay, place, me):
        table = relay.tables[0]
        table.command("fish 3 near %d" % me.chair)
        table.command("fish 4 far %d" % me.chair)
        near, far = [traces(m[2])[0] for m in me.session.take(101)]
        return near[2], far[2]

    def test_catch_claims(self):
        place, relay = self.make_room()
        me = self.seat(place, relay, 1, CHAIR_NEAR)
        other = self.seat(place, relay, 2, 3)
        self.request(relay, place, me, 12, b"\1")
        near, far = self.fish_near_and_far(relay, place, me)
        other.session.take()
        for bullet in (1, 2, 3):
            self.request(relay, place, me, 2, fire(bullet))

        cases = [  # (request, refusal or None when paid)
            (catch_request(CHAIR_NEAR, [999], 1), "unknown fish 999"),
            (catch_request(CHAIR_NEAR, [near], 42), "bullet 42 of chair 2 was never seen"),
            (catch_request(CHAIR_NEAR, [far], 1), "fish %d beyond reach" % far),
            (catch_request(3, [near], 1), "bullet 1 of chair 3 was never seen"),
            (catch_request(CHAIR_NEAR, [near], 1, multiple=99), "multiple 99, the shot had 10"),
            (catch_request(CHAIR_NEAR, [near, near], 1), "fish ids repeat"),
            (catch_request(CHAIR_NEAR, [], 1), "no fish"),
            (catch_request(CHAIR_NEAR, [near], 1), None),
            (catch_request(CHAIR_NEAR, [near], 1), "bullet 1 of chair 2 was never seen"),  # spent
        ]
        for payload, refusal in cases:
            with self.subTest(refusal):
                before = len(self.refusals())
                self.request(relay, place, me, 3, payload)
                if refusal:
                    self.assertEqual(len(self.refusals()), before + 1)
                    self.assertIn(refusal, self.refusals()[-1])
                    self.assertEqual(me.session.take(104), [])
                else:
                    self.assertEqual(len(self.refusals()), before)
                    paid = [catch(m[2]) for m in me.session.take(104)]
                    self.assertEqual(paid, [(CHAIR_NEAR, [near, -1, -1, -1, -1], [4 * 10, 0, 0, 0, 0], 10)])
                    self.assertEqual([catch(m[2]) for m in other.session.take(104)], paid)
        # A claim that crossed the catch of its fish on the way is no fault of the client's: it
        # misses, pays nothing and spends its bullet.
        refused = len(self.refusals())
        self.request(relay, place, me, 3, catch_request(CHAIR_NEAR, [near], 2))
        self.assertEqual(len(self.refusals()), refused)
        self.assertIn("catch missed: chair 2 bullet 2: fish [%d] gone already" % near, self.handler.lines[-1])
        self.assertEqual(me.session.take(104), [])
        self.assertNotIn((CHAIR_NEAR, 2), relay.tables[0].bullets)
        # Time enough for the bullet to have crossed the table: the far fish is in reach.
        self.clock.now += 4.0
        self.request(relay, place, me, 3, catch_request(CHAIR_NEAR, [far], 3))
        self.assertEqual(catch(me.session.take(104)[0][2])[1][0], far)

    def claim(self, relay, place, me, payload, refusal):
        """Sends a catch claim; returns the catches paid, after checking the refusal (None: none)."""
        before = len(self.refusals())
        self.request(relay, place, me, 3, payload)
        if refusal:
            self.assertEqual(len(self.refusals()), before + 1)
            self.assertIn(refusal, self.refusals()[-1])
        else:
            self.assertEqual(len(self.refusals()), before)
        return [catch(m[2]) for m in me.session.take(104)]

    def test_ring_bullets_the_table_ordered_are_claimed_with_bullet_id_0(self):
        place, relay = self.make_room()
        me = self.seat(place, relay, 1, CHAIR_NEAR)
        self.request(relay, place, me, 12, b"\1")
        table = relay.tables[0]
        near, far = self.fish_near_and_far(relay, place, me)
        table.command("traces 1")
        other = traces(me.session.take(101)[0][2])[0][2]
        ring = dict(kind=10, multiple=20)
        # Neither shot nor ordered: bullet 0 is refused.
        self.assertEqual(self.claim(relay, place, me, catch_request(CHAIR_NEAR, [near], 0, **ring),
                                    "bullet 0 of chair 2 was never seen"), [])
        self.request(relay, place, me, 2, fire(1, multiple=20))  # the cannon's multiple is 20 now
        table.command("burst %d %d 2" % (CHAIR_NEAR, far))
        self.assertEqual(len(table.rings[CHAIR_NEAR]), 2)
        cases = [  # (request, refusal or None when paid)
            (catch_request(3, [far], 0, **ring), "bullet 0 of chair 3 was never seen"),
            (catch_request(CHAIR_NEAR, [far], 0, kind=10, multiple=10), "multiple 10, the shot had 20"),
            (catch_request(CHAIR_NEAR, [far], 0, multiple=20), "was fired as kind 10 mode 0"),
            # The ring starts on the far fish's path: the near fish is out of its reach at first.
            (catch_request(CHAIR_NEAR, [near], 0, **ring), "fish %d beyond reach" % near),
            (catch_request(CHAIR_NEAR, [far], 0, **ring), None),
        ]
        for payload, refusal in cases:
            with self.subTest(refusal):
                paid = self.claim(relay, place, me, payload, refusal)
                self.assertEqual(paid, [] if refusal else [(CHAIR_NEAR, [far, -1, -1, -1, -1], [5 * 20, 0, 0, 0, 0],
                                                            20)])
        self.clock.now += 4.0
        self.assertEqual(self.claim(relay, place, me, catch_request(CHAIR_NEAR, [other], 0, **ring), None)[0][1][0],
                         other)
        # Both ring bullets are spent; the shot's own bullet is still there.
        self.assertEqual(self.claim(relay, place, me, catch_request(CHAIR_NEAR, [near], 0, **ring),
                                    "bullet 0 of chair 2 was never seen"), [])
        self.assertEqual(list(table.bullets), [(CHAIR_NEAR, 1)])
        # A ring from a fish the table does not know brings no bullets.
        table.command("burst %d 999 6" % CHAIR_NEAR)
        self.assertEqual(table.rings[CHAIR_NEAR], [])
        # Two rings at once, from the near fish and from a far one: a claim is of the ring that
        # can have reached its fish.
        table.command("fish 4 far %d" % CHAIR_NEAR)
        far2 = traces(me.session.take(101)[0][2])[0][2]
        table.command("burst %d %d 1" % (CHAIR_NEAR, near))
        table.command("burst %d %d 1" % (CHAIR_NEAR, far2))
        self.assertEqual(self.claim(relay, place, me, catch_request(CHAIR_NEAR, [far2], 0, **ring), None)[0][1][0],
                         far2)
        self.assertEqual([b.origin for b in table.rings[CHAIR_NEAR]], [table.fish[near].path])

    def test_free_game_shots_cost_nothing_and_fly_as_special_mode_ones(self):
        place, relay = self.make_room()
        me = self.seat(place, relay, 1, CHAIR_NEAR)
        other = self.seat(place, relay, 2, 3)
        self.request(relay, place, me, 12, b"\1")
        table = relay.tables[0]
        near, _ = self.fish_near_and_far(relay, place, me)
        table.command("bonus %d 0" % CHAIR_NEAR)
        other.session.take()
        # The client sends its free shots as ordinary ones; a triple shot is one free shot.
        self.request(relay, place, me, 2, fire(1))
        self.request(relay, place, me, 2, fire(2, kind=9))
        self.request(relay, place, me, 2, fire(3, kind=9, mode=2))
        self.request(relay, place, me, 2, fire(4, kind=9, mode=2))
        self.assertEqual([shot(m[2])[6] for m in other.session.take(103)], [0, 0, 2, 2])
        self.assertEqual((table.scores[CHAIR_NEAR], table.free_shots[CHAIR_NEAR]), (100, 8))
        # Its bullets' hits come with shot mode 1, and only so.
        self.assertEqual(self.claim(relay, place, me, catch_request(CHAIR_NEAR, [near], 1),
                                    "bullet 1 was fired as kind 0 mode 1"), [])
        self.assertEqual(self.claim(relay, place, me, catch_request(CHAIR_NEAR, [near], 1, mode=1), None),
                         [(CHAIR_NEAR, [near, -1, -1, -1, -1], [4 * 10, 0, 0, 0, 0], 10)])
        self.assertEqual([table.bullets[(CHAIR_NEAR, b)].shot_mode for b in (3, 4)], [2, 2])
        # A free bullet's sweep is paid with its own multiple, not a special cannon's.
        table.command("fish 17 near %d" % CHAIR_NEAR)
        bomb = traces(me.session.take(101)[0][2])[0][2]
        self.request(relay, place, me, 4, sweep_request(CHAIR_NEAR, bomb, 17, 2, [], kind=9, multiple=10, mode=1))
        self.assertEqual(struct.unpack_from("<Hiq", me.session.take(108)[0][2], 8), (CHAIR_NEAR, bomb, 50 * 10))
        # Once the free shots are used up, shots cost again and fly as ordinary ones.
        for bullet in range(5, 13):
            self.request(relay, place, me, 2, fire(bullet))
        self.assertEqual((table.scores[CHAIR_NEAR], table.free_shots[CHAIR_NEAR]), (640, 0))
        self.request(relay, place, me, 2, fire(13))
        self.assertEqual(table.scores[CHAIR_NEAR], 630)
        self.assertEqual(table.bullets[(CHAIR_NEAR, 13)].shot_mode, 0)
        self.assertEqual(self.claim(relay, place, me, catch_request(CHAIR_NEAR, [near], 13, mode=1),
                                    "bullet 13 was fired as kind 0 mode 0"), [])

    def test_the_score_goes_back_into_gold_on_leaving_and_a_drop_closes_the_links(self):
        place, relay = self.make_room()
        me = self.seat(place, relay, 1, CHAIR_NEAR, gold=5000)
        self.request(relay, place, me, 12, b"\1")  # 100 gold for 100 score
        near, _ = self.fish_near_and_far(relay, place, me)
        self.request(relay, place, me, 2, fire(1))
        self.request(relay, place, me, 3, catch_request(CHAIR_NEAR, [near], 1))
        self.assertEqual(me.score, 4900)
        relay.tables[0].command("drop")
        self.assertEqual(me.session.closed, "dropped by the table")
        # Closed as the next shot falls due: just under the client's quickest pace after the next shot.
        me.session.closed = None
        relay.tables[0].command("drop-at-shot")
        self.assertEqual(self.clock.timers, [])
        self.request(relay, place, me, 2, fire(2))
        [(when, close)] = self.clock.timers
        self.assertAlmostEqual(when - self.clock.now, 0.24)
        self.assertIsNone(me.session.closed)
        close()
        self.assertEqual(me.session.closed, "dropped by the table as a shot falls due")
        relay.on_stand_up(place, me)
        self.assertEqual(me.score, 4900 + 100 - 2 * 10 + 40)  # the two shots' cost and the catch's win
        self.assertEqual(relay.tables[0].scores[CHAIR_NEAR], 0)

    def test_the_room_stands_the_tables_players_up(self):
        place, relay = self.make_room()
        me = self.seat(place, relay, 1, CHAIR_NEAR, gold=5000)
        self.request(relay, place, me, 12, b"\1")  # 100 gold for 100 score
        me.session.take()
        relay.tables[0].command("stand-up")
        # The player's own status is 1, at no table, told to everyone in the room, and a heartbeat right
        # behind it; his score went back into his gold and the table has no player left.
        self.assertEqual([(m[0], m[1], struct.unpack("<IHHB", m[2]) if m[0] == 3 else m[2])
                          for m in me.session.take()],
                         [(3, 102, (1, 0xFFFF, 0xFFFF, room.STATUS_FREE)), (0, 1, b"\1\0\0\0")])
        self.assertEqual((me.status, me.table, me.chair), (room.STATUS_FREE, 0xFFFF, 0xFFFF))
        self.assertEqual(me.score, 5000)
        self.assertEqual(relay.tables[0].players, {})

    def test_sweep_claims(self):
        place, relay = self.make_room()
        me = self.seat(place, relay, 1, CHAIR_NEAR)
        self.request(relay, place, me, 12, b"\1")
        table = relay.tables[0]
        table.command("fish 17 near %d" % CHAIR_NEAR)
        table.command("traces 4")
        sent = [traces(m[2]) for m in me.session.take(101)]
        bomb = sent[0][0][2]
        further = [t[2] for t in sent[1]]
        self.request(relay, place, me, 2, fire(1))
        self.request(relay, place, me, 2, fire(2))
        self.clock.now += 10.0  # every trace is in reach of the bullets by now
        self.request(relay, place, me, 4, sweep_request(CHAIR_NEAR, bomb, 17, 1, further + [777]))
        self.assertIn("unknown fish 777", self.refusals()[-1])
        self.request(relay, place, me, 4, sweep_request(CHAIR_NEAR, bomb, 17, 1, further))
        result = me.session.take(108)[0][2]
        self.assertEqual(len(result), 1110)
        chair, hit, total, count = struct.unpack_from("<Hiqi", result, 8)
        self.assertEqual((chair, hit, count), (CHAIR_NEAR, bomb, 4))
        multiples = sum(fish_table.KIND_MULTIPLES[t[1]] for t in sent[1])
        self.assertEqual(total, (50 + multiples) * 10)
        self.assertEqual(list(struct.unpack_from("<4i", result, 26)), further)
        # The bomb is gone: a second bullet's claim on it misses and is spent, nothing refused.
        refused = len(self.refusals())
        self.request(relay, place, me, 4, sweep_request(CHAIR_NEAR, bomb, 17, 2, []))
        self.assertEqual(len(self.refusals()), refused)
        self.assertIn("sweep missed: chair 2 bullet 2: fish %d gone already" % bomb, self.handler.lines[-1])
        self.assertEqual(me.session.take(108), [])
        self.assertEqual(relay.tables[0].bullets, {})

    def test_hooks_send_their_records(self):
        place, relay = self.make_room()
        me = self.seat(place, relay, 1, CHAIR_NEAR)
        table = relay.tables[0]
        me.session.take()
        cases = [  # command, sub, size, check of the payload
            ("formation 3", 110, 3014, lambda p: (struct.unpack_from("<5i", p)[0::4], p[3013]) == ((3, 48), 0)),
            ("formation 5", 110, 3014, lambda p: struct.unpack_from("<i", p, 16)[0] == 448),
            ("group 1", 110, 3014, lambda p: (struct.unpack_from("<ii", p)[1], p[3013]) == (1, 1)),
            ("background", 110, 3014, lambda p: struct.unpack_from("<ii", p, 8) == (1, 1)),
            ("bonus 2 1", 124, 176, lambda p: struct.unpack_from("<4i", p) == (2, 1, 5, 33)),
            ("bonus 3 0", 124, 176, lambda p: struct.unpack_from("<3i", p) == (3, 0, 10)),
            ("match 10 32", 129, 12, lambda p: struct.unpack("<3i", p)[0::2] == (10, 32)),
            ("match-result", 130, 64, lambda p: sorted(struct.unpack_from("<4i", p)) == [0, 1, 2, 3]),
            ("special 2 50", 125, 8, lambda p: struct.unpack("<ii", p) == (2, 50)),
            ("split 5", 126, 72, lambda p: struct.unpack_from("<ii", p, 64) == (5, 3)),
            ("burst 1 5 12", 127, 12, lambda p: struct.unpack("<3i", p) == (12, 5, 1)),
            ("school 4", 123, 132, lambda p: struct.unpack_from("<i", p, 124)[0] == 4),
            ("idle", 112, 0, lambda p: True),
        ]
        for command, sub, size, check in cases:
            with self.subTest(command):
                table.command(command)
                got = me.session.take()
                self.assertEqual([(m[1], len(m[2])) for m in got], [(sub, size)])
                self.assertTrue(check(got[0][2]))
        # The room turns the players away with a request failure, with a text or none.
        for command, text in (("request-failure 房间已关闭", "房间已关闭"), ("request-failure", "")):
            with self.subTest(command):
                table.command(command)
                got = me.session.take()
                self.assertEqual([m[:2] for m in got], [(3, 103)])
                self.assertEqual(got[0][2][4:].decode("utf-16-le").split("\0")[0], text)
        # A formation's second half of fish has the first half's kinds, as the client draws them.
        table.command("formation 1")
        payload = me.session.take(110)[0][2]
        kinds = struct.unpack_from("<116i", payload, 20)
        self.assertEqual(kinds[:58], kinds[58:])
        self.assertGreater(len(set(kinds)), 1)
        self.assertEqual([table.fish[i].kind for i in struct.unpack_from("<116i", payload, 20 + 4 * 374)], list(kinds))
        # The items of a bonus game can be claimed.
        table.command("bonus 2 3")
        items = struct.unpack_from("<5i", me.session.take(124)[0][2], 16)
        self.assertTrue(all(i in table.fish for i in items))
        for bad in ("formation 12", "bonus 4 1", "fish 1 under 2", "dance"):
            table.command(bad)
            self.assertEqual(me.session.take(), [])
            self.assertIn("command not carried out: " + bad, self.handler.lines[-1])

    def test_control_file_and_script(self):
        folder = tempfile.mkdtemp()
        control, script = os.path.join(folder, "control"), os.path.join(folder, "script")
        with open(script, "w") as f:
            f.write("# seconds after the first seat\n3 special 2 20\n1 idle\n")
        settings = fish_table.TableSettings(trace_interval=0, resident_interval=0, clock=self.clock,
                                            control=control, script=script)
        place, relay = self.make_room(settings)
        me = self.seat(place, relay, 1, CHAIR_NEAR)
        me.session.take()
        with open(control, "a") as f:
            f.write("match 5 32\nformation")  # the second line is not complete yet
        relay.tick()
        self.assertEqual([m[1] for m in me.session.take()], [129])
        with open(control, "a") as f:
            f.write(" 1\n")
        relay.tick()
        self.assertEqual([m[1] for m in me.session.take()], [110])
        for step, expected in ((1.0, [112]), (1.0, []), (1.0, [125])):
            self.clock.now += step
            relay.tick()
            self.assertEqual([m[1] for m in me.session.take()], expected)
        os.remove(control)
        os.remove(script)
        os.rmdir(folder)


def server_packet(sub, payload):
    from world.wire import Packet
    return Packet(200, sub, payload)


class TableOverTheWire(unittest.TestCase):
    def test_a_seated_client_gets_the_prelude_and_fish(self):
        world = support.login_world("tester:secret:bank:5000")
        with support.WorldThread(world):
            client = support.Client(world.realm.rooms[0].port)
            self.addCleanup(client.close)
            client.send(1, 2, support.room_logon(1001, "secret"))
            client.receive_until(1, 102)
            client.send(3, 3, support.sit_down(1, 2))
            client.send(100, 1, support.game_option())
            client.receive_until(200, 100)
            client.send(200, 18)
            got = client.receive_until(200, 101)
            subs = [m[1] for m in got if m[0] == 200]
            self.assertEqual(subs, [119, 113, 112, 101])
            self.assertEqual(len(got[-1][2]) % 56, 0)
            self.assertGreater(len(got[-1][2]), 0)


if __name__ == "__main__":
    unittest.main()
