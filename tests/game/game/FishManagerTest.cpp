// The fish manager: the pool and its reuse, traces and their caps, kinds and shapes outside the
// tables, off-screen ends, pruning, splits with freeze, the catch match on the injected clock,
// formation ids and the lookups.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "2d/ActionManager.h"
#include "FishTestSupport.h"
#include "2d/Scene.h"
#include "base/Log.h"
#include "director/Director.h"
#include "game/FishManager.h"
#include "game/GameClock.h"

using fish_test::kDt;
using reef::Vec2;

namespace {

// A function-level static, so the log-sink lambda can reach it without a capture; SetUp clears it
// for each test.
std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Counts the lines that contain the text, not how many times it occurs.
size_t logged(const std::string& what)
{
    size_t n = 0;
    for (const std::string& line : logLines()) {
        n += line.find(what) != std::string::npos;
    }
    return n;
}

// Each test gets a new manager that is retained and entered. If the base fixture skipped the test,
// manager stays null, which is why TearDown checks it.
class Manager : public fish_test::FishFixture {
protected:
    void SetUp() override
    {
        FishFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        GameClock::setSource([this] { return now; });
        logLines().clear();
        reef::setLogSink([](const char* line) { logLines().emplace_back(line); });
        BackgroundSwitchState = -1;
        CatchMatchRunning = CatchMatchClosing = false;
        manager = FishManager::create();
        ASSERT_NE(manager, nullptr);
        manager->retain();
        manager->onEnter();
    }
    void TearDown() override
    {
        if (manager) {
            manager->onExit();
            manager->release();
        }
        reef::setLogSink(nullptr);
        GameClock::setSource(nullptr);
        BackgroundSwitchState = -1;
        CatchMatchRunning = CatchMatchClosing = false;
        FishFixture::TearDown();
    }

    // Six points of a trace across the screen at height y.
    static void trace(Vec2 (&points)[kPathPoints], float y = 360)
    {
        for (int i = 0; i < kPathPoints; ++i) {
            points[i] = Vec2(-100 + 300.0f * static_cast<float>(i), y);
        }
    }
    // Returns whatever findFish gives, so a fish the manager dropped comes back as null.
    BaseFish* addTrace(int kind, int id, float y = 360)
    {
        Vec2 points[kPathPoints];
        trace(points, y);
        manager->addServerFish(kind, points, id);
        return manager->findFish(id);
    }
    // Ticks the death actions through 0.6 s, the time a death took in the fish tests, then checks
    // the fish is dead.
    void kill(BaseFish* fish)
    {
        fish->die(fish->kind);
        auto* actions = reef::Director::getInstance()->getActionManager();
        actions->update(0.0f);
        actions->update(0.6f);
        ASSERT_EQ(fish->lifeState, BaseFish::kDead);
    }

    int64_t now = 1000;
    FishManager* manager = nullptr;
};

// The pool starts full of hidden, dead, kind 0 placeholders with id -1. A new fish takes the first
// placeholder, so the list does not grow. Kind 5 gets speed 80, flee speed 640, multiple 20 and
// three circles of radius 14.
TEST_F(Manager, PoolOfPlaceholdersAndTheirReuse)
{
    ASSERT_EQ(manager->m_liveFish.size(), FishManager::kPoolSize);
    for (BaseFish* fish : manager->m_liveFish) {
        EXPECT_EQ(fish->lifeState, BaseFish::kDead);
        EXPECT_EQ(fish->kind, 0);
        EXPECT_EQ(fish->fishId, -1);  // no server id can name a placeholder
        EXPECT_FALSE(fish->isVisible());
    }
    EXPECT_EQ(manager->findFish(0), nullptr);
    BaseFish* first = manager->m_liveFish.at(0);
    BaseFish* fish = addTrace(5, 77);
    EXPECT_EQ(fish, first);
    EXPECT_EQ(manager->m_liveFish.size(), FishManager::kPoolSize);
    EXPECT_FLOAT_EQ(fish->speed, 80);
    EXPECT_FLOAT_EQ(fish->fleeSpeed, 640);
    EXPECT_EQ(fish->multiple, 20);
    EXPECT_EQ(fish->hitCount, 3);
    EXPECT_FLOAT_EQ(fish->hitRadius, 14);
    EXPECT_TRUE(fish->isVisible());
    // A reused fish of kind 32 keeps mode 0 and speed 80; a new one takes the arc routes at 280.
    BaseFish* reused = addTrace(32, 78);
    EXPECT_EQ(reused->moveMode, BaseFish::kMovePath);
    EXPECT_FLOAT_EQ(reused->speed, 80);
    manager->clearDeadFish();
    // With the dead fish cleared and the list emptied, nothing can be reused and the next fish is
    // created.
    manager->m_liveFish.clear();
    BaseFish* made = addTrace(32, 79);  // an empty live list creates the fish
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->moveMode, BaseFish::kMoveArcRoute);
    EXPECT_FLOAT_EQ(made->speed, 280);
    EXPECT_FLOAT_EQ(made->fleeSpeed, 800);
    // Kind 3 goes into wander mode with a base speed of 100.
    BaseFish* wanderer = addTrace(3, 80);
    EXPECT_EQ(wanderer->moveMode, BaseFish::kMoveWander);
    EXPECT_FLOAT_EQ(wanderer->baseSpeed, 100);
}

