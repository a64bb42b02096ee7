#!/usr/bin/python3
"""The local world's payment web service, and the pay endpoint of the stand-in payment SDK.

It serves, on 127.0.0.1 only:
  GET  /recharge/pay_config?app_id=..&sign=..                       the pay channels (a JSON array)
  GET  /recharge/order_list?app_id&begin_time&end_time&page_index&page_size&platform_user&sign
                                                                    {"orders": [...], "total_count", ...}
  POST /recharge/create_order   JSON body, members in a fixed order  the new order
  GET  /pay/cashier?app_id&client_ip&trade_no&sign                  the payment step of an order
  POST /sdk/pay                 the RSA-signed order string          {"resultStatus", "memo", "result"}
  GET  /_world/requests                                             what was asked so far (not listed)

Every request of the first four is checked: its parameters in the client's order, the MD5 signature
(pairs sorted by name, "&key=" and the signing key, upper-case hex), the create-order member order and
types. A request that fails a check is answered 400 and logged as "check failure: ...". Orders live in
memory with the status codes the client's records screen knows: 0 unpaid, 10 paying, 11 payment
failed, 19 paid, 21 recharge failed, 39 complete. The pay endpoint checks the order string's RSA-SHA1
signature with the app's public key and settles the order (status 39).

Scripted replies and faults reuse the HTTP host's rules (see http_host.py): a rule for a path answers
in place of the service once the request has been checked and logged, e.g.
  {"path": "/pay/cashier", "status": 500, "body": "oops"}   {"path": "/recharge/pay_config", "fault": "404"}
  {"path": "/pay/cashier", "fault": "redirect", "location": "http://127.0.0.1:9/x"}   (307 unless a 3xx
                                                            "status" is given; the body is not sent on)
  {"path": "/pay/cashier", "delay": 2.5}                    the service's own reply, 2.5 s late
  {"path": "/recharge/create_order", "fault": "trickle"}    the status line, then a byte now and then
                                                            (the host's trickle; "every" sets the pace)
  {"path": "/pay/cashier", "order": "other"}                the service's own reply, but naming another
                                                            order (the one before, or a made-up one)
--seed-orders USER:COUNT gives a player COUNT old orders (e.g. 120, more than a page).
--backdate-orders DAYS dates every order the service makes DAYS back (an order a player left long ago).
--seed-order USER:CHANNEL:STATUS:AGE gives a player one order of that channel and state, made AGE
seconds ago.

The order list lists the player's orders made since its begin_time, which may lie further back than
30 days (a client looking for an older order) but not later, and names the service's time of answering
("now", on the orders' calendar: the client measures an order's age by it). A card number "S<n>" (e.g. "S10") makes
the card cashier leave the order in state n (any number, known to the records or not) and answer
WAIT, or SUCCESS or FAIL for the paid and failed states.

The orders' times (their generate_time and the date in their order number) are the machine's local
time; with --lockstep-time-file (a lockstep world's shared game time, clock.py) they are
LOCKSTEP_START plus the world's game time in UTC instead, so that a scripted run's order records
are the same in every run. --calendar-offset SECONDS moves that calendar (orders' times and the list's
"now") SECONDS ahead of the machine's (behind when negative): a service in another zone than the
device, or a device whose clock is wrong. The order list's window is still read on the machine's time,
the client's.

Every request is logged as one line (method, path without its query, status, bytes); bodies, card
inputs and keys are never logged. The service stops by itself after an idle time and a maximum time.

Run: /usr/bin/python3 pay_service.py --sign-key-file F --public-key-file F [--port 0] [--script F]
     [--log F] [--seed-orders USER:COUNT] [--app-id 7251]
The first line on standard output is "pay_service listening on 127.0.0.1:<port>".
"""

import base64
import binascii
import calendar
import hashlib
import json
import os
import re
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import clock as world_clock  # noqa: E402
import http_host  # noqa: E402
import pay_rsa  # noqa: E402
import values  # noqa: E402

BIND_ADDRESS = "127.0.0.1"
DEFAULT_APP_ID = "7251"
CREATE_ORDER_CONTENT_TYPE = "application/json; charset=uft-8"
DEFAULT_IDLE_SECONDS = 120.0
DEFAULT_MAX_SECONDS = 900.0
# A lockstep world's frame 0 on the service's calendar (UTC).
LOCKSTEP_START = calendar.timegm((2026, 1, 1, 20, 0, 0))

