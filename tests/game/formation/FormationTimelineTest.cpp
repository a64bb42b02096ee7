// The formation timeline and the group spawners on the injected clock: sides at more than 12 s and
// more than 30 s, the end after 30 s with no fish alive, each group's waves, interval, fish and
// end, flocks and orbits by own chair, the clean-ups that restore the pool, and the mended faults
// (unknown group types, counts that do not match, flocks freed with the fish they point at).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../game/FishTestSupport.h"
#include "game/FishManager.h"
#include "game/FormationLayouts.h"
#include "game/GameClock.h"

using reef::Vec2;

namespace {

constexpr float kDt = 1.0f / 30.0f;
constexpr int64_t kStartMs = 1000;

class Shows : public fish_test::FishFixture {
protected:
    void SetUp() override
    {
        FishFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        GameClock::setSource([this] { return now; });
        BackgroundSwitchState = -1;
        manager = FishManager::create();
        ASSERT_NE(manager, nullptr);
        manager->retain();
        manager->onEnter();
        kinds.assign(kSceneStatusFishMax, 0);
        ids.assign(kSceneStatusFishMax, 0);
        for (int i = 0; i < kSceneStatusFishMax; ++i) {
            kinds[static_cast<size_t>(i)] = i % 17;  // kinds of the table
            ids[static_cast<size_t>(i)] = 5000 + i;
        }
    }
    void TearDown() override
    {
        if (manager) {
            manager->onExit();
            manager->release();
        }
        GameClock::setSource(nullptr);
        BackgroundSwitchState = -1;
        FishFixture::TearDown();
    }

    // A formation start as the scene hands it on, with the background change over at once.
    void startFormation(int type, int count)
    {
        now = kStartMs;
        manager->startFormation(type, kinds.data(), ids.data(), count);
        manager->update(kDt);  // scatters and asks for the background
        BackgroundSwitchState = -1;
    }
    void at(int64_t ms)
    {
        now = ms;
        manager->update(kDt);
    }
    void killAll()
    {
        for (const reef::Vector<BaseFish*>* list : {&manager->m_formationFish, &manager->m_liveFish}) {
            for (BaseFish* fish : *list) {
                if (fish->lifeState == BaseFish::kAlive) {
                    fish->lifeState = BaseFish::kDead;
                }
            }
        }
    }
    // The pool as a fresh manager has it: 30 dead placeholders and no formation fish.
    void expectPoolRestored()
    {
        EXPECT_EQ(manager->m_formationFish.size(), 0);
        EXPECT_EQ(manager->m_liveFish.size(), FishManager::kPoolSize);
        for (BaseFish* fish : manager->m_liveFish) {
            EXPECT_EQ(fish->lifeState, BaseFish::kDead);
            EXPECT_EQ(fish->fishId, -1);
        }
        EXPECT_TRUE(manager->m_flocks.empty());
        EXPECT_EQ(manager->m_flocks.capacity(), 0u);
    }

