// The kernel and its conversations against the local world (tools/world) on loopback. The world is
// written apart from this code and checks every request it receives against its layout; a request
// that does not match is a "check failure" in its log, which fails the test.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "KernelReset.h"
#include "Screens.h"
#include "WorldProcess.h"
#include "base/Scheduler.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/HostResolver.h"

using namespace handle_test;

namespace {

// The least transfer: the world's is the client's transfer dialog's (CSubsidize::kMinimumTransfer,
// whose header this folder's units cannot include beside the handler interface's), so that every
// transfer the dialog lets go the world carries out. Its rate line says so.
constexpr int64_t kLeastTransfer = 100000;
const std::string kRate = "取款税率:0 - 转账税率:10 - 最低转账:" + std::to_string(kLeastTransfer);
// The tester's carried gold: enough for a transfer of the least amount.
constexpr int64_t kCarried = 500000;

// Hex of a password's digest field as the world would log it, were it not blanked out.
std::string loggedDigest(const std::string& password)
{
    const std::vector<uint8_t> f = digestField(password);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < 16; ++i) {
        hex += digits[f[i] >> 4];
        hex += digits[f[i] & 15];
        hex += ' ';
    }
    return hex;
}

class KernelWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.start({"--service", "login", "--account", "tester:secret:banksecret:" + std::to_string(kCarried), "--account",
                                 "friend:pw", "--heartbeat-interval", "0.3", "--idle-timeout", "30",
                                 "--max-lifetime", "120"}))
            << world.log();
        ::setenv(reef::CSocketMission::kLoginHostVariable, "127.0.0.1", 1);
        ::setenv(reef::CSocketMission::kLoginPortVariable, std::to_string(world.port()).c_str(), 1);
        kernel = resetKernel(scheduler);
        mission = kernel->GetSocketMission();
        mission->SetChooseTable(false);
        ClientPlazz::getInstance()->SetLoginInfo(field(u"tester", 64).data(), digestField("secret").data());
        ClientPlazz::getInstance()->SetSecondPassword(digestField("banksecret").data());
    }

    void TearDown() override
    {
        for (CMDCallback* screen : {&login, &enter, &bank}) {
            mission->ReleaseCallbacks(screen);
        }
        mission->ReleaseCallbacks(&chooser);
        mission->ReleaseCallbacks(&game);
        mission->ReleaseCallbacks(&lookup);
        releaseKernel();
        ::unsetenv(reef::CSocketMission::kLoginHostVariable);
        ::unsetenv(reef::CSocketMission::kLoginPortVariable);
        const std::string log = world.stop();
        EXPECT_EQ(occurrences(log, "check failure:"), 0u) << log;
        EXPECT_EQ(occurrences(log, "wire error"), 0u) << log;
        EXPECT_EQ(occurrences(log, "mismatch"), 0u) << log;
        // Passwords and their digests reach neither log.
        for (const char* secret : {"secret", "banksecret", "typed-pass", "typed-bank", "newbank"}) {
            EXPECT_EQ(LogCapture::all().find(md5Hex(secret)), std::string::npos) << secret;
            EXPECT_EQ(LogCapture::all().find(secret + std::string(" ")), std::string::npos) << secret;
            EXPECT_EQ(log.find(loggedDigest(secret)), std::string::npos) << secret;
        }
    }

    bool connected() { return kernel->GetSocketEngine()->IsConnected(); }

    size_t worldCount(const std::string& what) { return occurrences(world.log(), what); }

    // Connects to the login server and logs on as the plaza object's account.
    void logOn()
    {
        ASSERT_TRUE(mission->CreateConnect());
        ASSERT_TRUE(pump(scheduler, [&] { return connected(); }));
        mission->SendSocketLogin(&login);
        ASSERT_TRUE(pump(scheduler, [&] { return !login.events.empty(); }));
        ASSERT_EQ(login.events, (std::vector<std::string>{"ok"}));
    }

    // Waits for the silent logon that follows a restored login link (the n-th list that ends).
    void awaitRestoredLogon(size_t listsBefore)
    {
        ASSERT_TRUE(pump(scheduler, [&] { return LogCapture::count("SUB_MB_LIST_FINISH 527") > listsBefore; }))
            << world.log();
        EXPECT_FALSE(kernel->IsInRoom());
        EXPECT_EQ(login.events.size(), 1u);  // the restored logon stays silent
    }

    void enterRoom(bool chooseTable, int index = 0)
    {
        mission->SetChooseTable(chooseTable);
        mission->SetChoseTableInterface(&chooser);
        mission->SetGameSocketCallback(&game);
        mission->EnterRoom(&enter, index);
        ASSERT_TRUE(kernel->IsInRoom());
        ASSERT_TRUE(pump(scheduler, [&] { return !enter.events.empty(); })) << world.log();
        ASSERT_EQ(enter.events, (std::vector<std::string>{"ok"}));
    }

    // Sends a bank request and waits for the bank callback to have heard `events` things in all.
    void bankStep(const std::function<void()>& request, size_t events)
    {
        request();
        ASSERT_TRUE(pump(scheduler, [&] { return bank.events.size() >= events; })) << world.log();
    }

    WorldProcess world;
    LogCapture capture;
    reef::Scheduler scheduler;
    CClientKernel* kernel = nullptr;
    reef::CSocketMission* mission = nullptr;
    RecordingScreen login, enter, bank;
    RecordingChooser chooser;
    RecordingGame game;
    RecordingLookup lookup;
};

