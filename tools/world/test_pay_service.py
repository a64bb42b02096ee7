"""Tests of the world's payment service: signatures, the create-order form, orders, the cashier, the
pay endpoint's RSA check and scripted faults. Keys are made at run time with the openssl tool."""

import base64
import calendar
import hashlib
import http.client
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import clock  # noqa: E402
import pay_rsa  # noqa: E402
import pay_service  # noqa: E402

TIMEOUT_SECONDS = 10
SIGN_KEY = "0123456789abcdef0123456789abcdef"  # a test value, not a key of any service


def make_key_pair(folder):
    """(private key PEM path, public key as base64 DER text), made by the openssl tool."""
    private = os.path.join(folder, "private.pem")
    subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024",
                    "-out", private], check=True, capture_output=True)
    der = subprocess.run(["openssl", "pkey", "-in", private, "-pubout", "-outform", "DER"],
                         check=True, capture_output=True).stdout
    return private, base64.b64encode(der).decode()


def openssl_sign(private, data):
    return subprocess.run(["openssl", "dgst", "-sha1", "-sign", private], input=data, check=True,
                          capture_output=True).stdout


def calendar_seconds(text):
    """A YYYYMMDDhhmmss date as seconds on a calendar without a zone."""
    return calendar.timegm(time.strptime(text, "%Y%m%d%H%M%S"))