    int64_t now = kStartMs;
    FishManager* manager = nullptr;
    std::vector<int32_t> kinds, ids;
};

// Every type laid out through the timeline: fish per side, the first fish's start and end, the
// second side mirrored or copied with the side-1 ids, both own-chair views.
TEST_F(Shows, EveryFormationLaysOutBothSides)
{
    for (int chair : {2, 0}) {
        SelfChairID = chair;
        const bool farSide = chair < 2;
        for (int type = 0; type < FormationLayouts::kTypeCount; ++type) {
            SCOPED_TRACE(testing::Message() << "type " << type << " chair " << chair);
            const int count = sceneStatusFishCount(kStatusFormationStart, type);
            const int perSide = FormationLayouts::fishPerSide(type);
            startFormation(type, count);
            at(kStartMs + 12000);
            EXPECT_EQ(manager->m_formationFish.size(), 0);  // more than 12 s, not 12 s
            at(kStartMs + 12001);
            ASSERT_EQ(manager->m_formationFish.size(), perSide);
            const FormationPlace& place = FormationLayouts::places(type)[0];
            BaseFish* first = manager->m_formationFish.at(0);
            const Vec2 anchor0 = FormationLayouts::anchor(type, 0, farSide);
            EXPECT_EQ(first->anchor, anchor0 + place.offset);
            EXPECT_FLOAT_EQ(first->target.x, anchor0.x + 5000);
            EXPECT_FLOAT_EQ(first->target.y, anchor0.y + place.offset.y);
            EXPECT_FLOAT_EQ(first->speed, 200);
            EXPECT_EQ(first->moveMode, type == 11 ? BaseFish::kMoveBraking : BaseFish::kMovePath);
            EXPECT_EQ(first->fishId, ids[static_cast<size_t>(place.slot)]);
            EXPECT_EQ(first->kind, kinds[static_cast<size_t>(place.slot)]);
            at(kStartMs + 30000);
            EXPECT_EQ(manager->m_formationFish.size(), perSide);
            at(kStartMs + 30001);
            ASSERT_EQ(manager->m_formationFish.size(), 2 * perSide);
            BaseFish* second = manager->m_formationFish.at(perSide);
            const Vec2 anchor1 = FormationLayouts::anchor(type, 1, farSide);
            const float dx = FormationLayouts::mirrored(type) ? -place.offset.x : place.offset.x;
            EXPECT_EQ(second->anchor, anchor1 + Vec2(dx, place.offset.y));
            EXPECT_FLOAT_EQ(second->target.x, type == 11 ? -5000.0f : anchor1.x - 5000);
            // Side 1's ids continue after the first half's; its kinds are the same.
            const int half = count / 2;
            EXPECT_EQ(second->fishId, ids[static_cast<size_t>(half - 1)] + 1 + place.slot);
            EXPECT_EQ(second->kind, first->kind);
            killAll();
            at(kStartMs + 30100);
            at(kStartMs + 30200);
            EXPECT_EQ(manager->m_formationState, -2);
            expectPoolRestored();
        }
    }
}

TEST_F(Shows, WorkedExamplesOfTheLayouts)
{
    struct Example {
        int type;
        int chair;
        int side;
        size_t fish;
        Vec2 start;
        float endX;
    };
    const Example examples[] = {
        {3, 2, 0, 0, {-1280, 386}, 3720},  {3, 2, 1, 0, {2560, 386}, -2440},  {1, 0, 0, 0, {-640, 430}, 4360},
        {1, 3, 0, 0, {-640, 488}, 4360},   {10, 2, 1, 0, {2112, 634}, -2720}, {10, 2, 1, 192, {2580, 554}, -2720},
        {10, 2, 1, 194, {2580, 384}, -2720}, {11, 2, 1, 0, {2320, 660}, -5000}, {11, 2, 0, 0, {0, 660}, 5000},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(testing::Message() << "type " << e.type << " side " << e.side << " fish " << e.fish);
        SelfChairID = e.chair;
        for (BaseFish* fish : manager->m_formationFish) {
            fish->removeNow();
        }
        manager->m_formationFish.clear();
        manager->buildFormation(e.type, e.side, kinds.data(), ids.data(), 200);
        ASSERT_GT(manager->m_formationFish.size(), static_cast<ssize_t>(e.fish));
        BaseFish* fish = manager->m_formationFish.at(static_cast<ssize_t>(e.fish));
        EXPECT_EQ(fish->anchor, e.start);
        EXPECT_FLOAT_EQ(fish->target.x, e.endX);
        EXPECT_FLOAT_EQ(fish->target.y, e.start.y);
    }
    // Type 2: side 0 takes kinds and ids 0..114 only.
    manager->m_formationFish.clear();
    manager->buildFormation(2, 0, kinds.data(), ids.data(), 200);
    int largest = 0;
    for (BaseFish* fish : manager->m_formationFish) {
        largest = std::max(largest, fish->fishId - 5000);
    }
    EXPECT_EQ(largest, 114);
}

// The timeline waits for the background change; a formation caught whole before 30 s still waits
// for 30 s; a count that does not match builds no fish (not the earlier formation's kinds and ids);
// a type outside 0..11 lays out nothing and ends after 30 s.
TEST_F(Shows, TimelineWaitsAndEnds)
{
    now = kStartMs;
    manager->startFormation(3, kinds.data(), ids.data(), 48);
    manager->update(kDt);
    EXPECT_EQ(BackgroundSwitchState, 0);
    at(kStartMs + 13000);
    EXPECT_EQ(manager->m_formationFish.size(), 0);  // the background is still changing
    BackgroundSwitchState = -1;
    at(kStartMs + 13100);
    EXPECT_EQ(manager->m_formationFish.size(), 24);
    killAll();
    at(kStartMs + 20000);
    at(kStartMs + 29999);
    EXPECT_EQ(manager->m_formationState, 0);
    at(kStartMs + 30001);
    EXPECT_EQ(manager->m_formationFish.size(), 24);  // side 1
    EXPECT_EQ(manager->m_formationState, 0);
    killAll();
    at(kStartMs + 30050);
    EXPECT_EQ(manager->m_formationState, -2);
    expectPoolRestored();

    for (int type : {3, 12}) {
        SCOPED_TRACE(type);
        startFormation(type, 47);  // type 3 counts 48
        EXPECT_EQ(manager->m_formationState, 0);
        at(kStartMs + 12001);
        at(kStartMs + 30001);
        EXPECT_EQ(manager->m_formationFish.size(), 0);
        at(kStartMs + 30002);
        EXPECT_EQ(manager->m_formationState, -2);
    }
}

struct GroupCase {
    int type;
    int64_t intervalMs;
    int waves;
    int perWave;      // fish taken from the arrays per wave
    int liveMade;     // live-list fish made per wave (flock leaders included), 0 for the formation list
    int64_t endMs;    // after the start, with every fish gone at once
};

// Each group on the injected clock, every fish killed as soon as it is made: waves at the
// interval, the fish per wave in the right list, and the end when the spawner stops stepping.
TEST_F(Shows, GroupsReleaseTheirWavesAndEnd)
{
    const GroupCase cases[] = {
        {0, 3000, 7, 4, 0, 30000},   {1, 2500, 7, 2, 0, 20000},   {2, 2000, 29, 6, 0, 60000},
        {3, 1500, 14, 6, 0, 22500},  {4, 2500, 19, 12, 12, 50000}, {5, 1800, 25, 2, 2, 45100},
        {6, 3200, 17, 22, 24, 54500},
    };
    constexpr int64_t kStep = 100;
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.type);
        now = kStartMs;
        manager->startGroup(c.type, kinds.data(), ids.data(), sceneStatusFishCount(kStatusGroupStart, c.type));
        EXPECT_EQ(manager->m_formationState, 1);
        std::vector<int64_t> waveTimes;
        int64_t endedAt = -1;
        for (int64_t t = kStartMs + kStep; t <= kStartMs + 62000 && endedAt < 0; t += kStep) {
            const int taken = manager->m_spawnIndex;
            const ssize_t live = manager->m_liveFish.size(), formed = manager->m_formationFish.size();
            at(t);
            if (manager->m_formationState == -1) {
                endedAt = t - kStartMs;
                break;
            }
            if (manager->m_spawnIndex != taken) {
                waveTimes.push_back(t - kStartMs);
                EXPECT_EQ(manager->m_spawnIndex - taken, c.perWave);
                EXPECT_EQ(manager->m_liveFish.size() - live, c.liveMade);
                EXPECT_EQ(manager->m_formationFish.size() - formed, c.liveMade ? 0 : c.perWave);
            }
            killAll();
        }
        ASSERT_EQ(static_cast<int>(waveTimes.size()), c.waves);
        for (int w = 0; w < c.waves; ++w) {
            EXPECT_EQ(waveTimes[static_cast<size_t>(w)], c.intervalMs * (w + 1));
        }
        EXPECT_EQ(endedAt, c.endMs);
        EXPECT_EQ(manager->m_groupType, -1);
        EXPECT_EQ(manager->m_spawnIndex, 0);
        expectPoolRestored();
    }
}

