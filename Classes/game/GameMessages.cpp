/*
 * A table of each server sub command the game reads, with its record size and size rule, turns a
 * message's byte count into a record count, or -1 when the message is to be dropped. Beside it sit
 * the builders of the client's requests: each starts from a zeroed record and fills its fields,
 * and the shot builder computes its check byte last. Two small readers derive the exchange
 * threshold from a stored configuration and the fish count expected for a formation or group type.
 */
#include "game/GameMessages.h"

#include <algorithm>
#include <cstring>

namespace {

// Every server message the game reads, with its record and size rule.
const GameMessageRule kRules[] = {
    {SUB_S_GAME_CONFIG, "CMD_S_GameConfig", sizeof(CMD_S_GameConfig), SizeRule::Exact},
    {SUB_S_FISH_TRACE, "CMD_S_FishTrace", sizeof(CMD_S_FishTrace), SizeRule::Multiple},
    {SUB_S_EXCHANGE_FISHSCORE, "CMD_S_ExchangeFishScore", sizeof(CMD_S_ExchangeFishScore), SizeRule::Exact},
    {SUB_S_USER_FIRE, "CMD_S_UserFire", sizeof(CMD_S_UserFire), SizeRule::Exact},
    {SUB_S_CATCH_FISH, "CMD_S_CatchFish", sizeof(CMD_S_CatchFish), SizeRule::Exact},
    {SUB_S_CATCH_SWEEP_FISH_RESULT, "CMD_S_CatchSweepFishResult", sizeof(CMD_S_CatchSweepFishResult),
     SizeRule::Exact},
    // A longer scene status is read on its first record's bytes.
    {SUB_S_SCENE_STATUS, "CMD_S_SceneStatus", sizeof(CMD_S_SceneStatus), SizeRule::AtLeast},
    {SUB_S_IDLE_NOTICE, "idle notice", 0, SizeRule::Any},
    {SUB_S_USER_SHOW_INFO, "CMD_S_UserShowInfo", sizeof(CMD_S_UserShowInfo), SizeRule::Exact},
    {SUB_S_QUERY_ME_TABLE_INFO, "CMD_S_QueryMeTableInfo", sizeof(CMD_S_QueryMeTableInfo), SizeRule::Exact},
    {SUB_S_FISH_SCHOOL, "CMD_S_FishSchool", sizeof(CMD_S_FishSchool), SizeRule::Multiple},
    // The array messages whose first record is used need that record whole.
    {SUB_S_SMALL_GAME_START, "CMD_S_SmallGameStart", sizeof(CMD_S_SmallGameStart), SizeRule::WholeRecords},
    {SUB_S_SPECIAL_CANNON, "CMD_S_SpecialCannon", sizeof(CMD_S_SpecialCannon), SizeRule::WholeRecords},
    {SUB_S_FISH_SPLIT, "CMD_S_FishSplit", sizeof(CMD_S_FishSplit), SizeRule::WholeRecords},
    {SUB_S_BULLET_BURST, "CMD_S_BulletBurst", sizeof(CMD_S_BulletBurst), SizeRule::WholeRecords},
    {SUB_S_CATCH_MATCH_START, "CMD_S_CatchMatchStart", sizeof(CMD_S_CatchMatchStart), SizeRule::WholeRecords},
    {SUB_S_CATCH_MATCH_RESULT, "CMD_S_CatchMatchResult", sizeof(CMD_S_CatchMatchResult), SizeRule::WholeRecords},
};

}  // namespace

// Linear search of the table; the first entry with a matching sub wins.
const GameMessageRule* findGameMessageRule(uint16_t sub)
{
    for (const GameMessageRule& rule : kRules) {
        if (rule.sub == sub) {
            return &rule;
        }
    }
    return nullptr;
}

// Worked cases: a fish trace (56 bytes, Multiple) of 112 bytes gives 2, and of 0 bytes gives 0. A
// small game start (WholeRecords) of 0 bytes gives -1. A catch (Exact, 74) of 75 bytes gives -1. A
// sub command outside the table gives 0, so it is not dropped.
int gameRecordCount(uint16_t sub, int size)
{
    if (size < 0) {
        return -1;
    }
    const GameMessageRule* rule = findGameMessageRule(sub);
    if (!rule) {
        return 0;
    }
    // The cast is sound because a negative size has already returned -1.
    const size_t bytes = static_cast<size_t>(size);
    switch (rule->rule) {
    case SizeRule::Exact:
        return bytes == rule->recordSize ? 1 : -1;
    case SizeRule::AtLeast:
        return bytes >= rule->recordSize ? 1 : -1;
    case SizeRule::Multiple:
        return bytes % rule->recordSize == 0 ? static_cast<int>(bytes / rule->recordSize) : -1;
    case SizeRule::WholeRecords:
        return bytes >= rule->recordSize && bytes % rule->recordSize == 0 ? static_cast<int>(bytes / rule->recordSize)
                                                                          : -1;
    case SizeRule::Any:
        return 0;
    }
    // Reached only for a rule value outside the enumeration.
    return -1;
}

