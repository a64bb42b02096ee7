// The kernel's dispatch and the mission's handling of replies, fed directly (no link is up, so the
// requests the mission makes are dropped by the transport).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KernelReset.h"
#include "PeerLink.h"
#include "Screens.h"
#include "WorldProcess.h"
#include "base/Scheduler.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/HostResolver.h"
#include "handle/ServerText.h"

using namespace handle_test;

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian payload builder.
struct Payload {
    Bytes bytes;
    Payload& u8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    Payload& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
    Payload& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
    Payload& i64(int64_t v)
    {
        const auto u = static_cast<uint64_t>(v);
        return u32(static_cast<uint32_t>(u)).u32(static_cast<uint32_t>(u >> 32));
    }
    Payload& zeros(size_t n)
    {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    Payload& text(const std::u16string& t, size_t fieldBytes)
    {
        const Bytes f = field(t, fieldBytes);
        bytes.insert(bytes.end(), f.begin(), f.end());
        return *this;
    }
    Payload& raw(const std::u16string& t)  // units with no NUL after them
    {
        for (char16_t c : t) {
            u16(c);
        }
        return *this;
    }
};

Bytes logonSuccess(uint32_t userId, const std::u16string& name, int64_t score)
{
    return Payload().zeros(2).u8(3).u32(userId).u32(userId + 100000).u32(77).zeros(4).text(name, 64).i64(score).bytes;
}

Bytes serverRecord(uint16_t sortKey, uint16_t port, const std::u16string& address = u"127.0.0.1")
{
    return Payload().zeros(4).u16(sortKey).zeros(2).u16(port).zeros(8).text(address, 32).zeros(96).bytes;
}

// A port on 127.0.0.1 where nothing listens: a connect to it is refused.
uint16_t closedPort()
{
    LoopbackServer gone;
    return gone.port();
}

// A listener whose queue of unaccepted connections is full, so that a further connect is neither
// accepted nor refused: it stays in progress until it times out.
class StalledServer {
public:
    StalledServer() : _server(0)
    {
        _filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(_server.port());
        ::connect(_filler, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        pollfd entry{_filler, POLLOUT, 0};
        ::poll(&entry, 1, LoopbackServer::kWaitMs);
    }
    ~StalledServer() { ::close(_filler); }
    uint16_t port() const { return _server.port(); }

private:
    LoopbackServer _server;
    int _filler = -1;
};

Bytes userEnter(uint32_t userId, uint16_t table, uint16_t chair, uint8_t status, const std::u16string& name)
{
    return Payload()
        .u32(userId + 100000).u32(userId).u16(1).u32(2).u8(3).u8(4).u16(table).u16(chair).u8(status).i64(500)
        .u32(1).u32(2).u32(3).u32(4).u32(9)
        .u16(64).u16(10).text(name, 64)
        .bytes;
}

Bytes userStatus(uint32_t userId, uint16_t table, uint16_t chair, uint8_t status)
{
    return Payload().u32(userId).u16(table).u16(chair).u8(status).bytes;
}

class MissionDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Replies that restore the login link connect here, not to a login server on the default port.
        ::setenv(reef::CSocketMission::kLoginPortVariable, std::to_string(loginStandIn.port()).c_str(), 1);
        kernel = resetKernel(scheduler);
        mission = kernel->GetSocketMission();
        kernel->ClearMessageCacheA();
        kernel->ClearMessageCacheB();
        mission->SendSocketLogin(&screen);  // also clears the restore flag; the logon itself is dropped
        mission->SetBankCallback(&bank);
    }
    void TearDown() override
    {
        mission->ReleaseCallbacks(&screen);
        mission->ReleaseCallbacks(&bank);
        mission->ReleaseCallbacks(&chooser);
        mission->ReleaseCallbacks(&game);
        releaseKernel();
        ::unsetenv(reef::CSocketMission::kLoginPortVariable);
    }

