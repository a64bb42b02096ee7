// The dispatcher's guards: main command, size rules, the waits for the own chair and for the first
// fish, chairs, types, counts and paths out of range or not numbers, the own chair, and the
// corrections of shots.
// Messages are written byte by byte at the layouts' offsets here, not with the records under test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/FishGameGlobals.h"
#include "game/GameMessageDispatcher.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A message of `size` zero bytes with values written at offsets, little-endian.
struct Message {
    explicit Message(size_t size) : bytes(size, 0) {}
    // Writes the low sizeof(T) bytes of the value's bit pattern, lowest first, so a float goes on
    // the wire as its bits, not converted. bytes.at throws std::out_of_range when a field would
    // run past the message, so a wrong offset fails the test instead of writing outside the
    // buffer.
    template <class T>
    Message& at(size_t offset, T value)
    {
        // raw is 64 bits wide, so a wider type would not fit in it and could not be shifted out
        // whole.
        static_assert(sizeof(T) <= 8, "a wire value");
        uint64_t raw = 0;
        std::memcpy(&raw, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i) {
            bytes.at(offset + i) = static_cast<uint8_t>(raw >> (8 * i));
        }
        return *this;
    }
    Bytes bytes;
};

// Turns each dispatcher call into one text event, so a test compares the whole order of calls as a
// list of strings; the fields below answer the dispatcher's questions and can be changed between
// sends.
class RecordingSink : public GameMessageSink {
public:
    bool isSceneSwitching() const override { return switching; }
    bool acceptsShowInfo() const override { return acceptShowInfo; }
    bool isSeatOccupied(int chair) const override { return occupied[chair]; }
    uint32_t kernelSelfChair() const override { return kernelChair; }

    // Counts messages the dispatcher took; the size-rule test uses it to show that a dropped
    // message is not counted.
    void onMessageTaken() override { ++taken; }
    // Clearing switching here lets later records that wait for the first fish through; the event
    // shows it comes before "idle on".
    void endSceneSwitching() override
    {
        switching = false;
        add("switching over");
    }
    void setIdleTimer(bool on) override
    {
        idle = on;
        add(on ? "idle on" : "idle off");
    }
    void onFishTraces(const CMD_S_FishTrace* records, int count) override
    {
        std::string ids;
        for (int i = 0; i < count; ++i) {
            ids += " " + std::to_string(records[i].nFishID);
        }
        add("traces" + ids);
    }
    void onExchange(const CMD_S_ExchangeFishScore& r) override { add("exchange " + std::to_string(r.wChairID)); }
    void onUserFire(const CMD_S_UserFire& r) override
    {
        char text[80];
        // The angle is printed to one decimal, so corrections such as 350.5 becoming 170.0 compare
        // as text.
        std::snprintf(text, sizeof(text), "fire %u report %u angle %.1f", r.wChairID, r.wReportChair, r.fAngle);
        add(text);
    }
    void onCatchEntry(const CMD_S_CatchFish& r, int entry) override
    {
        add("catch " + std::to_string(r.nFishID[entry]));
    }
    void onCatchSweep(const CMD_S_CatchSweepFishResult& r) override { add("sweep " + std::to_string(r.nCount)); }
    void onFormationStart(const SceneStart& s) override { add(scene("formation", s)); }
    void onGroupStart(const SceneStart& s) override { add(scene("group", s)); }
    void onShowInfo(const CMD_S_UserShowInfo&) override { add("players"); }
    void onSeated(const CMD_S_UserShowInfo&) override { add("seated " + std::to_string(SelfChairID)); }
    void onOwnSeat(const CMD_S_QueryMeTableInfo& r) override { add("own seat " + std::to_string(r.wChairID)); }
    void onFishSchool(const CMD_S_FishSchool& r) override { add("school " + std::to_string(r.nShape)); }
    void onSmallGameStart(const CMD_S_SmallGameStart& r) override
    {
        add("bonus " + std::to_string(r.nChairID) + " type " + std::to_string(r.nType) + " items " +
            std::to_string(r.nCount));
    }
    void onSpecialCannon(const CMD_S_SpecialCannon& r) override { add("special " + std::to_string(r.nChairID)); }
    void onFishSplit(const CMD_S_FishSplit& r) override { add("split " + std::to_string(r.nCount)); }
    void onBulletBurst(const CMD_S_BulletBurst& r) override { add("burst " + std::to_string(r.nCount)); }
    void onCatchMatchStart(const CMD_S_CatchMatchStart& r) override { add("match " + std::to_string(r.nCount)); }
    void onCatchMatchResult(const CMD_S_CatchMatchResult&) override { add("match result"); }

