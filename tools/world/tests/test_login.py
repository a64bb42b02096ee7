"""The login server's answers: logon, registration, the server list and the bank on main 3."""

import struct
import unittest

from world import server
from world.tests import support
from world.tests.support import Client, WorldThread


class LoginServer(unittest.TestCase):
    def setUp(self):
        self.handler = support.RecordingHandler()
        server.log.addHandler(self.handler)
        self.addCleanup(server.log.removeHandler, self.handler)
        server.log.setLevel("INFO")
        self.world = WorldThread(support.login_world("tester:secret:banksecret:5000", "friend:pw"))
        self.world.__enter__()
        self.addCleanup(self.world.__exit__)

    def logon(self, account="tester", password="secret"):
        client = Client(self.world.world.port)
        self.addCleanup(client.close)
        client.send(100, 2, support.mobile_logon(account, password))
        return client

    def test_logon_gives_record_and_server_list(self):
        got = self.logon().receive_until(101, 200)
        self.assertEqual([m[:2] for m in got], [(100, 100), (101, 101), (101, 200)])
        success = got[0][2]
        self.assertEqual(struct.unpack_from("<II", success, 3), (1001, 100001))
        self.assertEqual(support.text_at(success, 19), "tester")
        self.assertEqual(struct.unpack_from("<q", success, 83)[0], 5000)
        records = got[1][2]
        self.assertEqual(len(records), 3 * 146)
        keys = [struct.unpack_from("<H", records, 146 * i + 4)[0] for i in range(3)]
        self.assertEqual(keys, [3, 1, 2])  # unsorted on purpose
        ports = {struct.unpack_from("<H", records, 146 * i + 8)[0] for i in range(3)}
        self.assertEqual(ports, {r.port for r in self.world.world.realm.rooms})
        self.assertEqual(support.text_at(records[18:50], 0), "127.0.0.1")

    def test_wrong_password_is_refused_with_a_text(self):
        got = self.logon(password="wrong").receive_until(100, 101)
        self.assertEqual(support.text_at(got[-1][2], 4), "帐号或密码错误")

    def test_registration_stores_a_digest_and_logs_no_password(self):
        client = Client(self.world.world.port)
        self.addCleanup(client.close)
        client.send(100, 3, support.register("newbie", "typed-pass", "typed-bank"))
        got = client.receive_until(101, 200)
        self.assertEqual(got[0][:2], (100, 100))
        self.assertEqual(support.text_at(got[0][2], 19), "newbie")
        stored = self.world.world.realm.accounts.logon("newbie", support.md5hex("typed-pass"))
        self.assertIsNotNone(stored)
        self.assertEqual(stored.bank_password, support.md5hex("typed-bank"))
        client.send(100, 3, support.register("newbie", "again", "again"))
        self.assertEqual(support.text_at(client.receive_until(100, 101)[-1][2], 4), "帐号已存在")
        log = "\n".join(self.handler.lines)
        for secret in ("typed-pass", "typed-bank"):
            self.assertNotIn(secret.encode("utf-16-le").hex(" "), log)
        self.assertNotIn("check failure", log)

    def test_bank_requests(self):
        accounts = self.world.world.realm.accounts
        accounts.logon("tester", support.md5hex("secret")).score = 500000  # enough for a transfer
        client = self.logon()
        client.receive_until(101, 200)
        friend = accounts.logon("friend", support.md5hex("pw"))
        cases = [
            (404, struct.pack("<I", 1001), 403, lambda p: struct.unpack_from("<qq", p, 6), (500000, 0)),
            (400, support.deposit(1001, 200000), 405, lambda p: struct.unpack("<Iqq", p), (1001, 300000, 200000)),
            (401, support.withdraw(1001, 50000, "banksecret"), 405, lambda p: struct.unpack("<Iqq", p)[1:],
             (350000, 150000)),
            (401, support.withdraw(1001, 500, "wrong"), 406, lambda p: support.text_at(p, 4), "银行密码错误"),
            (407, support.lookup(friend.game_id), 408, lambda p: (len(p), support.text_at(p, 4)), (68, "friend")),
            (407, support.lookup(424242), 406, lambda p: support.text_at(p, 4), "用户不存在"),
            # The least transfer is the client's: one gold less is refused.
            (402, support.transfer(1001, 99999, "banksecret", friend.game_id, "friend"), 406,
             lambda p: support.text_at(p, 4), "转账金额无效"),
            (402, support.transfer(1001, 100000, "banksecret", friend.game_id, "friend"), 405,
             lambda p: struct.unpack("<Iqq", p)[1:], (350000, 50000)),
            (102, support.change_bank_password(1001, "banksecret", "newbank"), 900,
             lambda p: struct.unpack_from("<I", p)[0], 0),
            (102, support.change_bank_password(1001, "banksecret", "other"), 900,
             lambda p: struct.unpack_from("<I", p)[0], 1),
            (400, support.deposit(1002, 1), 901, lambda p: support.text_at(p, 4), "请先登录"),
        ]
        for sub, payload, reply_sub, read, expected in cases:
            with self.subTest(sub=sub, reply=reply_sub):
                client.send(3, sub, payload)
                reply = client.receive()
                self.assertEqual(reply[:2], (3, reply_sub))
                self.assertEqual(read(reply[2]), expected)
        self.assertEqual(friend.insure, 99000)  # 100000 less the transfer tax
        self.assertFalse(any("check failure:" in line for line in self.handler.lines))

    def test_silenced_requests_get_no_answer_and_are_not_carried_out(self):
        self.world.world.realm.silences.update({"logon": 1, "bank 400": 1})
        client = Client(self.world.world.port)
        self.addCleanup(client.close)
        # The first logon gets nothing: the first answer on the link is the second logon's.
        client.send(100, 2, support.mobile_logon("tester", "secret"))
        client.send(100, 2, support.mobile_logon("tester", "secret"))
        self.assertEqual([m[:2] for m in client.receive_until(101, 200)], [(100, 100), (101, 101), (101, 200)])
        # The first deposit neither moves gold nor answers; the next one does both.
        client.send(3, 400, support.deposit(1001, 2000))
        client.send(3, 404, struct.pack("<I", 1001))
        reply = client.receive()
        self.assertEqual(reply[:2], (3, 403))
        self.assertEqual(struct.unpack_from("<qq", reply[2], 6), (5000, 0))
        client.send(3, 400, support.deposit(1001, 2000))
        self.assertEqual(struct.unpack("<Iqq", client.receive()[2]), (1001, 3000, 2000))
        log = "\n".join(self.handler.lines)
        self.assertIn("logon of 'tester' silenced: no answer", log)
        self.assertIn("bank 400: silenced, no answer", log)

    def test_lost_and_late_bank_answers_are_carried_out_all_the_same(self):
        # The first deposit's answer is lost, the first withdrawal's comes 0.3 s late.
        options = ["--lost-bank-answer", "400", "--late-bank-answer", "401:0.3"]
        self.world.world.realm.bank_answers = server.bank_answers_of(server.parse_args(options))
        client = self.logon()
        client.receive_until(101, 200)
        client.send(3, 400, support.deposit(1001, 2000))
        client.send(3, 404, struct.pack("<I", 1001))
        # The first answer on the link is the query's, with the deposit carried out.
        reply = client.receive()
        self.assertEqual(reply[:2], (3, 403))
        self.assertEqual(struct.unpack_from("<qq", reply[2], 6), (3000, 2000))
        # The withdrawal's answer comes after the query sent behind it, with the figures then.
        client.send(3, 401, support.withdraw(1001, 500, "banksecret"))
        client.send(3, 404, struct.pack("<I", 1001))
        self.assertEqual(client.receive()[:2], (3, 403))
        self.assertEqual(struct.unpack("<Iqq", client.receive()[2]), (1001, 3500, 1500))
        # The next of each kind is answered at once.
        client.send(3, 400, support.deposit(1001, 100))
        self.assertEqual(struct.unpack("<Iqq", client.receive()[2]), (1001, 3400, 1600))
        log = "\n".join(self.handler.lines)
        for line in ("bank 400: carried out, answer lost", "bank 401: answer held back for 0.3 s",
                     "bank 401: late answer sent"):
            self.assertEqual(log.count(line), 1, line)

    def test_malformed_request_is_a_check_failure(self):
        client = Client(self.world.world.port)
        self.addCleanup(client.close)
        client.send(100, 2, support.mobile_logon("tester", "secret")[:-1])
        client.send(3, 404, struct.pack("<I", 1001))  # before any logon
        self.assertEqual(client.receive()[:2], (3, 901))
        client.send(77, 1)
        client.send(3, 404, struct.pack("<I", 1001))
        client.receive()
        failures = [line for line in self.handler.lines if "check failure:" in line]
        self.assertEqual(len(failures), 2, failures)
        self.assertIn("mobile logon: 226 bytes, expected 227", failures[0])
        self.assertIn("no layout for main=77 sub=1", failures[1])

    def test_a_game_record_on_the_login_server_is_a_check_failure(self):
        # A table that plays on after the room sent its player back: its shots and catches reach the
        # login server, which has no table.
        client = self.logon()
        client.receive_until(101, 200)
        client.send(200, 2, bytes(22))
        client.send(200, 3, bytes(38))
        client.send(3, 404, struct.pack("<I", 1001))
        client.receive()
        failures = [line for line in self.handler.lines if "check failure:" in line]
        self.assertEqual(len(failures), 2, failures)
        self.assertIn("a game record (main=200 sub=2) on the login server", failures[0])
        self.assertIn("a game record (main=200 sub=3) on the login server", failures[1])

    def test_a_room_record_on_the_login_server_is_a_check_failure(self):
        # A table chooser that stays after the room sent its player back: its requests reach the
        # login server. Main 3 and main 100 are the login server's too: its own requests there (the
        # bank query below, the logon) are no room records.
        client = self.logon()
        client.receive_until(101, 200)
        room_records = [(3, 9, bytes(6)), (3, 3, bytes(70)), (3, 1, bytes(13)), (100, 1, bytes(9)),
                        (3, 4, bytes(5)), (3, 10, b""), (3, 11, bytes(4))]
        for main, sub, payload in room_records:
            client.send(main, sub, payload)
        client.send(3, 404, struct.pack("<I", 1001))
        client.receive_until(3, 403)
        failures = [line for line in self.handler.lines if "check failure:" in line]
        self.assertEqual(len(failures), len(room_records), failures)
        for (main, sub, _), failure in zip(room_records, failures):
            self.assertIn("a room record (main=%d sub=%d) on the login server" % (main, sub), failure)


if __name__ == "__main__":
    unittest.main()
