"""The message layouts of the platform's login and room servers, as the servers read and write them.

Every request a server receives is checked here against its layout: its size, the constants it must
carry, the zero bytes it must leave, and the form of its texts (UTF-16LE, NUL-padded) and password
digests (32 lower-case hexadecimal characters). A mismatch is a check failure.

Written from the message layouts alone, apart from the client's code, so that a mistake on one side
shows up as a failure instead of being mirrored.
"""

import hashlib
import struct

# Field kinds: fixed-width integers (little-endian), runs of zero bytes, texts and digests.
_INTS = {"u8": "<B", "u16": "<H", "u32": "<I", "i32": "<i", "i64": "<q", "f32": "<f"}
DIGEST_HEX_CHARS = 32


class Field:
    """One field of a layout. `expect` is a value or a set of allowed values; `secret` fields never
    reach the log."""

    def __init__(self, name, offset, kind, size=None, expect=None, secret=False):
        self.name = name
        self.offset = offset
        self.kind = kind
        if kind in _INTS:
            size = struct.calcsize(_INTS[kind])
        self.size = size
        self.expect = expect
        self.secret = secret

    def decode(self, payload):
        raw = payload[self.offset:self.offset + self.size]
        if self.kind in _INTS:
            return struct.unpack(_INTS[self.kind], raw)[0]
        if self.kind in ("text", "digest"):
            return read_text(raw)
        return bytes(raw)

    def problems(self, payload):
        raw = payload[self.offset:self.offset + self.size]
        if self.kind == "zero":
            if any(raw):
                return ["%s: %d bytes must be zero" % (self.name, self.size)]
            return []
        if self.kind in ("text", "digest"):
            found = _text_problem(raw)
            if found:
                return ["%s: %s" % (self.name, found)]
            if self.kind == "digest":
                text = read_text(raw)
                if len(text) != DIGEST_HEX_CHARS or any(c not in "0123456789abcdef" for c in text):
                    return ["%s: not an MD5 hex digest" % self.name]
            return []
        if self.expect is not None:
            value = self.decode(payload)
            allowed = self.expect if isinstance(self.expect, (set, frozenset)) else {self.expect}
            if value not in allowed:
                return ["%s: %r, expected %s" % (self.name, value, " or ".join(
                    "0x%X" % v if isinstance(v, int) else repr(v) for v in sorted(allowed)))]
        return []


