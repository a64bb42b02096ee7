"""Known answers of the packet scrambler and the cutting of the byte stream."""

import struct
import unittest

from world import wire


def client_packets():
    """A client-side scrambler: the same scheme, with the key in its first packet."""
    state = wire.Scrambler()

    def pack(main, sub, payload=b""):
        return state.scramble(main, sub, payload, with_key=(state.count == 0))

    return state, pack


class KnownAnswers(unittest.TestCase):
    def test_tables_and_step(self):
        self.assertEqual(wire.SEND_TABLE[:16].hex(" "), "ee 94 bb 2b ce a0 9b 6c e6 36 75 65 aa 5e 31 d5")
        self.assertEqual(sorted(wire.SEND_TABLE), list(range(256)))
        for i in range(256):
            self.assertEqual(wire.RECV_TABLE[wire.SEND_TABLE[i]], i)
        self.assertEqual(wire.step(0), 0xBCEFB716)
        self.assertEqual(wire.step(wire.INIT_KEY), 0x239FFC0D)

    def test_client_packets(self):
        state, pack = client_packets()
        self.assertEqual(pack(0, 1, b"abc").hex(" "), "01 d9 0f 00 78 5b 57 ad 96 3c 5a a5 b6 a4 2c")
        self.assertEqual(pack(3, 404, struct.pack("<I", 0x01020304)).hex(" "),
                         "01 5e 0c 00 32 66 e3 43 46 3f 82 b6")
        self.assertEqual((state.key, state.roll), (0x845FA134, 0x1B))
        _, pack = client_packets()
        self.assertEqual(pack(100, 2).hex(" "), "01 9a 0c 00 aa 5b 0e ad 96 3c 5a a5")

    def test_server_first_packet(self):
        link = wire.Link()
        self.assertEqual(link.pack(0, 1, bytes([1, 2, 3, 4, 5])).hex(" "),
                         "01 f0 0d 00 78 5b 57 ad a8 cc 8e 32 46")

    def test_world_reads_the_known_client_packets(self):
        link = wire.Link()
        data = bytes.fromhex("01 d9 0f 00 78 5b 57 ad 96 3c 5a a5 b6 a4 2c"
                             "01 5e 0c 00 32 66 e3 43 46 3f 82 b6")
        first, second = link.feed(data)
        self.assertEqual((first.main, first.sub, first.payload, first.key), (0, 1, b"abc", wire.INIT_KEY))
        self.assertEqual((second.main, second.sub, second.payload, second.key),
                         (3, 404, struct.pack("<I", 0x01020304), None))


class RoundTrips(unittest.TestCase):
    def test_client_to_world_every_length(self):
        _, pack = client_packets()
        link = wire.Link()
        for n in range(65):
            payload = bytes((7 * i + n) & 0xFF for i in range(n))
            (packet,) = link.feed(pack(9, n, payload))
            self.assertEqual((packet.main, packet.sub, packet.payload), (9, n, payload))

    def test_world_to_client_every_length_keeps_keys_in_step(self):
        link = wire.Link()
        reader = wire.Scrambler()
        for n in range(65):
            payload = bytes((3 * i + n) & 0xFF for i in range(n))
            data = link.pack(200, n, payload)
            self.assertEqual(len(data), 8 + n)  # pad bytes are never sent
            self.assertEqual(reader.unscramble(data), (200, n, payload))
            self.assertEqual((reader.key, reader.roll), (link.outgoing.key, link.outgoing.roll))


class Framing(unittest.TestCase):
    def test_cut_packets_wait_for_their_rest(self):
        _, pack = client_packets()
        data = pack(1, 2, b"hello") + pack(1, 3, b"world!")
        link = wire.Link()
        self.assertEqual(link.feed(data[:10]), [])  # first packet cut in the middle
        got = link.feed(data[10:20]) + link.feed(data[20:])
        self.assertEqual([(p.sub, p.payload) for p in got], [(2, b"hello"), (3, b"world!")])

    def test_bad_sizes_and_checks_are_wire_errors(self):
        for size in (0, 7, 16385, 0xFFFF):
            with self.subTest(size=size):
                with self.assertRaises(wire.WireError):
                    wire.Link().feed(struct.pack("<BBHHH", 1, 0, size, 0, 0))
        _, pack = client_packets()
        data = bytearray(pack(1, 2, b"payload"))
        data[1] ^= 0x40  # the check byte travels plain
        with self.assertRaises(wire.WireError):
            wire.Link().feed(bytes(data))

    def test_first_packet_must_carry_the_initial_key(self):
        data = bytearray(client_packets()[1](1, 2, b"xy"))
        data[8] ^= 1
        with self.assertRaises(wire.WireError):
            wire.Link().feed(bytes(data))


if __name__ == "__main__":
    unittest.main()