TEST_F(KernelWorld, LogonFillsTheOwnRecordAndTheSortedServerList)
{
    logOn();
    IClientUserItem* self = kernel->GetSelfUserItem();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->GetUserID(), 1001u);
    EXPECT_EQ(self->GetGameID(), 100001u);
    EXPECT_EQ(utf8Of(self->GetNickName()), "tester");
    EXPECT_EQ(self->GetUserScore(), kCarried);
    // The world lists its rooms with sort keys 3, 1, 2.
    ASSERT_EQ(kernel->GetServerCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mission->GetServerListItem(i)->wSortID, i + 1);
        EXPECT_NE(mission->GetServerListItem(i)->wServerPort, 0);
    }
    EXPECT_EQ(worldCount("recv main=100 sub=2 size=227 key=A55A3C96"), 1u);
}

TEST_F(KernelWorld, LogonFailureReachesTheLoginCallback)
{
    ClientPlazz::getInstance()->SetLoginInfo(field(u"tester", 64).data(), digestField("wrong").data());
    ASSERT_TRUE(mission->CreateConnect());
    ASSERT_TRUE(pump(scheduler, [&] { return connected(); }));
    mission->SendSocketLogin(&login);
    ASSERT_TRUE(pump(scheduler, [&] { return !login.events.empty(); }));
    EXPECT_EQ(login.events, (std::vector<std::string>{"error:帐号或密码错误"}));
}

TEST_F(KernelWorld, RegistrationIsFollowedByTheAutomaticReLogon)
{
    ASSERT_TRUE(mission->CreateConnect());
    ASSERT_TRUE(pump(scheduler, [&] { return connected(); }));
    const auto account = field(u"newbie", 64);
    mission->SendRegister(account.data(), field(u"typed-pass", 66).data(), field(u"typed-bank", 66).data(),
                          account.data(), u"", &login);
    // As the registration screen does once the request is on its way.
    ClientPlazz::getInstance()->SetLoginInfo(account.data(), digestField("typed-pass").data());

    ASSERT_TRUE(pump(scheduler, [&] { return kernel->GetSelfUserItem() != nullptr; }));
    EXPECT_EQ(utf8Of(kernel->GetSelfUserItem()->GetNickName()), "newbie");
    // 0.4 s of game time later the link is made again (and not before).
    const uint32_t link = kernel->GetLinkSerial();
    const float step = 0.01f;
    float waited = 0.0f;
    ASSERT_TRUE(pump(
        scheduler,
        [&] {
            if (kernel->GetLinkSerial() != link) {
                return true;
            }
            waited += step;
            return false;
        },
        step));
    EXPECT_GE(waited, 0.39f);
    EXPECT_LE(waited, 0.45f);
    ASSERT_TRUE(pump(scheduler, [&] { return !login.events.empty(); })) << world.log();
    for (int i = 0; i < 20; ++i) {
        scheduler.update(0.02f);
    }
    EXPECT_EQ(login.events, (std::vector<std::string>{"ok"}));  // once, after the second logon
    EXPECT_EQ(worldCount("recv main=100 sub=3 size=360"), 1u);
    EXPECT_EQ(worldCount("recv main=100 sub=2 size=227"), 1u);
    EXPECT_EQ(worldCount("logon of 'newbie'"), 2u);
}

