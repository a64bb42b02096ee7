"""The fish game's records of main command 200, as the room server's fish table reads and writes them.

Requests of the client are checked against their layouts (world.layouts.Layout); the server's
records are packed here with struct from the same offsets. Written from the message layouts alone,
apart from the client's code.
"""

import struct

from world.layouts import Field, Layout

MAIN_GAME = 200

# Requests of the client.
SUB_USER_FIRE = 2
SUB_CATCH_FISH = 3
SUB_CATCH_SWEEP = 4
SUB_EXCHANGE = 12
SUB_CONFIG_ACK = 18

# Records of the server.
SUB_CONFIG = 100
SUB_FISH_TRACE = 101
SUB_EXCHANGE_RESULT = 102
SUB_USER_FIRE_RELAY = 103
SUB_CATCH = 104
SUB_SWEEP_RESULT = 108
SUB_SCENE_STATUS = 110
SUB_IDLE_NOTICE = 112
SUB_SHOW_INFO = 113
SUB_OWN_SEAT = 119
SUB_FISH_SCHOOL = 123
SUB_SMALL_GAME = 124
SUB_SPECIAL_CANNON = 125
SUB_FISH_SPLIT = 126
SUB_BULLET_BURST = 127
SUB_MATCH_START = 129
SUB_MATCH_RESULT = 130

NO_CHAIR = 0xFFFF
CATCH_SLOTS = 5
SWEEP_MAX = 270
STATUS_FISH_MAX = 374
SCHOOL_MAX = 9
SMALL_GAME_ITEMS = 20
SPLIT_MAX = 8
PATH_POINTS = 6
CHAIRS = 4

FORMATION_COUNTS = (328, 116, 230, 48, 244, 448, 148, 176, 186, 332, 390, 158)
GROUP_COUNTS = (28, 14, 174, 84, 228, 100, 374)

# --- requests ---------------------------------------------------------------------------------

USER_FIRE = Layout("user fire", 22, [
    Field("bullet id", 0, "i32"),
    Field("fire kind", 4, "i32", expect=set(range(10)) | {11}),
    Field("angle", 8, "f32"),
    Field("multiple", 12, "i32"),
    Field("zero", 16, "zero", 4),
    Field("shot mode", 20, "u8", expect={0, 1, 2}),
    Field("check", 21, "u8"),
])

CATCH_FISH = Layout("catch fish", 39, [
    Field("chair", 0, "u16"),
    Field("fish ids", 2, "ids", 20),
    Field("fire kind", 22, "i32"),
    Field("bullet id", 26, "i32"),
    Field("multiple", 30, "i32"),
    Field("power", 34, "i32"),
    Field("shot mode", 38, "u8", expect={0, 1, 2}),
])

CATCH_SWEEP = Layout("catch sweep fish", 1107, [
    Field("chair", 0, "u16"),
    Field("fish id", 2, "i32"),
    Field("fish kind", 6, "i32"),
    Field("fire kind", 10, "i32"),
    Field("bullet id", 14, "i32"),
    Field("multiple", 18, "i32"),
    Field("count", 22, "i32"),
    Field("further ids", 26, "ids", 4 * SWEEP_MAX),
    Field("shot mode", 1106, "u8", expect={0, 1, 2}),
])

EXCHANGE = Layout("exchange fish score", 1, [Field("exchange", 0, "u8", expect=1)])

GAME_CONFIG_ACK = Layout("game configuration answer", 0)

REQUESTS = {
    (MAIN_GAME, SUB_USER_FIRE): USER_FIRE,
    (MAIN_GAME, SUB_CATCH_FISH): CATCH_FISH,
    (MAIN_GAME, SUB_CATCH_SWEEP): CATCH_SWEEP,
    (MAIN_GAME, SUB_EXCHANGE): EXCHANGE,
    (MAIN_GAME, SUB_CONFIG_ACK): GAME_CONFIG_ACK,
}


