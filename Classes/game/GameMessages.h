// The fish game's messages (main command 200, or 100), both ways: the records as they travel (packed,
// little-endian), their sub commands, the size rule each one is read by, and the small builders
// of the requests the client sends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "handle/RoomMessages.h"  // the room's game commands (the configuration's sub command among them)

// The records are read and written by copying their bytes: the host must store numbers as the wire
// does.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the game records assume a little-endian host");

constexpr uint16_t kGameMainCommand = 200;
constexpr uint16_t kGameFrameMainCommand = 100;  // the frame's main command, which may carry records too
constexpr int kGameChairCount = 4;           // chairs 0..3 of a fish table
constexpr uint16_t kNoReportChair = 0xFFFF;  // a shot whose hits its own chair reports

// Requests of the client.
constexpr uint16_t SUB_C_USER_FIRE = 2;
constexpr uint16_t SUB_C_CATCH_FISH = 3;
constexpr uint16_t SUB_C_CATCH_SWEEP_FISH = 4;
constexpr uint16_t SUB_C_EXCHANGE_FISHSCORE = 12;
// The stand-up is a room message (main 3, sub 4).
constexpr uint16_t kStandUpMainCommand = 3;
constexpr uint16_t kStandUpSubCommand = 4;

// Messages of the server (the configuration, SUB_S_GAME_CONFIG, with the room's commands).
constexpr uint16_t SUB_S_FISH_TRACE = 101;
constexpr uint16_t SUB_S_EXCHANGE_FISHSCORE = 102;
constexpr uint16_t SUB_S_USER_FIRE = 103;
constexpr uint16_t SUB_S_CATCH_FISH = 104;
constexpr uint16_t SUB_S_CATCH_SWEEP_FISH_RESULT = 108;
constexpr uint16_t SUB_S_SCENE_STATUS = 110;
constexpr uint16_t SUB_S_IDLE_NOTICE = 112;
constexpr uint16_t SUB_S_USER_SHOW_INFO = 113;
constexpr uint16_t SUB_S_QUERY_ME_TABLE_INFO = 119;
constexpr uint16_t SUB_S_FISH_SCHOOL = 123;
constexpr uint16_t SUB_S_SMALL_GAME_START = 124;
constexpr uint16_t SUB_S_SPECIAL_CANNON = 125;
constexpr uint16_t SUB_S_FISH_SPLIT = 126;
constexpr uint16_t SUB_S_BULLET_BURST = 127;
constexpr uint16_t SUB_S_CATCH_MATCH_START = 129;
constexpr uint16_t SUB_S_CATCH_MATCH_RESULT = 130;

// Bounds of the records' arrays and counts.
constexpr int kCatchFishSlots = 5;
constexpr int kSweepFishMax = 270;
constexpr int kSceneStatusFishMax = 374;
constexpr int kSchoolFishMax = 9;
constexpr int kSchoolShapeCount = 10;
constexpr int kSmallGameItemMax = 20;
constexpr int kSmallGameTypeCount = 5;  // 0 free game, 1 crabs, 2 starfish, 3 shells, 4 jellyfish
constexpr int kSplitFishMax = 8;
constexpr int kPathPoints = 6;
constexpr int kNickNameChars = 32;  // UCS-2 units of a player's nickname field
constexpr int kFormationTypeCount = 12;
constexpr int kGroupTypeCount = 7;

// Fire kinds and shot modes of a shot.
constexpr int kFireKindSpecial = 11;  // a shot of the cannon's special mode
constexpr int kFireKindTriple = 9;
constexpr uint8_t kShotModeNormal = 0;
constexpr uint8_t kShotModeSpecial = 1;
constexpr uint8_t kShotModeTripleExtra = 2;

// Status types of a scene status.
constexpr uint8_t kStatusFormationStart = 0;
constexpr uint8_t kStatusGroupStart = 1;

// The fish count that belongs to each formation type and group type; a scene status whose count
// differs still starts, but its kind and id arrays are not taken.
constexpr int kFormationFishCounts[kFormationTypeCount] = {328, 116, 230, 48, 244, 448, 148, 176, 186, 332, 390, 158};
constexpr int kGroupFishCounts[kGroupTypeCount] = {28, 14, 174, 84, 228, 100, 374};

#pragma pack(push, 1)