STATUS_UNPAID = 0
STATUS_PAYING = 10
STATUS_PAY_FAILED = 11
STATUS_PAID = 19
STATUS_RECHARGE_FAILED = 21
STATUS_COMPLETE = 39

ALIPAY_CHANNEL = 7
URL_ONLY_CHANNEL = 6
SMS_CHANNEL = 9

# The pay endpoint's answer for an order it will not settle (any code but "9000" and "8000" is a failure).
REFUSED_CODE = "7001"

# Card numbers with these prefixes make the card cashier answer a failure or a wait.
FAILING_CARD_PREFIX = "0000"
WAITING_CARD_PREFIX = "8888"

CARD_INPUTS = [
    {"name": "card_no", "display": "卡号", "type": "text", "required": True},
    {"name": "card_pwd", "display": "密码", "type": "password", "required": True},
]

CHANNELS = [
    {"id": ALIPAY_CHANNEL, "name": "支付宝", "provider": "ALIPAYMOBILE", "exchangeRatio": 0.1,
     "exchangeMinFee": 1000, "needTotalFee": True, "notice": "",
     "customFeeEnable": False, "customInputEnable": False, "customFee": [], "customInput": []},
    {"id": URL_ONLY_CHANNEL, "name": "银行卡", "provider": "ALLINPAYWAP", "exchangeRatio": 0.1,
     "exchangeMinFee": 1000, "needTotalFee": True,
     "customFeeEnable": False, "customInputEnable": False, "customFee": [], "customInput": []},
    {"id": SMS_CHANNEL, "name": "短信", "provider": "SMS", "exchangeRatio": 0.08, "exchangeMinFee": 200,
     "needTotalFee": True, "customFeeEnable": False, "customInputEnable": False,
     "customFee": [], "customInput": []},
    {"id": 3, "name": "手机卡", "provider": "OFPAY", "exchangeRatio": 0.09, "exchangeMinFee": 1000,
     "needTotalFee": True, "notice": "请选择面值与卡类型",
     "customFeeEnable": True,
     "customFee": [{"id": 1, "name": "移动", "options": [10, 20, 30, 50, 100, 300]},
                   {"id": 2, "name": "联通", "options": [20, 30, 50, 100]}],
     "customInputEnable": True, "customInput": CARD_INPUTS},
    # The phone-card screen's channel: one custom fee per carrier, card values in fen.
    {"id": 5, "name": "充值卡", "provider": "YEECARD", "exchangeRatio": 0.09, "exchangeMinFee": 1000,
     "needTotalFee": True, "customFeeEnable": True,
     "customFee": [{"id": 1, "name": "移动", "options": [1000, 2000, 3000, 5000, 10000, 30000, 50000]},
                   {"id": 2, "name": "电信", "options": [5000, 10000]},
                   {"id": 3, "name": "联通", "options": [2000, 3000, 5000, 10000, 30000]}],
     "customInputEnable": True, "customInput": CARD_INPUTS},
    {"id": 4, "name": "游戏卡", "provider": "HGCARD", "exchangeRatio": 0.1, "exchangeMinFee": 500,
     "needTotalFee": False, "customFeeEnable": True,
     "customFee": [{"id": 1, "name": "点卡", "options": [5, 10, 30]}],
     "customInputEnable": True, "customInput": CARD_INPUTS},
]

# Parameters of the GET requests, in the order the client sends them (the signature comes last).
QUERY_ORDER = {
    "/recharge/pay_config": ["app_id"],
    "/recharge/order_list": ["app_id", "begin_time", "end_time", "page_index", "page_size", "platform_user"],
    "/pay/cashier": ["app_id", "client_ip", "trade_no"],
}


def sign_of(pairs, key):
    """The service's signature: name=value pairs sorted by name, joined by "&", then "&key=" key."""
    text = "&".join("%s=%s" % (name, value) for name, value in sorted(pairs, key=lambda p: p[0].encode()))
    text += "&key=" + key
    return hashlib.md5(text.encode("utf-8")).hexdigest().upper()