    // Prints both the fish count and the number of array entries taken, so a test can tell a scene
    // that starts with no arrays read from one that reads them all.
    static std::string scene(const char* what, const SceneStart& s)
    {
        return std::string(what) + " " + std::to_string(s.type) + " fish " + std::to_string(s.fishCount) + " taken " +
               std::to_string(s.arrayCount);
    }
    void add(const std::string& event) { events.push_back(event); }

    // Defaults: no switch under way, every seat taken, and the kernel's chair 2 equal to the
    // SelfChairID the fixture sets.
    bool switching = false;
    bool acceptShowInfo = true;
    bool occupied[4] = {true, true, true, true};
    uint32_t kernelChair = 2;
    bool idle = false;
    int taken = 0;
    std::vector<std::string> events;
};

class Dispatch : public ::testing::Test {
protected:
    // Starts each test with the own chair known (2), so records are not held back; TearDown puts
    // back the waiting state and chair 0.
    void SetUp() override
    {
        SeatInfoPending = false;
        SelfChairID = 2;
    }
    void TearDown() override
    {
        SeatInfoPending = true;
        SelfChairID = 0;
    }

    // Events are cleared first, so the result holds only this message's events; main defaults to
    // 200.
    std::vector<std::string> send(uint16_t sub, const Bytes& bytes, uint16_t main = 200)
    {
        sink.events.clear();
        dispatcher.dispatch(main, sub, bytes.data(), static_cast<int>(bytes.size()));
        return sink.events;
    }

    RecordingSink sink;
    GameMessageDispatcher dispatcher{sink};
};

using Events = std::vector<std::string>;

// One 56-byte trace record: its path points (0 to 47) stay zero, 3 goes at 48 and the fish id at
// 52.
Bytes trace(int32_t id)
{
    return Message(56).at<uint32_t>(48, 3).at<int32_t>(52, id).bytes;
}

// Joins records so that one message carries several, as an array message does on the wire.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// A 34-byte fire record: bullet id at 4, chair at 8, reporting chair at 10, angle at 12, shot mode
// byte at 32.
Bytes shot(uint16_t chair, uint16_t report, float angle, int32_t bullet = 7, int8_t mode = 0)
{
    return Message(34).at<int32_t>(0, 1).at<int32_t>(4, bullet).at<uint16_t>(8, chair).at<uint16_t>(10, report)
        .at<float>(12, angle).at<int32_t>(16, 10).at<int8_t>(32, mode).bytes;
}

// Built 3015 bytes long so the status byte at 3013 can be written, then cut to `size`; the default
// 3014 keeps the status byte, and 3013 cuts it off.
Bytes sceneStatus(uint8_t status, int32_t formation, int32_t group, int32_t count, size_t size = 3014)
{
    Bytes bytes = Message(3015).at<int32_t>(0, formation).at<int32_t>(4, group).at<int32_t>(16, count)
        .at<uint8_t>(3013, status).bytes;
    bytes.resize(size);
    return bytes;
}

TEST_F(Dispatch, MainOneHundredAndMainTwoHundredReachTheGameRecordsAlike)
{
    // The same trace sent under main 100 and main 200 gives the same events, and each counts as
    // taken.
    EXPECT_EQ(send(101, concat({trace(5)}), 100), (Events{"traces 5", "idle on"}));
    EXPECT_EQ(sink.taken, 1);
    EXPECT_EQ(send(101, concat({trace(6)})), (Events{"traces 6", "idle on"}));
    EXPECT_EQ(sink.taken, 2);
    // 57 bytes is not a whole number of 56-byte traces.
    EXPECT_EQ(send(101, Bytes(57), 100), Events{}) << "the size rules hold for main 100 too";
    EXPECT_EQ(send(101, concat({trace(7)}), 3), Events{}) << "a room message is no game record";
    EXPECT_EQ(sink.taken, 2);
}