TEST_F(Shows, WavesOfEachGroupAreShapedAsTheTablesSay)
{
    const float toRad = 3.14159265f / 180.0f;
    // Type 0: fish 0 from (0, 0) toward the centre + 1000 along 60 degrees, kinds and ids in order.
    now = kStartMs;
    manager->startGroup(0, kinds.data(), ids.data(), 28);
    at(kStartMs + 3000);
    ASSERT_EQ(manager->m_formationFish.size(), 4);
    BaseFish* corner = manager->m_formationFish.at(0);
    EXPECT_EQ(corner->anchor, Vec2(0, 0));
    EXPECT_NEAR(corner->target.x, 640 + 1000 * std::sin(60 * toRad), 1e-2);
    EXPECT_NEAR(corner->target.y, 360 + 1000 * std::cos(60 * toRad), 1e-2);
    EXPECT_EQ(manager->m_formationFish.at(3)->anchor, Vec2(1280, 0));
    EXPECT_EQ(manager->m_formationFish.at(3)->fishId, ids[3]);

    // Type 2: the escorts count as kind 2, multiple 4, whatever picture they were made from.
    manager->m_formationFish.clear();
    for (int i = 0; i < kSceneStatusFishMax; ++i) {
        kinds[static_cast<size_t>(i)] = 10;
    }
    now = kStartMs;
    manager->startGroup(2, kinds.data(), ids.data(), 174);
    at(kStartMs + 2000);
    ASSERT_EQ(manager->m_formationFish.size(), 6);
    BaseFish* crossing = manager->m_formationFish.at(0);
    EXPECT_EQ(crossing->anchor, Vec2(-102, 360));
    EXPECT_EQ(crossing->kind, 10);
    BaseFish* escort = manager->m_formationFish.at(5);  // side 1, escort 1
    EXPECT_EQ(escort->kind, 2);
    EXPECT_EQ(escort->multiple, 4);
    EXPECT_EQ(escort->fishId, ids[5]);
    EXPECT_FLOAT_EQ(escort->hitRadius, 24);
    EXPECT_EQ(escort->hitCount, 1);
    EXPECT_EQ(escort->moveMode, BaseFish::kMoveBounce);
    EXPECT_FLOAT_EQ(escort->bounceTop, 560);
    EXPECT_FLOAT_EQ(escort->bounceBottom, 520);
    EXPECT_FLOAT_EQ(escort->bounceAngle, 45);

    // Type 4 orbits around the centres of the own chair's view.
    for (const auto& [chair, centre] : {std::pair<int, Vec2>{1, {318, 628}}, {2, {318, 686}}}) {
        SelfChairID = chair;
        now = kStartMs;
        manager->startGroup(4, kinds.data(), ids.data(), 228);
        const ssize_t before = manager->m_liveFish.size();
        at(kStartMs + 2500);
        ASSERT_EQ(manager->m_liveFish.size(), before + 12);
        BaseFish* orbit = manager->m_liveFish.at(before);
        EXPECT_EQ(orbit->orbitCentre, centre) << "chair " << chair;
        EXPECT_FLOAT_EQ(orbit->orbitRadius, 200);
        EXPECT_EQ(orbit->moveMode, BaseFish::kMoveOrbit);
        EXPECT_FLOAT_EQ(orbit->fleeSpeed, 1000);
        EXPECT_FLOAT_EQ(manager->m_liveFish.at(before + 11)->orbitRadius, 240);
    }

    // Type 5 uses kinds and ids 0..49 only; stages 4 and 5.
    now = kStartMs;
    manager->startGroup(5, kinds.data(), ids.data(), 100);
    for (int64_t t = kStartMs + 100; t <= kStartMs + 47000; t += 100) {
        at(t);
    }
    EXPECT_EQ(manager->m_spawnIndex, 50);
    EXPECT_EQ(manager->m_waveCount, 25);
    const ssize_t n = manager->m_liveFish.size();
    EXPECT_EQ(manager->m_liveFish.at(n - 2)->stage, 4);
    EXPECT_EQ(manager->m_liveFish.at(n - 1)->stage, 5);
    EXPECT_EQ(manager->m_liveFish.at(n - 1)->variant, 1);

    // Type 6: per side eleven members and a leader that cannot be hit.
    now = kStartMs;
    manager->startGroup(6, kinds.data(), ids.data(), 374);
    const ssize_t before = manager->m_liveFish.size();
    at(kStartMs + 3200);
    ASSERT_EQ(manager->m_flocks.size(), 2u);
    BaseFish* leader = manager->m_flocks[0][11];
    EXPECT_EQ(leader, manager->m_liveFish.at(before + 11));
    EXPECT_EQ(leader->fishId, -1);
    EXPECT_EQ(leader->kind, -1);
    EXPECT_EQ(leader->hitCount, 0);
    EXPECT_EQ(leader->moveMode, BaseFish::kMoveBand);
    EXPECT_EQ(leader->variant, 1);
    EXPECT_EQ(manager->m_flocks[1][0]->fishId, ids[11]);
    EXPECT_EQ(manager->m_flocks[1][0]->variant, 0);
    EXPECT_EQ(manager->m_flocks[1][0]->moveMode, BaseFish::kMoveCarried);
}