def local_time(offset_seconds=0):
    """The machine's local time, `offset_seconds` from now, as a time.struct_time."""
    return time.localtime(time.time() + offset_seconds)


def lockstep_time(clock):
    """A calendar on a lockstep world's game time (clock.SharedClock): LOCKSTEP_START at frame 0."""
    return lambda offset_seconds=0: time.gmtime(LOCKSTEP_START + clock() + offset_seconds)


# The order list's window: the client asks for at least the last 30 days (further back when it looks
# for an older order), its ends in its local time. The world reads them back on its own calendar
# clock; the slack covers a slow request and a daylight-saving change inside the window, and stays
# far below the day a wrong window is off by.
ORDER_LIST_DAYS = 30
ORDER_LIST_SLACK_SECONDS = 2 * 3600


def window_bounds(begin_text, end_text):
    """The window's ends as seconds since the epoch (local time); ValueError when they are no dates."""
    return (time.mktime(time.strptime(begin_text, "%Y%m%d%H%M%S")),
            time.mktime(time.strptime(end_text, "%Y%m%d%H%M%S")))


def window_error(begin_text, end_text, now=None):
    """Why an order list's begin_time and end_time are not at least the last 30 days up to now; None
    when they are."""
    now = time.time() if now is None else now
    try:
        begin, end = window_bounds(begin_text, end_text)
    except ValueError:
        return "begin_time or end_time is not a date"
    if abs(end - now) > ORDER_LIST_SLACK_SECONDS:
        return "end_time is not now"
    if begin - (now - ORDER_LIST_DAYS * 86400) > ORDER_LIST_SLACK_SECONDS:
        return "begin_time is less than %d days before now" % ORDER_LIST_DAYS
    return None


def card_state(card):
    """The state a card number "S<n>" asks the cashier to leave its order in; None for other cards."""
    if card.startswith("S") and card[1:].isdigit():
        return int(card[1:])
    return None


def expected_members(channel):
    """(name, type) of the create-order members in the client's order, for this channel."""
    members = [("app_id", str), ("client_ip", str), ("platform_user", str), ("target_id", str),
               ("target_username", str), ("rch_method", int)]
    if channel.get("needTotalFee"):
        members.append(("total_fee", int))
    if channel.get("customFeeEnable"):
        members.append(("rch_custom_fee", int))
    if channel.get("customInputEnable"):
        members.append(("rch_custom_input", str))
    members.append(("sign", str))
    return members


class CheckFailure(Exception):
    pass


class PayRule(http_host.Rule):
    """A host rule with the payment service's own keys: "delay" (seconds before the reply is sent)
    and "order": "other" (the reply names another order than the one asked about)."""

    def __init__(self, entry):
        super().__init__(entry)
        self.delay = http_host.seconds_member(entry, "delay", 0)
        self.order = entry.get("order")
        if self.delay < 0:
            raise ValueError("delay: %r is not a number of seconds from 0 up" % (self.delay,))
        if self.order not in (None, "other"):
            raise ValueError("order: %r is not \"other\"" % (self.order,))


