// A client seated at the local world's fish table (tools/world) through the kernel's room
// conversation, its game messages read by the dispatcher: the prelude, the configuration's answer,
// fish traces, an accepted shot, a paid catch, and forged catches refused. The world checks every
// request against its layout; a mismatch is a "check failure" in its log and fails the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/Scheduler.h"
#include "game/FishGameGlobals.h"
#include "game/GameMessageDispatcher.h"
#include "game/handle/KernelReset.h"
#include "game/handle/Screens.h"
#include "game/handle/WorldProcess.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"

using namespace handle_test;

namespace {

constexpr uint16_t kTable = 1;
constexpr uint16_t kChair = 2;
constexpr float kNearY = 108.0f;  // the path of a fish made to pass the chair's cannon
constexpr float kFarY = 700.0f;   // the path of a fish made to keep to the far edge

struct Trace {
    int32_t id;
    uint32_t kind;
    float y[6];
};

struct Catch {
    int32_t fishId;
    int64_t win;
};

// The game scene's side, as far as this test needs it.
class TableSink : public GameMessageSink {
public:
    bool isSceneSwitching() const override { return switching; }
    bool isSeatOccupied(int chair) const override { return seats[chair] != 0; }
    uint32_t kernelSelfChair() const override { return CClientKernel::getInstance()->GetSelfChairID(); }
    void endSceneSwitching() override { switching = false; }
    void onFishTraces(const CMD_S_FishTrace* records, int count) override
    {
        for (int i = 0; i < count; ++i) {
            Trace t{records[i].nFishID, records[i].nKind, {}};
            for (int p = 0; p < 6; ++p) {
                t.y[p] = records[i].fPath[2 * p + 1];
            }
            traces.push_back(t);
        }
    }
    void onExchange(const CMD_S_ExchangeFishScore& r) override
    {
        exchanges.push_back({r.wChairID, r.lScoreChange, r.lGold});
    }
    void onUserFire(const CMD_S_UserFire& r) override { shotsSeen.push_back(r.nBulletID); }
    void onCatchEntry(const CMD_S_CatchFish& r, int entry) override
    {
        catches.push_back({r.nFishID[entry], r.lWin[entry]});
    }
    void onShowInfo(const CMD_S_UserShowInfo& r) override { std::memcpy(seats, r.cbSeatUsed, sizeof(seats)); }
    void onSeated(const CMD_S_UserShowInfo&) override { seated = true; }

    // The fish whose whole path keeps to `y`, or -1.
    int32_t fishAlong(float y) const
    {
        for (const Trace& t : traces) {
            bool along = true;
            for (float v : t.y) {
                along = along && v == y;
            }
            if (along) {
                return t.id;
            }
        }
        return -1;
    }

    bool switching = true;
    bool seated = false;
    uint8_t seats[4] = {};
    std::vector<Trace> traces;
    std::vector<std::vector<int64_t>> exchanges;
    std::vector<int32_t> shotsSeen;
    std::vector<Catch> catches;
};

// The kernel's game sink: every message in order, then the dispatcher.
class GameLink : public SocketCallback {
public:
    explicit GameLink(TableSink& sink) : dispatcher(sink) {}
    bool Callback(uint16_t main, uint16_t sub, const void* data, int size) override
    {
        if (main == 200) {
            subs.push_back(sub);
        }
        return dispatcher.dispatch(main, sub, data, size);
    }
    GameMessageDispatcher dispatcher;
    std::vector<uint16_t> subs;
};

class FishTableWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        char control[] = "/tmp/reef-table-control-XXXXXX";
        const int fd = ::mkstemp(control);
        ASSERT_GE(fd, 0);
        ::close(fd);
        controlFile = control;
        ASSERT_TRUE(world.start({"--service", "login", "--account", "tester:secret:bank:5000", "--heartbeat-interval",
                                 "0.3", "--idle-timeout", "30", "--max-lifetime", "120", "--trace-interval", "0.3",
                                 "--resident-interval", "0", "--catch-factor", "1000", "--table-control", controlFile}))
            << world.log();
        ::setenv(reef::CSocketMission::kLoginHostVariable, "127.0.0.1", 1);
        ::setenv(reef::CSocketMission::kLoginPortVariable, std::to_string(world.port()).c_str(), 1);
        kernel = resetKernel(scheduler);
        mission = kernel->GetSocketMission();
        ClientPlazz::getInstance()->SetLoginInfo(field(u"tester", 64).data(), digestField("secret").data());
        SeatInfoPending = true;
    }

    void TearDown() override
    {
        mission->ReleaseCallbacks(&login);
        mission->ReleaseCallbacks(&enter);
        mission->ReleaseCallbacks(&link);
        releaseKernel();
        ::unsetenv(reef::CSocketMission::kLoginHostVariable);
        ::unsetenv(reef::CSocketMission::kLoginPortVariable);
        SeatInfoPending = true;
        const std::string log = world.stop();
        EXPECT_EQ(occurrences(log, "check failure:"), 0u) << log;
        EXPECT_EQ(occurrences(log, "wire error"), 0u) << log;
        std::remove(controlFile.c_str());
    }

    size_t worldCount(const std::string& what) { return occurrences(world.log(), what); }

    void command(const std::string& line)
    {
        std::ofstream(controlFile, std::ios::app) << line << "\n";
    }

    template <class Record>
    void send(uint16_t sub, const Record& record)
    {
        kernel->SendSocketData(kGameMainCommand, sub, &record, sizeof(record));
    }

    // Logs on, enters the first room with the table chooser and sits down at kTable, kChair.
    void takeSeat()
    {
        ASSERT_TRUE(mission->CreateConnect());
        ASSERT_TRUE(pump(scheduler, [&] { return kernel->GetSocketEngine()->IsConnected(); }));
        mission->SendSocketLogin(&login);
        ASSERT_TRUE(pump(scheduler, [&] { return !login.events.empty(); }));
        mission->SetChooseTable(true);
        mission->SetGameSocketCallback(&link);
        mission->EnterRoom(&enter, 0);
        ASSERT_TRUE(pump(scheduler, [&] { return !enter.events.empty(); })) << world.log();
        mission->SendSitDown(kTable, kChair, &enter);
    }

    WorldProcess world;
    LogCapture capture;
    reef::Scheduler scheduler;
    CClientKernel* kernel = nullptr;
    reef::CSocketMission* mission = nullptr;
    RecordingScreen login, enter;
    TableSink sink;
    GameLink link{sink};
    std::string controlFile;
};