TEST_F(Manager, KindsAndShapesOutsideTheTablesAreDroppedAndLoggedOnce)
{
    // Kind 33 is tried twice but logged once. Kind 1000 is dropped too, though its log line is not
    // checked.
    for (int kind : {33, -2, 1000, 33}) {
        EXPECT_EQ(addTrace(kind, 500 + kind), nullptr);
    }
    EXPECT_EQ(logged("kind 33 is outside"), 1u);
    EXPECT_EQ(logged("kind -2 is outside"), 1u);
    EXPECT_EQ(manager->countAliveFish(), 0);
    Vec2 points[kPathPoints];
    trace(points);
    const uint32_t kinds[kSchoolFishMax] = {1, 1, 1};
    const int32_t ids[kSchoolFishMax] = {1, 2, 3};
    // Shapes 10 and -1 drop the whole school; only the message for 10 is checked.
    manager->addSchool(kinds, points, 10, ids, 3, 0.01f);
    manager->addSchool(kinds, points, -1, ids, 3, 0.01f);
    EXPECT_EQ(manager->countAliveFish(), 0);
    EXPECT_EQ(logged("school shape 10 is outside"), 1u);
    const uint32_t mixed[kSchoolFishMax] = {2, 77, 2};
    manager->addSchool(mixed, points, 2, ids, 3, 0.01f);
    EXPECT_EQ(manager->countAliveFish(), 2);  // the member of kind 77 alone is dropped
    EXPECT_EQ(manager->findFish(2), nullptr);
}

// Shape 4 puts member k at a fixed offset from every point of the trace, at speed 80 in steered
// mode with the given turn step. For example, member 1 starts at (-130, 312).
TEST_F(Manager, SchoolsTakeTheirShapeOffsets)
{
    Vec2 points[kPathPoints];
    trace(points, 300);
    const uint32_t kinds[kSchoolFishMax] = {1, 1, 1, 1, 1};
    const int32_t ids[kSchoolFishMax] = {11, 12, 13, 14, 15};
    manager->addSchool(kinds, points, 4, ids, 5, 0.02f);
    const Vec2 offsets[] = {{0, 0}, {-30, 12}, {-50, -12}, {-60, 24}, {-80, 0}};
    for (int k = 0; k < 5; ++k) {
        BaseFish* fish = manager->findFish(ids[k]);
        ASSERT_NE(fish, nullptr);
        EXPECT_EQ(fish->moveMode, BaseFish::kMoveSteered);
        EXPECT_FLOAT_EQ(fish->startPos.x, points[0].x + offsets[k].x);
        EXPECT_FLOAT_EQ(fish->startPos.y, points[0].y + offsets[k].y);
        EXPECT_FLOAT_EQ(fish->waypoints[4].y, points[5].y + offsets[k].y);
        EXPECT_FLOAT_EQ(fish->turnStep, 0.02f);
        EXPECT_FLOAT_EQ(fish->speed, 80);
    }
}