TEST_F(Dispatch, SizeRulesDropWholeMessages)
{
    EXPECT_EQ(send(101, Bytes()), (Events{"idle on"}));  // valid: no fish, the idle time-out still starts
    sink.switching = true;
    sink.idle = false;
    // The bad size drops everything: switching and idle stay as they were.
    EXPECT_EQ(send(101, Bytes(57)), Events{});
    EXPECT_TRUE(sink.switching);
    EXPECT_FALSE(sink.idle);
    EXPECT_EQ(send(101, Bytes()), (Events{"switching over", "idle on"}));
    EXPECT_EQ(sink.taken, 2);  // the dropped message was not taken

    // 3013 bytes end before the status byte, so the scene is dropped; 3015 bytes are one more than
    // needed and are taken.
    EXPECT_EQ(send(110, sceneStatus(1, 0, 1, 14, 3013)), Events{});
    EXPECT_EQ(send(110, sceneStatus(1, 0, 1, 14, 3015)), (Events{"group 1 fish 14 taken 14", "idle off"}));
    // An empty 124, a 7-byte 125 and a 35-byte 103 (a shot is 34) are all dropped whole.
    EXPECT_EQ(send(124, Bytes()), Events{});
    EXPECT_EQ(send(125, Bytes(7)), Events{});
    EXPECT_EQ(send(103, Bytes(35)), Events{});
}