def _text_problem(raw):
    if len(raw) % 2:
        return "odd text field"
    units = struct.unpack("<%dH" % (len(raw) // 2), raw)
    if 0 in units:
        end = units.index(0)
        if any(units[end:]):
            return "bytes after the text's NUL"
    try:
        bytes(raw).decode("utf-16-le")
    except UnicodeDecodeError:
        return "not UTF-16"
    return None


class Layout:
    """A message of fixed size made of fields that cover it without gap or overlap."""

    def __init__(self, name, size, fields=()):
        self.name = name
        self.size = size
        self.fields = list(fields)
        covered = 0
        for field in sorted(self.fields, key=lambda f: f.offset):
            if field.offset != covered:
                raise ValueError("%s: field %s at %d, expected %d" % (name, field.name, field.offset, covered))
            covered += field.size
        if covered != size:
            raise ValueError("%s: fields cover %d of %d bytes" % (name, covered, size))

    def problems(self, payload):
        if len(payload) != self.size:
            return ["%s: %d bytes, expected %d" % (self.name, len(payload), self.size)]
        found = []
        for field in self.fields:
            found.extend(field.problems(payload))
        return found

    def decode(self, payload):
        return {field.name: field.decode(payload) for field in self.fields}

    def redacted(self, payload):
        """The payload with its secret fields blanked out, for the log."""
        shown = bytearray(payload)
        for field in self.fields:
            if field.secret:
                end = min(field.offset + field.size, len(shown))
                shown[field.offset:end] = b"*" * max(0, end - field.offset)
        return bytes(shown)


# --- texts ------------------------------------------------------------------------------------

def utf16(text, size):
    """A text as UTF-16LE, NUL-padded (or cut) to `size` bytes."""
    data = text.encode("utf-16-le")[:size]
    return data + bytes(size - len(data))


def read_text(raw):
    """The UTF-16LE text of a field or a message tail, up to its first NUL unit."""
    raw = bytes(raw[:len(raw) // 2 * 2])
    text = raw.decode("utf-16-le", errors="replace")
    return text.split("\0", 1)[0]


def message_text(text):
    """A text at the end of a message: UTF-16LE with its NUL."""
    return text.encode("utf-16-le") + b"\0\0"


def digest(password):
    """The MD5 hex digest under which the servers keep and compare a password."""
    return hashlib.md5(password.encode("utf-8")).hexdigest()


# --- requests ---------------------------------------------------------------------------------

PLAZA_VERSION = 0x060B0003
ROOM_VERSION = 0x07000000
VERSION_TAG = 2015
AUTO_SEAT = 0x1000
NONE = 0xFFFF
LOOPBACK_TEXT = "127.0.0.1"

MOBILE_LOGON = Layout("mobile logon", 227, [
    Field("version tag", 0, "u16", expect=VERSION_TAG),
    Field("plaza version", 2, "u32", expect=PLAZA_VERSION),
    Field("device", 6, "u8", expect=0),
    Field("password", 7, "digest", 66, secret=True),
    Field("account", 73, "text", 64),
    Field("reserved", 137, "zero", 90),
])

REGISTER = Layout("register", 360, [
    Field("version tag", 0, "u16", expect=0),
    Field("plaza version", 2, "u32", expect=PLAZA_VERSION),
    Field("kind", 6, "u8", expect=16),
    Field("password", 7, "text", 66, secret=True),
    Field("bank password", 73, "text", 66, secret=True),
    Field("gap", 139, "zero", 3),
    Field("account", 142, "text", 64),
    Field("name", 206, "text", 64),
    Field("reserved", 270, "zero", 90),
])

BANK_QUERY = Layout("bank query", 4, [Field("user id", 0, "u32")])

BANK_DEPOSIT = Layout("bank deposit", 78, [
    Field("user id", 0, "u32"),
    Field("amount", 4, "i64"),
    Field("reserved", 12, "zero", 66),
])

BANK_WITHDRAW = Layout("bank withdraw", 144, [
    Field("user id", 0, "u32"),
    Field("amount", 4, "i64"),
    Field("password", 12, "digest", 66, secret=True),
    Field("reserved", 78, "zero", 66),
])

BANK_PASSWORD = Layout("change bank password", 136, [
    Field("user id", 0, "u32"),
    Field("new password", 4, "digest", 66, secret=True),
    Field("old password", 70, "digest", 66, secret=True),
])

BANK_LOOKUP = Layout("look up transfer target", 65, [
    Field("by nickname", 0, "u8", expect=0),
    Field("game id", 1, "text", 64),
])

BANK_TRANSFER = Layout("bank transfer", 273, [
    Field("user id", 0, "u32"),
    Field("by nickname", 4, "u8", expect=0),
    Field("amount", 5, "i64"),
    Field("password", 13, "digest", 66, secret=True),
    Field("game id", 79, "text", 64),
    Field("reserved", 143, "zero", 64),
    Field("nickname", 207, "text", 66),
])

BANK_REQUESTS = {
    (3, 404): BANK_QUERY,
    (3, 400): BANK_DEPOSIT,
    (3, 401): BANK_WITHDRAW,
    (3, 102): BANK_PASSWORD,
    (3, 407): BANK_LOOKUP,
    (3, 402): BANK_TRANSFER,
}

LOGIN_REQUESTS = dict(BANK_REQUESTS)
LOGIN_REQUESTS.update({
    (100, 2): MOBILE_LOGON,
    (100, 3): REGISTER,
})

ROOM_LOGON = Layout("room logon", 147, [
    Field("version tag", 0, "u16", expect=VERSION_TAG),
    Field("room version", 2, "u32", expect=ROOM_VERSION),
    Field("device", 6, "u8", expect=16),
    Field("behavior", 7, "u16", expect={AUTO_SEAT, 0}),
    Field("page tables", 9, "u16", expect=3),
    Field("user id", 11, "u32"),
    Field("password", 15, "digest", 66, secret=True),
    Field("reserved", 81, "zero", 66),
])

USER_RULE = Layout("user rule", 13, [Field("rule", 0, "zero", 13)])

GAME_OPTION = Layout("game option", 9, [
    Field("allow lookon", 0, "u8", expect=0),
    Field("frame version", 1, "u32", expect=PLAZA_VERSION),
    Field("client version", 5, "u32", expect=PLAZA_VERSION),
])

SIT_DOWN = Layout("sit down", 70, [
    Field("table", 0, "u16"),
    Field("chair", 2, "u16"),
    Field("password", 4, "zero", 66),
])

# The room's own stand-up carries no seat (zeros); the game's names the player's table and chair.
# The room checks which of the two it got.
STAND_UP = Layout("stand up", 5, [
    Field("table", 0, "u16"),
    Field("chair", 2, "u16"),
    Field("force", 4, "u8", expect=1),
])

TABLE_INFO = Layout("table information", 6, [
    Field("all", 0, "u16", expect=NONE),
    Field("zero", 2, "u16", expect=0),
    Field("first table", 4, "u16"),
])

CHAIR_REQUEST = Layout("chair request", 0)

CHAIR_USER_INFO = Layout("chair user information", 4, [
    Field("table", 0, "u16"),
    Field("chair", 2, "u16"),
])

USER_READY = Layout("user ready", 0)

GAME_CONFIG_ACK = Layout("game configuration answer", 0)

ROOM_REQUESTS = dict(BANK_REQUESTS)
ROOM_REQUESTS.update({
    (1, 2): ROOM_LOGON,
    (3, 1): USER_RULE,
    (100, 1): GAME_OPTION,
    (3, 3): SIT_DOWN,
    (3, 4): STAND_UP,
    (3, 9): TABLE_INFO,
    (3, 10): CHAIR_REQUEST,
    (3, 11): CHAIR_USER_INFO,
    (100, 2): USER_READY,
    (200, 18): GAME_CONFIG_ACK,
})


# --- replies ----------------------------------------------------------------------------------

SERVER_RECORD_SIZE = 146
LOGON_SUCCESS_SIZE = 91
USER_HEAD_SIZE = 49
NICKNAME_BLOCK = 10
GAME_CONFIG_SIZE = 1061


def logon_success(user_id, game_id, nickname, score, user_byte1=0, extra=0):
    return (bytes(2) + struct.pack("<BIII", user_byte1, user_id, game_id, extra) + bytes(4)
            + utf16(nickname, 64) + struct.pack("<q", score))


def coded_text(code, text):
    """A u32 code and a text: logon and request failures, bank failures and results."""
    return struct.pack("<I", code) + message_text(text)


def server_record(sort_key, port, address, name):
    return (bytes(4) + struct.pack("<H", sort_key) + bytes(2) + struct.pack("<H", port) + bytes(8)
            + utf16(address, 32) + bytes(32) + utf16(name, 64))


def room_config(table_count, chair_count):
    return struct.pack("<HHHI", table_count, chair_count, 0, 0)


def user_record(user):
    """A user's head and the nickname block."""
    head = struct.pack("<IIHIBBHHBqIIIII", user.game_id, user.user_id, 0, 0, 0, 0, user.table, user.chair,
                       user.status, user.score, 0, 0, 0, 0, 0)
    name = utf16(user.nickname, 64)
    return head + struct.pack("<HH", len(name), NICKNAME_BLOCK) + name


def user_status(user_id, table, chair, status):
    return struct.pack("<IHHB", user_id, table, chair, status)


def plaza_insure_info(withdraw_tax, transfer_tax, score, insure, minimum):
    return struct.pack("<HH2xqqq", withdraw_tax, transfer_tax, score, insure, minimum)


def plaza_insure_success(user_id, score, insure):
    return struct.pack("<Iqq", user_id, score, insure)


def room_insure_info(withdraw_tax, transfer_tax, score, insure, minimum):
    return struct.pack("<BHH2xqqq", 0, withdraw_tax, transfer_tax, score, insure, minimum)


def room_insure_success(score, insure):
    return struct.pack("<Bqq", 0, score, insure)


def room_insure_failure(text):
    return struct.pack("<BI", 0, 0) + message_text(text)


def lookup_result(game_id, nickname):
    return struct.pack("<I", game_id) + utf16(nickname, 64)


def game_config(exchange_divisor, exchange_amount):
    return struct.pack("<ii", exchange_divisor, exchange_amount) + bytes(GAME_CONFIG_SIZE - 8)