// A frame late by several intervals releases one wave; the next interval counts from that frame.
TEST_F(Shows, LateFramesReleaseOneWave)
{
    now = kStartMs;
    manager->startGroup(3, kinds.data(), ids.data(), 84);
    at(kStartMs + 7000);
    EXPECT_EQ(manager->m_waveCount, 1);
    EXPECT_EQ(manager->m_spawnIndex, 6);
    at(kStartMs + 8499);
    EXPECT_EQ(manager->m_waveCount, 1);
    at(kStartMs + 8500);
    EXPECT_EQ(manager->m_waveCount, 2);
}

// Mended faults: an unknown group type is ignored (schools and the rest are not held up); a count
// that does not match steps the group but makes no fish from earlier arrays; flocks go with the
// fish they point at, at a group's end, at a formation's end and when another group replaces them.
TEST_F(Shows, UnknownGroupsStaleArraysAndFlocks)
{
    for (int type : {7, -1}) {
        manager->startGroup(type, kinds.data(), ids.data(), 28);
        EXPECT_EQ(manager->m_formationState, -1);
        EXPECT_EQ(manager->m_groupType, -1);
    }

    now = kStartMs;
    manager->startGroup(0, kinds.data(), ids.data(), 28);
    at(kStartMs + 3000);
    EXPECT_EQ(manager->m_formationFish.size(), 4);
    killAll();
    now = kStartMs + 3000;
    manager->startGroup(1, nullptr, nullptr, 0);  // as the scene hands on a count that did not match
    at(kStartMs + 5500);
    EXPECT_EQ(manager->m_waveCount, 1);
    EXPECT_EQ(manager->m_formationFish.size(), 0);
    for (int64_t t = kStartMs + 5600; t <= kStartMs + 26000; t += 100) {
        at(t);
    }
    EXPECT_EQ(manager->m_formationState, -1);

    // A formation ends while group 6's flocks are out: their fish are released with the live list,
    // and the flock step that still runs (the group type stays 6) must not reach them.
    now = kStartMs;
    manager->startGroup(6, kinds.data(), ids.data(), 374);
    at(kStartMs + 3200);
    ASSERT_EQ(manager->m_flocks.size(), 2u);
    startFormation(3, 48);
    EXPECT_EQ(manager->m_groupType, 6);
    killAll();
    at(kStartMs + 12001);
    killAll();
    at(kStartMs + 30001);
    killAll();
    at(kStartMs + 30100);
    EXPECT_EQ(manager->m_formationState, -2);
    EXPECT_TRUE(manager->m_flocks.empty());
    at(kStartMs + 30200);  // the flock step with nothing left to follow

    // Another group type drops the flocks it no longer follows.
    now = kStartMs;
    manager->startGroup(6, kinds.data(), ids.data(), 374);
    at(kStartMs + 3200);
    ASSERT_EQ(manager->m_flocks.size(), 2u);
    manager->startGroup(4, kinds.data(), ids.data(), 228);
    EXPECT_TRUE(manager->m_flocks.empty());
}