def ids_of(raw):
    """The i32 ids of an id-array field."""
    return list(struct.unpack("<%di" % (len(raw) // 4), raw))


def fire_check(payload):
    """The check byte a shot must carry: bytes 0 to 20 exclusive-ORed together."""
    check = 0
    for b in payload[:21]:
        check ^= b
    return check


# --- records of the server --------------------------------------------------------------------

def _path(points):
    flat = [c for point in points for c in point]
    if len(flat) != 2 * PATH_POINTS:
        raise ValueError("a path has %d points" % PATH_POINTS)
    return struct.pack("<12f", *flat)


def fish_trace(points, kind, fish_id):
    return _path(points) + struct.pack("<Ii", kind, fish_id)


def exchange_result(chair, change, gold):
    return struct.pack("<Hq8xq", chair, change, gold)


def user_fire(fire_kind, bullet_id, chair, report_chair, angle, multiple, shot_mode):
    return struct.pack("<iiHHfi12xbx", fire_kind, bullet_id, chair, report_chair, angle, multiple, shot_mode)


def catch_fish(energy, chair, fish_ids, wins, multiple):
    ids = (list(fish_ids) + [-1] * CATCH_SLOTS)[:CATCH_SLOTS]
    won = (list(wins) + [0] * CATCH_SLOTS)[:CATCH_SLOTS]
    return struct.pack("<4xfH5i5qi", energy, chair, *ids, *won, multiple)


def sweep_result(energy, chair, fish_id, total, further, multiple):
    ids = list(further)[:SWEEP_MAX]
    return (struct.pack("<4xfHiqi", energy, chair, fish_id, total, len(ids))
            + struct.pack("<%di" % SWEEP_MAX, *(ids + [0] * (SWEEP_MAX - len(ids))))
            + struct.pack("<i", multiple))


def scene_status(status_type, formation_type=0, group_type=0, slide=0, scene=0, kinds=(), ids=(), count=None):
    kinds = list(kinds)[:STATUS_FISH_MAX]
    ids = list(ids)[:STATUS_FISH_MAX]
    count = len(ids) if count is None else count
    return (struct.pack("<5i", formation_type, group_type, slide, scene, count)
            + struct.pack("<%di" % STATUS_FISH_MAX, *(kinds + [0] * (STATUS_FISH_MAX - len(kinds))))
            + struct.pack("<%di" % STATUS_FISH_MAX, *(ids + [0] * (STATUS_FISH_MAX - len(ids))))
            + struct.pack("<xB", status_type))


def show_info(seats, nicknames, scores, energies, scene):
    """seats, nicknames, scores and energies by chair 0..3."""
    names = b"".join(name.encode("utf-16-le")[:64].ljust(64, b"\0") for name in nicknames)
    return (struct.pack("<4B", *seats) + names + struct.pack("<4q", *scores) + struct.pack("<4f", *energies)
            + struct.pack("<i", scene))


def own_seat(table, chair):
    return struct.pack("<HH", table, chair)


def fish_school(points, kinds, ids, shape, turn_step):
    kinds = list(kinds)[:SCHOOL_MAX]
    ids = list(ids)[:SCHOOL_MAX]
    pad = SCHOOL_MAX - len(ids)
    return (_path(points) + struct.pack("<i", len(ids)) + struct.pack("<9I", *(kinds + [0] * pad))
            + struct.pack("<9i", *(ids + [0] * pad)) + struct.pack("<if", shape, turn_step))


def small_game(chair, game_type, kind, ids, multiples):
    ids = list(ids)[:SMALL_GAME_ITEMS]
    multiples = list(multiples)[:SMALL_GAME_ITEMS]
    pad = SMALL_GAME_ITEMS - len(ids)
    return (struct.pack("<4i", chair, game_type, len(ids), kind) + struct.pack("<20i", *(ids + [0] * pad))
            + struct.pack("<20i", *(multiples + [0] * (SMALL_GAME_ITEMS - len(multiples)))))


def special_cannon(chair, multiple):
    return struct.pack("<ii", chair, multiple)


def fish_split(kinds, ids, parent):
    kinds = list(kinds)[:SPLIT_MAX]
    ids = list(ids)[:SPLIT_MAX]
    pad = SPLIT_MAX - len(ids)
    return struct.pack("<8i", *(kinds + [0] * pad)) + struct.pack("<8i", *(ids + [0] * pad)) + struct.pack(
        "<ii", parent, len(ids))


def bullet_burst(count, fish_id, chair):
    return struct.pack("<3i", count, fish_id, chair)


def match_start(count, first_id, kind):
    return struct.pack("<3i", count, first_id, kind)


def match_result(ranks, rewards):
    return struct.pack("<4i", *ranks) + struct.pack("<4i", *rewards) + bytes(32)