struct CMD_C_UserFire {
    int32_t nBulletID;
    int32_t nFireKind;
    float fAngle;  // degrees, 0 straight up the screen, clockwise
    int32_t nMultiple;
    int32_t nZero;
    uint8_t cbShotMode;
    uint8_t cbCheck;  // exclusive OR of the 21 bytes before it
};
static_assert(sizeof(CMD_C_UserFire) == 22, "layout fixed by the server");

struct CMD_C_CatchFish {
    uint16_t wChairID;
    int32_t nFishID[kCatchFishSlots];  // empty entries are -1
    int32_t nFireKind;
    int32_t nBulletID;
    int32_t nMultiple;
    int32_t nPower;
    uint8_t cbShotMode;
};
static_assert(sizeof(CMD_C_CatchFish) == 39, "layout fixed by the server");

struct CMD_C_CatchSweepFish {
    uint16_t wChairID;
    int32_t nFishID;
    int32_t nFishKind;
    int32_t nFireKind;
    int32_t nBulletID;
    int32_t nMultiple;
    int32_t nCount;
    int32_t nFishIDs[kSweepFishMax];  // entries at nCount and beyond are 0
    uint8_t cbShotMode;
};
static_assert(sizeof(CMD_C_CatchSweepFish) == 1107, "layout fixed by the server");

struct CMD_C_ExchangeFishScore {
    uint8_t cbExchange;  // always 1
};
static_assert(sizeof(CMD_C_ExchangeFishScore) == 1, "layout fixed by the server");

// The room's stand-up request (main 3, sub 4).
struct CMD_GR_StandUpRequest {
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbForceLeave;  // always 1
};
static_assert(sizeof(CMD_GR_StandUpRequest) == 5, "layout fixed by the server");

// CMD_S_GameConfig (sub 100) is the kernel's record, in handle/RoomMessages.h.
static_assert(sizeof(CMD_S_GameConfig) == kGameConfigBytes, "the record the kernel keeps");

struct CMD_S_FishTrace {
    float fPath[2 * kPathPoints];  // (x, y) of the start point, then five waypoints
    uint32_t nKind;
    int32_t nFishID;
};
static_assert(sizeof(CMD_S_FishTrace) == 56, "layout fixed by the server");

struct CMD_S_ExchangeFishScore {
    uint16_t wChairID;
    int64_t lScoreChange;
    uint8_t cbUnread[8];
    int64_t lGold;
};
static_assert(sizeof(CMD_S_ExchangeFishScore) == 26, "layout fixed by the server");

struct CMD_S_UserFire {
    int32_t nFireKind;
    int32_t nBulletID;
    uint16_t wChairID;
    uint16_t wReportChair;  // kNoReportChair: the firing chair reports its own bullet
    float fAngle;
    int32_t nMultiple;
    uint8_t cbUnread[12];
    int8_t cbShotMode;
    uint8_t cbUnread2;
};
static_assert(sizeof(CMD_S_UserFire) == 34, "layout fixed by the server");

struct CMD_S_CatchFish {
    uint8_t cbUnread[4];
    float fEnergy;
    uint16_t wChairID;
    int32_t nFishID[kCatchFishSlots];
    int64_t lWin[kCatchFishSlots];  // 0 or less: an empty slot
    int32_t nMultiple;
};
static_assert(sizeof(CMD_S_CatchFish) == 74, "layout fixed by the server");

struct CMD_S_CatchSweepFishResult {
    uint8_t cbUnread[4];
    float fEnergy;
    uint16_t wChairID;
    int32_t nFishID;
    int64_t lTotalWin;
    int32_t nCount;
    int32_t nFishIDs[kSweepFishMax];
    int32_t nMultiple;
};
static_assert(sizeof(CMD_S_CatchSweepFishResult) == 1110, "layout fixed by the server");

struct CMD_S_SceneStatus {
    int32_t nFormationType;
    int32_t nGroupType;
    int32_t nSlideDirection;
    int32_t nSceneIndex;
    int32_t nFishCount;
    int32_t nFishKinds[kSceneStatusFishMax];
    int32_t nFishIDs[kSceneStatusFishMax];
    uint8_t cbUnread;
    uint8_t cbStatusType;
};
static_assert(sizeof(CMD_S_SceneStatus) == 3014, "layout fixed by the server");

struct CMD_S_UserShowInfo {
    uint8_t cbSeatUsed[kGameChairCount];
    uint16_t szNickName[kGameChairCount][kNickNameChars];  // UCS-2 little-endian, NUL-padded
    int64_t lScore[kGameChairCount];
    float fEnergy[kGameChairCount];
    int32_t nSceneIndex;
};
static_assert(sizeof(CMD_S_UserShowInfo) == 312, "layout fixed by the server");