    void plaza(uint16_t main, uint16_t sub, const Bytes& payload)
    {
        kernel->OnSocketRead(main, sub, const_cast<uint8_t*>(payload.data()), static_cast<uint16_t>(payload.size()));
    }
    void room(uint16_t main, uint16_t sub, const Bytes& payload)
    {
        kernel->SetInRoom(true);
        plaza(main, sub, payload);
    }
    void logOn(uint32_t userId = 1001, int64_t score = 10)
    {
        plaza(100, 100, logonSuccess(userId, u"me", score));
    }
    // A room with `tables` tables and the chooser attached (a different count from the last one).
    void roomWithTables(uint16_t tables)
    {
        mission->SetChoseTableInterface(&chooser);
        room(2, 101, Payload().u16(static_cast<uint16_t>(tables + 1)).zeros(8).bytes);
        room(2, 101, Payload().u16(tables).zeros(8).bytes);
        chooser.counts.clear();
    }

    LoopbackServer loginStandIn;
    LogCapture capture;
    reef::Scheduler scheduler;
    CClientKernel* kernel = nullptr;
    reef::CSocketMission* mission = nullptr;
    RecordingScreen screen;
    RecordingScreen bank;
    RecordingChooser chooser;
    RecordingGame game;
};

TEST(ServerText, ReadsUpToNulOrEndNeverPast)
{
    struct Case {
        Bytes payload;
        size_t offset;
        size_t units;
        std::u16string expected;
    };
    const Case cases[] = {
        {Payload().u32(0).raw(u"abc").u16(0).raw(u"zz").bytes, 4, 16, u"abc"},  // up to the NUL
        {Payload().u32(0).raw(u"abc").bytes, 4, 16, u"abc"},                    // no NUL: the payload's end
        {Payload().u32(0).raw(u"abc").u8('d').bytes, 4, 16, u"abc"},            // a lone last byte is no unit
        {Payload().u32(0).raw(u"abcdef").bytes, 4, 4, u"abc"},                  // cut to the buffer
        {Payload().u16(0).bytes, 4, 16, u""},                                   // offset past the end
    };
    for (const Case& c : cases) {
        char16_t out[16];
        std::memset(out, 0x55, sizeof(out));
        readServerText(c.payload.data(), c.payload.size(), c.offset, out, c.units);
        EXPECT_EQ(std::u16string(out), c.expected);
    }
}

TEST(CustomSort, ExchangesInTheOrderGiven)
{
    // Records of two bytes: the key, then a tag that shows the order of equal keys.
    auto greater = [](const void* a, const void* b) {
        return static_cast<const uint8_t*>(a)[0] > static_cast<const uint8_t*>(b)[0];
    };
    struct Case {
        std::vector<uint8_t> records;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {{3, 0, 1, 0, 2, 0}, {1, 0, 2, 0, 3, 0}},
        {{5, 0}, {5, 0}},
        // Equal keys: the exchange order of this sort moves (2,a) behind (2,b).
        {{2, 'a', 2, 'b', 1, 'c'}, {1, 'c', 2, 'b', 2, 'a'}},
    };
    for (Case c : cases) {
        CustomSort(c.records.data(), 2, c.records.size() / 2, greater);
        EXPECT_EQ(c.records, c.expected);
    }
}

TEST_F(MissionDispatch, LogonSuccessFillsTheOwnRecord)
{
    ASSERT_TRUE(kernel->GetUserManage()->IsUserListEmpty());
    logOn(1001, 1234);
    IClientUserItem* self = kernel->GetSelfUserItem();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->GetUserID(), 1001u);
    EXPECT_EQ(self->GetGameID(), 101001u);
    EXPECT_EQ(self->GetUserExtraValue(), 77u);
    EXPECT_EQ(self->GetUserByte1(), 3);
    EXPECT_EQ(self->GetUserScore(), 1234);
    EXPECT_EQ(utf8Of(self->GetNickName()), "me");
    EXPECT_EQ(kernel->GetSelfChairID(), 0xFFFFu);
    EXPECT_FALSE(kernel->IsSelfPlaying());

    plaza(100, 100, Bytes(90, 1));  // shorter than the record: ignored
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserScore(), 1234);
}