class PayState(http_host.HostState):
    """Channels, orders and the request log of one service (the host's state: rules, lock, activity)."""

    log_prefix = "pay_service"

    def __init__(self, sign_key, public_key=None, app_id=DEFAULT_APP_ID, rules=(), log=None,
                 channels=None, calendar_time=local_time, backdate_seconds=0):
        """`calendar_time(offset_seconds=0)`: the time the orders are stamped with (local_time or
        lockstep_time); `backdate_seconds`: how far back every new order is dated."""
        super().__init__(rules=[r if isinstance(r, http_host.Rule) else PayRule(r) for r in rules], log=log)
        self.sign_key = sign_key
        self.public_key = public_key
        self.app_id = app_id
        self.channels = channels if channels is not None else CHANNELS
        self.orders = []
        self.sequence = 0
        self.calendar_time = calendar_time
        self.backdate_seconds = backdate_seconds

    def now_text(self, offset_seconds=0):
        return time.strftime("%Y%m%d%H%M%S", self.calendar_time(offset_seconds))

    def channel(self, channel_id):
        for channel in self.channels:
            if channel["id"] == channel_id:
                return channel
        return None

    def new_order(self, user, username, channel, total_fee, custom_fee, status=STATUS_UNPAID,
                  generate_time=None, age_seconds=None):
        """A new order; `age_seconds` dates it back (the service's --backdate-orders when None)."""
        age = self.backdate_seconds if age_seconds is None else age_seconds
        with self.lock:
            self.sequence += 1
            number = self.sequence
            order = {
                "_created": time.time() - age,  # when it was made, on the real clock (not listed)
                "order_no": "O%s%05d" % (time.strftime("%Y%m%d", self.calendar_time(-age)), number),
                "trade_no": "T%08d" % number,
                "app_id": int(self.app_id),
                "platform": 1,
                "platform_user": user,
                "target_id": user,
                "target_username": username,
                "total_fee": total_fee,
                "rch_exchange_ratio": channel["exchangeRatio"],
                "rch_method_provider": channel["provider"],
                "rch_method": channel["id"],
                "rch_method_name": channel["name"],
                "rch_custom_fee": custom_fee,
                "actual_total_fee": 0,
                "actual_rch_amount": 0,
                "status": status,
                "generate_time": generate_time or self.now_text(-age),
                "client_ip": "0.0.0.0",
                "from_ip": BIND_ADDRESS,
                "rch_auto_convert": True,
            }
            self.orders.append(order)
        return order

    def other_order_numbers(self, trade_no):
        """(order_no, trade_no) of the order before the one with this trade number, or made-up ones."""
        with self.lock:
            numbers = [o["trade_no"] for o in self.orders]
            if trade_no in numbers and numbers.index(trade_no) > 0:
                other = self.orders[numbers.index(trade_no) - 1]
                return other["order_no"], other["trade_no"]
        return "O00000000", "T00000000"

    def find_order(self, trade_no):
        with self.lock:
            for order in self.orders:
                if order["trade_no"] == trade_no:
                    return order
        return None

    def set_status(self, order, status):
        with self.lock:
            old = order["status"]
            order["status"] = status
            if status in (STATUS_PAID, STATUS_COMPLETE):
                order["actual_total_fee"] = order["total_fee"]
                order["actual_rch_amount"] = int(order["total_fee"] * order["rch_exchange_ratio"] * 100)
        self.log("order %s status %d -> %d" % (order["trade_no"], old, status))

    def seed_orders(self, user, count):
        channel = self.channel(ALIPAY_CHANNEL)
        statuses = [STATUS_COMPLETE, STATUS_UNPAID, STATUS_PAID, STATUS_PAY_FAILED, STATUS_PAYING,
                    STATUS_RECHARGE_FAILED]
        for i in range(count):
            self.new_order(user, "seeded", channel, 100 * (i + 1), 0, statuses[i % len(statuses)],
                           age_seconds=3600 * (i + 1))