TEST_F(Shows, AFlockWhoseLeaderDiedLeavesTheLiveListWithTheLayer)
{
    now = kStartMs;
    manager->startGroup(6, kinds.data(), ids.data(), 374);
    at(kStartMs + 3200);
    ASSERT_EQ(manager->m_flocks.size(), 2u);
    const auto flock = manager->m_flocks[0];
    flock[FishManager::kFlockSize - 1]->lifeState = BaseFish::kDead;  // the leader leaves the screen
    manager->m_waveCount = 17;  // every wave out: the step ends the dead flocks
    at(kStartMs + 3300);
    ASSERT_EQ(manager->m_flocks.size(), 1u) << "the ended flock is followed no more";
    // Every fish in the live list is on the layer: none of the ended flock can be taken again as an
    // invisible fish that bullets hit.
    for (BaseFish* fish : manager->m_liveFish) {
        EXPECT_EQ(fish->getParent(), manager) << "fish " << fish->fishId;
    }
    // A group of type 4 next takes its fish from the pool: each is on the layer.
    manager->startGroup(4, kinds.data(), ids.data(), 228);
    for (int64_t t = kStartMs + 3400; t <= kStartMs + 9000; t += 100) {
        at(t);
    }
    for (BaseFish* fish : manager->m_liveFish) {
        EXPECT_EQ(fish->getParent(), manager) << "fish " << fish->fishId;
    }
}