TEST_F(MissionDispatch, ServerListIsCappedAndSorted)
{
    Bytes list;
    const uint16_t keys[13] = {3, 1, 2, 9, 8, 7, 6, 5, 4, 10, 0, 0, 0};
    for (uint16_t key : keys) {
        const Bytes r = serverRecord(key, static_cast<uint16_t>(40000 + key));
        list.insert(list.end(), r.begin(), r.end());
    }
    list.push_back(0xEE);  // a remainder is ignored
    plaza(101, 101, list);
    ASSERT_EQ(kernel->GetServerCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(mission->GetServerListItem(i)->wSortID, i + 1);
        EXPECT_EQ(mission->GetServerListItem(i)->wServerPort, 40001 + i);
    }
    // The sort test vector: 3, 1, 2 ends as 1, 2, 3; a second message replaces the counted list.
    Bytes three;
    for (uint16_t key : {3, 1, 2}) {
        const Bytes r = serverRecord(key, key);
        three.insert(three.end(), r.begin(), r.end());
    }
    plaza(101, 101, three);
    ASSERT_EQ(kernel->GetServerCount(), 3);
    EXPECT_EQ(mission->GetServerListItem(0)->wSortID, 1);
    EXPECT_EQ(mission->GetServerListItem(1)->wSortID, 2);
    EXPECT_EQ(mission->GetServerListItem(2)->wSortID, 3);
    plaza(101, 101, {});
    EXPECT_EQ(kernel->GetServerCount(), 0);
}

TEST_F(MissionDispatch, ListFinishReportsLogonOrAccountError)
{
    logOn(1001, 5);
    plaza(101, 200, {});
    logOn(1001, -1);
    plaza(101, 200, {});
    plaza(100, 101, Payload().u32(1).raw(u"bad password").bytes);  // no NUL: read to the payload's end
    plaza(1, 200, {});
    EXPECT_EQ(screen.events, (std::vector<std::string>{"ok", "error:帐号异常，请联系客服。", "error:bad password",
                                                       "error:请升级"}));
}

// Only a negative score marks an abnormal account; an account with nothing is a normal one.
TEST_F(MissionDispatch, AccountWithAScoreOfZeroLogsOnNormally)
{
    logOn(1001, 0);
    plaza(101, 200, {});
    EXPECT_EQ(screen.events, (std::vector<std::string>{"ok"}));
}

TEST_F(MissionDispatch, RoomChoiceOutsideTheServerListConnectsNowhere)
{
    Bytes three;
    for (uint16_t key : {1, 2, 3}) {
        const Bytes r = serverRecord(key, static_cast<uint16_t>(40000 + key));
        three.insert(three.end(), r.begin(), r.end());
    }
    plaza(101, 101, three);
    ASSERT_EQ(kernel->GetServerCount(), 3);
    RecordingScreen enter;
    for (int index : {3, -1}) {
        SCOPED_TRACE(index);
        mission->EnterRoom(&enter, index);
        EXPECT_FALSE(kernel->IsInRoom());
    }
}