class Handler(http_host.Handler):
    """The host's handler (methods, request bodies, the state) with the payment service's replies."""

    server_version = "world-pay/1"

    def _handle(self):
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        if path == "/_world/requests" and self.command == "GET":
            with self.state.lock:
                listing = json.dumps(self.state.seen).encode("utf-8")
            self._reply(200, listing, "application/json", None, log=False)
            return
        body = self._read_body()
        if body is None:
            return
        with self.state.lock:
            self.state.last_activity = time.monotonic()
            entry = {"method": self.command, "path": path, "query": url.query, "bytes": len(body)}
            self.state.seen.append(entry)
        try:
            status, payload, content_type = self._serve(path, url.query, body)
        except CheckFailure as failure:
            self.state.log("check failure: %s %s: %s" % (self.command, path, failure))
            entry["check_failure"] = str(failure)
            status, payload, content_type = 400, json.dumps({"error": str(failure)}).encode(), "application/json"
        rule = self.state.take_rule(self.command, path)
        headers = {}
        if rule is not None:
            if rule.fault == "404":
                status, payload, content_type = 404, b"not found\n", "text/plain; charset=utf-8"
            elif rule.fault == "redirect":
                status = rule.status if 300 <= rule.status < 400 else 307
                payload, content_type = b"", "text/plain; charset=utf-8"
                headers["Location"] = rule.location
            elif rule.body is not None:
                status, payload, content_type = rule.status, rule.body, rule.content_type
            elif getattr(rule, "order", None) == "other":
                payload = self._naming_another_order(payload, url.query, body)
            else:
                status = rule.status
            if getattr(rule, "delay", 0) > 0:
                # A slow service: the reply waits (the host's own stop ends the wait early).
                self.server.stopping.wait(rule.delay)
                self.state.touch()
        entry["status"] = status
        self._reply(status, payload, content_type, rule, extra_headers=headers)

    def _naming_another_order(self, payload, query, body):
        """The reply with the order and trade numbers of another order than the one it is about."""
        text = payload.decode("utf-8")
        asked = dict(urllib.parse.parse_qsl(query)).get("trade_no")
        try:
            reply = json.loads(text)
        except ValueError:
            reply = None
        if asked is None and isinstance(reply, dict):
            asked = reply.get("trade_no")
        if asked is None:
            match = re.search(r'trade_no="([^"]*)"', text)
            asked = match.group(1) if match else ""
        order_no, trade_no = self.state.other_order_numbers(asked)
        if isinstance(reply, dict):
            if "order_no" in reply:
                reply["order_no"] = order_no
            if "trade_no" in reply:
                reply["trade_no"] = trade_no
            return json.dumps(reply, ensure_ascii=False).encode("utf-8")
        return re.sub(r'trade_no="[^"]*"', 'trade_no="%s"' % trade_no, text).encode("utf-8")

    def _reply(self, status, payload, content_type, rule, log=True, extra_headers=None):
        if rule is not None and rule.fault == "trickle":
            headers = dict(extra_headers or {}, **{"Content-Type": content_type})
            headers.update(rule.headers)
            sent = self._send_trickle(status, headers, payload, rule)
            self.state.log("%s %s -> %d (%d bytes) trickled" % (self.command, urllib.parse.urlsplit(self.path).path,
                                                                 status, sent))
            return
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(payload)))
        for name, value in (extra_headers or {}).items():
            self.send_header(name, value)
        if rule is not None:
            for name, value in rule.headers.items():
                self.send_header(name, value)
        self.end_headers()
        try:
            self.wfile.write(payload)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        if log:
            shown = "%s %s -> %d (%d bytes)" % (self.command, urllib.parse.urlsplit(self.path).path, status,
                                                len(payload))
            if rule is not None:
                shown += " scripted"
            self.state.log(shown)

    # The service itself ---------------------------------------------------------------------

    def _serve(self, path, query, body):
        if path in QUERY_ORDER and self.command == "GET":
            params = self._checked_query(path, query)
            if path == "/recharge/pay_config":
                return self._json(self.state.channels)
            if path == "/recharge/order_list":
                return self._order_list(params)
            return self._cashier(params)
        if path == "/recharge/create_order" and self.command == "POST":
            return self._create_order(body)
        if path == "/sdk/pay" and self.command == "POST":
            return self._sdk_pay(body)
        return 404, b"not found\n", "text/plain; charset=utf-8"

    @staticmethod
    def _json(value):
        return 200, json.dumps(value, ensure_ascii=False).encode("utf-8"), "application/json"

    def _checked_query(self, path, query):
        try:
            pairs = urllib.parse.parse_qsl(query, keep_blank_values=True, strict_parsing=True,
                                           encoding="utf-8", errors="strict")
        except (ValueError, UnicodeDecodeError) as error:
            raise CheckFailure("query does not parse: %s" % error)
        names = [name for name, _ in pairs]
        wanted = QUERY_ORDER[path] + ["sign"]
        if names != wanted:
            raise CheckFailure("parameters %s, expected %s" % (names, wanted))
        params = dict(pairs)
        if params["app_id"] != self.state.app_id:
            raise CheckFailure("unknown app_id")
        expected = sign_of([p for p in pairs if p[0] != "sign"], self.state.sign_key)
        if params["sign"] != expected:
            raise CheckFailure("sign mismatch")
        return params

    def _order_list(self, params):
        for name in ("begin_time", "end_time"):
            if len(params[name]) != 14 or not params[name].isdigit():
                raise CheckFailure("%s is not 14 digits" % name)
        if params["begin_time"] > params["end_time"]:
            raise CheckFailure("begin_time after end_time")
        wrong_window = window_error(params["begin_time"], params["end_time"])
        if wrong_window:
            raise CheckFailure(wrong_window)
        begin, _ = window_bounds(params["begin_time"], params["end_time"])
        with self.state.lock:
            orders = [{k: v for k, v in o.items() if k != "card_inputs" and not k.startswith("_")}
                      for o in self.state.orders
                      if o["platform_user"] == params["platform_user"] and o["_created"] >= begin]
        orders.reverse()  # newest first
        return self._json({"orders": orders, "total_count": len(orders), "page_index": 1,
                           "page_size": len(orders), "now": self.state.now_text()})

    def _create_order(self, body):
        if self.headers.get("Content-Type") != CREATE_ORDER_CONTENT_TYPE:
            raise CheckFailure("content type %r" % self.headers.get("Content-Type"))
        try:
            members = json.loads(body.decode("utf-8"), object_pairs_hook=list)
        except (ValueError, UnicodeDecodeError):
            raise CheckFailure("body is not JSON")
        if not isinstance(members, list) or not all(isinstance(m, tuple) for m in members):
            raise CheckFailure("body is not an object")
        values = dict(members)
        method = values.get("rch_method")
        channel = self.state.channel(method) if type(method) is int else None
        if channel is None:
            raise CheckFailure("unknown rch_method")
        wanted = expected_members(channel)
        names = [name for name, _ in members]
        if names != [name for name, _ in wanted]:
            raise CheckFailure("members %s, expected %s" % (names, [name for name, _ in wanted]))
        for name, kind in wanted:
            if type(values[name]) is not kind:
                raise CheckFailure("member %s is not %s" % (name, kind.__name__))
        if values["app_id"] != self.state.app_id or values["client_ip"] != "0.0.0.0":
            raise CheckFailure("app_id or client_ip")
        if values["platform_user"] != values["target_id"]:
            raise CheckFailure("target_id differs from platform_user")
        signed = [(name, str(values[name])) for name, _ in wanted if name != "sign"]
        if values["sign"] != sign_of(signed, self.state.sign_key):
            raise CheckFailure("sign mismatch")
        custom_fee = values.get("rch_custom_fee", 0)
        if channel.get("customFeeEnable") and not 1 <= custom_fee <= len(channel["customFee"]):
            raise CheckFailure("rch_custom_fee out of range")
        inputs = {}
        if channel.get("customInputEnable"):
            for part in values["rch_custom_input"].split("&"):
                name, _, value = part.partition("=")
                inputs[name] = value
            if sorted(inputs) != sorted(i["name"] for i in channel["customInput"]):
                raise CheckFailure("rch_custom_input names")
            if not all(v.isascii() and v.isalnum() for v in inputs.values()):
                raise CheckFailure("rch_custom_input values are not letters and digits")
        order = self.state.new_order(values["platform_user"], values["target_username"], channel,
                                     values.get("total_fee", 0), custom_fee)
        order["card_inputs"] = inputs  # never listed or logged
        self.state.log("order %s created for channel %d: %d fen, order number %s"
                       % (order["trade_no"], channel["id"], order["total_fee"], order["order_no"]))
        return self._json({key: order[key] for key in ("order_no", "trade_no", "total_fee", "rch_exchange_ratio",
                                                      "rch_method", "rch_method_name", "rch_custom_fee",
                                                      "generate_time")})

    def _cashier(self, params):
        order = self.state.find_order(params["trade_no"])
        if order is None:
            raise CheckFailure("unknown trade_no")
        channel = order["rch_method"]
        if channel == ALIPAY_CHANNEL:
            self.state.set_status(order, STATUS_PAYING)
            text = ('app_id="%s"&trade_no="%s"&order_no="%s"&subject="金币"&total_fee="%d"&notify_url="%s"'
                    % (self.state.app_id, order["trade_no"], order["order_no"], order["total_fee"],
                       "http://%s:%d/sdk/notify" % (BIND_ADDRESS, self.server.port)))
            return 200, text.encode("utf-8"), "text/plain; charset=utf-8"
        if channel == SMS_CHANNEL:
            self.state.set_status(order, STATUS_PAYING)
            return self._json({"spurl": "sms:10690000?body=%s" % order["trade_no"]})
        card = order.get("card_inputs", {}).get("card_no", "")
        if card_state(card) is not None:
            status = card_state(card)
            result = {STATUS_PAID: "SUCCESS", STATUS_COMPLETE: "SUCCESS", STATUS_PAY_FAILED: "FAIL",
                      STATUS_RECHARGE_FAILED: "FAIL"}.get(status, "WAIT")
            message = "卡号或密码错误" if result == "FAIL" else ""
        elif card.startswith(FAILING_CARD_PREFIX):
            result, status, message = "FAIL", STATUS_PAY_FAILED, "卡号或密码错误"
        elif card.startswith(WAITING_CARD_PREFIX):
            result, status, message = "WAIT", STATUS_PAYING, ""
        else:
            result, status, message = "SUCCESS", STATUS_PAID, ""
        self.state.set_status(order, status)
        return self._json({"result": result, "message": message,
                           "pay_way": self.state.channel(channel)["provider"],
                           "order_no": order["order_no"], "total_fee": order["total_fee"]})

    def _sdk_pay(self, body):
        try:
            text = body.decode("utf-8")
        except UnicodeDecodeError:
            raise CheckFailure("signed order string is not UTF-8")
        marker, tail = '&sign="', '"&sign_type="RSA"'
        cut = text.rfind(marker)
        if cut < 0 or not text.endswith(tail):
            raise CheckFailure("signed order string has no sign or sign_type")
        order_text = text[:cut]
        encoded = text[cut + len(marker):len(text) - len(tail)]
        if any(c in encoded for c in "+/="):
            raise CheckFailure("signature is not percent-encoded")
        try:
            signature = base64.b64decode(urllib.parse.unquote(encoded, errors="strict"), validate=True)
        except (binascii.Error, ValueError, UnicodeDecodeError):
            raise CheckFailure("signature is not base64")
        if self.state.public_key is None:
            raise CheckFailure("no public key configured")
        if not pay_rsa.verify_sha1(self.state.public_key, order_text.encode("utf-8"), signature):
            self.state.log("pay refused: signature does not verify")
            return self._json({"resultStatus": REFUSED_CODE, "memo": "sign check failed", "result": ""})
        fields = {}
        for part in order_text.split("&"):
            name, _, value = part.partition("=")
            fields[name] = value.strip('"')
        order = self.state.find_order(fields.get("trade_no", ""))
        if order is None or order["rch_method"] != ALIPAY_CHANNEL:
            raise CheckFailure("signed order names no Alipay order")
        if order["status"] not in (STATUS_UNPAID, STATUS_PAYING):
            return self._json({"resultStatus": REFUSED_CODE, "memo": "order already closed", "result": ""})
        self.state.set_status(order, STATUS_COMPLETE)
        return self._json({"resultStatus": "9000", "memo": "", "result": order_text + '&success="true"'})


