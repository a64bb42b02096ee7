#!/usr/bin/env python3
"""Seed inputs for fuzz_packet_stream, written from the packet layout (not by the client).

Byte 0 is the mode: odd hands the target a list of messages to scramble as a server would
(length u8, main selector u8 (a multiple of 4 is the reserved main 0, anything else main 200),
sub u8, payload; a length of 255 is followed by one byte that spoils the stream), even hands it the
raw stream. Bit 7 of the mode delivers the stream in one receive instead of chunks; byte 1 seeds the
chunk sizes. Usage: packet_stream_seeds.py OUTPUT_DIR
"""
import os
import struct
import sys

HEAD_SIZE = 8
MAX_PACKET_SIZE = 16384
HEARTBEAT_SUB = 1
GAME_MAIN = 200


def scrambled(messages, whole=False, chunks=0):
    mode = 0x81 if whole else 0x01
    body = b""
    for main, sub, payload, spoil in messages:
        selector = 0 if main == 0 else 1
        length = 255 if spoil is not None else len(payload)
        body += bytes([length, selector, sub]) + payload[:length]
        if spoil is not None:
            body += bytes([spoil])
    return bytes([mode, chunks]) + body


def plain_packet(main, sub, payload=b"", size=None, kind=0):
    """An unscrambled packet (data kind 0) whose check byte sums the plain bytes from offset 4 to 0."""
    rest = struct.pack("<HH", main, sub) + payload
    check = (-sum(rest)) & 0xFF
    wire = HEAD_SIZE + len(payload) if size is None else size
    return bytes([kind, check]) + struct.pack("<H", wire) + rest


def raw(stream, whole=False, chunks=0):
    return bytes([0x80 if whole else 0x00, chunks]) + stream


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    payload = bytes(range(64))
    seeds = {
        # Packets scrambled as the server sends them: every kind the engine tells apart.
        "heartbeat": scrambled([(0, HEARTBEAT_SUB, b"", None)]),
        "heartbeat_payload": scrambled([(0, HEARTBEAT_SUB, payload[:12], None)]),
        "reserved_other_sub": scrambled([(0, 2, payload[:4], None)]),
        "game_empty": scrambled([(GAME_MAIN, 1, b"", None)]),
        "game_longest": scrambled([(GAME_MAIN, 101, bytes(i & 0xFF for i in range(254)), None)]),
        "batch": scrambled([(0, HEARTBEAT_SUB, b"", None), (GAME_MAIN, 100, payload[:20], None),
                            (GAME_MAIN, 102, payload, None), (0, HEARTBEAT_SUB, payload[:3], None)],
                           chunks=7),
        "batch_whole": scrambled([(GAME_MAIN, 100, payload[:20], None), (GAME_MAIN, 103, payload[:40], None)],
                                 whole=True),
        "spoilt_last": scrambled([(GAME_MAIN, 100, payload[:8], None), (GAME_MAIN, 104, payload * 4, 200)]),
        "spoilt_middle": scrambled([(GAME_MAIN, 104, payload * 4, 3), (GAME_MAIN, 100, payload[:8], None)]),
        # Raw streams: plain packets, and sizes at and past the bounds.
        "plain_game": raw(plain_packet(GAME_MAIN, 100, payload[:16])),
        "plain_heartbeat": raw(plain_packet(0, HEARTBEAT_SUB, payload[:4]), whole=True),
        "plain_check_zeroed": raw(plain_packet(GAME_MAIN, 100, payload[:16])[:1] + b"\x00" +
                               plain_packet(GAME_MAIN, 100, payload[:16])[2:]),
        "plain_largest": raw(plain_packet(GAME_MAIN, 105, bytes(MAX_PACKET_SIZE - HEAD_SIZE)), whole=True),
        "size_below_head": raw(plain_packet(GAME_MAIN, 100, b"", size=HEAD_SIZE - 1)),
        "size_past_largest": raw(plain_packet(GAME_MAIN, 100, payload, size=MAX_PACKET_SIZE + 1)),
        "truncated": raw(plain_packet(GAME_MAIN, 100, payload, size=HEAD_SIZE + 200), chunks=3),
        "scramble_flag_on_plain": raw(plain_packet(GAME_MAIN, 100, payload[:16], kind=1)),
        "plain_then_garbage": raw(plain_packet(GAME_MAIN, 100, payload[:8]) + b"\xff" * 9, chunks=1),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
