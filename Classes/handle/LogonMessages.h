// Commands and records of the login server's conversation: logon, registration, the server list.
// Packed and little-endian as on the wire; texts are UTF-16LE units kept as bytes, NUL-padded.
#pragma once

#include <cstdint>

// Fixed fields of the wire texts.
constexpr int kAccountBytes = 64;   // 32 UTF-16 units
constexpr int kPasswordBytes = 66;  // 33 UTF-16 units: an MD5 hex digest and its NUL, or a typed password

constexpr uint16_t MDM_MB_LOGON = 100;
constexpr uint16_t MDM_GP_LOGON = 1;  // the older main command of the same replies
constexpr uint16_t SUB_MB_LOGON_MOBILE = 2;
constexpr uint16_t SUB_MB_REGISTER = 3;
constexpr uint16_t SUB_MB_LOGON_SUCCESS = 100;
constexpr uint16_t SUB_MB_LOGON_FAILURE = 101;
constexpr uint16_t SUB_GP_LOGON_FINISH = 102;
constexpr uint16_t SUB_GP_UPDATE_NOTIFY = 200;

constexpr uint16_t MDM_MB_SERVER_LIST = 101;
constexpr uint16_t SUB_MB_LIST_KIND = 100;
constexpr uint16_t SUB_MB_LIST_SERVER = 101;
constexpr uint16_t SUB_MB_LIST_FINISH = 200;

constexpr uint16_t kLogonVersionTag = 2015;
constexpr uint32_t kPlazaVersion = 0x060B0003;
constexpr uint8_t kRegisterKind = 16;

#pragma pack(push, 1)
// Mobile logon (100, 2).
struct CMD_MB_LogonMobile {
    uint16_t wVersionTag;
    uint32_t dwPlazaVersion;
    uint8_t cbDeviceType;
    uint8_t szPassword[kPasswordBytes];  // MD5 hex digest
    uint8_t szAccounts[kAccountBytes];
    uint8_t cbZero[90];
};
static_assert(sizeof(CMD_MB_LogonMobile) == 227, "layout fixed by the servers");

// Registration (100, 3): the server wants the passwords as typed.
struct CMD_MB_Register {
    uint16_t wVersionTag;
    uint32_t dwPlazaVersion;
    uint8_t cbKind;
    uint8_t szLogonPass[kPasswordBytes];
    uint8_t szInsurePass[kPasswordBytes];
    uint8_t cbZero1[3];
    uint8_t szAccounts[kAccountBytes];
    uint8_t szNickName[kAccountBytes];
    uint8_t cbZero2[90];
};
static_assert(sizeof(CMD_MB_Register) == 360, "layout fixed by the servers");

// Logon success (100, 100): the part the client reads; the server may send more.
struct tagMobileLogonSuccess {
    uint8_t cbUnused1[2];
    uint8_t cbUserByte1;
    uint32_t dwUserID;
    uint32_t dwGameID;
    uint32_t dwExtraValue;
    uint8_t cbUnused2[4];
    uint8_t szNickName[kAccountBytes];
    int64_t lScore;
};
static_assert(sizeof(tagMobileLogonSuccess) == 91, "layout fixed by the servers");

// One game server of the list (101, 101).
struct tagServerListItem {
    uint8_t cbUnused1[4];
    uint16_t wSortID;
    uint8_t cbUnused2[2];
    uint16_t wServerPort;
    uint8_t cbUnused3[8];
    uint8_t szServerAddr[32];  // dotted-quad IPv4 text, 16 UTF-16 units
    uint8_t cbUnused4[96];     // the room name among them (UTF-16 x 32 at 82)
};
static_assert(sizeof(tagServerListItem) == 146, "layout fixed by the servers");
#pragma pack(pop)