class PayService(http_host.HttpHost):
    """The service: the HTTP host's loopback server with the payment handler; it stops when idle or too old."""

    def __init__(self, port, state, idle_seconds=DEFAULT_IDLE_SECONDS, max_seconds=DEFAULT_MAX_SECONDS):
        super().__init__(port, state, idle_seconds, max_seconds, handler=Handler)


# How far --calendar-offset may move the service's calendar from the machine's, in seconds.
MAX_CALENDAR_OFFSET_SECONDS = 86400


def calendar_offset_text(text, name):
    """Whole seconds, either sign, at most a day."""
    return values.whole_text(text, name, -MAX_CALENDAR_OFFSET_SECONDS, MAX_CALENDAR_OFFSET_SECONDS)


def offset_calendar(calendar_time, offset_seconds):
    """The calendar `calendar_time` moved `offset_seconds` ahead."""
    return lambda later_seconds=0: calendar_time(later_seconds + offset_seconds)


def seed_orders_text(text, name):
    """USER:COUNT: a player and how many old orders he has."""
    user, count = values.parts_text(text, name, "USER:COUNT", 2, 2)
    return user, values.whole_text(count, name)


def seed_order_text(text, name):
    """USER:CHANNEL:STATUS:AGE: a player's order of that channel and state, made AGE seconds ago."""
    user, channel, status, age = values.parts_text(text, name, "USER:CHANNEL:STATUS:AGE", 4, 4)
    return user, values.whole_text(channel, name), values.whole_text(status, name), values.seconds_text(age, name)


