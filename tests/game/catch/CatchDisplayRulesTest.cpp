// The catch display's numbers: coin codes, landing spots, award thresholds and shown amounts; and
// the pending kills, shown when their fish appears, dropped after 200 frames, capped at 64.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "game/CatchDisplayRules.h"
#include "game/PendingKillQueue.h"

class BaseFish;

namespace {

using Codes = std::deque<int>;

TEST(CatchDisplayRulesTest, AmountsSplitIntoCoinCodesSmallestFirstWithTheCapOnTwenties)
{
    struct Case {
        int64_t amount;
        int mode;
        Codes codes;
    };
    const Codes tenTwenties(10, 4);
    Codes fourteen = {0, 1, 2, 3};
    fourteen.insert(fourteen.end(), tenTwenties.begin(), tenTwenties.end());
    const Case cases[] = {
        {57, 3, {0, 0, 2, 3, 4, 4}},
        {500, 3, tenTwenties},
        {219, 3, fourteen},
        {0, 3, {}},
        {-5, 3, {}},
        {1, 3, {0}},
        {3, 3, {1}},
        {4, 3, {0, 1}},
        {10000, 0, Codes(30, 4)},  // a catch-match rank's flight: up to 30 coins of 20
        {10000, 2, Codes(30, 4)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CatchDisplayRules::coinCodes(c.amount, c.mode), c.codes) << c.amount << " in mode " << c.mode;
    }
    // However large the amount, a catch flies at most 14 coins.
    EXPECT_EQ(CatchDisplayRules::coinCodes(INT64_C(1) << 40, 3).size(), 10u);
    EXPECT_LE(CatchDisplayRules::coinCodes(239, 3).size(), 14u);
}

TEST(CatchDisplayRulesTest, CoinsLandByTurnsAtFourSpotsOnTheCannonsTableSide)
{
    const reef::Vec2 bottom[] = {{-100, -100}, {-40, -100}, {100, -100}, {40, -100}};
    const reef::Vec2 top[] = {{-100, 100}, {-40, 100}, {100, 100}, {40, 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(CatchDisplayRules::coinLandingOffset(i, 0.0f), bottom[i]) << i;
        EXPECT_EQ(CatchDisplayRules::coinLandingOffset(i, 180.0f), top[i]) << i;
        EXPECT_EQ(CatchDisplayRules::coinLandingOffset(i + 4, 0.0f), bottom[i]) << "wraps at " << i + 4;
    }
}

TEST(CatchDisplayRulesTest, AwardThresholdsAndShownAmounts)
{
    EXPECT_TRUE(CatchDisplayRules::catchShowsAward(10000));
    EXPECT_FALSE(CatchDisplayRules::catchShowsAward(9999));
    EXPECT_FALSE(CatchDisplayRules::sweepShowsAward(10000));
    EXPECT_TRUE(CatchDisplayRules::sweepShowsAward(10001));

    struct Case {
        int kind;
        int64_t amount;
        int fishMultiple;
        int shotMultiple;
        int64_t shown;
    };
    const Case cases[] = {
        {25, 999, 4, 10, 40},  // a multiple kind shows its multiples, whatever the amount says
        {23, 7, 2, 3, 6},   {31, 7, 2, 3, 6},   {22, 7, 2, 3, 7}, {32, 7, 2, 3, 7}, {5, 120, 12, 10, 120},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CatchDisplayRules::shownAmount(c.kind, c.amount, c.fishMultiple, c.shotMultiple), c.shown)
            << "kind " << c.kind;
    }
    EXPECT_TRUE(CatchDisplayRules::drawsSweepLines(16));
    EXPECT_TRUE(CatchDisplayRules::drawsSweepLines(27));
    EXPECT_FALSE(CatchDisplayRules::drawsSweepLines(17));
    EXPECT_TRUE(CatchDisplayRules::isBombKind(17) && CatchDisplayRules::isBombKind(21));
    EXPECT_FALSE(CatchDisplayRules::isBombKind(16) || CatchDisplayRules::isBombKind(22));
}

TEST(CatchDisplayRulesTest, AwardTraysAndMatchCoinsStartBesideTheCannon)
{
    struct Case {
        reef::Vec2 base;
        float rotation;
        bool turned;
        int chair;
        reef::Vec2 award;
    };
    const Case cases[] = {
        {{300, 60}, 0.0f, false, 2, {300, 210}},   {{300, 660}, 180.0f, false, 0, {300, 510}},
        {{300, 60}, 0.0f, true, 1, {356, 210}},    {{900, 60}, 0.0f, true, 0, {960, 210}},
        {{300, 660}, 180.0f, true, 2, {356, 510}}, {{900, 660}, 180.0f, true, 3, {960, 510}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CatchDisplayRules::awardPoint(c.base, c.rotation, c.turned, c.chair), c.award) << "chair " << c.chair;
    }
    EXPECT_EQ(CatchDisplayRules::matchCoinStart({300, 60}, 0.0f, true, 40), reef::Vec2(-600, 240));
    EXPECT_EQ(CatchDisplayRules::matchCoinStart({300, 60}, 0.0f, false, 40), reef::Vec2(-600, 440));
    EXPECT_EQ(CatchDisplayRules::matchCoinStart({300, 660}, 180.0f, false, 40), reef::Vec2(1200, 340));
}

// A stand-in for the fish manager's live list: ids join it as the test says. The queue only hands the
// fish on, so two distinct addresses stand for two fish.
class PendingKillQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i) {
            fishes[i] = reinterpret_cast<BaseFish*>(&tokens[i]);
        }
    }

    void frame()
    {
        queue.flush(
            [this](int32_t id) -> BaseFish* {
                auto it = live.find(id);
                return it == live.end() ? nullptr : it->second;
            },
            [this](const PendingKill& kill, BaseFish* fish) { shown.push_back({kill.fishId, kill.amount, fish}); });
    }

    struct Shown {
        int32_t id;
        int64_t amount;
        BaseFish* fish;
    };
    struct alignas(16) Token {
        unsigned char byte = 0;
    };
    Token tokens[2];
    BaseFish* fishes[2] = {};
    std::map<int32_t, BaseFish*> live;
    std::vector<Shown> shown;
    PendingKillQueue queue;
};