uint8_t userFireCheckByte(const CMD_C_UserFire& record)
{
    // Copying into a byte array reads the record's stored bytes, with no padding under the
    // packing.
    uint8_t bytes[sizeof(CMD_C_UserFire)];
    std::memcpy(bytes, &record, sizeof(bytes));
    uint8_t check = 0;
    // The loop stops before cbCheck at offset 21, so the check byte never folds itself in.
    for (size_t i = 0; i < offsetof(CMD_C_UserFire, cbCheck); ++i) {
        check ^= bytes[i];
    }
    return check;
}

CMD_C_UserFire makeUserFire(int32_t bulletId, int32_t fireKind, int32_t multiple, uint8_t shotMode, float angle)
{
    // Value-initialising zeroes every field, and the packed layout leaves no padding, so no byte
    // is left unset.
    CMD_C_UserFire record{};
    record.nBulletID = bulletId;
    record.nFireKind = fireKind;
    record.fAngle = angle;
    record.nMultiple = multiple;
    record.nZero = 0;
    record.cbShotMode = shotMode;
    // This must stay the last field written: changing any earlier field afterwards leaves a check
    // byte that no longer matches.
    record.cbCheck = userFireCheckByte(record);
    return record;
}

CMD_C_CatchFish makeCatchFish(uint16_t chair, const int32_t (&fishIds)[kCatchFishSlots], int32_t fireKind,
                              int32_t bulletId, int32_t multiple, int32_t power, uint8_t shotMode)
{
    CMD_C_CatchFish record{};
    record.wChairID = chair;
    std::copy(fishIds, fishIds + kCatchFishSlots, record.nFishID);
    record.nFireKind = fireKind;
    record.nBulletID = bulletId;
    record.nMultiple = multiple;
    record.nPower = power;
    record.cbShotMode = shotMode;
    return record;
}

CMD_C_CatchSweepFish makeCatchSweepFish(uint16_t chair, int32_t fishId, int32_t fishKind, int32_t fireKind,
                                        int32_t bulletId, int32_t multiple, const int32_t* furtherIds, int count,
                                        uint8_t shotMode)
{
    CMD_C_CatchSweepFish record{};
    // A null id pointer forces the count to 0, so the copy below gets an empty range. Otherwise
    // the count clamps, for example 300 to 270 and -5 to 0.
    const int n = furtherIds ? std::clamp(count, 0, kSweepFishMax) : 0;
    record.wChairID = chair;
    record.nFishID = fishId;
    record.nFishKind = fishKind;
    record.nFireKind = fireKind;
    record.nBulletID = bulletId;
    record.nMultiple = multiple;
    record.nCount = n;
    // Slots from n to 269 keep the zeros from the initialisation.
    std::copy(furtherIds, furtherIds + n, record.nFishIDs);
    record.cbShotMode = shotMode;
    return record;
}

CMD_C_ExchangeFishScore makeExchangeFishScore()
{
    return CMD_C_ExchangeFishScore{1};
}

CMD_GR_StandUpRequest makeStandUpRequest(uint16_t table, uint16_t chair)
{
    return CMD_GR_StandUpRequest{table, chair, 1};
}

int64_t exchangeThreshold(const CMD_S_GameConfig& config)
{
    // In 64 bits: the smallest amount over a divisor of -1 would overflow 32.
    if (config.nExchangeDivisor == 0) {
        return 0;
    }
    // The integer division truncates toward zero, for example 7 / 2 gives 3 and -7 / 2 gives -3.
    return static_cast<int64_t>(config.nExchangeAmount) / config.nExchangeDivisor;
}

// For example, status 0 with type 3 gives 48, status 1 with type 6 gives 374, and status 2 gives
// -1 for any type.
int sceneStatusFishCount(uint8_t statusType, int32_t type)
{
    if (statusType == kStatusFormationStart && type >= 0 && type < kFormationTypeCount) {
        return kFormationFishCounts[type];
    }
    if (statusType == kStatusGroupStart && type >= 0 && type < kGroupTypeCount) {
        return kGroupFishCounts[type];
    }
    return -1;
}
