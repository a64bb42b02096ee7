// How screens read one user record of the kernel's user list.
#pragma once

#include <cstdint>

constexpr uint32_t kInvalidTable = 0xFFFF;  // table and chair id meaning "none"
constexpr uint32_t kInvalidChair = 0xFFFF;
constexpr int kNickNameUnits = 32;  // UTF-16 units of a nickname field

// The user statuses the kernel itself acts on.
constexpr uint32_t kUserStatusLeft = 0;
constexpr uint32_t kUserStatusFree = 1;  // in the room, at no table: the own user goes back to the login server
constexpr uint32_t kUserStatusPlaying = 4;
constexpr uint32_t kUserStatusSeatKept = 5;  // the own seat message of the game

class IClientUserItem {
public:
    virtual ~IClientUserItem() = default;

    virtual void Reserved() = 0;
    virtual uint32_t GetUserValue1() const = 0;
    virtual uint64_t GetUserValue2() const = 0;
    virtual uint8_t GetUserByte1() const = 0;
    virtual uint64_t GetUserID() const = 0;
    virtual uint64_t GetGameID() const = 0;
    // The nickname field: kNickNameUnits UTF-16 units, NUL-padded.
    virtual const char16_t* GetNickName() const = 0;
    virtual uint64_t GetUserExtraValue() const = 0;
    virtual uint8_t GetUserByte2() const = 0;
    virtual uint32_t GetTableID() const = 0;
    virtual uint32_t GetChairID() const = 0;
    virtual uint32_t GetUserStatus() const = 0;
    virtual int64_t GetUserScore() const = 0;
    virtual int64_t GetUserInsure() const = 0;
    virtual uint64_t GetGameCount1() const = 0;
    virtual uint64_t GetGameCount2() const = 0;
    virtual uint64_t GetGameCount3() const = 0;
    virtual uint64_t GetGameCount4() const = 0;
    virtual uint64_t GetTotalGameCount() const = 0;
    // Counter n as a share of the total in percent, truncated; 0 when the total is 0.
    virtual int64_t GetGameRate1() const = 0;
    virtual int64_t GetGameRate2() const = 0;
    virtual int64_t GetGameRate3() const = 0;
    virtual int64_t GetGameRate4() const = 0;
    // Every field 0, except table and chair "none".
    virtual void ResetUserItem() = 0;
    // Copies every field of the other item through its getters.
    virtual void CopyFrom(const IClientUserItem& other) = 0;
    virtual bool IsEmpty() const = 0;
};
