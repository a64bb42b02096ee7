// Commands and records of the bank conversation: requests on main 3 to either server, replies on
// main 3 from the login server and on main 5 from a room. Packed and little-endian as on the wire.
#pragma once

#include <cstdint>

#include "handle/LogonMessages.h"

constexpr uint16_t MDM_GP_USER_SERVICE = 3;
constexpr uint16_t SUB_GP_MODIFY_INSURE_PASS = 102;
constexpr uint16_t SUB_GP_USER_SAVE_SCORE = 400;
constexpr uint16_t SUB_GP_USER_TAKE_SCORE = 401;
constexpr uint16_t SUB_GP_USER_TRANSFER_SCORE = 402;
constexpr uint16_t SUB_GP_USER_INSURE_INFO = 403;
constexpr uint16_t SUB_GP_QUERY_INSURE_INFO = 404;
constexpr uint16_t SUB_GP_USER_INSURE_SUCCESS = 405;
constexpr uint16_t SUB_GP_USER_INSURE_FAILURE = 406;
constexpr uint16_t SUB_GP_QUERY_USER_INFO_REQUEST = 407;
constexpr uint16_t SUB_GP_QUERY_USER_INFO_RESULT = 408;
constexpr uint16_t SUB_GP_RECHARGE_RECORD = 410;
constexpr uint16_t SUB_GP_RECHARGE_RECORD_DONE = 411;
constexpr uint16_t SUB_GP_EXCHANGE_RECORD = 412;
constexpr uint16_t SUB_GP_EXCHANGE_RECORD_DONE = 413;
constexpr uint16_t SUB_GP_OPERATE_SUCCESS = 900;
constexpr uint16_t SUB_GP_OPERATE_FAILURE = 901;

constexpr uint16_t SUB_GR_USER_INSURE_INFO = 100;
constexpr uint16_t SUB_GR_USER_INSURE_SUCCESS = 101;
constexpr uint16_t SUB_GR_USER_INSURE_FAILURE = 102;

constexpr int kRechargeRecordBytes = 152;
constexpr int kExchangeRecordBytes = 148;
constexpr int kGameIdTextBytes = 64;  // 32 UTF-16 units

#pragma pack(push, 1)
struct CMD_GP_QueryInsureInfo {
    uint32_t dwUserID;
};
static_assert(sizeof(CMD_GP_QueryInsureInfo) == 4, "layout fixed by the servers");

struct CMD_GP_UserSaveScore {
    uint32_t dwUserID;
    int64_t lSaveScore;
    uint8_t cbZero[66];
};
static_assert(sizeof(CMD_GP_UserSaveScore) == 78, "layout fixed by the servers");

struct CMD_GP_UserTakeScore {
    uint32_t dwUserID;
    int64_t lTakeScore;
    uint8_t szPassword[kPasswordBytes];
    uint8_t cbZero[66];
};
static_assert(sizeof(CMD_GP_UserTakeScore) == 144, "layout fixed by the servers");

struct CMD_GP_ModifyInsurePass {
    uint32_t dwUserID;
    uint8_t szDesPassword[kPasswordBytes];
    uint8_t szScrPassword[kPasswordBytes];
};
static_assert(sizeof(CMD_GP_ModifyInsurePass) == 136, "layout fixed by the servers");

struct CMD_GP_QueryUserInfoRequest {
    uint8_t cbByNickName;
    uint8_t szGameID[kGameIdTextBytes];
};
static_assert(sizeof(CMD_GP_QueryUserInfoRequest) == 65, "layout fixed by the servers");

struct CMD_GP_UserTransferScore {
    uint32_t dwUserID;
    uint8_t cbByNickName;
    int64_t lTransferScore;
    uint8_t szPassword[kPasswordBytes];
    uint8_t szGameID[kGameIdTextBytes];
    uint8_t cbZero[64];
    uint8_t szNickName[kPasswordBytes];  // 33 units
};
static_assert(sizeof(CMD_GP_UserTransferScore) == 273, "layout fixed by the servers");

// Bank information on the login server (3, 403).
struct CMD_GP_UserInsureInfo {
    uint16_t wRevenueTake;
    uint16_t wRevenueTransfer;
    uint8_t cbUnused[2];
    int64_t lUserScore;
    int64_t lUserInsure;
    int64_t lTransferPrerequisite;
};
static_assert(sizeof(CMD_GP_UserInsureInfo) == 30, "layout fixed by the servers");

// Bank success on the login server (3, 405).
struct CMD_GP_UserInsureSuccess {
    uint32_t dwUserID;
    int64_t lUserScore;
    int64_t lUserInsure;
};
static_assert(sizeof(CMD_GP_UserInsureSuccess) == 20, "layout fixed by the servers");

// Bank information in a room (5, 100).
struct CMD_GR_S_UserInsureInfo {
    uint8_t cbActivityGame;
    uint16_t wRevenueTake;
    uint16_t wRevenueTransfer;
    uint8_t cbUnused[2];
    int64_t lUserScore;
    int64_t lUserInsure;
    int64_t lTransferPrerequisite;
};
static_assert(sizeof(CMD_GR_S_UserInsureInfo) == 31, "layout fixed by the servers");

// Bank success in a room (5, 101).
struct CMD_GR_S_UserInsureSuccess {
    uint8_t cbActivityGame;
    int64_t lUserScore;
    int64_t lUserInsure;
};
static_assert(sizeof(CMD_GR_S_UserInsureSuccess) == 17, "layout fixed by the servers");
#pragma pack(pop)

// Where the texts of the failure replies start.
constexpr int kPlazaTextOffset = 4;     // 406, 900, 901: after a u32
constexpr int kRoomInsureTextOffset = 5;  // (5, 102): after a byte and a u32