TEST_F(MissionDispatch, RoomConfigurationUsersAndStatus)
{
    logOn(1001);
    roomWithTables(8);
    room(2, 101, Payload().u16(8).u32(0xDEAD).u32(0).bytes);  // the same count: nothing changes
    EXPECT_TRUE(chooser.counts.empty());
    EXPECT_EQ(mission->GetTableCount(), 8);

    room(3, 100, userEnter(2002, 7, 1, 2, u"seven"));
    room(3, 100, userEnter(2003, 0xFFFF, 0xFFFF, 1, u"idle"));
    EXPECT_EQ(chooser.chairs, (std::vector<std::string>{"7/1 busy seven"}));
    EXPECT_EQ(mission->GetTableStatus(7), 1);
    ASSERT_NE(kernel->GetUserManage()->SearchUserByUserID(2003), nullptr);

    // An extension block running past the payload gives only what lies inside it.
    Bytes cut = userEnter(2004, 0xFFFF, 0xFFFF, 1, u"abcdef");
    cut.resize(49 + 4 + 6);
    room(3, 100, cut);
    EXPECT_EQ(utf8Of(kernel->GetUserManage()->SearchUserByUserID(2004)->GetNickName()), "abc");
    room(3, 100, Bytes(48, 0));  // shorter than the head: ignored

    // The user at table 7 leaves: the table is free and the chooser is told.
    chooser.chairs.clear();
    room(3, 102, userStatus(2002, 7, 1, 0));
    EXPECT_EQ(chooser.chairs, (std::vector<std::string>{"7/1 free "}));
    EXPECT_EQ(mission->GetTableStatus(7), 0);
    EXPECT_EQ(kernel->GetUserManage()->SearchUserByUserID(2002), nullptr);

    // A stranger with a seat is added and his seat asked for; without one, or leaving, nothing asks.
    chooser.chairs.clear();
    room(3, 102, userStatus(3001, 5, 2, 2));
    room(3, 102, userStatus(3002, 0xFFFF, 0xFFFF, 1));
    room(3, 102, userStatus(3003, 5, 3, 0));
    EXPECT_NE(kernel->GetUserManage()->SearchUserByUserID(3001), nullptr);
    EXPECT_NE(kernel->GetUserManage()->SearchUserByUserID(3002), nullptr);
    EXPECT_EQ(kernel->GetUserManage()->SearchUserByUserID(3003), nullptr);
    EXPECT_EQ(chooser.chairs, (std::vector<std::string>{"5/2 busy get player name fail"}));

    // Scores of a room user.
    room(3, 101, Payload().u32(3001).i64(900).zeros(8).i64(50).u32(1).u32(0).u32(0).u32(0).u32(0).u32(6).bytes);
    EXPECT_EQ(kernel->GetUserManage()->SearchUserByUserID(3001)->GetUserScore(), 900);
    EXPECT_EQ(kernel->GetUserManage()->SearchUserByUserID(3001)->GetUserInsure(), 50);
}

TEST_F(MissionDispatch, GameMessagesWithNoSinkWaitForTheNextOne)
{
    struct Case {
        const char* what;
        int sent;               // game messages while no sink is set (subs 1, 2, ...)
        bool clearedInBetween;  // the sink cleared before the next one is set
        int delivered;
    };
    const Case cases[] = {
        {"handed over in order", 3, false, 3},
        {"at most 128 kept", 130, false, 128},
        {"a cleared sink forgets them", 3, true, 0},
    };
    logOn(1001);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.messages.clear();
        mission->SetGameSocketCallback(nullptr);
        for (int i = 1; i <= c.sent; ++i) {
            room(200, static_cast<uint16_t>(i), Bytes(5, 7));
        }
        if (c.clearedInBetween) {
            mission->SetGameSocketCallback(nullptr);
        }
        mission->SetGameSocketCallback(&game);
        // Handed over a step later, when the new sink is whole; a message arriving first waits behind.
        EXPECT_TRUE(game.messages.empty());
        room(200, 999, Bytes(5, 7));
        scheduler.update(0.0f);
        scheduler.update(0.0f);
        std::vector<std::string> expected;
        for (int i = 1; i <= c.delivered; ++i) {
            expected.push_back("200," + std::to_string(i) + ":5");
        }
        if (c.delivered < 128) {
            expected.push_back("200,999:5");
        }
        EXPECT_EQ(game.messages, expected);
        // Afterwards messages go straight to the sink.
        room(200, 1000, Bytes(5, 7));
        EXPECT_EQ(game.messages.back(), "200,1000:5");
    }
}

