"""Fixtures of the fish game's records of main 200, packed with struct at the offsets of the message
layouts, for the C++ record tests. Every field gets its own value (negative ones for signed fields),
bytes no field covers stay zero; the shot's check byte is worked out here.

Output, one line each:
  record NAME SIZE HEX
  field NAME MEMBER OFFSET FORMAT COUNT VALUE...
"""

import struct
import sys

# name, size, [(member, offset, struct format of one element, element count)]
RECORDS = [
    ("CMD_C_UserFire", 22, [("nBulletID", 0, "i", 1), ("nFireKind", 4, "i", 1), ("fAngle", 8, "f", 1),
                            ("nMultiple", 12, "i", 1), ("nZero", 16, "i", 1), ("cbShotMode", 20, "B", 1)]),
    ("CMD_C_CatchFish", 39, [("wChairID", 0, "H", 1), ("nFishID", 2, "i", 5), ("nFireKind", 22, "i", 1),
                             ("nBulletID", 26, "i", 1), ("nMultiple", 30, "i", 1), ("nPower", 34, "i", 1),
                             ("cbShotMode", 38, "B", 1)]),
    ("CMD_C_CatchSweepFish", 1107, [("wChairID", 0, "H", 1), ("nFishID", 2, "i", 1), ("nFishKind", 6, "i", 1),
                                    ("nFireKind", 10, "i", 1), ("nBulletID", 14, "i", 1), ("nMultiple", 18, "i", 1),
                                    ("nCount", 22, "i", 1), ("nFishIDs", 26, "i", 270), ("cbShotMode", 1106, "B", 1)]),
    ("CMD_C_ExchangeFishScore", 1, [("cbExchange", 0, "B", 1)]),
    ("CMD_GR_StandUpRequest", 5, [("wTableID", 0, "H", 1), ("wChairID", 2, "H", 1), ("cbForceLeave", 4, "B", 1)]),
    ("CMD_S_GameConfig", 1061, [("nExchangeDivisor", 0, "i", 1), ("nExchangeAmount", 4, "i", 1)]),
    ("CMD_S_FishTrace", 56, [("fPath", 0, "f", 12), ("nKind", 48, "I", 1), ("nFishID", 52, "i", 1)]),
    ("CMD_S_ExchangeFishScore", 26, [("wChairID", 0, "H", 1), ("lScoreChange", 2, "q", 1), ("lGold", 18, "q", 1)]),
    ("CMD_S_UserFire", 34, [("nFireKind", 0, "i", 1), ("nBulletID", 4, "i", 1), ("wChairID", 8, "H", 1),
                            ("wReportChair", 10, "H", 1), ("fAngle", 12, "f", 1), ("nMultiple", 16, "i", 1),
                            ("cbShotMode", 32, "b", 1)]),
    ("CMD_S_CatchFish", 74, [("fEnergy", 4, "f", 1), ("wChairID", 8, "H", 1), ("nFishID", 10, "i", 5),
                             ("lWin", 30, "q", 5), ("nMultiple", 70, "i", 1)]),
    ("CMD_S_CatchSweepFishResult", 1110, [("fEnergy", 4, "f", 1), ("wChairID", 8, "H", 1), ("nFishID", 10, "i", 1),
                                          ("lTotalWin", 14, "q", 1), ("nCount", 22, "i", 1),
                                          ("nFishIDs", 26, "i", 270), ("nMultiple", 1106, "i", 1)]),
    ("CMD_S_SceneStatus", 3014, [("nFormationType", 0, "i", 1), ("nGroupType", 4, "i", 1),
                                 ("nSlideDirection", 8, "i", 1), ("nSceneIndex", 12, "i", 1),
                                 ("nFishCount", 16, "i", 1), ("nFishKinds", 20, "i", 374),
                                 ("nFishIDs", 1516, "i", 374), ("cbStatusType", 3013, "B", 1)]),
    ("CMD_S_UserShowInfo", 312, [("cbSeatUsed", 0, "B", 4), ("szNickName", 4, "H", 128), ("lScore", 260, "q", 4),
                                 ("fEnergy", 292, "f", 4), ("nSceneIndex", 308, "i", 1)]),
    ("CMD_S_QueryMeTableInfo", 4, [("wTableID", 0, "H", 1), ("wChairID", 2, "H", 1)]),
    ("CMD_S_FishSchool", 132, [("fPath", 0, "f", 12), ("nCount", 48, "i", 1), ("nKinds", 52, "I", 9),
                               ("nFishIDs", 88, "i", 9), ("nShape", 124, "i", 1), ("fTurnStep", 128, "f", 1)]),
    ("CMD_S_SmallGameStart", 176, [("nChairID", 0, "i", 1), ("nType", 4, "i", 1), ("nCount", 8, "i", 1),
                                   ("nKind", 12, "i", 1), ("nFishIDs", 16, "i", 20), ("nMultiples", 96, "i", 20)]),
    ("CMD_S_SpecialCannon", 8, [("nChairID", 0, "i", 1), ("nMultiple", 4, "i", 1)]),
    ("CMD_S_FishSplit", 72, [("nKinds", 0, "i", 8), ("nFishIDs", 32, "i", 8), ("nParentID", 64, "i", 1),
                             ("nCount", 68, "i", 1)]),
    ("CMD_S_BulletBurst", 12, [("nCount", 0, "i", 1), ("nFishID", 4, "i", 1), ("nChairID", 8, "i", 1)]),
    ("CMD_S_CatchMatchStart", 12, [("nCount", 0, "i", 1), ("nFirstID", 4, "i", 1), ("nKind", 8, "i", 1)]),
    ("CMD_S_CatchMatchResult", 64, [("nRank", 0, "i", 4), ("nReward", 16, "i", 4)]),
]