// kLiveFishMax fish fill the list and the next new id is refused. A dead fish can still be reused
// at the cap.
TEST_F(Manager, TheLiveListIsCapped)
{
    manager->clearDeadFish();
    for (int id = 1; id <= FishManager::kLiveFishMax; ++id) {
        ASSERT_NE(addTrace(1, id), nullptr) << id;
    }
    EXPECT_EQ(addTrace(1, 9999), nullptr);
    EXPECT_EQ(manager->m_liveFish.size(), FishManager::kLiveFishMax);
    // A dead fish can still be reused at the cap.
    kill(manager->findFish(5));
    EXPECT_NE(addTrace(2, 9999), nullptr);
}

TEST_F(Manager, FishThatNeverShowUpEndAfter301FramesAndPruningFreesPlaceholdersFirst)
{
    // At y 5000 and in carried mode, the fish never reaches the screen. It stays alive for 300
    // updates and ends on the 301st, dead and pooled.
    BaseFish* lost = addTrace(1, 7, 5000);  // far above the screen
    lost->moveMode = BaseFish::kMoveCarried;
    for (int frame = 0; frame < 300; ++frame) {
        manager->update(kDt);
    }
    EXPECT_EQ(lost->lifeState, BaseFish::kAlive);
    manager->update(kDt);
    EXPECT_EQ(lost->lifeState, BaseFish::kDead);
    EXPECT_EQ(lost->pooled, 1);

    // 51 fish: the first dead one pooled, the second a placeholder: the placeholder goes.
    manager->clearDeadFish();
    for (int id = 1; id <= 49; ++id) {
        addTrace(1, id);
    }
    BaseFish* pooled = addTrace(1, 100);
    kill(pooled);
    // After clearDeadFish, the 49 fish take places 0 to 48 and the pooled fish place 49, so place
    // 50 is the first of the refilled placeholders.
    manager->refillPool();  // 30 placeholders after it
    ASSERT_GT(manager->m_liveFish.size(), FishManager::kPruneAbove);
    BaseFish* placeholder = manager->m_liveFish.at(50);
    EXPECT_EQ(placeholder->pooled, 0);
    const ssize_t before = manager->m_liveFish.size();
    manager->update(kDt);
    // Above kPruneAbove, one update removes a single entry: the placeholder goes, not the pooled
    // fish.
    EXPECT_EQ(manager->m_liveFish.size(), before - 1);
    EXPECT_TRUE(manager->m_liveFish.contains(pooled));
    EXPECT_FALSE(manager->m_liveFish.contains(placeholder));
}

// Fills every slot with the kind and with ids firstId + k; only nCount of them are expected to
// spawn.
CMD_S_FishSplit split(int parent, int count, int firstId, int kind = 1)
{
    CMD_S_FishSplit record{};
    for (int k = 0; k < kSplitFishMax; ++k) {
        record.nKinds[k] = kind;
        record.nFishIDs[k] = firstId + k;
    }
    record.nParentID = parent;
    record.nCount = count;
    return record;
}