TEST_F(MissionDispatch, GameMessagesAreRoutedAndTheConfigurationKept)
{
    logOn(1001);
    mission->SetGameSocketCallback(&game);
    uint8_t before[8];
    std::memcpy(before, &kernel->GetGameConfig(), sizeof(before));
    room(200, 100, Bytes(1060, 9));  // not the configuration's size: forwarded only
    EXPECT_EQ(std::memcmp(before, &kernel->GetGameConfig(), sizeof(before)), 0);
    // The configuration and the own seat count under either main command.
    for (const uint16_t main : {100, 200}) {
        Bytes config(1061, 0);
        config[0] = static_cast<uint8_t>(main / 50);
        config[4] = 0x08;
        config[5] = 0x01;
        room(main, 100, config);
        EXPECT_EQ(kernel->GetGameConfig().nExchangeDivisor, main / 50) << "main " << main;  // i32 at 0
        EXPECT_EQ(kernel->GetGameConfig().nExchangeAmount, 0x108) << "main " << main;     // i32 at 4
        const uint16_t chair = main == 100 ? 1 : 2;
        room(main, 119, Payload().u16(3).u16(chair).bytes);
        EXPECT_EQ(kernel->GetSelfChairID(), chair) << "main " << main;
        EXPECT_EQ(kernel->GetSelfUserItem()->GetUserStatus(), 5u);
    }
    EXPECT_EQ(game.messages, (std::vector<std::string>{"200,100:1060", "100,100:1061", "100,119:4", "200,100:1061",
                                                       "200,119:4"}));
    mission->SetGameSocketCallback(nullptr);
    room(100, 5, {});
    EXPECT_EQ(game.messages.size(), 5u);
}

TEST_F(MissionDispatch, RequestFailureAndLogonFailureTexts)
{
    RecordingScreen enter;
    mission->EnterRoom(&enter, 99);  // an index beyond the list: only stored
    room(3, 103, Payload().u32(1).raw(std::u16string(300, u'x')).bytes);
    room(1, 200, {});
    ASSERT_EQ(enter.events.size(), 2u);
    EXPECT_EQ(enter.events[0], "error:" + std::string(127, 'x'));  // at most 127 units
    EXPECT_EQ(enter.events[1], "error:请更新版本");
    mission->EnterRoom(nullptr, 0);
    room(3, 103, Payload().u32(1).raw(u"nobody hears").bytes);
    EXPECT_EQ(enter.events.size(), 2u);
}

TEST_F(MissionDispatch, SitDownCallsOnceAndForgets)
{
    RecordingScreen chooserScreen;
    kernel->SetInRoom(true);
    mission->SendSitDown(1, 2, &chooserScreen);
    EXPECT_EQ(chooserScreen.events, (std::vector<std::string>{"ok"}));
    room(1, 101, Payload().u32(1).raw(u"late").bytes);
    EXPECT_EQ(chooserScreen.events.size(), 1u);  // the registration was cleared
    mission->SendSitDown(1, 2, nullptr);
    // Out of the room a chair's tap is refused: no table follows it.
    kernel->SetInRoom(false);
    RecordingScreen outOfTheRoom;
    mission->SendSitDown(1, 2, &outOfTheRoom);
    EXPECT_TRUE(outOfTheRoom.events.empty());
}

