#!/usr/bin/env python3
"""Seed inputs for fuzz_client_messages, written from the message layouts (not by the client).

Each seed is a list of operations: a message (kind 0, main selector, u16 sub, u16 length,
payload), a frame (kind 3, game time in 1/32 s), a screen's call (kind 4, call, argument) or the
in-room flag (kind 5, bit 0). Usage: client_messages_seeds.py OUTPUT_DIR
"""
import os
import struct
import sys

MAINS = [1, 2, 3, 4, 5, 100, 101, 200]


def message(main, sub, payload=b"", keep_address=False):
    selector = MAINS.index(main)
    if keep_address:
        selector += 9  # the same main; bit 0 keeps an (unreachable) room address
    return bytes([0, selector]) + struct.pack("<HH", sub, len(payload)) + payload


def frame(seconds):
    return bytes([3, min(255, int(seconds * 32))])


def call(which, arg=0):
    return bytes([4, which, arg])


def in_room(flag):
    return bytes([5, 1 if flag else 0])


def utf16(text, field_bytes):
    raw = text.encode("utf-16-le")[:field_bytes]
    return raw + b"\0" * (field_bytes - len(raw))


def logon_success(user_id, name, score):
    return (b"\0\0" + struct.pack("<BIII", 3, user_id, user_id + 100000, 77) + b"\0" * 4
            + utf16(name, 64) + struct.pack("<q", score))


def server_record(sort_key, port):
    return (b"\0" * 4 + struct.pack("<H", sort_key) + b"\0\0" + struct.pack("<H", port) + b"\0" * 8
            + utf16("127.0.0.1", 32) + b"\0" * 96)


def user_enter(user_id, table, chair, status, name):
    head = struct.pack("<IIHIBBHHBqIIIII", user_id + 100000, user_id, 1, 2, 3, 4, table, chair, status,
                       500, 1, 2, 3, 4, 9)
    return head + struct.pack("<HH", 64, 10) + utf16(name, 64)


def user_status(user_id, table, chair, status):
    return struct.pack("<IHHB", user_id, table, chair, status)


def text_after(prefix, text):
    return prefix + text.encode("utf-16-le") + b"\0\0"


def seeds():
    servers = b"".join(server_record(k, 4000 + k) for k in (3, 1, 2))
    login = (message(100, 100, logon_success(1001, "me", 5000)) + message(101, 101, servers, True)
             + message(101, 200) + frame(0.1))
    yield "login", login + call(3, 1) + message(100, 101, text_after(b"\0" * 4, "bad password"))
    yield "register", (call(4) + message(100, 100, logon_success(1002, "new", 0)) + message(101, 200)
                       + frame(0.5) + frame(0.2) + message(101, 200))
    room = (login + call(6, 1) + call(7, 1) + call(8, 1) + call(0, 0) + in_room(True)
            + message(1, 100) + message(2, 101, struct.pack("<H", 8) + b"\0" * 8)
            + message(3, 100, user_enter(2002, 7, 1, 2, "seven"))
            + message(3, 100, user_enter(1001, 0xFFFF, 0xFFFF, 1, "me"))
            + message(3, 102, user_status(3001, 5, 2, 2)) + message(1, 102)
            + message(200, 100, struct.pack("<ii", 1, 100) + b"\0" * 1053)
            + message(200, 119, struct.pack("<HH", 3, 2)) + message(3, 102, user_status(2002, 7, 1, 0))
            + message(3, 103, text_after(b"\0" * 4, "seat taken")) + frame(0.25) + frame(0.5))
    yield "room", room
    yield "room_unreachable", login + call(0, 0) + frame(0.25) + frame(0.25) + frame(0.25)
    bank = (login + call(9, 1) + message(3, 405, struct.pack("<Iqq", 1001, 70, 30))
            + message(3, 403, struct.pack("<HHqqq", 0, 10, 4000, 1000, 100))
            + message(3, 406, text_after(b"\0" * 4, "wrong bank password"))
            + message(3, 410, b"\1" * 304) + message(3, 412, b"\2" * 296) + message(3, 411)
            + message(3, 900, struct.pack("<I", 1) + "failed".encode("utf-16-le"))
            + message(3, 901, text_after(b"\0" * 4, "no")) + call(10) + message(3, 408, b"\3" * 68)
            + in_room(True) + message(5, 100, b"\0" + struct.pack("<HHqqq", 3, 4, 800, 200, 5000))
            + message(5, 101, b"\0" + struct.pack("<qq", 600, 400))
            + message(5, 102, b"\0" + text_after(b"\0" * 4, "no")) + frame(0.2))
    yield "bank", bank


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
