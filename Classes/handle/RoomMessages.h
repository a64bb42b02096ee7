// Commands and records of a room server's conversation. Packed and little-endian as on the wire.
#pragma once

#include <cstdint>

#include "handle/LogonMessages.h"

constexpr uint16_t MDM_GR_LOGON = 1;
constexpr uint16_t SUB_GR_LOGON_MOBILE = 2;
constexpr uint16_t SUB_GR_LOGON_SUCCESS = 100;
constexpr uint16_t SUB_GR_LOGON_FAILURE = 101;
constexpr uint16_t SUB_GR_LOGON_FINISH = 102;
constexpr uint16_t SUB_GR_UPDATE_NOTIFY = 200;

constexpr uint16_t MDM_GR_CONFIG = 2;
constexpr uint16_t SUB_GR_CONFIG_SERVER = 101;
constexpr uint16_t SUB_GR_CONFIG_FINISH = 103;

constexpr uint16_t MDM_GR_USER = 3;
constexpr uint16_t SUB_GR_USER_RULE = 1;
constexpr uint16_t SUB_GR_USER_SITDOWN = 3;
constexpr uint16_t SUB_GR_USER_STANDUP = 4;
constexpr uint16_t SUB_GR_TABLE_INFO = 9;
constexpr uint16_t SUB_GR_CHAIR_REQUEST = 10;
constexpr uint16_t SUB_GR_CHAIR_USER_INFO = 11;
constexpr uint16_t SUB_GR_USER_ENTER = 100;
constexpr uint16_t SUB_GR_USER_SCORE = 101;
constexpr uint16_t SUB_GR_USER_STATUS = 102;
constexpr uint16_t SUB_GR_REQUEST_FAILURE = 103;

constexpr uint16_t MDM_GR_INSURE = 5;

constexpr uint16_t MDM_GF_FRAME = 100;
constexpr uint16_t SUB_GF_GAME_OPTION = 1;
constexpr uint16_t SUB_GF_USER_READY = 2;
constexpr uint16_t MDM_GF_GAME = 200;
constexpr uint16_t SUB_S_GAME_CONFIG = 100;
constexpr uint16_t SUB_S_SELF_SEAT = 119;
constexpr uint16_t SUB_C_GAME_CONFIG_ACK = 18;

constexpr uint32_t kRoomVersion = 0x07000000;
constexpr uint8_t kRoomDeviceKind = 16;
constexpr uint16_t kRoomBehaviorAutoSeat = 0x1000;  // no table chooser: the server seats the player
constexpr uint16_t kRoomPageTableCount = 3;
constexpr int kGameConfigBytes = 1061;
constexpr uint16_t kNickNameBlockType = 10;

#pragma pack(push, 1)
// Room logon (1, 2).
struct CMD_GR_LogonMobile {
    uint16_t wVersionTag;
    uint32_t dwRoomVersion;
    uint8_t cbDeviceKind;
    uint16_t wBehaviorFlags;
    uint16_t wPageTableCount;
    uint32_t dwUserID;
    uint8_t szPassword[kPasswordBytes];
    uint8_t cbZero[66];
};
static_assert(sizeof(CMD_GR_LogonMobile) == 147, "layout fixed by the servers");

// Game option (100, 1).
struct CMD_GF_GameOption {
    uint8_t cbAllowLookon;
    uint32_t dwFrameVersion;
    uint32_t dwClientVersion;
};
static_assert(sizeof(CMD_GF_GameOption) == 9, "layout fixed by the servers");

// Sit down (3, 3).
struct CMD_GR_UserSitDown {
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbZero[66];
};
static_assert(sizeof(CMD_GR_UserSitDown) == 70, "layout fixed by the servers");

// Table information (3, 9).
struct CMD_GR_TableInfo {
    uint16_t wAll;
    uint16_t wZero;
    uint16_t wFirstTable;
};
static_assert(sizeof(CMD_GR_TableInfo) == 6, "layout fixed by the servers");

// Chair user information (3, 11).
struct CMD_GR_ChairUserInfo {
    uint16_t wTableID;
    uint16_t wChairID;
};
static_assert(sizeof(CMD_GR_ChairUserInfo) == 4, "layout fixed by the servers");

// User record head (3, 100); extension blocks (u16 size, u16 type, data) follow.
struct tagMobileUserInfoHead {
    uint32_t dwGameID;
    uint32_t dwUserID;
    uint16_t wUserValue1;
    uint32_t dwUserValue2;
    uint8_t cbUserByte1;
    uint8_t cbUserByte2;
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbUserStatus;
    int64_t lScore;
    uint32_t dwGameCount[4];
    uint32_t dwExtraValue;
};
static_assert(sizeof(tagMobileUserInfoHead) == 49, "layout fixed by the servers");

struct tagDataDescribe {
    uint16_t wDataSize;
    uint16_t wDataDescribe;
};
static_assert(sizeof(tagDataDescribe) == 4, "layout fixed by the servers");

// User status (3, 102).
struct tagUserStatusMessage {
    uint32_t dwUserID;
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbUserStatus;
};
static_assert(sizeof(tagUserStatusMessage) == 9, "layout fixed by the servers");

// The game's own seat (200, 119).
struct CMD_S_SelfSeat {
    uint16_t wTableID;
    uint16_t wChairID;
};
static_assert(sizeof(CMD_S_SelfSeat) == 4, "layout fixed by the servers");

// The game's configuration (200, 100), kept whole by the kernel. The game reads the first two fields.
struct CMD_S_GameConfig {
    int32_t nExchangeDivisor;  // gold per fish score when exchanging
    int32_t nExchangeAmount;   // the amount one exchange asks for
    uint8_t cbUnread[kGameConfigBytes - 2 * sizeof(int32_t)];
};
static_assert(sizeof(CMD_S_GameConfig) == 1061, "layout fixed by the servers");
#pragma pack(pop)
