"""The world's message codec: request checking, redaction and the replies' byte layouts."""

import struct
import unittest

from world import layouts
from world.tests import support


class RequestChecks(unittest.TestCase):
    def test_well_formed_requests_pass(self):
        cases = [
            (layouts.MOBILE_LOGON, support.mobile_logon("tester", "secret")),
            (layouts.REGISTER, support.register("newbie", "typed pw", "bank pw")),
            (layouts.ROOM_LOGON, support.room_logon(1001, "secret", chooser=True)),
            (layouts.ROOM_LOGON, support.room_logon(1001, "secret", chooser=False)),
            (layouts.GAME_OPTION, support.game_option()),
            (layouts.SIT_DOWN, support.sit_down(2, 3)),
            (layouts.STAND_UP, bytes([0, 0, 0, 0, 1])),
            (layouts.TABLE_INFO, struct.pack("<HHH", 0xFFFF, 0, 3)),
            (layouts.BANK_DEPOSIT, support.deposit(1001, 50)),
            (layouts.BANK_WITHDRAW, support.withdraw(1001, 50, "bank")),
            (layouts.BANK_PASSWORD, support.change_bank_password(1001, "old", "new")),
            (layouts.BANK_LOOKUP, support.lookup(100002)),
            (layouts.BANK_TRANSFER, support.transfer(1001, 500, "bank", 100002, "friend")),
        ]
        for layout, payload in cases:
            with self.subTest(layout=layout.name):
                self.assertEqual(layout.problems(payload), [])

    def test_mismatches_are_named(self):
        logon = bytearray(support.mobile_logon("tester", "secret"))
        cases = [
            (layouts.MOBILE_LOGON, bytes(logon[:-1]), "226 bytes, expected 227"),
            (layouts.MOBILE_LOGON, bytes(logon[:2]) + struct.pack("<I", 0x060B0004) + bytes(logon[6:]),
             "plaza version"),
            (layouts.MOBILE_LOGON, bytes(logon[:200]) + b"\1" + bytes(logon[201:]), "reserved"),
            (layouts.MOBILE_LOGON, bytes(logon[:7]) + support.w16("SECRET", 66) + bytes(logon[73:]),
             "not an MD5 hex digest"),
            (layouts.MOBILE_LOGON, bytes(logon[:73]) + b"a\0\0\0b\0" + bytes(logon[79:]),
             "bytes after the text's NUL"),
            (layouts.ROOM_LOGON, support.room_logon(1, "x")[:7] + b"\x00\x20" + support.room_logon(1, "x")[9:],
             "behavior"),
            (layouts.STAND_UP, bytes([0, 0, 0, 0, 0]), "force"),
        ]
        for layout, payload, fragment in cases:
            with self.subTest(fragment=fragment):
                problems = layout.problems(payload)
                self.assertTrue(any(fragment in p for p in problems), problems)

    def test_every_layout_covers_its_size(self):
        for table in (layouts.LOGIN_REQUESTS, layouts.ROOM_REQUESTS):
            for key, layout in table.items():
                with self.subTest(key=key):
                    self.assertEqual(sum(f.size for f in layout.fields), layout.size)

    def test_decode_reads_fields_at_their_offsets(self):
        fields = layouts.BANK_TRANSFER.decode(support.transfer(1001, 12345, "bank", 100002, "friend"))
        self.assertEqual(fields["user id"], 1001)
        self.assertEqual(fields["amount"], 12345)
        self.assertEqual(fields["password"], support.md5hex("bank"))
        self.assertEqual(fields["game id"], "100002")
        self.assertEqual(fields["nickname"], "friend")

    def test_secrets_never_reach_the_log(self):
        payload = support.register("newbie", "typed pw", "bank pw")
        shown = layouts.REGISTER.redacted(payload)
        self.assertNotIn("typed pw".encode("utf-16-le"), shown)
        self.assertNotIn("bank pw".encode("utf-16-le"), shown)
        self.assertEqual(shown[7:139], b"*" * 132)
        self.assertEqual(shown[142:206], payload[142:206])  # the account stays visible


class Replies(unittest.TestCase):
    def test_logon_success(self):
        data = layouts.logon_success(0x01020304, 100001, "鱼", -5, user_byte1=7, extra=9)
        self.assertEqual(len(data), 91)
        self.assertEqual(data[2], 7)
        self.assertEqual(struct.unpack_from("<III", data, 3), (0x01020304, 100001, 9))
        self.assertEqual(data[19:21], "鱼".encode("utf-16-le"))
        self.assertEqual(struct.unpack_from("<q", data, 83)[0], -5)

    def test_server_record(self):
        data = layouts.server_record(3, 40000, "127.0.0.1", "房间")
        self.assertEqual(len(data), 146)
        self.assertEqual(struct.unpack_from("<H", data, 4)[0], 3)
        self.assertEqual(struct.unpack_from("<H", data, 8)[0], 40000)
        self.assertEqual(support.text_at(data[18:50], 0), "127.0.0.1")
        self.assertEqual(support.text_at(data, 82), "房间")

    def test_user_record(self):
        class User:
            user_id, game_id, nickname, score, table, chair, status = 7, 8, "甲", 99, 2, 1, 2
        data = layouts.user_record(User)
        self.assertEqual(len(data), 49 + 4 + 64)
        self.assertEqual(struct.unpack_from("<II", data, 0), (8, 7))
        self.assertEqual(struct.unpack_from("<HHB", data, 16), (2, 1, 2))
        self.assertEqual(struct.unpack_from("<q", data, 21)[0], 99)
        self.assertEqual(struct.unpack_from("<HH", data, 49), (64, 10))
        self.assertEqual(support.text_at(data, 53), "甲")

    def test_bank_replies(self):
        info = layouts.plaza_insure_info(1, 2, 300, 400, 500)
        self.assertEqual(struct.unpack("<HH2xqqq", info), (1, 2, 300, 400, 500))
        room_info = layouts.room_insure_info(1, 2, 300, 400, 500)
        self.assertEqual(len(room_info), 31)
        self.assertEqual(struct.unpack_from("<HH", room_info, 1), (1, 2))
        self.assertEqual(struct.unpack_from("<qqq", room_info, 7), (300, 400, 500))
        self.assertEqual(struct.unpack("<Iqq", layouts.plaza_insure_success(5, 6, 7)), (5, 6, 7))
        self.assertEqual(struct.unpack_from("<qq", layouts.room_insure_success(6, 7), 1), (6, 7))
        self.assertEqual(support.text_at(layouts.room_insure_failure("错"), 5), "错")
        self.assertEqual(len(layouts.lookup_result(1, "x")), 68)
        self.assertEqual(len(layouts.game_config(1, 2)), 1061)


if __name__ == "__main__":
    unittest.main()