TEST_F(KernelWorld, BankReplyOnTheLoginServerRestoresTheLinkSilently)
{
    logOn();
    mission->SetBankCallback(&bank);
    const uint32_t link = kernel->GetLinkSerial();
    const size_t lists = LogCapture::count("SUB_MB_LIST_FINISH 527");
    mission->SendBankQueryInfo();
    awaitRestoredLogon(lists);
    EXPECT_EQ(bank.events, (std::vector<std::string>{"ok", "error:" + kRate}));
    EXPECT_NE(kernel->GetLinkSerial(), link);
    EXPECT_EQ(worldCount("logon of 'tester'"), 2u);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserScore(), kCarried);
}

TEST_F(KernelWorld, RoomEntryWithTheTableChooserSitDownAndStandUp)
{
    logOn();
    enterRoom(true);
    EXPECT_NE(world.log().find("room logon of user 1001 (table chooser)"), std::string::npos);
    EXPECT_EQ(chooser.counts, (std::vector<int>{8}));
    EXPECT_EQ(chooser.chairs, (std::vector<std::string>{"0/1 busy 渔夫甲", "2/0 busy 渔夫乙"}));
    EXPECT_EQ(mission->GetTableStatus(0), 1);
    EXPECT_EQ(mission->GetTableStatus(1), 0);
    EXPECT_NE(kernel->GetUserManage()->SearchUserByUserID(9001), nullptr);
    EXPECT_NE(kernel->GetUserManage()->SearchUserByUserID(9002), nullptr);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserID(), 1001u);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserStatus(), 1u);

    mission->SendTableInfoRequest(0);
    mission->SendSitDown(1, 2, &enter);
    EXPECT_EQ(enter.events.size(), 2u);  // told at once, then forgotten
    ASSERT_TRUE(pump(scheduler, [&] { return worldCount("game configuration answered") == 1; })) << world.log();
    EXPECT_EQ(kernel->GetSelfChairID(), 2u);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetTableID(), 1u);
    int32_t config[2];
    std::memcpy(config, &kernel->GetGameConfig(), sizeof(config));
    EXPECT_EQ(config[0], 1);
    EXPECT_EQ(config[1], 100);
    EXPECT_NE(std::find(game.messages.begin(), game.messages.end(), "200,100:1061"), game.messages.end());
    EXPECT_EQ(chooser.chairs.back(), "1/2 busy tester");
    EXPECT_EQ(worldCount("recv main=200 sub=18 size=0"), 1u);

    // Standing up makes the own status 1: back to the login server, silently.
    const size_t lists = LogCapture::count("SUB_MB_LIST_FINISH 527");
    const uint8_t standUp[5] = {0, 0, 0, 0, 1};
    kernel->SendSocketData(3, 4, standUp, sizeof(standUp));
    awaitRestoredLogon(lists);
    EXPECT_EQ(chooser.chairs.back(), "1/2 free tester");
    EXPECT_EQ(worldCount("logon of 'tester'"), 2u);
}

TEST_F(KernelWorld, RoomEntryWithoutTheTableChooser)
{
    logOn();
    enterRoom(false, 1);
    EXPECT_NE(world.log().find("room logon of user 1001 (seated by the server)"), std::string::npos);
    EXPECT_EQ(worldCount("recv main=3 sub=1 size=13"), 1u);
    ASSERT_TRUE(pump(scheduler, [&] { return worldCount("game configuration answered") == 1; })) << world.log();
    // Seated (status 2), then the fish table's own-seat record that follows the answer marks the
    // seat with status 5.
    ASSERT_TRUE(pump(scheduler, [&] { return kernel->GetSelfUserItem()->GetUserStatus() == 5u; })) << world.log();
    EXPECT_EQ(kernel->GetSelfChairID(), 0u);
}