// A split waits while its parent is still dying and spawns only after the death actions have run.
// Its fish start at the parent's position, and their first waypoints lie 1500 out at the listed
// angles.
TEST_F(Manager, SplitsSpawnOnlyOnceTheirFishHasDiedAndFreezeTheRest)
{
    BaseFish* parent = addTrace(8, 7);
    BaseFish* small = addTrace(2, 8, 300);
    BaseFish* big = addTrace(16, 9, 200);
    BaseFish* sunflower = addTrace(22, 10, 400);
    parent->setRotation(0);
    manager->queueSplit(split(7, 8, 200));
    parent->die(8);  // dying: not yet
    manager->update(kDt);
    EXPECT_EQ(manager->findFish(200), nullptr);
    EXPECT_EQ(manager->m_splits.size(), 1u);
    auto* actions = reef::Director::getInstance()->getActionManager();
    actions->update(0.0f);
    actions->update(0.6f);
    const Vec2 at = parent->getPosition();
    manager->update(kDt);
    EXPECT_TRUE(manager->m_splits.empty());
    const float angles[] = {30, 90, 150, 180, 240, 300, 360, 420};
    for (int k = 0; k < 8; ++k) {
        BaseFish* fish = manager->findFish(200 + k);
        ASSERT_NE(fish, nullptr) << k;
        const float a = angles[k] * 3.14159265f / 180.0f;
        EXPECT_NEAR(fish->waypoints[0].x, 1500 * std::sin(a), 0.05f) << k;
        EXPECT_NEAR(fish->waypoints[0].y, 1500 * std::cos(a), 0.05f) << k;
        EXPECT_FLOAT_EQ(fish->startPos.x, at.x);
        // Appended during the step and stepped in the same frame: frozen by the split right away.
        EXPECT_EQ(fish->moveMode, BaseFish::kMoveFrozen);
        EXPECT_FLOAT_EQ(fish->freezeFrames, 1.0f);
    }
    // The other fish freeze: kind 2 is tinted (0, 255, 255) and kind 22 stays white.
    EXPECT_EQ(small->moveMode, BaseFish::kMoveFrozen);
    EXPECT_EQ(small->getColor(), reef::Color3B(0, 255, 255));
    EXPECT_EQ(sunflower->moveMode, BaseFish::kMoveFrozen);
    EXPECT_EQ(sunflower->getColor(), reef::Color3B::WHITE);  // kind 22 is frozen untinted
    EXPECT_NE(big->moveMode, BaseFish::kMoveFrozen);         // multiple 1500
}

// Here the queued split is dropped without spawning fish 300.
TEST_F(Manager, SplitsThatCannotSpawnAreDroppedAndElevenEmptyTheQueue)
{
    BaseFish* parent = addTrace(8, 7);
    manager->queueSplit(split(7, 2, 300));
    kill(parent);
    manager->update(kDt);
    EXPECT_TRUE(manager->m_splits.empty());
    EXPECT_EQ(manager->findFish(300), nullptr);

    for (int i = 0; i < 10; ++i) {
        manager->queueSplit(split(50 + i, 3, 400));
    }
    EXPECT_EQ(manager->m_splits.size(), 10u);
    // An eleventh split empties the queue, and while a formation state is 0 a new split is not
    // queued at all.
    manager->queueSplit(split(60, 3, 400));
    EXPECT_TRUE(manager->m_splits.empty());
    manager->m_formationState = 0;
    manager->queueSplit(split(61, 3, 400));
    EXPECT_TRUE(manager->m_splits.empty());
}

TEST_F(Manager, CatchMatchBatchesOnTheInjectedClockUpToItsEndId)
{
    // The end id is the first id plus the count: 100 + 25 = 125, so ids 100 to 124 are made.
    manager->startCatchMatch(25, 100, 32);
    EXPECT_EQ(manager->m_matchEndId, 125);
    manager->update(kDt);  // start: no title frames here, so straight to spawning
    EXPECT_TRUE(CatchMatchRunning);
    ASSERT_EQ(manager->m_matchState, 1);
    std::vector<int> batches;
    int made = 0;
    // Each frame is 100 ms of clock. The fish appear in batches of 10, 10 and 5, after which the
    // state becomes 2.
    for (int frame = 0; frame < 30 && manager->m_matchState == 1; ++frame) {
        now += 100;
        manager->update(kDt);
        const int alive = manager->countMatchFish(32);
        if (alive != made) {
            batches.push_back(alive - made);
            made = alive;
        }
    }
    EXPECT_EQ(batches, (std::vector<int>{10, 10, 5}));
    EXPECT_EQ(manager->m_matchState, 2);
    EXPECT_EQ(manager->findFish(125), nullptr);
    ASSERT_NE(manager->findFish(124), nullptr);
    EXPECT_EQ(manager->findFish(101)->variant, 2);
    EXPECT_EQ(manager->findFish(101)->moveMode, BaseFish::kMoveArcRoute);

    // Waiting counts the event's own kind.
    for (BaseFish* fish : manager->m_liveFish) {
        if (fish->kind == 32) {
            // Ending every kind 32 fish lets the next update see them all gone and move to state
            // 3.
            fish->onDieEnd();
        }
    }
    manager->update(kDt);
    EXPECT_TRUE(manager->m_matchFishGone);
    EXPECT_EQ(manager->m_matchState, 3);
    manager->update(kDt);
    EXPECT_FALSE(CatchMatchClosing);  // not before 50 s from the start
    // Closing waits until 50 s after the start at 1000. After 99 more updates it is set, and one
    // more update ends the match, back at state -1.
    now = 1000 + 50000;
    for (int frame = 0; frame < 99; ++frame) {
        manager->update(kDt);
    }
    EXPECT_TRUE(CatchMatchClosing);
    manager->update(kDt);
    EXPECT_FALSE(CatchMatchClosing);
    EXPECT_FALSE(CatchMatchRunning);
    EXPECT_EQ(manager->m_matchState, -1);
}