// With REEF_FORMATION_PICTURES set to a folder, each formation's two sides are drawn there as
// formation_<type>.pgm (one dot per fish at its start, side 0 left, side 1 right, y upward), to be
// compared by eye with the drawings.
TEST_F(Shows, PicturesOnRequest)
{
    const char* folder = std::getenv("REEF_FORMATION_PICTURES");
    if (!folder || !*folder) {
        GTEST_SKIP() << "REEF_FORMATION_PICTURES names no folder";
    }
    constexpr int kWidth = 1600, kHeight = 800, kHalf = kWidth / 2;
    SelfChairID = 2;
    for (int type = 0; type < FormationLayouts::kTypeCount; ++type) {
        std::vector<uint8_t> pixels(kWidth * kHeight, 255);
        for (int side = 0; side < 2; ++side) {
            manager->m_formationFish.clear();
            manager->buildFormation(type, side, kinds.data(), ids.data(), 200);
            const Vec2 anchor = FormationLayouts::anchor(type, side, false);
            for (BaseFish* fish : manager->m_formationFish) {
                const Vec2 d = fish->anchor - anchor;
                const int cx = kHalf / 2 + side * kHalf + static_cast<int>(d.x / 2.5f);
                const int cy = kHeight / 2 - static_cast<int>(d.y / 2.5f);
                for (int y = cy - 2; y <= cy + 2; ++y) {
                    for (int x = cx - 2; x <= cx + 2; ++x) {
                        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
                            pixels[static_cast<size_t>(y * kWidth + x)] = 0;
                        }
                    }
                }
            }
        }
        const std::string path = std::string(folder) + "/formation_" + std::to_string(type) + ".pgm";
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr) << path;
        std::fprintf(out, "P5\n%d %d\n255\n", kWidth, kHeight);
        EXPECT_EQ(std::fwrite(pixels.data(), 1, pixels.size(), out), pixels.size());
        std::fclose(out);
    }
}

}  // namespace
