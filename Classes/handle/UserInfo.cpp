/*
 * Keeps one user's fields as plain members and answers the IClientUserItem getters from them. It
 * fills them from any IClientUserItem through that item's getters, which the copy constructor and
 * assignment also use.
 */
#include "handle/UserInfo.h"

#include <algorithm>
#include <cstring>
#include <iterator>

uint64_t UserInfo::GetTotalGameCount() const
{
    return gameCount[0] + gameCount[1] + gameCount[2] + gameCount[3];
}

int64_t UserInfo::rateOf(int index) const
{
    const auto total = static_cast<int64_t>(GetTotalGameCount());
    if (total == 0) {
        return 0;
    }
    // Whole percent, truncated: counts 3, 1, 0, 0 give 300 / 4 = 75 for the first and 25 for the
    // second; no games gives 0 rather than dividing by zero.
    return static_cast<int64_t>(gameCount[index]) * 100 / total;
}

void UserInfo::ResetUserItem()
{
    // userId 0 is what IsEmpty tests, so a reset record counts as a free slot.
    userId = 0;
    gameId = 0;
    std::memset(nickName, 0, sizeof(nickName));
    userValue1 = 0;
    userValue2 = 0;
    userByte1 = 0;
    userByte2 = 0;
    tableId = kInvalidTable;
    chairId = kInvalidChair;
    status = 0;
    score = 0;
    insure = 0;
    std::fill(std::begin(gameCount), std::end(gameCount), 0);
    extraValue = 0;
}

void UserInfo::SetNickName(const void* bytes, size_t byteCount)
{
    std::memset(nickName, 0, sizeof(nickName));
    if (bytes) {
        // Bytes past the field are dropped.
        std::memcpy(nickName, bytes, std::min(byteCount, sizeof(nickName)));
    }
}

void UserInfo::CopyFrom(const IClientUserItem& other)
{
    userId = other.GetUserID();
    gameId = other.GetGameID();
    SetNickName(other.GetNickName(), sizeof(nickName));
    userValue1 = other.GetUserValue1();
    userValue2 = other.GetUserValue2();
    userByte1 = other.GetUserByte1();
    userByte2 = other.GetUserByte2();
    tableId = other.GetTableID();
    chairId = other.GetChairID();
    status = other.GetUserStatus();
    score = other.GetUserScore();
    insure = other.GetUserInsure();
    gameCount[0] = other.GetGameCount1();
    gameCount[1] = other.GetGameCount2();
    gameCount[2] = other.GetGameCount3();
    gameCount[3] = other.GetGameCount4();
    extraValue = other.GetUserExtraValue();
}