TEST_F(Manager, CatchMatchFishTakeTheTablesPointsAndFromPositionEightExactlyTheOffScreenPoint)
{
    // Fish i of the batch takes positions 2i to 2i+5 of this table, and positions from 8 on give
    // (-100, -100). Fish 3, for example, gets table[6], table[7], then (-100, -100) four times.
    const Vec2 table[8] = {{0, 500}, {300, 500}, {1280, 500}, {980, 500}, {0, 220}, {300, 220}, {1280, 220}, {980, 220}};
    manager->startCatchMatch(10, 100, 32);
    manager->update(kDt);
    ASSERT_EQ(manager->m_matchState, 1);
    for (int frame = 0; frame < 30 && manager->findFish(100) == nullptr; ++frame) {
        now += 100;
        manager->update(kDt);
    }
    // Fish i of the batch takes the six points from position 2i on.
    for (int i = 0; i < 10; ++i) {
        BaseFish* fish = manager->findFish(100 + i);
        ASSERT_NE(fish, nullptr) << i;
        ASSERT_EQ(fish->waypoints.size(), 5u);
        for (int p = 0; p < 6; ++p) {
            const int position = 2 * i + p;
            const Vec2 expected = position < 8 ? table[position] : Vec2(-100, -100);
            const Vec2 got = p == 0 ? fish->startPos : fish->waypoints[static_cast<size_t>(p - 1)];
            EXPECT_EQ(got, expected) << "fish " << i << " point " << p << " (position " << position << ")";
        }
    }
}

TEST_F(Manager, CatchMatchOfAnotherKindAndEndIdsWithoutOverflow)
{
    // INT_MAX - 3 + 5000 would overflow, so the end id is held at INT_MAX.
    manager->startCatchMatch(5000, INT_MAX - 3, 5);
    EXPECT_EQ(manager->m_matchEndId, INT_MAX);
    manager->m_matchState = -1;
    // Four fish of kind 5 are all made within one 300 ms step, and the state stays 2 while any of
    // them swims.
    manager->startCatchMatch(4, 10, 5);
    manager->update(kDt);
    now += 300;
    manager->update(kDt);
    EXPECT_EQ(manager->countMatchFish(5), 4);
    EXPECT_EQ(manager->m_matchState, 2);
    manager->update(kDt);
    EXPECT_EQ(manager->m_matchState, 2);  // fish of kind 5 still swim
    // Not while a formation runs.
    manager->m_matchState = -1;
    manager->m_formationState = 0;
    manager->startCatchMatch(4, 10, 5);
    EXPECT_EQ(manager->m_matchState, -1);
}

