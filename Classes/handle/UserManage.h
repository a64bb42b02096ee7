// The list of users the client knows: the own player and the players of the current room.
// Records are never removed one by one: a leaving user's record is emptied and its place reused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "handle/IUserManageSkin.h"
#include "handle/UserInfo.h"

class CUserManage : public IUserManageSkin {
public:
    // Adds a user, or updates the one with the same user id (keeping his bank value).
    bool ActiveUser(const IClientUserItem* record) override;
    // Empties the record with that user id.
    bool DeleteUser(uint64_t userId) override;
    // Copies every field but the user id and the bank value into the record with the same id.
    bool UpdateUser(const IClientUserItem* record) override;
    // Status 0 deletes the user; any other stores table, chair and status.
    bool UpdateUserStatus(uint64_t userId, uint32_t table, uint32_t chair, uint32_t status) override;
    bool UpdateUserScore(uint64_t userId, const tagUserScore& score) override;
    int Reserved5() override { return 0; }
    IClientUserItem* SearchUserByUserID(uint64_t userId) override;
    int Reserved7() override { return 0; }
    // The own record. Once the own user id is known it is the record holding that id (none when no
    // record holds it), so a record emptied and reused by another player never becomes the own one.
    // Before that, the first record (empty or not), or none when the list is empty.
    IClientUserItem* GetSelfUser() override;
    int Reserved9() override { return 0; }
    // Keep own: only the own record stays, first; otherwise the list is emptied.
    void ResetUsers(bool keepOwn) override;
    bool IsUserListEmpty() const override { return _users.empty(); }

    // The user id of the logged-on player (0: not known yet).
    void SetSelfUserID(uint64_t userId) { _selfUserId = userId; }
    uint64_t GetSelfUserID() const { return _selfUserId; }

    size_t GetUserCount() const { return _users.size(); }
    UserInfo* GetUserAt(size_t index) { return index < _users.size() ? &_users[index] : nullptr; }

private:
    UserInfo* findUser(uint64_t userId);
    UserInfo* selfRecord();

    std::vector<UserInfo> _users;
    uint64_t _selfUserId = 0;
};