TEST_F(KernelWorld, EveryBankRequestOnBothServersReachesTheBankCallback)
{
    logOn();
    mission->SetBankCallback(&bank);
    const auto bankDigest = digestField("banksecret");
    const auto wrongDigest = digestField("nope");
    const auto friendId = field(u"100002", 64);
    const auto friendName = field(u"friend", 66);

    bankStep([&] { mission->SendBankDeposit(200000); }, 1);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserScore(), 300000);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserInsure(), 200000);
    bankStep([&] { mission->SendBankWithdraw(10000, bankDigest.data()); }, 2);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserInsure(), 190000);

    size_t lists = LogCapture::count("SUB_MB_LIST_FINISH 527");
    bankStep([&] { mission->SendBankWithdraw(100, wrongDigest.data()); }, 3);
    awaitRestoredLogon(lists);

    mission->SendQueryTransferUser(friendId.data(), &lookup);
    ASSERT_TRUE(pump(scheduler, [&] { return !lookup.records.empty(); }));
    ASSERT_EQ(lookup.records[0].size(), 68u);
    EXPECT_EQ(lookup.records[0][4], 'f');

    bankStep([&] { mission->SendBankTransfer(kLeastTransfer, bankDigest.data(), friendId.data(),
                                             friendName.data()); }, 4);
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserInsure(), 90000);

    lists = LogCapture::count("SUB_MB_LIST_FINISH 527");
    const auto newDigest = digestField("newbank");
    bankStep([&] { mission->SendModifyBankPassword(bankDigest.data(), newDigest.data()); }, 5);
    awaitRestoredLogon(lists);
    lists = LogCapture::count("SUB_MB_LIST_FINISH 527");
    bankStep([&] { mission->SendBankQueryInfo(); }, 7);
    awaitRestoredLogon(lists);
    EXPECT_EQ(bank.events, (std::vector<std::string>{"ok", "ok", "error:银行密码错误", "ok", "ok", "ok",
                                                     "error:" + kRate}));

    // In a room the replies come on main 5 and the link stays.
    enterRoom(true);
    const uint32_t link = kernel->GetLinkSerial();
    bank.events.clear();
    bankStep([&] { mission->SendBankQueryInfo(); }, 2);
    bankStep([&] { mission->SendBankDeposit(100000); }, 3);
    bankStep([&] { mission->SendBankWithdraw(50, bankDigest.data()); }, 4);  // the old password
    bankStep([&] { mission->SendBankTransfer(kLeastTransfer, newDigest.data(), friendId.data(),
                                             friendName.data()); }, 5);
    bankStep([&] { mission->SendModifyBankPassword(newDigest.data(), bankDigest.data()); }, 6);
    bankStep([&] { mission->SendQueryTransferUser(friendId.data(), &lookup); }, 7);
    EXPECT_EQ(bank.events, (std::vector<std::string>{"ok", "error:" + kRate, "ok", "error:银行密码错误", "ok", "ok",
                                                     "error:请在大厅查询"}));
    EXPECT_EQ(kernel->GetSelfUserItem()->GetUserInsure(), 90000);  // 90000 + 100000 - 100000
    EXPECT_EQ(kernel->GetLinkSerial(), link);
    EXPECT_TRUE(kernel->IsInRoom());
}

TEST_F(KernelWorld, RetrySchedulesBelongToTheLinkTheyWereStartedOn)
{
    logOn();
    // A room logon waiting for its link while the client goes back to the login server: it never
    // reaches the login server.
    mission->SetChooseTable(true);
    mission->EnterRoom(&enter, 0);
    ASSERT_TRUE(pump(scheduler, [&] { return connected(); }, 0.001f));
    size_t lists = LogCapture::count("SUB_MB_LIST_FINISH 527");
    mission->RecoverSocketConnect();
    awaitRestoredLogon(lists);
    for (int i = 0; i < 30; ++i) {
        scheduler.update(0.02f);
    }
    EXPECT_EQ(worldCount("recv main=1 sub=2"), 0u);

    // A restored logon waiting for its link while the client enters a room: it never reaches the room.
    const size_t logons = worldCount("recv main=100 sub=2 size=227");
    mission->RecoverSocketConnect();
    ASSERT_TRUE(pump(scheduler, [&] { return connected(); }, 0.001f));
    enter.events.clear();
    enterRoom(true);
    for (int i = 0; i < 30; ++i) {
        scheduler.update(0.02f);
    }
    EXPECT_EQ(worldCount("recv main=100 sub=2 size=227"), logons);
    EXPECT_EQ(worldCount("recv main=1 sub=2 size=147"), 1u);
}

TEST_F(KernelWorld, AReleasedScreenHearsNoReply)
{
    logOn();
    auto dialog = std::make_unique<RecordingScreen>();
    mission->SetBankCallback(dialog.get());
    mission->ReleaseCallbacks(dialog.get());  // as the dialog does when it goes away
    dialog.reset();
    const size_t lists = LogCapture::count("SUB_MB_LIST_FINISH 527");
    mission->SendBankQueryInfo();
    awaitRestoredLogon(lists);  // the reply arrived and went nowhere (ASan would see a freed dialog)
}

