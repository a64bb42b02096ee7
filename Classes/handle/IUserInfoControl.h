// The operations on the user list that the kernel's conversations use.
#pragma once

#include <cstdint>

#include "handle/IClientUserItem.h"
#include "handle/UserScore.h"

// Declares the user-list operations as pure virtual methods: activating, updating and deleting
// user records by record pointer or user id, changing a user's table, chair, status or score,
// searching by user id, getting the own user, resetting the list with a keepOwn flag, and an
// emptiness test.
class IUserInfoControl {
public:
    virtual ~IUserInfoControl() = default;

    virtual bool ActiveUser(const IClientUserItem* record) = 0;
    virtual bool DeleteUser(uint64_t userId) = 0;
    virtual bool UpdateUser(const IClientUserItem* record) = 0;
    virtual bool UpdateUserStatus(uint64_t userId, uint32_t table, uint32_t chair, uint32_t status) = 0;
    virtual bool UpdateUserScore(uint64_t userId, const tagUserScore& score) = 0;
    virtual int Reserved5() = 0;
    virtual IClientUserItem* SearchUserByUserID(uint64_t userId) = 0;
    virtual int Reserved7() = 0;
    virtual IClientUserItem* GetSelfUser() = 0;
    virtual int Reserved9() = 0;
    virtual void ResetUsers(bool keepOwn) = 0;
    virtual bool IsUserListEmpty() const = 0;
};
