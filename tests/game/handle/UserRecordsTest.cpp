// User records and the user list, including the own record found by the own user id.
#include <gtest/gtest.h>

#include "handle/UserManage.h"
#include "handle/UserScore.h"

namespace {

UserInfo makeUser(uint64_t id, const char16_t* name, int64_t insure = 0)
{
    UserInfo user;
    user.userId = id;
    user.gameId = id + 100000;
    user.SetNickName(name, 2 * std::char_traits<char16_t>::length(name));
    user.status = 2;
    user.tableId = 1;
    user.chairId = 2;
    user.insure = insure;
    return user;
}

TEST(UserInfo, RatesAndReset)
{
    UserInfo user;
    EXPECT_TRUE(user.IsEmpty());
    EXPECT_EQ(user.GetTableID(), 0xFFFFu);
    EXPECT_EQ(user.GetChairID(), 0xFFFFu);
    EXPECT_EQ(user.GetGameRate1(), 0);  // no games: no division
    user.gameCount[0] = 1;
    user.gameCount[1] = 1;
    user.gameCount[2] = 2;
    EXPECT_EQ(user.GetTotalGameCount(), 4u);
    EXPECT_EQ(user.GetGameRate1(), 25);
    EXPECT_EQ(user.GetGameRate3(), 50);
    EXPECT_EQ(user.GetGameRate4(), 0);
}

TEST(UserManage, DeletedUserSlotIsReusedWithEveryField)
{
    CUserManage users;
    UserInfo first = makeUser(7, u"aa");
    UserInfo second = makeUser(8, u"bb");
    users.ActiveUser(&first);
    users.ActiveUser(&second);
    EXPECT_TRUE(users.UpdateUserStatus(7, 1, 1, 0));  // status 0 deletes
    EXPECT_EQ(users.SearchUserByUserID(7), nullptr);
    EXPECT_TRUE(users.GetUserAt(0)->IsEmpty());

    UserInfo third = makeUser(9, u"cc");
    users.ActiveUser(&third);
    ASSERT_EQ(users.GetUserCount(), 2u);
    EXPECT_EQ(users.GetUserAt(0)->GetUserID(), 9u);
    EXPECT_EQ(users.GetUserAt(0)->GetNickName()[0], u'c');
}

TEST(UserManage, UpdatesKeepTheBankValue)
{
    CUserManage users;
    UserInfo user = makeUser(7, u"aa", 500);
    users.ActiveUser(&user);
    UserInfo again = makeUser(7, u"zz", 0);
    again.score = 42;
    EXPECT_TRUE(users.ActiveUser(&again));  // an existing user is updated
    EXPECT_EQ(users.GetUserCount(), 1u);
    EXPECT_EQ(users.SearchUserByUserID(7)->GetUserInsure(), 500);
    EXPECT_EQ(users.SearchUserByUserID(7)->GetUserScore(), 42);

    tagUserScore score{};
    score.lScore = 1;
    score.lInsure = 2;
    score.dwGameCount[3] = 0xFFFFFFFFu;
    score.dwExtraValue = 5;
    EXPECT_TRUE(users.UpdateUserScore(7, score));
    EXPECT_EQ(users.SearchUserByUserID(7)->GetUserInsure(), 2);
    EXPECT_EQ(users.SearchUserByUserID(7)->GetGameCount4(), 0xFFFFFFFFull);  // widened without sign
    EXPECT_FALSE(users.UpdateUserScore(99, score));
    EXPECT_FALSE(users.ActiveUser(nullptr));
}

TEST(UserManage, SelfUserBeforeAndAfterTheOwnIdIsKnown)
{
    CUserManage users;
    EXPECT_EQ(users.GetSelfUser(), nullptr);
    users.ResetUsers(true);  // on an empty list: nothing
    EXPECT_TRUE(users.IsUserListEmpty());

    UserInfo empty;
    users.ActiveUser(&empty);
    ASSERT_NE(users.GetSelfUser(), nullptr);
    EXPECT_TRUE(users.GetSelfUser()->IsEmpty());  // the first record, even empty

    UserInfo own = makeUser(1001, u"me");
    users.GetUserAt(0)->CopyFrom(own);
    users.SetSelfUserID(1001);
    UserInfo other = makeUser(2002, u"xx");
    users.ActiveUser(&other);
    EXPECT_EQ(users.GetSelfUser()->GetUserID(), 1001u);

    // The own record is emptied and its slot taken by another player: he never becomes "self".
    users.DeleteUser(1001);
    UserInfo newcomer = makeUser(3003, u"yy");
    users.ActiveUser(&newcomer);
    EXPECT_EQ(users.GetUserAt(0)->GetUserID(), 3003u);
    EXPECT_EQ(users.GetSelfUser(), nullptr);

    // Back again, in a later slot: still found, and kept first by a reset that keeps the own record.
    users.ActiveUser(&own);
    EXPECT_EQ(users.GetSelfUser()->GetUserID(), 1001u);
    users.ResetUsers(true);
    ASSERT_EQ(users.GetUserCount(), 1u);
    EXPECT_EQ(users.GetUserAt(0)->GetUserID(), 1001u);
    users.ResetUsers(false);
    EXPECT_TRUE(users.IsUserListEmpty());
}

}  // namespace