TEST_F(FishTableWorld, SeatedClientPlaysAndForgedCatchesAreRefused)
{
    takeSeat();
    ASSERT_TRUE(pump(scheduler, [&] { return sink.seated && !sink.traces.empty(); })) << world.log();

    // The prelude: the configuration (answered by the kernel), the own seat, the players, the idle
    // notice, then fish.
    ASSERT_GE(link.subs.size(), 5u);
    EXPECT_EQ(std::vector<uint16_t>(link.subs.begin(), link.subs.begin() + 5),
              (std::vector<uint16_t>{100, 119, 113, 112, 101}));
    EXPECT_EQ(worldCount("recv main=200 sub=18 size=0"), 1u);
    EXPECT_EQ(worldCount("game configuration answered"), 1u);
    EXPECT_EQ(SelfChairID, kChair);
    EXPECT_FALSE(SeatInfoPending);
    EXPECT_FALSE(sink.switching);
    EXPECT_EQ(sink.seats[kChair], 1);
    for (const Trace& t : sink.traces) {
        EXPECT_LE(t.kind, 16u);
    }

    // Gold into fish score, then two fish made to order.
    send(SUB_C_EXCHANGE_FISHSCORE, makeExchangeFishScore());
    ASSERT_TRUE(pump(scheduler, [&] { return !sink.exchanges.empty(); })) << world.log();
    EXPECT_EQ(sink.exchanges[0], (std::vector<int64_t>{kChair, 100, 4900}));
    command("fish 3 near 2");
    command("fish 4 far 2");
    ASSERT_TRUE(pump(scheduler, [&] { return sink.fishAlong(kNearY) > 0 && sink.fishAlong(kFarY) > 0; }))
        << world.log();
    const int32_t nearFish = sink.fishAlong(kNearY);
    const int32_t farFish = sink.fishAlong(kFarY);

    // A shot, and a catch of the fish it can reach: paid at the fish's multiple (4) times the shot's.
    send(SUB_C_USER_FIRE, makeUserFire(1, 0, 10, kShotModeNormal, 15.0f));
    ASSERT_TRUE(pump(scheduler, [&] { return worldCount("shot accepted: chair 2 bullet 1 ") == 1; })) << world.log();
    send(SUB_C_CATCH_FISH, makeCatchFish(kChair, {nearFish, -1, -1, -1, -1}, 0, 1, 10, 1, kShotModeNormal));
    ASSERT_TRUE(pump(scheduler, [&] { return !sink.catches.empty(); })) << world.log();
    EXPECT_EQ(sink.catches[0].fishId, nearFish);
    EXPECT_EQ(sink.catches[0].win, 40);

    // Forged catches: a fish the fresh bullet cannot have reached, a fish never sent, a bullet never
    // fired, and the spent bullet again.
    send(SUB_C_USER_FIRE, makeUserFire(2, 0, 10, kShotModeNormal, 15.0f));
    send(SUB_C_CATCH_FISH, makeCatchFish(kChair, {farFish, -1, -1, -1, -1}, 0, 2, 10, 1, kShotModeNormal));
    send(SUB_C_CATCH_FISH, makeCatchFish(kChair, {99999, -1, -1, -1, -1}, 0, 2, 10, 1, kShotModeNormal));
    send(SUB_C_CATCH_FISH, makeCatchFish(kChair, {farFish, -1, -1, -1, -1}, 0, 77, 10, 1, kShotModeNormal));
    send(SUB_C_CATCH_FISH, makeCatchFish(kChair, {farFish, -1, -1, -1, -1}, 0, 1, 10, 1, kShotModeNormal));
    ASSERT_TRUE(pump(scheduler, [&] { return worldCount("catch refused") == 4; })) << world.log();
    EXPECT_EQ(worldCount("fish " + std::to_string(farFish) + " beyond reach"), 1u);
    EXPECT_EQ(worldCount("unknown fish 99999"), 1u);
    EXPECT_EQ(worldCount("bullet 77 of chair 2 was never seen"), 1u);
    EXPECT_EQ(worldCount("bullet 1 of chair 2 was never seen"), 1u);
    EXPECT_EQ(sink.catches.size(), 1u);

    // The table never sent the player's own shots back.
    EXPECT_TRUE(sink.shotsSeen.empty());
    EXPECT_EQ(std::count(link.subs.begin(), link.subs.end(), SUB_S_USER_FIRE), 0);
}

}  // namespace