def md5_upper(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest().upper()


class PayServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.keys = tempfile.TemporaryDirectory()
        cls.private, cls.public_text = make_key_pair(cls.keys.name)

    @classmethod
    def tearDownClass(cls):
        cls.keys.cleanup()

    def start(self, rules=(), seed=None, calendar_time=pay_service.local_time):
        self.log = io.StringIO()
        self.state = pay_service.PayState(SIGN_KEY, pay_rsa.load_public_key(self.public_text), rules=rules,
                                          log=self.log, calendar_time=calendar_time)
        if seed:
            self.state.seed_orders(*seed)
        self.service = pay_service.PayService(0, self.state, idle_seconds=30, max_seconds=60)
        self.thread = self.service.start_in_thread()
        self.addCleanup(self.thread.join, TIMEOUT_SECONDS)
        self.addCleanup(self.service.stop)

    def request(self, method, path, body=None, headers=None):
        link = http.client.HTTPConnection("127.0.0.1", self.service.port, timeout=TIMEOUT_SECONDS)
        try:
            link.request(method, path, body=body, headers=headers or {})
            reply = link.getresponse()
            return reply.status, reply.read()
        finally:
            link.close()

    def signed_get(self, path, pairs, sign=None):
        text = "&".join("%s=%s" % p for p in sorted(pairs)) + "&key=" + SIGN_KEY
        query = urllib.parse.urlencode(list(pairs) + [("sign", sign or md5_upper(text))])
        return self.request("GET", path + "?" + query)

    def create_order(self, members, content_type=pay_service.CREATE_ORDER_CONTENT_TYPE):
        return self.request("POST", "/recharge/create_order", json.dumps(dict(members), ensure_ascii=False).encode("utf-8"),
                            {"Content-Type": content_type})

    def order_members(self, channel, extra=(), user="4321"):
        members = [("app_id", "7251"), ("client_ip", "0.0.0.0"), ("platform_user", user), ("target_id", user),
                   ("target_username", "玩家one"), ("rch_method", channel)] + list(extra)
        text = "&".join("%s=%s" % (n, v) for n, v in sorted(members)) + "&key=" + SIGN_KEY
        return members + [("sign", md5_upper(text))]

    def test_signature_known_answers(self):
        # Worked out with hashlib over the texts the service's rule gives.
        self.assertEqual(pay_service.sign_of([("app_id", "7251")], SIGN_KEY), "830ADDD816702801BAC4E43CD1715233")
        pairs = [("target_id", "9"), ("app_id", "7251"), ("rch_method", "7")]
        self.assertEqual(pay_service.sign_of(pairs, SIGN_KEY),
                         md5_upper("app_id=7251&rch_method=7&target_id=9&key=" + SIGN_KEY))

    def test_every_get_is_checked(self):
        self.start()
        cases = [
            ("good", [("app_id", "7251")], None, 200),
            ("wrong sign", [("app_id", "7251")], "0" * 32, 400),
            ("lower-case sign", [("app_id", "7251")], md5_upper("app_id=7251&key=" + SIGN_KEY).lower(), 400),
            ("other app", [("app_id", "7252")], None, 400),
            ("extra parameter", [("app_id", "7251"), ("x", "1")], None, 400),
        ]
        for name, pairs, sign, status in cases:
            with self.subTest(name):
                got, body = self.signed_get("/recharge/pay_config", pairs, sign)
                self.assertEqual(got, status)
        channels = json.loads(self.signed_get("/recharge/pay_config", [("app_id", "7251")])[1])
        self.assertEqual([c["id"] for c in channels if c["provider"] == "ALIPAYMOBILE"], [7])
        self.assertEqual(self.log.getvalue().count("check failure"), 4)

    def test_create_order_member_order_and_types(self):
        self.start()
        good = self.order_members(7, [("total_fee", 1999)])
        status, body = self.create_order(good)
        self.assertEqual(status, 200, body)
        order = json.loads(body)
        self.assertEqual(order["total_fee"], 1999)
        self.assertTrue(order["trade_no"])
        swapped = [good[1], good[0]] + good[2:]
        as_text = [(n, str(v)) if n == "rch_method" else (n, v) for n, v in good]
        missing_fee = self.order_members(7)
        for name, members, content_type in [
            ("members swapped", swapped, pay_service.CREATE_ORDER_CONTENT_TYPE),
            ("rch_method as text", as_text, pay_service.CREATE_ORDER_CONTENT_TYPE),
            ("no total_fee", missing_fee, pay_service.CREATE_ORDER_CONTENT_TYPE),
            ("other content type", good, "application/json"),
        ]:
            with self.subTest(name):
                self.assertEqual(self.create_order(members, content_type)[0], 400)

    def test_orders_carry_a_lockstep_worlds_game_time(self):
        # The world's clock as the login server keeps it, shared through a file with this service.
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "lockstep.time")
            ticks = clock.LockstepClock(share_path=path)
            self.start(calendar_time=pay_service.lockstep_time(clock.SharedClock(path)))
            stamps = []
            for frame in (0, 3 * 3600 * clock.FRAMES_PER_SECOND + 45):
                ticks.advance_to(frame / clock.FRAMES_PER_SECOND)
                status, body = self.create_order(self.order_members(7, [("total_fee", 1000)]))
                self.assertEqual(status, 200, body)
                order = json.loads(body)
                stamps.append((order["generate_time"], order["order_no"]))
        self.assertEqual(stamps, [("20260101200000", "O2026010100001"), ("20260101230001", "O2026010100002")])

    def test_card_order_and_cashier_outcomes(self):
        self.start()
        for card, result, status in [("1234abcd", "SUCCESS", 19), ("0000x", "FAIL", 11), ("8888", "WAIT", 10)]:
            with self.subTest(card):
                extra = [("rch_custom_fee", 1), ("rch_custom_input", "card_no=%s&card_pwd=pw1" % card)]
                reply = self.create_order(self.order_members(4, extra))
                self.assertEqual(reply[0], 200, reply[1])
                trade = json.loads(reply[1])["trade_no"]
                got, body = self.signed_get("/pay/cashier", [("app_id", "7251"), ("client_ip", "0.0.0.0"),
                                                             ("trade_no", trade)])
                self.assertEqual(json.loads(body)["result"], result)
                self.assertEqual(self.state.find_order(trade)["status"], status)
        injected = [("rch_custom_fee", 1), ("rch_custom_input", "card_no=1&card_pwd=a&b")]
        self.assertEqual(self.create_order(self.order_members(4, injected))[0], 400)
        self.assertNotIn("1234abcd", self.log.getvalue())

    def test_order_list_holds_every_order_of_the_player(self):
        self.start(seed=("4321", 120))
        pairs = [("app_id", "7251"), ("begin_time", self.state.now_text(-30 * 86400)),
                 ("end_time", self.state.now_text()), ("page_index", "1"), ("page_size", "100"),
                 ("platform_user", "4321")]
        status, body = self.signed_get("/recharge/order_list", pairs)
        self.assertEqual(status, 200)
        self.assertEqual(len(json.loads(body)["orders"]), 120)

    def test_order_list_window_is_at_least_the_last_thirty_days_on_the_world_clock(self):
        now = time.mktime((2026, 3, 1, 12, 0, 0, 0, 0, -1))

        def text(days_back, seconds=0):
            return time.strftime("%Y%m%d%H%M%S", time.localtime(now - days_back * 86400 + seconds))
        cases = [
            (text(30), text(0), None),
            (text(30, 600), text(0, 600), None),  # a request ten minutes on its way
            (text(31), text(0), None),  # further back, for an older order
            (text(400), text(0), None),
            (text(29), text(0), "begin_time is less than 30 days before now"),
            (text(30), text(1), "end_time is not now"),
            ("20260230000000", text(0), "begin_time or end_time is not a date"),
        ]
        for begin, end, error in cases:
            with self.subTest(begin=begin, end=end):
                self.assertEqual(pay_service.window_error(begin, end, now), error)

    def test_order_list_lists_the_orders_made_since_its_begin_time(self):
        self.start(seed=("4321", 2))
        old = self.state.new_order("4321", "old", self.state.channel(7), 1000, 0, age_seconds=40 * 86400)
        self.assertTrue(old["generate_time"] < self.state.now_text(-39 * 86400))
        for days, listed in [(30, ["T00000002", "T00000001"]), (41, ["T00000003", "T00000002", "T00000001"])]:
            with self.subTest(days=days):
                pairs = [("app_id", "7251"), ("begin_time", self.state.now_text(-days * 86400)),
                         ("end_time", self.state.now_text()), ("page_index", "1"), ("page_size", "100"),
                         ("platform_user", "4321")]
                status, body = self.signed_get("/recharge/order_list", pairs)
                self.assertEqual(status, 200, body)
                orders = json.loads(body)["orders"]
                self.assertEqual([o["trade_no"] for o in orders], listed)
                self.assertFalse(any(name.startswith("_") for o in orders for name in o))

    def test_the_order_list_names_the_time_of_answering_on_the_orders_calendar(self):
        # A calendar five hours ahead of the machine's: the orders and the list's "now" are on it,
        # the window the client sends is on the machine's time.
        for offset in (0, 5 * 3600, -86400):
            with self.subTest(offset=offset):
                self.start(calendar_time=pay_service.offset_calendar(pay_service.local_time, offset))
                order = self.state.new_order("4321", "demo", self.state.channel(3), 1000, 1)
                machine = lambda later=0: time.strftime("%Y%m%d%H%M%S", time.localtime(time.time() + later))
                pairs = [("app_id", "7251"), ("begin_time", machine(-30 * 86400)), ("end_time", machine()),
                         ("page_index", "1"), ("page_size", "100"), ("platform_user", "4321")]
                status, body = self.signed_get("/recharge/order_list", pairs)
                self.assertEqual(status, 200, body)
                reply = json.loads(body)
                self.assertEqual([o["trade_no"] for o in reply["orders"]], [order["trade_no"]])
                stamp = lambda text: calendar_seconds(text)
                self.assertLessEqual(abs(stamp(reply["now"]) - stamp(machine()) - offset), 2)
                self.assertLessEqual(abs(stamp(reply["now"]) - stamp(order["generate_time"])), 2)

    def test_calendar_offsets_are_whole_seconds_up_to_a_day_either_way(self):
        for text, value in [("0", 0), ("-18000", -18000), ("+3600", 3600), ("86400", 86400), ("-86400", -86400)]:
            self.assertEqual(pay_service.calendar_offset_text(text, "--calendar-offset"), value)

    def test_a_card_named_after_a_state_leaves_its_order_in_it(self):
        self.start()
        for state, result in [(0, "WAIT"), (10, "WAIT"), (11, "FAIL"), (19, "SUCCESS"), (21, "FAIL"),
                              (39, "SUCCESS"), (5, "WAIT")]:
            with self.subTest(state=state):
                extra = [("rch_custom_fee", 1), ("rch_custom_input", "card_no=S%d&card_pwd=pw1" % state)]
                trade = json.loads(self.create_order(self.order_members(4, extra))[1])["trade_no"]
                _, body = self.signed_get("/pay/cashier", [("app_id", "7251"), ("client_ip", "0.0.0.0"),
                                                           ("trade_no", trade)])
                self.assertEqual(json.loads(body)["result"], result)
                self.assertEqual(self.state.find_order(trade)["status"], state)

    def test_alipay_payment_through_the_pay_endpoint(self):
        self.start()
        trade = json.loads(self.create_order(self.order_members(7, [("total_fee", 1000)]))[1])["trade_no"]
        status, order_text = self.signed_get("/pay/cashier", [("app_id", "7251"), ("client_ip", "0.0.0.0"),
                                                              ("trade_no", trade)])
        self.assertEqual(status, 200)
        signature = openssl_sign(self.private, order_text)
        encoded = urllib.parse.quote(base64.b64encode(signature).decode(), safe="")
        forged = urllib.parse.quote(base64.b64encode(bytes(len(signature))).decode(), safe="")
        bad = json.loads(self.request("POST", "/sdk/pay", order_text + b'&sign="' + forged.encode()
                                      + b'"&sign_type="RSA"')[1])
        self.assertEqual(bad["resultStatus"], pay_service.REFUSED_CODE)
        self.assertEqual(self.state.find_order(trade)["status"], 10)
        good = json.loads(self.request("POST", "/sdk/pay", order_text + b'&sign="' + encoded.encode()
                                       + b'"&sign_type="RSA"')[1])
        self.assertEqual(good["resultStatus"], "9000")
        self.assertEqual(self.state.find_order(trade)["status"], 39)

    def test_scripted_faults_follow_the_checks(self):
        self.start(rules=[{"path": "/recharge/pay_config", "status": 500, "body": "broken", "times": 1},
                          {"path": "/recharge/pay_config", "fault": "404", "times": 1}])
        self.assertEqual(self.signed_get("/recharge/pay_config", [("app_id", "7251")]), (500, b"broken"))
        self.assertEqual(self.signed_get("/recharge/pay_config", [("app_id", "7251")])[0], 404)
        self.assertEqual(self.signed_get("/recharge/pay_config", [("app_id", "7251")])[0], 200)

    def test_a_delay_that_is_no_finite_number_is_refused_naming_the_member(self):
        for value in [float("nan"), float("inf"), -0.5, "2", None]:
            with self.subTest(value=value):
                with self.assertRaises(ValueError) as refused:
                    pay_service.PayRule({"path": "/pay/cashier", "delay": value})
                self.assertIn("delay", str(refused.exception))
                self.assertNotIn("\n", str(refused.exception))

    def test_a_trickled_reply_sends_its_status_and_then_a_byte_now_and_then(self):
        self.start(rules=[{"path": "/recharge/pay_config", "fault": "trickle", "every": 0.1, "times": 1}])
        pairs = [("app_id", "7251")]
        text = "&".join("%s=%s" % p for p in pairs) + "&key=" + SIGN_KEY
        link = http.client.HTTPConnection("127.0.0.1", self.service.port, timeout=TIMEOUT_SECONDS)
        link.request("GET", "/recharge/pay_config?" + urllib.parse.urlencode(pairs + [("sign", md5_upper(text))]))
        reply = link.getresponse()
        self.assertEqual(reply.status, 200)
        self.assertEqual(reply.getheader("Content-Length"), str(pay_service.http_host.TRICKLE_ANNOUNCED_BYTES))
        self.assertEqual(reply.read(2), b"[{")
        reply.close()
        link.close()
        # Once the client has gone the next request is the service's own.
        self.assertEqual(self.signed_get("/recharge/pay_config", pairs)[0], 200)
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while "trickled" not in self.log.getvalue() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertIn("GET /recharge/pay_config -> 200", self.log.getvalue())
        self.assertIn("trickled", self.log.getvalue())

    def test_redirect_slow_reply_and_a_reply_naming_another_order(self):
        self.start(rules=[{"path": "/pay/cashier", "fault": "redirect", "location": "http://example.invalid/c",
                           "times": 1},
                          {"path": "/pay/cashier", "delay": 0.3, "times": 1},
                          {"path": "/pay/cashier", "order": "other", "times": 2}])
        trades = []
        for _ in range(2):
            status, body = self.create_order(self.order_members(4, [("rch_custom_fee", 1),
                                                                    ("rch_custom_input", "card_no=5555&card_pwd=pw")]))
            self.assertEqual(status, 200)
            trades.append(json.loads(body)["trade_no"])
        link = http.client.HTTPConnection("127.0.0.1", self.service.port, timeout=TIMEOUT_SECONDS)
        pairs = [("app_id", "7251"), ("client_ip", "0.0.0.0"), ("trade_no", trades[1])]
        text = "&".join("%s=%s" % p for p in sorted(pairs)) + "&key=" + SIGN_KEY
        link.request("GET", "/pay/cashier?" + urllib.parse.urlencode(pairs + [("sign", md5_upper(text))]))
        reply = link.getresponse()
        reply.read()
        link.close()
        self.assertEqual((reply.status, reply.getheader("Location")), (307, "http://example.invalid/c"))
        started = time.monotonic()
        status, body = self.signed_get("/pay/cashier", pairs)
        self.assertGreaterEqual(time.monotonic() - started, 0.3)
        self.assertEqual((status, json.loads(body)["result"]), (200, "SUCCESS"))
        # The order before the one asked about; the first order has none before it.
        status, body = self.signed_get("/pay/cashier", pairs)
        self.assertEqual((status, json.loads(body)["order_no"]), (200, self.state.find_order(trades[0])["order_no"]))
        first = [p if p[0] != "trade_no" else ("trade_no", trades[0]) for p in pairs]
        self.assertEqual(json.loads(self.signed_get("/pay/cashier", first)[1])["order_no"], "O00000000")


if __name__ == "__main__":
    unittest.main()
