// One user record: the own player or a player of the current room.
#pragma once

#include <cstddef>
#include <cstdint>

#include "handle/IClientUserItem.h"

class UserInfo : public IClientUserItem {
public:
    UserInfo() { ResetUserItem(); }
    UserInfo(const UserInfo& other) : IClientUserItem() { CopyFrom(other); }
    UserInfo& operator=(const UserInfo& other)
    {
        if (this != &other) {
            CopyFrom(other);
        }
        return *this;
    }

    void Reserved() override {}
    uint32_t GetUserValue1() const override { return userValue1; }
    uint64_t GetUserValue2() const override { return userValue2; }
    uint8_t GetUserByte1() const override { return userByte1; }
    uint64_t GetUserID() const override { return userId; }
    uint64_t GetGameID() const override { return gameId; }
    const char16_t* GetNickName() const override { return nickName; }
    uint64_t GetUserExtraValue() const override { return extraValue; }
    uint8_t GetUserByte2() const override { return userByte2; }
    uint32_t GetTableID() const override { return tableId; }
    uint32_t GetChairID() const override { return chairId; }
    uint32_t GetUserStatus() const override { return status; }
    int64_t GetUserScore() const override { return score; }
    int64_t GetUserInsure() const override { return insure; }
    uint64_t GetGameCount1() const override { return gameCount[0]; }
    uint64_t GetGameCount2() const override { return gameCount[1]; }
    uint64_t GetGameCount3() const override { return gameCount[2]; }
    uint64_t GetGameCount4() const override { return gameCount[3]; }
    uint64_t GetTotalGameCount() const override;
    int64_t GetGameRate1() const override { return rateOf(0); }
    int64_t GetGameRate2() const override { return rateOf(1); }
    int64_t GetGameRate3() const override { return rateOf(2); }
    int64_t GetGameRate4() const override { return rateOf(3); }
    void ResetUserItem() override;
    void CopyFrom(const IClientUserItem& other) override;
    bool IsEmpty() const override { return userId == 0; }

    // Sets the nickname from up to `byteCount` bytes of UTF-16LE (at most the field); the rest of
    // the field is NUL.
    void SetNickName(const void* bytes, size_t byteCount);

    uint64_t userId;  // 0: the record is empty
    uint64_t gameId;  // the number players see and type
    char16_t nickName[kNickNameUnits];
    uint32_t userValue1;
    uint64_t userValue2;
    uint8_t userByte1;
    uint8_t userByte2;
    uint32_t tableId;
    uint32_t chairId;
    uint32_t status;
    int64_t score;   // gold carried
    int64_t insure;  // gold in the bank
    uint64_t gameCount[4];
    uint64_t extraValue;

private:
    int64_t rateOf(int index) const;
};
