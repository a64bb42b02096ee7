/*
 * Holds the room's user records in _users, where a leaving user's record is reset in place rather
 * than removed, so later arrivals reuse empty slots before any record is appended. findUser skips
 * empty records, and the own record is found by _selfUserId when that is set, else taken as the
 * first record.
 */
#include "handle/UserManage.h"

#include <utility>

UserInfo* CUserManage::findUser(uint64_t userId)
{
    for (auto& user : _users) {
        if (!user.IsEmpty() && user.userId == userId) {
            return &user;
        }
    }
    return nullptr;
}

bool CUserManage::ActiveUser(const IClientUserItem* record)
{
    if (!record) {
        return false;
    }
    // A user already held is refreshed rather than added twice.
    if (findUser(record->GetUserID())) {
        return UpdateUser(record);
    }
    for (auto& user : _users) {
        if (user.IsEmpty()) {
            user.CopyFrom(*record);
            return true;
        }
    }
    UserInfo copy;
    copy.CopyFrom(*record);
    _users.push_back(copy);
    return true;
}

bool CUserManage::DeleteUser(uint64_t userId)
{
    for (auto& user : _users) {
        if (user.userId == userId) {
            user.ResetUserItem();
            return true;
        }
    }
    return false;
}

bool CUserManage::UpdateUser(const IClientUserItem* record)
{
    UserInfo* user = record ? findUser(record->GetUserID()) : nullptr;
    if (!user) {
        return false;
    }
    // The stored bank gold survives a full refresh; only UpdateUserScore replaces it.
    const int64_t insure = user->insure;
    user->CopyFrom(*record);
    user->insure = insure;
    return true;
}

bool CUserManage::UpdateUserStatus(uint64_t userId, uint32_t table, uint32_t chair, uint32_t status)
{
    UserInfo* user = findUser(userId);
    if (!user) {
        return false;
    }
    // A status of kUserStatusLeft frees the record instead of storing the status.
    if (status == kUserStatusLeft) {
        return DeleteUser(userId);
    }
    user->tableId = table;
    user->chairId = chair;
    user->status = status;
    return true;
}

bool CUserManage::UpdateUserScore(uint64_t userId, const tagUserScore& score)
{
    UserInfo* user = findUser(userId);
    if (!user) {
        return false;
    }
    user->score = score.lScore;
    user->insure = score.lInsure;
    for (int i = 0; i < 4; ++i) {
        user->gameCount[i] = score.dwGameCount[i];
    }
    user->extraValue = score.dwExtraValue;
    return true;
}

IClientUserItem* CUserManage::SearchUserByUserID(uint64_t userId)
{
    return findUser(userId);
}

UserInfo* CUserManage::selfRecord()
{
    if (_selfUserId != 0) {
        return findUser(_selfUserId);
    }
    // Without _selfUserId the first record stands for the own one, even when that record is empty.
    return _users.empty() ? nullptr : &_users.front();
}

IClientUserItem* CUserManage::GetSelfUser()
{
    return selfRecord();
}

void CUserManage::ResetUsers(bool keepOwn)
{
    if (!keepOwn || _users.empty()) {
        _users.clear();
        return;
    }
    const UserInfo* own = selfRecord();
    if (!own) {
        _users.clear();
        return;
    }
    // Copied out first, since own points into _users, which the clear destroys.
    UserInfo kept = *own;
    _users.clear();
    _users.push_back(std::move(kept));
}
