"""The packet layer of the platform's TCP protocol, as the servers speak it.

Every message is a packet: an 8-byte header (data kind u8, check byte u8, packet size u16, main
command u16, sub command u16, all little-endian) and a payload. Scrambled packets travel with only
the first four bytes plain. Each direction of a link keeps its own running state (a 32-bit key and a
roll index) from a reset at connect time, so packets are scrambled and unscrambled strictly in order.
The client's first packet carries its send key as four extra bytes after the header; servers send no key.

Written from the message layouts alone, independently of the client's code, so that a mistake on
one side shows up as a failure on the other.
"""

import struct

HEADER_SIZE = 8
MIN_PACKET_SIZE = 8
MAX_PACKET_SIZE = 16384
KEY_SIZE = 4

# Fixed scrambler values shared by the client and every server.
INIT_KEY = 0xA55A3C96
ROLL = 0x35
MUL = 0x9E3779B1
ADD = 0x7F4A7C15
MASK = 0xC3A5C85C
TABLE_SEED = 0x2015060B

# Data kind bit that marks a scrambled packet.
KIND_SCRAMBLED = 0x01

# Reserved command: the heartbeat that the server sends and the client echoes.
MAIN_HEARTBEAT = 0
SUB_HEARTBEAT = 1

_U32 = 0xFFFFFFFF


def _make_tables():
    table = list(range(256))
    x = TABLE_SEED
    for i in range(255, 0, -1):
        x ^= (x << 13) & _U32
        x ^= x >> 17
        x ^= (x << 5) & _U32
        j = x % (i + 1)
        table[i], table[j] = table[j], table[i]
    inverse = [0] * 256
    for i, v in enumerate(table):
        inverse[v] = i
    return bytes(table), bytes(inverse)


SEND_TABLE, RECV_TABLE = _make_tables()


def step(word):
    """The key step: the next key from a scrambled 32-bit word."""
    low = ((word & 0xFFFF) * MUL + ADD) & _U32
    high = ((word >> 16) * MUL + ADD) & _U32
    return ((high & 0xFFFF0000) | (low >> 16)) ^ MASK


class WireError(Exception):
    """The peer sent bytes that cannot be a packet of this protocol; the link must be closed."""


class Packet:
    """One unscrambled packet."""

    __slots__ = ("main", "sub", "payload", "key")

    def __init__(self, main, sub, payload, key=None):
        self.main = main
        self.sub = sub
        self.payload = bytes(payload)
        self.key = key  # the send key the client put in its first packet, else None

    def __repr__(self):
        return "Packet(main=%d, sub=%d, %d bytes)" % (self.main, self.sub, len(self.payload))


class Scrambler:
    """One direction's running state: key, roll index and how many packets it has handled."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.key = INIT_KEY
        self.roll = 0
        self.count = 0

    def scramble(self, main, sub, payload, with_key=False):
        """Builds and scrambles one packet; with_key inserts the key as the client's first packet does."""
        payload = bytes(payload)
        length = HEADER_SIZE + len(payload)
        if length + (KEY_SIZE if with_key else 0) > MAX_PACKET_SIZE:
            raise ValueError("packet of %d bytes is too large" % length)
        body = bytearray(struct.pack("<HH", main, sub) + payload)
        total = 0
        for i, plain in enumerate(body):
            total = (total + plain) & 0xFF
            body[i] = SEND_TABLE[(plain + self.roll) & 0xFF]
            self.roll = (self.roll + ROLL) & 0xFF
        pad = (4 - length % 4) % 4
        body += bytes(pad)  # scrambled like the rest but never sent
        first_key = self.key
        key = self.key
        for off in range(0, len(body), 4):
            word = struct.unpack_from("<I", body, off)[0] ^ key
            struct.pack_into("<I", body, off, word)
            key = step(word)
        self.key = key
        self.count += 1
        body = bytes(body[: len(body) - pad])
        if with_key:
            body = body[:4] + struct.pack("<I", first_key) + body[4:]
            length += KEY_SIZE
        check = (-total) & 0xFF
        return struct.pack("<BBH", KIND_SCRAMBLED, check, length) + body

    def unscramble(self, packet):
        """Unscrambles a whole packet without a key; returns (main, sub, payload) or raises WireError."""
        size = len(packet)
        kind, check = packet[0], packet[1]
        if not kind & KIND_SCRAMBLED:
            main, sub = struct.unpack_from("<HH", packet, 4)
            return main, sub, bytes(packet[HEADER_SIZE:])
        pad = (4 - size % 4) % 4
        body = bytearray(packet[4:])
        key = self.key
        words = (len(body) + pad) // 4
        for k in range(words):
            off = 4 * k
            if k == words - 1 and pad:
                # The sender scrambled zero pad bytes that it did not send: XORed with the key they
                # became the key's own high bytes, which stand in for them here.
                key_bytes = struct.pack("<I", key)
                chunk = bytes(body[off:]) + key_bytes[4 - pad:]
            else:
                chunk = bytes(body[off:off + 4])
            scrambled = struct.unpack("<I", chunk)[0]
            plain = struct.pack("<I", scrambled ^ key)
            end = min(off + 4, len(body))
            body[off:end] = plain[: end - off]
            key = step(scrambled)
        self.key = key
        total = check
        for i, b in enumerate(body):
            plain = (RECV_TABLE[b] - self.roll) & 0xFF
            self.roll = (self.roll + ROLL) & 0xFF
            body[i] = plain
            total = (total + plain) & 0xFF
        self.count += 1
        if total != 0:
            raise WireError("packet check failed")
        main, sub = struct.unpack_from("<HH", body, 0)
        return main, sub, bytes(body[4:])


class Link:
    """Both directions of one link as a server sees it, plus the cutting of the byte stream.

    feed() takes bytes as they arrive and returns the whole packets they complete; pack() builds
    the server's packets. Anything that cannot be a packet raises WireError.
    """

    def __init__(self):
        self.incoming = Scrambler()
        self.outgoing = Scrambler()
        self._pending = bytearray()

    def pack(self, main, sub, payload=b""):
        return self.outgoing.scramble(main, sub, payload)

    def feed(self, data):
        self._pending += data
        packets = []
        while len(self._pending) >= HEADER_SIZE:
            size = struct.unpack_from("<H", self._pending, 2)[0]
            if size < MIN_PACKET_SIZE or size > MAX_PACKET_SIZE:
                raise WireError("packet size %d out of range" % size)
            if len(self._pending) < size:
                break
            raw = bytes(self._pending[:size])
            del self._pending[:size]
            packets.append(self._read_one(raw))
        return packets

    def _read_one(self, raw):
        key = None
        if self.incoming.count == 0 and raw[0] & KIND_SCRAMBLED:
            # The client's first packet after a reset carries its send key after the header.
            if len(raw) < HEADER_SIZE + KEY_SIZE:
                raise WireError("first packet of %d bytes has no room for a key" % len(raw))
            key = struct.unpack_from("<I", raw, HEADER_SIZE)[0]
            if key != INIT_KEY:
                raise WireError("first packet carries key %08X, expected %08X" % (key, INIT_KEY))
            size = len(raw) - KEY_SIZE
            raw = raw[:2] + struct.pack("<H", size) + raw[4:HEADER_SIZE] + raw[HEADER_SIZE + KEY_SIZE:]
        main, sub, payload = self.incoming.unscramble(raw)
        return Packet(main, sub, payload, key)