TEST_F(Dispatch, WaitsForTheOwnChairAndForTheFirstFish)
{
    // Each record is sent twice: once with the own chair still unknown, once before the first
    // fish; the flags say whether any event comes out.
    struct Case {
        uint16_t sub;
        Bytes bytes;
        bool whilePending;    // reaches the scene before the own chair is known
        bool whileSwitching;  // reaches the scene before the first fish
    };
    const Case cases[] = {
        {101, trace(3), false, true},
        {102, Message(26).at<uint16_t>(0, 1).bytes, true, true},
        {103, shot(1, 0xFFFF, 10), false, false},
        {104, Message(74).at<uint16_t>(8, 1).at<int32_t>(10, 4).at<int64_t>(30, 5).bytes, true, true},
        {108, Message(1110).at<uint16_t>(8, 1).bytes, true, true},
        {110, sceneStatus(1, 0, 0, 28), false, true},
        {112, Bytes(), true, true},
        {113, Bytes(312), true, true},
        {119, Message(4).at<uint16_t>(2, 2).bytes, true, true},
        {123, Message(132).at<int32_t>(48, 3).bytes, false, true},
        {124, Message(176).at<int32_t>(4, 0).bytes, false, false},
        {125, Bytes(8), false, false},
        {126, Message(72).at<int32_t>(68, 2).bytes, false, false},
        {127, Message(12).at<int32_t>(0, 4).bytes, false, false},
        {129, Message(12).at<int32_t>(0, 4).bytes, false, false},
        {130, Bytes(64), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        // The second send leaves sink.switching true only if the record did not end it; the loop
        // resets both states before each send.
        SeatInfoPending = true;
        sink.switching = false;
        EXPECT_EQ(!send(c.sub, c.bytes).empty(), c.whilePending);
        SeatInfoPending = false;
        sink.switching = true;
        EXPECT_EQ(!send(c.sub, c.bytes).empty(), c.whileSwitching);
    }
}

TEST_F(Dispatch, ChairsOutOfRangeDropTheirRecord)
{
    // Four seats, so chair 4 is the first out of range; 124 is checked with -1 at offset 0
    // instead.
    const uint16_t bad = 4;
    EXPECT_EQ(send(102, Message(26).at<uint16_t>(0, bad).bytes), Events{});
    EXPECT_EQ(send(103, shot(bad, 0xFFFF, 0)), Events{});
    EXPECT_EQ(send(104, Message(74).at<uint16_t>(8, bad).at<int64_t>(30, 5).bytes), Events{});
    EXPECT_EQ(send(108, Message(1110).at<uint16_t>(8, bad).bytes), Events{});
    EXPECT_EQ(send(124, Message(176).at<int32_t>(0, -1).bytes), Events{});
    EXPECT_EQ(send(125, Message(8).at<int32_t>(0, 4).bytes), Events{});
    // These two 127 records differ only in the value at offset 8, so that value alone (9 against
    // 3) decides.
    EXPECT_EQ(send(127, Message(12).at<int32_t>(0, 3).at<int32_t>(8, 9).bytes), Events{});
    EXPECT_EQ(send(127, Message(12).at<int32_t>(0, 3).at<int32_t>(8, 3).bytes), Events{"burst 3"});
}

TEST_F(Dispatch, CountsAreClampedAndEmptyOnesDoNothing)
{
    struct Case {
        uint16_t sub;
        Bytes bytes;
        Events events;
    };
    // Traced: sweep 300 becomes 270 and -5 becomes 0; bonus items 25 become 20, but type 1 with 0
    // items is dropped while type 0 with -3 passes as 0; split 9 becomes 8, burst 100000 becomes
    // 80, match 5000 becomes 100; counts 0 and -1 drop 126, 127 and 129.
    const Case cases[] = {
        {108, Message(1110).at<int32_t>(22, 300).bytes, {"sweep 270"}},
        {108, Message(1110).at<int32_t>(22, -5).bytes, {"sweep 0"}},
        {124, Message(176).at<int32_t>(4, 1).at<int32_t>(8, 25).bytes, {"bonus 0 type 1 items 20"}},
        {124, Message(176).at<int32_t>(4, 1).at<int32_t>(8, 0).bytes, {}},
        {124, Message(176).at<int32_t>(4, 0).at<int32_t>(8, -3).bytes, {"bonus 0 type 0 items 0"}},
        {124, Message(176).at<int32_t>(4, 5).at<int32_t>(8, 3).bytes, {}},  // no such bonus game
        {126, Message(72).at<int32_t>(68, 9).bytes, {"split 8"}},
        {126, Message(72).at<int32_t>(68, 0).bytes, {}},
        {127, Message(12).at<int32_t>(0, 0).bytes, {}},
        {127, Message(12).at<int32_t>(0, 100000).bytes, {"burst 80"}},
        {129, Message(12).at<int32_t>(0, -1).bytes, {}},
        {129, Message(12).at<int32_t>(0, 5000).bytes, {"match 100"}},
        // Schools: a count of 0 skips the record, a shape outside 0..9 drops it, a count above 9 ends
        // the message.
        {123,
         concat({Message(132).at<int32_t>(48, 0).at<int32_t>(124, 1).bytes,
                 Message(132).at<int32_t>(48, 3).at<int32_t>(124, 10).bytes,
                 Message(132).at<int32_t>(48, 9).at<int32_t>(124, 2).bytes,
                 Message(132).at<int32_t>(48, 10).at<int32_t>(124, 3).bytes,
                 Message(132).at<int32_t>(48, 1).at<int32_t>(124, 4).bytes}),
         {"school 2"}},
        // Only the first record of an array message is used.
        {124,
         concat({Message(176).at<int32_t>(0, 1).at<int32_t>(4, 2).at<int32_t>(8, 2).bytes,
                 Message(176).at<int32_t>(0, 3).at<int32_t>(4, 3).at<int32_t>(8, 2).bytes}),
         {"bonus 1 type 2 items 2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(send(c.sub, c.bytes), c.events) << "sub " << c.sub;
    }
}

TEST_F(Dispatch, PathsAndTurnStepsThatAreNotNumbersOrOutOfRangeDropTheirRecord)
{
    // A NaN or an infinity in any point or turn step must drop only its own record, never the rest
    // of the message.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float fullTurn = GameMessageDispatcher::kTurnStepMax;
    // A trace's point (x at 8 * i, y at 8 * i + 4), a school's point (the same) or turn step (at 128).
    // One fish of a school, named by its shape, turning by `step`.
    auto school = [](int32_t shape, float step) {
        return Message(132).at<int32_t>(48, 1).at<int32_t>(124, shape).at<float>(128, step).bytes;
    };
    struct Case {
        uint16_t sub;
        Bytes bytes;
        Events events;
    };
    const Case cases[] = {
        {101, concat({trace(1), Message(56).at<float>(0, nan).at<int32_t>(52, 2).bytes, trace(3)}),
         {"traces 1 3", "idle on"}},
        {101, Message(56).at<float>(44, -inf).at<int32_t>(52, 4).bytes, {"idle on"}},
        // So far out that walking the path would overflow: dropped as well; the edge of the range is taken.
        {101, Message(56).at<float>(20, -3.0e38f).at<float>(28, 3.0e38f).at<int32_t>(52, 5).bytes, {"idle on"}},
        {101, Message(56).at<float>(20, -1.0e6f).at<float>(28, 1.0e6f).at<int32_t>(52, 6).bytes,
         {"traces 6", "idle on"}},
        {123,
         concat({Message(132).at<int32_t>(48, 1).at<int32_t>(124, 1).at<float>(4, nan).bytes,
                 Message(132).at<int32_t>(48, 1).at<int32_t>(124, 2).at<float>(128, inf).bytes,
                 Message(132).at<int32_t>(48, 1).at<int32_t>(124, 3).at<float>(128, nan).bytes,
                 Message(132).at<int32_t>(48, 1).at<int32_t>(124, 4).at<float>(40, inf).bytes,
                 Message(132).at<int32_t>(48, 1).at<int32_t>(124, 5).at<float>(128, 0.05f).bytes,
                 Message(132).at<int32_t>(48, 1).at<int32_t>(124, 6).at<float>(128, 1.0e30f).bytes,
                 Message(132).at<int32_t>(48, 1).at<int32_t>(124, 7).at<float>(0, 2.0e6f).bytes}),
         {"school 5"}},
        // A turn step of up to a full turn either way is taken; anything beyond, the path bound included.
        {123,
         concat({school(0, 6.28f), school(1, fullTurn), school(2, -fullTurn),
                 school(3, std::nextafter(fullTurn, inf)), school(4, -std::nextafter(fullTurn, inf)),
                 school(5, 7.0f), school(6, 360.0f), school(7, GameMessageDispatcher::kPathCoordinateMax),
                 school(8, -GameMessageDispatcher::kPathCoordinateMax)}),
         {"school 0", "school 1", "school 2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(send(c.sub, c.bytes), c.events) << "sub " << c.sub;
    }
}

TEST_F(Dispatch, SceneStatusStartsOnlyKnownTypes)
{
    struct Case {
        Bytes bytes;
        Events events;
    };
    // Every status ends the idle timer, even when the scene type is unknown and nothing starts.
    const Case cases[] = {
        {sceneStatus(0, 3, 0, 48), {"formation 3 fish 48 taken 48", "idle off"}},
        {sceneStatus(0, 3, 0, 47), {"formation 3 fish 0 taken 0", "idle off"}},  // starts; arrays not taken
        // Two formations count more fish than the record holds: no more than the record is read.
        {sceneStatus(0, 5, 0, 448), {"formation 5 fish 448 taken 374", "idle off"}},
        {sceneStatus(0, 12, 0, 48), {"idle off"}},
        {sceneStatus(0, -1, 0, 48), {"idle off"}},
        {sceneStatus(1, 0, 6, 374), {"group 6 fish 374 taken 374", "idle off"}},
        {sceneStatus(1, 0, 7, 28), {"idle off"}},
        {sceneStatus(2, 0, 0, 328), {"idle off"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(send(110, c.bytes), c.events);
    }
}

TEST_F(Dispatch, TheOwnChairIsTakenOnlyInRange)
{
    // Kernel chair 7 is out of range: the players are shown, but the own chair stays unknown and
    // traces are still held back.
    SeatInfoPending = true;
    sink.kernelChair = 7;
    EXPECT_EQ(send(113, Bytes(312)), Events{"players"});
    EXPECT_TRUE(SeatInfoPending);
    EXPECT_EQ(send(101, trace(1)), Events{});  // still waiting
    sink.kernelChair = 1;
    EXPECT_EQ(send(113, Bytes(312)), (Events{"players", "seated 1"}));
    EXPECT_FALSE(SeatInfoPending);
    EXPECT_EQ(SelfChairID, 1);
    // Once the chair is known, a later 113 no longer reports being seated.
    EXPECT_EQ(send(113, Bytes(312)), Events{"players"});  // named once

    // An own-seat record with chair 0xFFFF still reaches the sink, but SelfChairID keeps 1; chair
    // 3 then replaces it.
    sink.kernelChair = 0xFFFF;
    EXPECT_EQ(send(119, Message(4).at<uint16_t>(2, 0xFFFF).bytes), Events{"own seat 65535"});
    EXPECT_EQ(SelfChairID, 1);
    sink.kernelChair = 3;
    send(119, Message(4).at<uint16_t>(2, 3).bytes);
    EXPECT_EQ(SelfChairID, 3);
}

TEST_F(Dispatch, ShotsOfOtherChairsAreCorrected)
{
    SelfChairID = 2;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Bytes bytes;
        bool occupied;
        Events events;
    };
    // Traced: chair 0 reported by 3 at 350.5 loses its fraction (350) and turns half a turn
    // (170.0); chair 3 reported by 1 only loses its fraction; -90.7 becomes -90, then 90.0. With
    // report 0xFFFF or empty seats the angle stays as sent.
    const Case cases[] = {
        {shot(0, 0xFFFF, 350.5f), true, {"fire 0 report 65535 angle 350.5"}},
        {shot(0, 3, 350.5f), true, {"fire 0 report 3 angle 170.0"}},
        {shot(3, 1, 350.5f), true, {"fire 3 report 1 angle 350.0"}},
        {shot(0, 3, -90.7f), true, {"fire 0 report 3 angle 90.0"}},
        {shot(0, 3, 350.5f), false, {"fire 0 report 3 angle 350.5"}},  // an empty seat: as sent
        // Reported by this client: even bullet ids become its own to report.
        {shot(1, 2, 10.0f, 8), true, {"fire 1 report 65535 angle 190.0"}},
        {shot(1, 2, 10.0f, 9), true, {"fire 1 report 2 angle 190.0"}},
        {shot(1, 0xFFFF, 10.0f, 7, 2), true, {}},  // the extra bullets of a triple shot
        {shot(2, 0xFFFF, 10.0f), true, {}},        // the own chair's shot was drawn when fired
        {shot(0, 3, nan), true, {}},
    };
    for (const Case& c : cases) {
        // Only the other chairs' seats change; chair 2 stays occupied in every case.
        sink.occupied[0] = sink.occupied[1] = sink.occupied[3] = c.occupied;
        EXPECT_EQ(send(103, c.bytes), c.events);
    }
    // An angle far beyond a turn still comes out as an angle below one (and no integer overflows).
    float angle = 0.0f;
    // Catches the raw angle, since the one-decimal text would not show a value far out of range.
    struct AngleSink : RecordingSink {
        float* out;
        void onUserFire(const CMD_S_UserFire& r) override { *out = r.fAngle; }
    } angles;
    angles.out = &angle;
    GameMessageDispatcher huge(angles);
    const Bytes far = shot(0, 3, 3.0e38f);
    huge.dispatch(200, 103, far.data(), static_cast<int>(far.size()));
    EXPECT_TRUE(std::isfinite(angle));
    EXPECT_LT(std::fabs(angle), 360.0f);
}

TEST_F(Dispatch, CatchEntriesWithoutWinAreSkipped)
{
    // A 74-byte catch record: chair at 8, five fish ids at 10 + 4i, five wins at 30 + 8i.
    Message catchOf5(74);
    catchOf5.at<uint16_t>(8, 3);
    const int64_t wins[5] = {10, 20, 0, 40, -5};
    for (int i = 0; i < 5; ++i) {
        catchOf5.at<int32_t>(10 + 4 * i, 100 + i).at<int64_t>(30 + 8 * i, wins[i]);
    }
    // Entries with win 0 (102) and -5 (104) give no event.
    EXPECT_EQ(send(104, catchOf5.bytes), (Events{"catch 100", "catch 101", "catch 103"}));
    // 62 is 30 + 8 * 4, the fifth win: set to 50, entry 104 is now reported.
    catchOf5.at<int64_t>(62, 50);
    EXPECT_EQ(send(104, catchOf5.bytes), (Events{"catch 100", "catch 101", "catch 103", "catch 104"}));
}

}  // namespace