// Out of the room every record that only the room speaks is refused at the one check, whichever
// screen asks for it; in the room the same calls pass it.
TEST_F(MissionDispatch, OutOfTheRoomNoRecordThatOnlyTheRoomSpeaksGoes)
{
    const struct {
        const char* refused;  // the check's log line
        std::function<void()> send;
    } records[] = {
        {"main 3 sub 9 not sent", [&] { mission->SendTableInfoRequest(3); }},
        {"main 3 sub 3 not sent", [&] { mission->SendSitDown(1, 2, nullptr); }},
        {"main 3 sub 10 not sent", [&] { kernel->SendChairRequestA(); }},
        {"main 3 sub 11 not sent", [&] { kernel->SendChairUserInfoRequest(1, 2); }},
        {"main 100 sub 2 not sent", [&] { kernel->SendUserReady(); }},
        {"main 200 sub 2 not sent", [&] { kernel->SendRoomData(200, 2); }},
    };
    for (bool inRoom : {false, true}) {
        kernel->SetInRoom(inRoom);
        for (const auto& record : records) {
            SCOPED_TRACE(std::string(record.refused) + (inRoom ? ", in the room" : ", out of it"));
            const size_t before = LogCapture::count(record.refused);
            record.send();
            EXPECT_EQ(LogCapture::count(record.refused), before + (inRoom ? 0u : 1u));
        }
    }
    kernel->SetInRoom(false);
}

TEST_F(MissionDispatch, PlazaBankRepliesAndCaches)
{
    logOn(1001);
    plaza(3, 405, Payload().u32(1001).i64(70).i64(30).bytes);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserScore(), 70);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserInsure(), 30);
    plaza(3, 405, Bytes(19, 0));  // too short: ignored
    plaza(3, 410, Bytes(304, 1));
    plaza(3, 410, Bytes(300, 2));
    plaza(3, 412, Bytes(148 * 3 + 1, 3));
    EXPECT_EQ(kernel->GetMessageCacheA().size(), 3u);
    EXPECT_EQ(kernel->GetMessageCacheB().size(), 3u);
    EXPECT_EQ(kernel->GetMessageCacheA().back().size(), 152u);
    plaza(3, 411, {});

    RecordingScreen other;
    mission->SetBankCallback(nullptr);  // a missing callback leaves the registered one
    plaza(3, 413, {});
    EXPECT_EQ(bank.events, (std::vector<std::string>{"ok", "ok", "ok"}));
    mission->ReleaseCallbacks(&other);  // someone else's release leaves it too
    plaza(3, 411, {});
    EXPECT_EQ(bank.events.size(), 4u);
    mission->ReleaseCallbacks(&bank);  // the owner's release withdraws it
    plaza(3, 411, {});
    EXPECT_EQ(bank.events.size(), 4u);

    kernel->ClearMessageCacheA();
    EXPECT_TRUE(kernel->GetMessageCacheA().empty());
    EXPECT_TRUE(kernel->PushMessageCacheA("x", 1));
    EXPECT_FALSE(kernel->PushMessageCacheA(nullptr, 4));
    EXPECT_FALSE(kernel->PushMessageCacheB("x", 0));
}

TEST_F(MissionDispatch, RoomBankRepliesTouchNoLink)
{
    logOn(1001);
    const uint32_t link = kernel->GetLinkSerial();
    room(5, 100, Payload().u8(0).u16(3).u16(4).zeros(2).i64(800).i64(200).i64(5000).bytes);
    room(5, 101, Payload().u8(0).i64(600).i64(400).bytes);
    room(5, 102, Payload().u8(0).u32(0).raw(u"no").bytes);
    EXPECT_EQ(bank.events, (std::vector<std::string>{"ok", "error:取款税率:3 - 转账税率:4 - 最低转账:5000", "ok",
                                                     "error:no"}));
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserScore(), 600);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserInsure(), 400);
    EXPECT_EQ(kernel->GetLinkSerial(), link);
    EXPECT_TRUE(kernel->IsInRoom());
}