def read_secret_file(path):
    with values.open_regular(path, encoding="utf-8") as f:
        return f.read().strip()


def main(argv=None):
    parser = values.Parser(prog="pay_service", description="The local world's payment service (127.0.0.1 only).")
    parser.add_argument("--port", type=values.option(values.port_text), default=0,
                        help="TCP port; 0 picks a free one")
    parser.add_argument("--sign-key-file", required=True, help="file holding the MD5 signing key")
    parser.add_argument("--public-key-file", help="the app's RSA public key (PEM or base64 DER)")
    parser.add_argument("--app-id", default=DEFAULT_APP_ID)
    parser.add_argument("--script", help="JSON file of scripted replies and faults (http_host rules)")
    parser.add_argument("--seed-orders", type=values.option(seed_orders_text), action="append", default=[],
                        metavar="USER:COUNT",
                        help="give a player COUNT old orders")
    parser.add_argument("--seed-order", type=values.option(seed_order_text), action="append", default=[],
                        metavar="USER:CHANNEL:STATUS:AGE",
                        help="give a player one order of that channel and state, made AGE seconds ago")
    parser.add_argument("--backdate-orders", type=values.option(values.number_text), default=0, metavar="DAYS",
                        help="date every order the service makes DAYS (0 to 3650) back")
    parser.add_argument("--idle", type=values.option(values.seconds_text), default=DEFAULT_IDLE_SECONDS)
    parser.add_argument("--max-time", type=values.option(values.seconds_text), default=DEFAULT_MAX_SECONDS)
    parser.add_argument("--calendar-offset", type=values.option(calendar_offset_text), default=0,
                        metavar="SECONDS", help="stamp the orders' times and the order list's \"now\" SECONDS "
                                                "ahead of the machine's calendar (behind when negative; at most "
                                                "a day either way)")
    parser.add_argument("--log", help="append the request log to this file instead of stderr")
    parser.add_argument("--lockstep-time-file", help="a lockstep world's shared game time (clock.py): the "
                                                     "orders' times follow it from LOCKSTEP_START")
    try:
        args = parser.parse_args(argv)
        public_key = values.file_value("--public-key-file", args.public_key_file,
                                          lambda path: pay_rsa.load_public_key(read_secret_file(path)))
        sign_key = values.file_value("--sign-key-file", args.sign_key_file, read_secret_file)
        rules = values.file_value("--script", args.script, lambda path: http_host.load_rules(path, PayRule)) or []
        log = values.file_value("--log", args.log, lambda path: open(path, "a", encoding="utf-8"))
    except ValueError as refused:
        return values.refuse("pay_service", refused)
    calendar_time = (lockstep_time(world_clock.SharedClock(args.lockstep_time_file)) if args.lockstep_time_file
                     else local_time)
    if args.calendar_offset:
        calendar_time = offset_calendar(calendar_time, args.calendar_offset)
    if args.backdate_orders > 3650:
        return values.refuse("pay_service", values.Refused("--backdate-orders", "%r is not 0 to 3650 days"
                                                           % args.backdate_orders))
    state = PayState(sign_key, public_key, args.app_id, rules, log,
                     calendar_time=calendar_time, backdate_seconds=args.backdate_orders * 86400)
    for user, count in args.seed_orders:
        state.seed_orders(user, count)
    for user, channel_id, status, age in args.seed_order:
        channel = state.channel(channel_id)
        if channel is None:
            return values.refuse("pay_service", values.Refused("--seed-order", "no channel %d" % channel_id))
        state.new_order(user, "seeded", channel, 1000, 1 if channel.get("customFeeEnable") else 0, status,
                        age_seconds=age)
    return http_host.run(lambda: PayService(args.port, state, args.idle, args.max_time), "pay_service", log)

if __name__ == "__main__":
    sys.exit(main())
