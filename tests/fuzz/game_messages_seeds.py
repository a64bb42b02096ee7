#!/usr/bin/env python3
"""Seed inputs for fuzz_game_messages, written from the record layouts (not by the client).

A seed is the set-up byte (bits 0-1 the own chair, bit 2 no chair, bit 3 the link lost), then
operations: a message (kind 0, main selector with bit 0 for main 200, u16 sub, u16 length,
payload), a frame (kind 2, game time in 8 ms steps), a touch (kind 3, event 0 began 1 moved
2 ended 3 cancelled, u16 x, u16 y) or a drawn frame (kind 4). Every record the game reads gets a
seed of its own after a prelude that seats the own chair and ends the scene-change notice, under
main 200 and once under main 100. Usage: game_messages_seeds.py OUTPUT_DIR
"""
import os
import struct
import sys

OWN_CHAIR = 2


def message(sub, payload=b"", main=200):
    return bytes([0, 1 if main == 200 else 0]) + struct.pack("<HH", sub, len(payload)) + payload


def frame(ms):
    return bytes([2, min(255, ms // 8)])


def frames(ms):
    out = b""
    while ms > 0:
        out += frame(min(ms, 2040))
        ms -= 2040
    return out


def touch(event, x, y):
    return bytes([3, event]) + struct.pack("<HH", x, y)


def draw():
    return bytes([4])


def nickname(text):
    raw = text.encode("utf-16-le")[:64]
    return raw + b"\0" * (64 - len(raw))


def show_info(seats, score=100000, scene_index=1):
    used = bytes(1 if c in seats else 0 for c in range(4))
    names = b"".join(nickname("P%d" % c) for c in range(4))
    return (used + names + struct.pack("<4q", *[score] * 4) + struct.pack("<4f", 0.5, 0.5, 0.5, 0.5)
            + struct.pack("<i", scene_index))


def path(y, x0=-50.0, x1=1330.0):
    points = []
    for i in range(6):
        points += [x0 + (x1 - x0) * i / 5.0, y]
    return struct.pack("<12f", *points)


def trace(fish_id, kind, y=360.0):
    return path(y) + struct.pack("<Ii", kind, fish_id)


def config(divisor=10, amount=1000):
    return struct.pack("<ii", divisor, amount) + b"\0" * (1061 - 8)


def exchange(chair, change, gold=500):
    return struct.pack("<Hq", chair, change) + b"\0" * 8 + struct.pack("<q", gold)


def user_fire(chair, report, angle, bullet=7, kind=0, multiple=10, mode=0):
    return (struct.pack("<iiHHfi", kind, bullet, chair, report, angle, multiple) + b"\0" * 12
            + struct.pack("<bB", mode, 0))


def catch(chair, ids, wins, multiple=2, energy=0.5):
    ids = list(ids) + [-1] * (5 - len(ids))
    wins = list(wins) + [0] * (5 - len(wins))
    return (b"\0" * 4 + struct.pack("<fH", energy, chair) + struct.pack("<5i", *ids) + struct.pack("<5q", *wins)
            + struct.pack("<i", multiple))


def sweep(chair, fish_id, total, victims, multiple=2):
    ids = list(victims) + [0] * (270 - len(victims))
    return (b"\0" * 4 + struct.pack("<fHiqi", 0.5, chair, fish_id, total, len(victims)) + struct.pack("<270i", *ids)
            + struct.pack("<i", multiple))


FORMATION_COUNTS = [328, 116, 230, 48, 244, 448, 148, 176, 186, 332, 390, 158]
GROUP_COUNTS = [28, 14, 174, 84, 228, 100, 374]


def scene_status(status, kind_type, slide=0, scene_index=2, first_id=5000):
    count = (FORMATION_COUNTS if status == 0 else GROUP_COUNTS)[kind_type]
    kinds = [i % 17 for i in range(374)]
    ids = [first_id + i for i in range(374)]
    formation, group = (kind_type, 0) if status == 0 else (0, kind_type)
    return (struct.pack("<5i", formation, group, slide, scene_index, count) + struct.pack("<374i", *kinds)
            + struct.pack("<374i", *ids) + bytes([0, status]))


def school(first_id, count=5, shape=3):
    kinds = [1 + i % 5 for i in range(9)]
    ids = [first_id + i for i in range(9)]
    return (path(300.0) + struct.pack("<i", count) + struct.pack("<9I", *kinds) + struct.pack("<9i", *ids)
            + struct.pack("<if", shape, 0.01))


def small_game(chair, game_type, count, kind=35, first_id=700):
    return (struct.pack("<4i", chair, game_type, count, kind) + struct.pack("<20i", *[first_id + i for i in range(20)])
            + struct.pack("<20i", *[10 + i for i in range(20)]))


def split(parent, count, first_id=800):
    return (struct.pack("<8i", *[1 + i % 4 for i in range(8)]) + struct.pack("<8i", *[first_id + i for i in range(8)])
            + struct.pack("<ii", parent, count))


def seated(chair=OWN_CHAIR, seats=(0, 1, 2, 3), main=200, configured=False):
    """The table's prelude: own seat, players, idle notice, the first fish; the configuration first
    when `configured` (its 1061 bytes would make every seed's mutations mostly its own)."""
    return ((message(100, config(), main) if configured else b"") + message(119, struct.pack("<HH", 1, chair), main)
            + message(113, show_info(seats), main) + message(112, b"", main)
            + message(101, trace(1, 1) + trace(2, 5, 200.0) + trace(3, 12, 500.0), main) + frame(16) + draw())


def seeds():
    own = OWN_CHAIR
    yield "prelude", bytes([own]) + seated(configured=True) + frames(2000) + draw()
    yield "prelude_main100", bytes([own]) + seated(main=100, configured=True) + frames(500)
    yield "far_side_chair", bytes([1]) + seated(chair=1) + frames(500) + draw()
    yield "no_chair", bytes([4]) + seated() + frames(11000)
    yield "link_lost", bytes([own | 8]) + seated() + frames(3500)
    yield "traces", bytes([own]) + seated() + message(101, b"".join(trace(10 + i, i % 17, 100.0 + 30 * i)
                                                                    for i in range(17))) + frames(3000) + draw()
    yield "exchange", bytes([own]) + seated(configured=True) + message(102, exchange(own, 250)) + message(102, exchange(0, -300))
    yield "shots", (bytes([own]) + seated() + message(103, user_fire(0, 3, 350.5)) + message(103, user_fire(3, own, 20.0, 9))
                    + message(103, user_fire(1, 0xFFFF, 10.0, 8, 9)) + message(103, user_fire(0, 3, 0.0, 11, 11))
                    + frames(1000) + draw())
    yield "own_fire", (bytes([own]) + seated() + touch(0, 640, 400) + frames(600) + touch(1, 300, 500) + frames(600)
                       + touch(2, 300, 500) + frames(2000) + draw())
    yield "hud_touches", (bytes([own]) + seated() + touch(0, 1230, 680) + touch(2, 1230, 680) + touch(0, 60, 60)
                          + touch(3, 60, 60) + frames(300) + draw())
    yield "catch", (bytes([own]) + seated() + message(104, catch(own, [1, 2, 3, 99], [300, 20000, 0, 40]))
                    + frames(3000) + draw())
    yield "sweep", (bytes([own]) + seated() + message(108, sweep(own, 2, 5000, [1, 3, 77])) + frames(3000) + draw())
    for status, counts in ((0, FORMATION_COUNTS), (1, GROUP_COUNTS)):
        for kind_type in range(len(counts)):
            name = "%s_%d" % ("formation" if status == 0 else "group", kind_type)
            yield name, (bytes([own]) + seated() + message(110, scene_status(status, kind_type, kind_type % 2))
                         + frames(6000) + draw() + frames(6000) + draw())
    yield "idle", bytes([own]) + seated() + message(112) + frames(2040 * 40)
    yield "own_seat", bytes([own]) + seated() + message(119, struct.pack("<HH", 1, 3)) + frames(100)
    yield "schools", (bytes([own]) + seated() + message(123, school(900) + school(920, 9, 9) + school(940, 10))
                      + frames(3000) + draw())
    for game_type in range(5):
        yield "small_game_%d" % game_type, (bytes([own]) + seated() + message(124, small_game(own, game_type, 6))
                                            + frames(4000) + message(104, catch(own, [700, 701], [50, 60]))
                                            + frames(6000) + draw())
    yield "special_cannon", (bytes([own]) + seated() + message(125, struct.pack("<ii", own, 50))
                             + message(125, struct.pack("<ii", 0, 20)) + frames(4000) + touch(0, 640, 400)
                             + frames(2000) + draw())
    yield "split", (bytes([own]) + seated() + message(126, split(1, 4)) + message(104, catch(own, [1], [30]))
                    + frames(3000) + draw())
    yield "burst", bytes([own]) + seated() + message(127, struct.pack("<iii", 12, 1, 0)) + frames(2000) + draw()
    yield "catch_match", (bytes([own]) + seated() + message(129, struct.pack("<iii", 25, 3000, 32)) + frames(8000)
                          + message(130, struct.pack("<4i4i", 0, 1, 2, 3, 100, 200, 300, 0) + b"\0" * 32)
                          + frames(2040 * 30) + draw())


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