TEST_F(Manager, FormationIdsAndTheLookups)
{
    std::vector<int32_t> kinds(kSceneStatusFishMax, 1), ids(kSceneStatusFishMax);
    for (int i = 0; i < kSceneStatusFishMax; ++i) {
        ids[static_cast<size_t>(i)] = 1000 + i;
    }
    // Type 3 with count 48: the second side's id j is ids[23] + 1 + j, giving 1024 to 1047.
    manager->startFormation(3, kinds.data(), ids.data(), 48);
    EXPECT_TRUE(manager->m_scatterPending);
    EXPECT_EQ(manager->m_formationIds[1][0], 1000 + 23 + 1);
    EXPECT_EQ(manager->m_formationIds[1][23], 1000 + 23 + 24);
    manager->startFormation(5, kinds.data(), ids.data(), 448);  // more than the record holds
    // With count 448 the half is 224, so entry 223 is ids[223] + 1 + 223.
    EXPECT_EQ(manager->m_formationIds[1][223], ids[223] + 224);
    BackgroundSwitchState = 0;
    manager->m_formationType = -1;
    manager->startFormation(3, kinds.data(), ids.data(), 48);
    EXPECT_EQ(manager->m_formationType, -1);  // not during a background change
    BackgroundSwitchState = -1;

    // fishAt looks at the formation list first.
    BaseFish* live = addTrace(4, 5);
    live->pathPos = Vec2(640, 360);
    live->setPosition(live->pathPos);
    // Arguments: kind, position, id, target, mode and speed. fishAt checks the formation list
    // before the live list and skips dead fish.
    BaseFish* formed = manager->addFormationFish(4, Vec2(640, 360), 6, Vec2(900, 360), BaseFish::kMoveCarried, 50);
    ASSERT_NE(formed, nullptr);
    EXPECT_FLOAT_EQ(formed->speed, 50);
    EXPECT_EQ(manager->fishAt(Vec2(640, 360), 0), formed);
    formed->lifeState = BaseFish::kDead;
    EXPECT_EQ(manager->fishAt(Vec2(640, 360), 0), live);

    // findFish prefers the living fish of an id.
    addTrace(1, 5);
    BaseFish* dying = manager->m_liveFish.at(1);  // the second placeholder, taken for the second fish
    ASSERT_EQ(dying->fishId, 5);
    EXPECT_EQ(manager->findFish(5), live);
    live->lifeState = BaseFish::kDying;
    EXPECT_EQ(manager->findFish(5), dying);  // the later, living one
    dying->lifeState = BaseFish::kDying;
    EXPECT_EQ(manager->findFish(5), live);  // none alive: the first with the id
}

}  // namespace