struct CMD_S_QueryMeTableInfo {
    uint16_t wTableID;
    uint16_t wChairID;
};
static_assert(sizeof(CMD_S_QueryMeTableInfo) == 4, "layout fixed by the server");

struct CMD_S_FishSchool {
    float fPath[2 * kPathPoints];
    int32_t nCount;
    uint32_t nKinds[kSchoolFishMax];
    int32_t nFishIDs[kSchoolFishMax];
    int32_t nShape;
    float fTurnStep;
};
static_assert(sizeof(CMD_S_FishSchool) == 132, "layout fixed by the server");

struct CMD_S_SmallGameStart {
    int32_t nChairID;
    int32_t nType;
    int32_t nCount;
    int32_t nKind;
    int32_t nFishIDs[kSmallGameItemMax];
    int32_t nMultiples[kSmallGameItemMax];
};
static_assert(sizeof(CMD_S_SmallGameStart) == 176, "layout fixed by the server");

struct CMD_S_SpecialCannon {
    int32_t nChairID;
    int32_t nMultiple;
};
static_assert(sizeof(CMD_S_SpecialCannon) == 8, "layout fixed by the server");

struct CMD_S_FishSplit {
    int32_t nKinds[kSplitFishMax];
    int32_t nFishIDs[kSplitFishMax];
    int32_t nParentID;
    int32_t nCount;
};
static_assert(sizeof(CMD_S_FishSplit) == 72, "layout fixed by the server");

struct CMD_S_BulletBurst {
    int32_t nCount;
    int32_t nFishID;
    int32_t nChairID;
};
static_assert(sizeof(CMD_S_BulletBurst) == 12, "layout fixed by the server");

struct CMD_S_CatchMatchStart {
    int32_t nCount;
    int32_t nFirstID;
    int32_t nKind;
};
static_assert(sizeof(CMD_S_CatchMatchStart) == 12, "layout fixed by the server");

struct CMD_S_CatchMatchResult {
    int32_t nRank[kGameChairCount];
    int32_t nReward[kGameChairCount];
    uint8_t cbUnread[32];
};
static_assert(sizeof(CMD_S_CatchMatchResult) == 64, "layout fixed by the server");

#pragma pack(pop)

// How the size of a server message is judged.
enum class SizeRule {
    Exact,          // exactly one record
    AtLeast,        // one record, longer messages read on their first record's bytes
    Multiple,       // any number of whole records, none included
    WholeRecords,   // one or more whole records; only the first is used
    Any,            // no record
};

struct GameMessageRule {
    uint16_t sub;
    const char* name;
    size_t recordSize;
    SizeRule rule;
};

// The rule of a server sub command, or null for a sub command the game does not read.
const GameMessageRule* findGameMessageRule(uint16_t sub);

// How many records a message of `size` bytes holds under its sub command's rule: -1 when the size
// breaks the rule (the message is dropped), 0 for a message without records or a sub command the
// game does not read.
int gameRecordCount(uint16_t sub, int size);

// The check byte of a shot: bytes 0 to 20 exclusive-ORed together.
uint8_t userFireCheckByte(const CMD_C_UserFire& record);

// Builders of the client's requests; each fills every byte of the record.
CMD_C_UserFire makeUserFire(int32_t bulletId, int32_t fireKind, int32_t multiple, uint8_t shotMode, float angle);
CMD_C_CatchFish makeCatchFish(uint16_t chair, const int32_t (&fishIds)[kCatchFishSlots], int32_t fireKind,
                              int32_t bulletId, int32_t multiple, int32_t power, uint8_t shotMode);
// Ids beyond `count` (clamped to 0..270) stay 0.
CMD_C_CatchSweepFish makeCatchSweepFish(uint16_t chair, int32_t fishId, int32_t fishKind, int32_t fireKind,
                                        int32_t bulletId, int32_t multiple, const int32_t* furtherIds, int count,
                                        uint8_t shotMode);
CMD_C_ExchangeFishScore makeExchangeFishScore();
CMD_GR_StandUpRequest makeStandUpRequest(uint16_t table, uint16_t chair);

// The exchange threshold of a stored configuration: amount / divisor, 0 for a divisor of 0.
int64_t exchangeThreshold(const CMD_S_GameConfig& config);

// The fish count that belongs to a formation (status 0) or group (status 1) type; -1 for a type
// outside its table.
int sceneStatusFishCount(uint8_t statusType, int32_t type);