// After a logout nothing of the account is left to log on with: the restored login link stays
// without a logon instead of sending an empty one.
TEST_F(KernelWorld, SilentRestoreSendsNothingWithoutAnAccount)
{
    logOn();
    ClientPlazz::getInstance()->ClearLoginInfo();
    const size_t logons = worldCount("recv main=100 sub=2 size=227");
    const uint32_t link = kernel->GetLinkSerial();
    mission->RecoverSocketConnect();
    ASSERT_TRUE(pump(scheduler, [&] { return kernel->GetLinkSerial() != link && connected(); }));
    for (int i = 0; i < 20; ++i) {
        scheduler.update(0.05f);
    }
    EXPECT_TRUE(connected());
    EXPECT_EQ(LogCapture::count("no account stored, no logon"), 1u);
    EXPECT_EQ(worldCount("recv main=100 sub=2 size=227"), logons);
    EXPECT_EQ(login.events.size(), 1u);
}

// A login host given by name is looked up on another thread: frames go on while the look-up runs,
// and the link starts once it answers.
TEST_F(KernelWorld, HostNameIsResolvedOffTheMainThread)
{
    // Shared with the look-up thread, which may outlive a failed test.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        bool answered = false;
        std::thread::id lookupThread;
    };
    auto gate = std::make_shared<Gate>();
    reef::HostResolver::setLookup([gate](const std::string& host, std::string& address) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->lookupThread = std::this_thread::get_id();
        gate->changed.wait_for(lock, std::chrono::seconds(5), [&] { return gate->released; });
        address = "127.0.0.1";
        gate->answered = true;
        gate->changed.notify_all();
        return host == "login.world.test";
    });
    ::setenv(reef::CSocketMission::kLoginHostVariable, "login.world.test", 1);

    ASSERT_TRUE(mission->CreateConnect());  // returns while the look-up is still waiting
    for (int i = 0; i < 10; ++i) {
        scheduler.update(0.02f);
    }
    EXPECT_FALSE(kernel->GetSocketEngine()->IsConnecting());
    EXPECT_FALSE(connected());
    {
        std::unique_lock<std::mutex> lock(gate->mutex);
        EXPECT_FALSE(gate->answered);
        EXPECT_NE(gate->lookupThread, std::this_thread::get_id());
        gate->released = true;
        gate->changed.notify_all();
        gate->changed.wait_for(lock, std::chrono::seconds(5), [&] { return gate->answered; });
    }
    ASSERT_TRUE(pump(scheduler, [&] { return connected(); }));
    mission->SendSocketLogin(&login);
    ASSERT_TRUE(pump(scheduler, [&] { return !login.events.empty(); }));
    EXPECT_EQ(login.events, (std::vector<std::string>{"ok"}));
}

// The resolver alone: numeric texts and empty ones answer at once; a name answers through the
// worker, and a cancelled look-up's late answer is dropped.
TEST(HostResolver, AnswersAtOnceOrThroughTheWorker)
{
    struct Case {
        const char* host;
        reef::HostResolver::Status status;
    };
    const Case immediate[] = {
        {"10.1.2.3", reef::HostResolver::Status::Resolved},
        {"", reef::HostResolver::Status::Failed},
    };
    reef::HostResolver resolver;
    for (const Case& c : immediate) {
        resolver.start(c.host);
        std::string address;
        EXPECT_EQ(resolver.poll(&address), c.status) << c.host;
        EXPECT_EQ(address, c.status == reef::HostResolver::Status::Resolved ? c.host : "");
    }

    reef::HostResolver::setLookup([](const std::string& host, std::string& address) {
        address = "192.0.2.7";
        return host == "known.test";
    });
    auto settle = [&] {
        for (int i = 0; i < 5000 && resolver.poll() == reef::HostResolver::Status::Pending; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    resolver.start("known.test");
    settle();
    std::string address;
    EXPECT_EQ(resolver.poll(&address), reef::HostResolver::Status::Resolved);
    EXPECT_EQ(address, "192.0.2.7");
    resolver.start("unknown.test");
    settle();
    EXPECT_EQ(resolver.poll(), reef::HostResolver::Status::Failed);
    resolver.start("known.test");
    resolver.cancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(resolver.poll(), reef::HostResolver::Status::Idle);
    reef::HostResolver::setLookup(nullptr);
}

}  // namespace