namespace {

TEST_F(Manager, FormationStartScattersTheFishAndAsksForTheBackground)
{
    BaseFish* fish = addTrace(2, 5);
    std::vector<int32_t> none(kSceneStatusFishMax, 0);
    // The start is held at state 0. The first update sends existing fish off in straight mode at
    // 640, sets BackgroundSwitchState to 0 and clears the scatter flag.
    manager->startFormation(0, none.data(), none.data(), 1);  // count off: the arrays stay, the start holds
    EXPECT_EQ(manager->m_formationState, 0);
    manager->update(kDt);
    EXPECT_EQ(fish->moveMode, BaseFish::kMoveStraight);
    EXPECT_FLOAT_EQ(fish->speed, 640);
    EXPECT_FLOAT_EQ(fish->turnSpeed, 640);
    EXPECT_EQ(BackgroundSwitchState, 0);
    EXPECT_FALSE(manager->m_scatterPending);

    // The formation list goes whole in the frame after its last living fish was caught.
    BaseFish* a = manager->addFormationFish(1, Vec2(300, 300), 40, Vec2(900, 300), BaseFish::kMoveCarried, 0);
    BaseFish* b = manager->addFormationFish(1, Vec2(400, 300), 41, Vec2(900, 300), BaseFish::kMoveCarried, 0);
    a->lifeState = BaseFish::kDead;
    b->die(1);
    EXPECT_EQ(manager->m_formationFish.size(), 2);
    // One fish dead and one dying counts as no living fish, so the whole list is cleared and
    // fishAt finds nothing there.
    manager->update(kDt);
    EXPECT_EQ(manager->m_formationFish.size(), 0);
    EXPECT_EQ(manager->fishAt(Vec2(400, 300), 0), nullptr);
}

// The last member leads. The others are placed around it at fixed angles and distances from its
// rotation of 50, here 90 degrees at 50 for member 1 and 190 degrees at 80 for member 6, and they
// copy its rotation and heading.
TEST_F(Manager, FlocksFollowTheirLeaderAndLeaveAtTheSides)
{
    std::array<BaseFish*, FishManager::kFlockSize> flock{};
    for (int m = 0; m < FishManager::kFlockSize; ++m) {
        flock[static_cast<size_t>(m)] = addTrace(1, 60 + m);
    }
    BaseFish* leader = flock[FishManager::kFlockSize - 1];
    leader->moveMode = BaseFish::kMoveCarried;
    leader->setRotation(50);
    leader->setPosition(Vec2(600, 300));
    leader->heading = 0.3f;
    for (int m = 0; m < FishManager::kFlockSize - 1; ++m) {
        flock[static_cast<size_t>(m)]->moveMode = BaseFish::kMoveCarried;
        flock[static_cast<size_t>(m)]->variant = 0;
    }
    manager->m_flocks.push_back(flock);
    manager->m_groupType = 6;
    manager->update(kDt);
    const float toRad = 3.14159265f / 180.0f;
    const Vec2 member1 = Vec2(600, 300) + Vec2(std::sin(90 * toRad), std::cos(90 * toRad)) * 50;
    const Vec2 member6 = Vec2(600, 300) + Vec2(std::sin(190 * toRad), std::cos(190 * toRad)) * 80;
    EXPECT_NEAR(flock[1]->getPosition().x, member1.x, 1e-3);
    EXPECT_NEAR(flock[1]->getPosition().y, member1.y, 1e-3);
    EXPECT_NEAR(flock[6]->getPosition().x, member6.x, 1e-3);
    EXPECT_NEAR(flock[6]->getPosition().y, member6.y, 1e-3);
    EXPECT_FLOAT_EQ(flock[8]->getPosition().x, 600);
    EXPECT_FLOAT_EQ(flock[3]->getRotation(), 50);
    EXPECT_FLOAT_EQ(flock[3]->heading, 0.3f);
    // Variant 0 leaves at x 1380 or more; off screen alone does not end a fish of group 6.
    leader->setPosition(Vec2(1380, 300));
    // In group 6, variant 0 members end once the leader is at x 1380 or beyond.
    manager->update(kDt);
    EXPECT_EQ(flock[0]->lifeState, BaseFish::kDead);
    EXPECT_FALSE(flock[0]->isVisible());
}

// Fish drawn headless: a red fish (kind 13, white frame tinted (200, 0, 30)) swims to the right on
// the game's frame step, and the pixels follow it.
TEST_F(Manager, FishSwimOnScreen)
{
    reef::Scene* scene = reef::Scene::create();
    FishManager* sea = FishManager::create();
    ASSERT_NE(sea, nullptr);
    sea->unscheduleUpdate();  // stepped by hand on the frame step, not by the wall clock
    scene->addChild(sea);
    Vec2 points[kPathPoints];
    for (int i = 0; i < kPathPoints; ++i) {
        points[i] = Vec2(30 + 100.0f * static_cast<float>(i), 32);
    }
    BaseFish* fish = sea->addTraceFish(13, points, 1, -1);
    ASSERT_NE(fish, nullptr);
    fish->moveMode = BaseFish::kMoveStraight;
    fish->heading = 0;
    fish->speed = 300;  // 10 points per frame
    fish->pathPos = Vec2(30, 32);
    // The expected colours: opaque red for the tinted fish and fully transparent where nothing is
    // drawn.
    const reef::Color4B red(200, 0, 30, 255), none(0, 0, 0, 0);

    // At 10 points per frame the fish moves from x 30 to 40 after one update and to 60 after
    // three. The pixels checked in front of, behind and above it follow that position.
    sea->update(kDt);
    reef::test::drawFrame(scene);
    EXPECT_EQ(reef::test::pixel(40, 32), red);
    EXPECT_EQ(reef::test::pixel(25, 32), none);
    sea->update(kDt);
    sea->update(kDt);
    reef::test::drawFrame(scene);
    EXPECT_EQ(reef::test::pixel(60, 32), red);
    EXPECT_EQ(reef::test::pixel(45, 32), none);
    EXPECT_EQ(reef::test::pixel(60, 20), none);
}

}  // namespace