# Fields whose value the builders fix; the fixture carries the value they must write.
FIXED = {
    ("CMD_C_UserFire", "nZero"): 0,
    ("CMD_C_CatchSweepFish", "nCount"): 270,
    ("CMD_C_ExchangeFishScore", "cbExchange"): 1,
    ("CMD_GR_StandUpRequest", "cbForceLeave"): 1,
}


def value(fmt, n):
    """A value of the element format that differs from field to field and element to element."""
    if fmt == "f":
        return 1.5 + 0.25 * n * (-1) ** n  # exact in single precision
    if fmt == "B":
        return (0x11 * n + 7) & 0xFF
    if fmt == "b":
        return ((0x11 * n + 7) & 0xFF) - 128
    if fmt == "H":
        return (0x0102 * n + 0x1357) & 0xFFFF
    if fmt == "I":
        return (0x01020304 * n + 0x89ABCDEF) & 0xFFFFFFFF
    if fmt == "i":
        v = (0x01030507 * n + 0x10203) & 0x7FFFFFFF
        return -v if n % 3 == 1 else v
    if fmt == "q":
        v = (0x0102030405060708 * (n + 1)) & 0x7FFFFFFFFFFFFFFF
        return -v if n % 2 else v
    raise ValueError(fmt)


def main():
    out = []
    counter = 1
    for name, size, fields in RECORDS:
        data = bytearray(size)
        lines = []
        for member, offset, fmt, count in fields:
            values = []
            for k in range(count):
                v = FIXED.get((name, member), value(fmt, counter))
                counter += 1
                struct.pack_into("<" + fmt, data, offset + k * struct.calcsize(fmt), v)
                values.append(v)
            lines.append("field %s %s %d %s %d %s" % (name, member, offset, fmt, count,
                                                      " ".join(repr(v) for v in values)))
        if name == "CMD_C_UserFire":
            check = 0
            for b in data[:21]:
                check ^= b
            data[21] = check
            lines.append("field %s cbCheck 21 B 1 %d" % (name, check))
        out.append("record %s %d %s" % (name, size, data.hex()))
        out.extend(lines)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