TEST_F(MissionDispatch, LookupRecordAndInRoomSwitch)
{
    kernel->SetLookupRecord(5, 0, 77);
    EXPECT_EQ(kernel->GetLookupValue(5), 0u);  // key B 0: nothing
    kernel->SetLookupRecord(5, 9, 77);
    EXPECT_EQ(kernel->GetLookupValue(5), 77u);
    EXPECT_EQ(kernel->GetLookupKey(), 9u);
    kernel->ClearLookupRecord(8);
    EXPECT_EQ(kernel->GetLookupValue(5), 77u);
    kernel->ClearLookupRecord(9);
    EXPECT_EQ(kernel->GetLookupValue(5), 0u);

    // The same message goes to the plaza or the room dispatcher by the flag alone.
    kernel->SetInRoom(true);
    plaza(1, 200, {});  // room: the enter callback (none registered) is told
    kernel->SetInRoom(false);
    plaza(1, 200, {});  // plaza: the login callback is told
    EXPECT_EQ(screen.events, (std::vector<std::string>{"error:请升级"}));
}

// The login server's failure texts reach the screens whole, however long; only the room's logon
// and request failures keep their 127-unit buffer.
TEST_F(MissionDispatch, LoginServerFailureTextsAreNotCut)
{
    logOn(1001);
    const std::u16string longText(300, u'x');
    const std::string expected = "error:" + std::string(300, 'x');
    plaza(100, 101, Payload().u32(1).raw(longText).bytes);
    EXPECT_EQ(screen.events.back(), expected);

    struct Case {
        const char* name;
        bool inRoom;
        uint16_t main;
        uint16_t sub;
        Bytes payload;
    };
    const Case cases[] = {
        {"bank failure", false, 3, 406, Payload().u32(0).raw(longText).u16(0).raw(u"tail").bytes},
        {"operation result", false, 3, 900, Payload().u32(7).raw(longText).bytes},
        {"operation failure", false, 3, 901, Payload().u32(0).raw(longText).bytes},
        {"room bank failure", true, 5, 102, Payload().u8(0).u32(0).raw(longText).bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bank.events.clear();
        kernel->SetInRoom(c.inRoom);
        plaza(c.main, c.sub, c.payload);
        ASSERT_EQ(bank.events.size(), 1u);
        EXPECT_EQ(bank.events[0], expected);
    }
}

TEST_F(MissionDispatch, TableIsFreeOnlyWhenNobodySitsAtIt)
{
    logOn(1001);
    roomWithTables(8);
    room(3, 100, userEnter(2002, 7, 1, 2, u"one"));
    room(3, 100, userEnter(2003, 7, 2, 2, u"two"));
    EXPECT_EQ(mission->GetTableStatus(7), 1);

    room(3, 102, userStatus(2002, 7, 1, 0));  // one leaves the room: the other still sits at 7
    EXPECT_EQ(mission->GetTableStatus(7), 1);
    room(3, 102, userStatus(2003, 0xFFFF, 0xFFFF, 1));  // the other stands up: nobody is left
    EXPECT_EQ(mission->GetTableStatus(7), 0);
    EXPECT_EQ(chooser.chairs, (std::vector<std::string>{"7/1 busy one", "7/2 busy two", "7/1 free ", "7/2 free two"}));
}

TEST_F(MissionDispatch, RecordCachesAreBounded)
{
    struct Case {
        uint16_t sub;
        size_t recordBytes;
        const MessageCache& cache;
        bool (CClientKernel::*push)(const void*, size_t);
    };
    const Case cases[] = {
        {410, 152, kernel->GetMessageCacheA(), &CClientKernel::PushMessageCacheA},
        {412, 148, kernel->GetMessageCacheB(), &CClientKernel::PushMessageCacheB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        const Bytes hundred(c.recordBytes * 100, 1);
        for (int i = 0; i < 11; ++i) {
            plaza(3, c.sub, hundred);
        }
        EXPECT_EQ(c.cache.size(), CClientKernel::kMessageCacheCapacity);
        EXPECT_FALSE((kernel->*c.push)("x", 1));
    }
    EXPECT_EQ(LogCapture::count("message cache A full, 100 records dropped"), 1u);
    kernel->ClearMessageCacheA();
    EXPECT_TRUE(kernel->PushMessageCacheA("x", 1));
}

TEST_F(MissionDispatch, LogoutWipesTheStoredCredentials)
{
    ClientPlazz* plazz = ClientPlazz::getInstance();
    plazz->SetLoginInfo(field(u"someone", 64).data(), digestField("pw").data());
    plazz->SetSecondPassword(digestField("bank").data());
    EXPECT_TRUE(plazz->HasLoginInfo());
    plazz->ClearLoginInfo();
    EXPECT_FALSE(plazz->HasLoginInfo());
    const Bytes zeros(66, 0);
    EXPECT_EQ(Bytes(plazz->GetAccounts(), plazz->GetAccounts() + 64), Bytes(64, 0));
    EXPECT_EQ(Bytes(plazz->GetPassword(), plazz->GetPassword() + 66), zeros);
    EXPECT_EQ(Bytes(plazz->GetSecondPassword(), plazz->GetSecondPassword() + 66), zeros);
}

// A room link that cannot be made ends the wait for it: the enter screen hears a fixed text and the
// client goes back to the login server, as after a refused room logon.
TEST_F(MissionDispatch, RoomLinkFailureIsReportedAndTheLoginLinkRestored)
{
    StalledServer stalled;
    reef::HostResolver::setLookup([](const std::string&, std::string&) { return false; });
    struct Case {
        const char* name;
        uint16_t port;
        std::u16string address;
        float step;  // seconds of game time per frame
    };
    const Case cases[] = {
        {"refused", closedPort(), u"127.0.0.1", 0.05f},
        {"timed out", stalled.port(), u"127.0.0.1", 1.0f},
        {"no such host", 4000, u"room.example", 0.05f},
        {"no address at all", 4000, u"", 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logOn(1001);
        plaza(101, 101, serverRecord(1, c.port, c.address));
        const size_t restores = LogCapture::count("CSocketMission::RecoverSocketConnect scuess");
        RecordingScreen enter;
        mission->EnterRoom(&enter, 0);
        ASSERT_TRUE(kernel->IsInRoom());
        ASSERT_TRUE(pump(scheduler, [&] { return !enter.events.empty(); }, c.step));
        EXPECT_EQ(enter.events, (std::vector<std::string>{"error:连接房间服务器失败"}));
        EXPECT_FALSE(kernel->IsInRoom());
        EXPECT_EQ(LogCapture::count("CSocketMission::RecoverSocketConnect scuess"), restores + 1);
        EXPECT_TRUE(loginStandIn.accept());  // the login link is made again
        loginStandIn.closePeer();
        mission->ReleaseCallbacks(&enter);
    }
}

// A new connect to the login server while the room link is still connecting gives that attempt up:
// the new link goes to the login server and the in-room flag says so.
TEST_F(MissionDispatch, CreateConnectAbandonsARoomConnectInProgress)
{
    logOn(1001);
    LoopbackServer roomServer;
    plaza(101, 101, serverRecord(1, roomServer.port()));
    mission->SetChooseTable(true);
    RecordingScreen enter;
    mission->EnterRoom(&enter, 0);
    ASSERT_TRUE(kernel->GetSocketEngine()->IsConnecting());
    ASSERT_TRUE(mission->CreateConnect());
    EXPECT_FALSE(kernel->IsInRoom());
    ASSERT_TRUE(loginStandIn.accept());
    ASSERT_TRUE(pump(scheduler, [&] { return kernel->GetSocketEngine()->IsConnected(); }));
    for (int i = 0; i < 4; ++i) {
        scheduler.update(0.25f);
    }
    EXPECT_TRUE(loginStandIn.read(50).empty());  // no room logon reaches the login server
    EXPECT_TRUE(enter.events.empty());
    mission->ReleaseCallbacks(&enter);
    mission->SetChooseTable(false);
}

}  // namespace