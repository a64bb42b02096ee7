"""A room server's answers: room logon, configuration, users and seats, the bank on main 5 and the
relay of the game's messages."""

import struct
import unittest

from world import server
from world.tests import support
from world.tests.support import Client, WorldThread


def statuses(messages):
    return [struct.unpack("<IHHB", m[2]) for m in messages if m[:2] == (3, 102)]


def users_in(messages):
    return {struct.unpack_from("<I", m[2], 4)[0]: struct.unpack_from("<HHB", m[2], 16)
            for m in messages if m[:2] == (3, 100)}


class RoomServer(unittest.TestCase):
    def setUp(self):
        self.handler = support.RecordingHandler()
        server.log.addHandler(self.handler)
        self.addCleanup(server.log.removeHandler, self.handler)
        server.log.setLevel("INFO")
        self.world = WorldThread(support.login_world("tester:secret:bank:5000", "other:pw"))
        self.world.__enter__()
        self.addCleanup(self.world.__exit__)
        self.room = self.world.world.realm.rooms[0]

    def enter(self, user_id=1001, password="secret", chooser=True):
        client = Client(self.room.port)
        self.addCleanup(client.close)
        client.send(1, 2, support.room_logon(user_id, password, chooser))
        return client

    def seated(self):
        """A client entered, seated at table 1, chair 2, with the table's configuration answered."""
        client = self.enter()
        client.receive_until(1, 102)
        client.send(3, 3, support.sit_down(1, 2))
        client.send(100, 1, support.game_option())
        client.receive_until(200, 100)
        client.send(200, 18)
        client.receive_until(200, 119)
        return client

    def assertNoCheckFailure(self):
        self.assertFalse([line for line in self.handler.lines if "check failure:" in line])

    def test_logon_in_chooser_mode(self):
        got = self.enter().receive_until(1, 102)
        kinds = [m[:2] for m in got]
        self.assertEqual(kinds[:3], [(1, 100), (2, 101), (2, 103)])
        self.assertEqual(struct.unpack_from("<H", got[1][2])[0], 8)
        self.assertEqual(len(got[1][2]), 10)
        self.assertEqual(users_in(got), {1001: (0xFFFF, 0xFFFF, 1), 9001: (0, 1, 2), 9002: (2, 0, 2)})
        self.assertNoCheckFailure()

    def test_a_silenced_room_logon_gets_no_answer(self):
        self.world.world.realm.silences["room logon"] = 1
        client = self.enter()
        # The link stays; the first answer on it is the second logon's.
        client.send(1, 2, support.room_logon(1001, "secret", True))
        self.assertEqual(client.receive_until(1, 102)[0][:2], (1, 100))
        self.assertTrue(any("room logon silenced: no answer (user 1001)" in line for line in self.handler.lines))
        self.assertNoCheckFailure()

    def test_a_room_logon_silenced_after_the_first_gets_no_answer(self):
        self.world.world.realm.silences["room logon"] = (1, 1)
        self.enter().receive_until(1, 102)
        # The second logon (a player entering again) gets no answer; the third is answered.
        client = self.enter()
        client.send(1, 2, support.room_logon(1001, "secret", True))
        self.assertEqual(client.receive_until(1, 102)[0][:2], (1, 100))
        self.assertEqual(sum("room logon silenced: no answer (user 1001)" in line for line in self.handler.lines), 1)
        self.assertNoCheckFailure()

    def test_wrong_password_is_refused(self):
        got = self.enter(password="wrong").receive_until(1, 101)
        self.assertEqual(support.text_at(got[-1][2], 4), "房间登录失败")

    def test_sit_down_game_configuration_and_stand_up(self):
        client = self.enter()
        client.receive_until(1, 102)
        client.send(3, 3, support.sit_down(0, 1))  # a resident's seat
        failure = client.receive_until(3, 103)[-1]
        self.assertEqual(support.text_at(failure[2], 4), "座位已有人")
        client.send(3, 4, bytes([0, 0, 0, 0, 1]))  # as the client answers a failure: nothing to do

        client.send(3, 3, support.sit_down(1, 2))
        client.send(3, 1, bytes(13))
        client.send(100, 1, support.game_option())
        got = client.receive_until(200, 100)
        self.assertEqual(statuses(got), [(1001, 1, 2, 2)])
        self.assertEqual(len(got[-1][2]), 1061)
        client.send(100, 1, support.game_option())  # the second option sends no second configuration
        client.send(200, 18)
        client.send(3, 4, bytes([0, 0, 0, 0, 1]))
        got = client.receive_until(3, 102)
        self.assertEqual(statuses(got), [(1001, 0xFFFF, 0xFFFF, 1)])
        self.assertFalse([m for m in got if m[:2] == (200, 100)])
        self.assertIn("game configuration answered", " ".join(self.handler.lines))
        self.assertNoCheckFailure()

    def test_no_game_record_follows_the_players_own_leave(self):
        client = self.seated()
        client.send(3, 4, bytes([0, 0, 0, 0, 1]))  # the leave that answers a request failure
        client.receive_until(3, 102)
        client.send(200, 2, bytes(22))
        client.send(100, 1, support.game_option())
        # Seated again, the game's records are the new seat's.
        client.send(3, 3, support.sit_down(1, 2))
        client.send(100, 1, support.game_option())
        client.receive_until(200, 100)
        failures = [line for line in self.handler.lines if "check failure:" in line]
        self.assertEqual(len(failures), 2, failures)
        self.assertIn("main=200 sub=2 after the player's own leave", failures[0])
        self.assertIn("main=100 sub=1 after the player's own leave", failures[1])

    def test_a_sit_down_refused_with_an_empty_text(self):
        self.world.world.realm.sit_down_refusals = 1
        client = self.enter()
        client.receive_until(1, 102)
        client.send(3, 3, support.sit_down(1, 2))
        self.assertEqual(support.text_at(client.receive_until(3, 103)[-1][2], 4), "")
        client.send(3, 3, support.sit_down(1, 2))  # the next one is taken
        self.assertEqual(statuses(client.receive_until(3, 102)), [(1001, 1, 2, 2)])
        self.assertNoCheckFailure()

    def test_table_information_refused_as_the_realm_says(self):
        # Two refusals in order, the first with a text, the second without; then the answers again.
        self.world.world.realm.table_info_refusals = ["房间繁忙", ""]
        client = self.enter()
        client.receive_until(1, 102)
        for text in ("房间繁忙", ""):
            client.send(3, 9, struct.pack("<HHH", 0xFFFF, 0, 0))
            failure = client.receive_until(3, 103)[-1]
            self.assertEqual(struct.unpack_from("<I", failure[2])[0], 4)
            self.assertEqual(support.text_at(failure[2], 4), text)
        client.send(3, 9, struct.pack("<HHH", 0xFFFF, 0, 0))
        self.assertEqual(users_in(client.receive_until(3, 100)), {9001: (0, 1, 2)})
        self.assertNoCheckFailure()

    def test_a_player_at_the_chooser_is_taken_out_of_the_room_once_as_the_realm_says(self):
        refused_info = struct.pack("<HHH", 0xFFFF, 0, 0)
        for when in ("leave", "unprompted"):
            with self.subTest(when=when):
                self.world.world.realm.chooser_take_out = when
                self.world.world.realm.table_info_refusals = [""] if when == "leave" else []
                client = self.enter()
                client.receive_until(1, 102)
                client.send(3, 9, refused_info)
                if when == "leave":
                    client.receive_until(3, 103)
                    client.send(3, 4, bytes([0, 0, 0, 0, 1]))  # the leave after a refused request
                self.assertEqual(statuses(client.receive_until(3, 102)), [(1001, 0xFFFF, 0xFFFF, 1)])
                self.assertIsNone(self.world.world.realm.chooser_take_out)
                client.close()
        # Only once: the next player's leave and table information are answered as ever.
        client = self.enter()
        client.receive_until(1, 102)
        client.send(3, 4, bytes([0, 0, 0, 0, 1]))
        client.send(3, 9, refused_info)
        client.send(3, 3, support.sit_down(7, 3))  # a mark to stop reading at
        got = client.receive_until(3, 102)
        self.assertEqual(users_in(got), {9001: (0, 1, 2), 9002: (2, 0, 2)})
        self.assertEqual(statuses(got), [(1001, 7, 3, 2)])
        self.assertEqual(len([line for line in self.handler.lines if "taken out of the room" in line]), 2)
        self.assertNoCheckFailure()

    def test_the_game_stand_up_names_the_own_seat(self):
        client = self.enter()
        client.receive_until(1, 102)
        client.send(3, 3, support.sit_down(1, 2))
        client.receive_until(3, 102)
        client.send(3, 4, bytes([1, 0, 3, 0, 1]))  # another chair: refused, still seated
        client.send(3, 4, bytes([1, 0, 2, 0, 1]))
        got = client.receive_until(3, 102)
        self.assertEqual(statuses(got), [(1001, 0xFFFF, 0xFFFF, 1)])
        failures = [line for line in self.handler.lines if "check failure:" in line]
        self.assertEqual(len(failures), 1, failures)
        self.assertIn("seat 1/3 is not the player's (1/2)", failures[0])

    def test_seated_by_the_server_without_chooser(self):
        got = self.enter(chooser=False).receive_until(3, 102)
        self.assertEqual(statuses(got), [(1001, 0, 0, 2)])

    def test_table_and_seat_queries(self):
        client = self.enter()
        client.receive_until(1, 102)
        client.send(3, 9, struct.pack("<HHH", 0xFFFF, 0, 1))  # tables 1 to 3
        client.send(3, 11, struct.pack("<HH", 0, 1))
        client.send(3, 3, support.sit_down(7, 3))  # a mark to stop reading at
        got = client.receive_until(3, 102)
        self.assertEqual([struct.unpack_from("<I", m[2], 4)[0] for m in got if m[:2] == (3, 100)],
                         [9002, 9001])

    def test_others_see_arrivals_seats_and_departures(self):
        first = self.enter()
        first.receive_until(1, 102)
        second = self.enter(user_id=1002, password="pw")
        second.receive_until(1, 102)
        self.assertIn(1002, users_in(first.receive_until(3, 100)))
        second.send(3, 3, support.sit_down(4, 0))
        self.assertEqual(statuses(first.receive_until(3, 102)), [(1002, 4, 0, 2)])
        second.close()
        self.assertEqual(statuses(first.receive_until(3, 102)), [(1002, 4, 0, 0)])

    def test_bank_replies_on_main_5(self):
        self.world.world.realm.accounts.by_user_id(1001).score = 500000  # enough for a transfer
        client = self.enter()
        client.receive_until(1, 102)
        cases = [
            (404, struct.pack("<I", 1001), 100, lambda p: struct.unpack_from("<qq", p, 7), (500000, 0)),
            (400, support.deposit(1001, 200000), 101, lambda p: struct.unpack_from("<qq", p, 1), (300000, 200000)),
            (401, support.withdraw(1001, 10000, "bank"), 101, lambda p: struct.unpack_from("<qq", p, 1),
             (310000, 190000)),
            (401, support.withdraw(1001, 100, "nope"), 102, lambda p: support.text_at(p, 5), "银行密码错误"),
            (407, support.lookup(100002), 102, lambda p: support.text_at(p, 5), "请在大厅查询"),
            # The least transfer is the client's: one gold less is refused.
            (402, support.transfer(1001, 99999, "bank", 100002, "other"), 102,
             lambda p: support.text_at(p, 5), "转账金额无效"),
            (402, support.transfer(1001, 100000, "bank", 100002, "other"), 101,
             lambda p: struct.unpack_from("<qq", p, 1), (310000, 90000)),
            (102, support.change_bank_password(1001, "bank", "bank2"), 101, lambda p: len(p), 17),
        ]
        for sub, payload, reply_sub, read, expected in cases:
            with self.subTest(sub=sub):
                client.send(3, sub, payload)
                reply = client.receive_until(5, reply_sub)[-1]
                self.assertEqual(read(reply[2]), expected)
        self.assertNoCheckFailure()

    def test_requests_before_logon_and_unknown_game_messages_fail_the_check(self):
        client = Client(self.room.port)
        self.addCleanup(client.close)
        client.send(3, 3, support.sit_down(1, 1))
        client.send(1, 2, support.room_logon(1001, "secret"))
        client.receive_until(1, 102)
        client.send(200, 77, b"\1\2")
        client.send(3, 3, support.sit_down(1, 1))
        client.receive_until(3, 102)
        failures = [line for line in self.handler.lines if "check failure:" in line]
        self.assertEqual(len(failures), 2, failures)
        self.assertIn("before the room logon", failures[0])
        self.assertIn("no layout for main=200 sub=77", failures[1])

    def test_a_player_whose_link_went_down_at_a_table_logs_on_again_as_the_realm_says(self):
        def own_seat(got):
            return users_in(got)[1001][:2]

        # No seat kept (the default): back at no table.
        self.seated().close()  # seated, then the link dropped
        self.assertEqual(own_seat(self.enter().receive_until(1, 102)), (0xFFFF, 0xFFFF))
        # The seat kept: back at it, and the table names it again; late, the same after a wait in
        # which a shot is a check failure. Each link closed leaves the player away again.
        self.world.world.realm.relogon = "seat"
        self.seated().close()
        for mode in ("seat", "late:0.3"):
            with self.subTest(mode=mode):
                self.world.world.realm.relogon = mode
                client = self.enter()
                if mode != "seat":
                    client.send(200, 2, bytes(22))
                got = client.receive_until(1, 102)
                self.assertEqual(own_seat(got), (1, 2))
                self.assertEqual(struct.unpack("<HH", client.receive_until(200, 119)[-1][2]), (1, 2))
                client.close()
        failures = [line for line in self.handler.lines if "check failure:" in line]
        self.assertEqual(len(failures), 1, failures)
        self.assertIn("main=200 sub=2 before the room logon was answered", failures[0])
        # Back at the seat, but the table does not name it again: no own seat or player list before
        # the answer to a later request.
        self.world.world.realm.relogon = "seat-no-info"
        client = self.enter()
        self.assertEqual(own_seat(client.receive_until(1, 102)), (1, 2))
        client.send(3, 11, struct.pack("<HH", 7, 3))  # an empty seat: answered with nothing
        client.send(3, 4, bytes([1, 0, 2, 0, 1]))
        got = client.receive_until(3, 102)
        self.assertFalse([m for m in got if m[:2] in ((200, 119), (200, 113))], got)
        self.seated().close()
        # Every link of the away player closed unanswered; or his logon refused with no text.
        self.world.world.realm.relogon = "close"
        self.assertIsNone(self.enter().receive())
        self.world.world.realm.relogon = "refuse"
        self.assertEqual(support.text_at(self.enter().receive_until(1, 101)[-1][2], 4), "")

    def test_a_game_record_that_crossed_the_rooms_stand_up_is_ignored_and_one_sent_after_it_was_read_fails(self):
        client = self.seated()
        self.world.call(lambda: self.room.relay.tables[1].command("stand-up"))
        # A shot the client sent before it read anything of the stand-up: it crossed the status.
        client.send(200, 2, bytes(22))
        got = client.receive_until(0, 1)
        # The heartbeat comes right behind the status that took the player off the table.
        self.assertEqual(got[-2][:2], (3, 102))
        self.assertEqual(statuses(got[-2:]), [(1001, 0xFFFF, 0xFFFF, 1)])
        # Its echo shows the status read: a shot after it is the client's own fault.
        client.send(0, 1, got[-1][2])
        client.send(200, 2, bytes(22))
        client.send(3, 3, support.sit_down(7, 3))  # a mark to stop reading at
        client.receive_until(3, 102)
        crossed = [line for line in self.handler.lines if "crossed the status" in line]
        self.assertEqual(len(crossed), 1, crossed)
        self.assertIn("game message sub=2 crossed the status that took the player off his table: ignored",
                      crossed[0])
        failures = [line for line in self.handler.lines if "check failure:" in line]
        self.assertEqual(len(failures), 1, failures)
        self.assertIn("game message sub=2 from a player without a seat", failures[0])

    def test_a_game_message_of_a_player_without_a_seat_fails_the_check(self):
        client = self.enter()
        client.receive_until(1, 102)
        client.send(200, 2, bytes(22))
        client.send(3, 3, support.sit_down(7, 3))  # a mark to stop reading at
        client.receive_until(3, 102)
        failures = [line for line in self.handler.lines if "check failure:" in line]
        self.assertEqual(len(failures), 1, failures)
        self.assertIn("game message sub=2 from a player without a seat", failures[0])


if __name__ == "__main__":
    unittest.main()