TEST_F(PendingKillQueueTest, AKillIsShownWhenItsFishAppearsAndDroppedAfterTwoHundredFrames)
{
    queue.push({300, 11, nullptr});
    queue.push({50, 12, nullptr});
    frame();
    frame();
    EXPECT_TRUE(shown.empty());
    live[11] = fishes[0];  // fish 11 joins the live list two frames after its catch
    frame();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, 11);
    EXPECT_EQ(shown[0].amount, 300);
    EXPECT_EQ(shown[0].fish, fishes[0]);
    EXPECT_EQ(queue.size(), 1u);

    // Fish 12 never comes: it goes on the 200th consecutive non-empty frame, not before.
    while (queue.framesWaiting() < PendingKillQueue::kFramesBeforeDropping - 1) {
        frame();
    }
    EXPECT_EQ(queue.size(), 1u);
    frame();
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(shown.size(), 1u);
    frame();
    EXPECT_EQ(queue.framesWaiting(), 0) << "an empty queue starts the count again";
}

TEST_F(PendingKillQueueTest, PastTheFrameLimitTheOldestIsDroppedOncePerFrame)
{
    queue.push({1, 1, nullptr});
    for (int i = 0; i < PendingKillQueue::kFramesBeforeDropping - 1; ++i) {
        frame();
    }
    queue.push({2, 2, nullptr});
    queue.push({3, 3, nullptr});
    frame();  // the 200th frame: kill 1 goes
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.kills().front().fishId, 2);
    frame();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.kills().front().fishId, 3);
}

// A flood of catches for ids that never appear cannot grow the queue past 64; the oldest go first.
TEST_F(PendingKillQueueTest, TheQueueKeepsAtMostSixtyFourTheOldestDroppedFirst)
{
    const int pushed = static_cast<int>(PendingKillQueue::kCapacity) + 6;
    for (int id = 1; id <= pushed; ++id) {
        queue.push({id, id, nullptr});
    }
    ASSERT_EQ(queue.size(), PendingKillQueue::kCapacity);
    EXPECT_EQ(queue.kills().front().fishId, 7);
    EXPECT_EQ(queue.kills().back().fishId, pushed);
    live[7] = fishes[0];
    live[pushed] = fishes[1];
    frame();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, 7);
    EXPECT_EQ(shown[1].id, pushed);
}

}  // namespace
