// Every formation and every fish group the local world's fish table starts on command, over the
// wire to a running game scene: the first scene status ends the notice, each formation waits for
// the background change and lays out both sides with the kinds and ids the table sent, each group
// releases all its fish with the table's kinds and ids and ends, and every end restores the
// manager's pool. The director's clock and the game clock step 100 ms a frame in the test's hand.
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "game/BaseFish.h"
#include "game/FishManager.h"
#include "game/FormationLayouts.h"
#include "game/scene/SceneWorldSupport.h"

using namespace scene_test;

namespace {

constexpr int64_t kStepMs = 100;
constexpr int64_t kMicrosecondsPerMillisecond = 1000;
constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int kShowSteps = 1000;  // 100 s of stepped time: more than any show takes
constexpr int kGroupTypes = 7;
// The fish each group releases in all.
constexpr int kGroupFish[kGroupTypes] = {28, 14, 174, 84, 228, 50, 374};
constexpr int kEscortKind = 2;
constexpr int kEscortMultiple = 4;

// The kinds and ids of a show as the table's log gives them.
struct TableShow {
    std::vector<int32_t> kinds;
    std::vector<int32_t> ids;
};

std::vector<int32_t> numbers(const std::string& list)
{
    std::vector<int32_t> out;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        out.push_back(static_cast<int32_t>(std::stol(item)));
    }
    return out;
}

// The last start of `show` ("formation 3", "group 1") in the world's log; false when there is none.
bool tableShow(const std::string& log, const std::string& show, TableShow& out)
{
    const size_t at = log.rfind("table 1: " + show + " starts:");
    if (at == std::string::npos) {
        return false;
    }
    const std::string line = log.substr(at, log.find('\n', at) - at);
    const size_t kinds = line.find(", kinds ");
    const size_t ids = line.find(", ids ");
    if (kinds == std::string::npos || ids == std::string::npos) {
        return false;
    }
    out.kinds = numbers(line.substr(kinds + 8, ids - kinds - 8));
    out.ids = numbers(line.substr(ids + 6));
    return !out.kinds.empty() && out.kinds.size() == out.ids.size();
}

class SceneWorldShows : public SceneWorld {
protected:
    SceneWorldShows() { traceInterval = "0"; }

    void TearDown() override
    {
        if (!IsSkipped()) {
            reef::Director::getInstance()->setClock({});
        }
        SceneWorld::TearDown();
    }

    // From here on both clocks move only by the test's steps.
    void stepClocks()
    {
        const int64_t gameBase = GameClock::nowMs();
        const int64_t dayBase = std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
        GameClock::setSource([this, gameBase] { return gameBase + steppedMs; });
        reef::Director::getInstance()->setClock([this, dayBase](reef::Director::TimeOfDay* out) {
            const int64_t us = dayBase + steppedMs * kMicrosecondsPerMillisecond;
            out->seconds = us / kMicrosecondsPerSecond;
            out->microseconds = static_cast<int32_t>(us % kMicrosecondsPerSecond);
            return true;
        });
    }

    // Frames each kStepMs later until `done`; false after kShowSteps.
    bool steps(const std::function<bool()>& done)
    {
        for (int i = 0; i < kShowSteps; ++i) {
            if (done()) {
                return true;
            }
            steppedMs += kStepMs;
            reef::test::drawFrame();
        }
        return done();
    }

    void killAll()
    {
        for (const reef::Vector<BaseFish*>* list : {&manager()->m_formationFish, &manager()->m_liveFish}) {
            for (BaseFish* fish : *list) {
                if (fish->lifeState == BaseFish::kAlive) {
                    fish->lifeState = BaseFish::kDead;
                }
            }
        }
    }

    // The manager as a fresh one has it: only its dead placeholders, no show fish, no flocks.
    void expectPoolRestored()
    {
        EXPECT_EQ(manager()->m_formationFish.size(), 0);
        EXPECT_EQ(manager()->m_liveFish.size(), FishManager::kPoolSize);
        for (BaseFish* fish : manager()->m_liveFish) {
            EXPECT_EQ(fish->lifeState, BaseFish::kDead);
            EXPECT_EQ(fish->fishId, -1);
        }
        EXPECT_TRUE(manager()->m_flocks.empty());
    }

    // The side's fish, the last fishPerSide of the formation list, in the layout's place order.
    void expectSide(int type, int side, const TableShow& show)
    {
        const reef::Vector<BaseFish*>& list = manager()->m_formationFish;
        const std::vector<FormationPlace>& places = FormationLayouts::places(type);
        ASSERT_GE(list.size(), static_cast<ssize_t>(places.size()));
        const ssize_t first = list.size() - static_cast<ssize_t>(places.size());
        const size_t half = show.ids.size() / 2;
        for (size_t i = 0; i < places.size(); ++i) {
            const size_t slot = static_cast<size_t>(places[i].slot);
            const BaseFish* fish = list.at(first + static_cast<ssize_t>(i));
            // Side 1 is the second half of the table's fish; its kinds repeat the first half's.
            const size_t index = side == 0 ? slot : half + slot;
            ASSERT_LT(index, show.ids.size());
            EXPECT_EQ(fish->fishId, show.ids[index]) << "place " << i;
            EXPECT_EQ(fish->kind, show.kinds[index]) << "place " << i;
        }
    }

    FishManager* manager() const { return scene->m_pFishManager; }

    int64_t steppedMs = 0;
};

TEST_F(SceneWorldShows, EveryFormationAndGroupTheTableStartsRunsInTheScene)
{
    seatScene(false);
    // No fish yet: the notice runs until the first scene status.
    EXPECT_TRUE(scene->m_bSceneSwitching);
    stepClocks();

    for (int type = 0; type < FormationLayouts::kTypeCount; ++type) {
        const std::string show = "formation " + std::to_string(type);
        SCOPED_TRACE(show);
        command(show);
        // The table reads its control file every 0.1 s: frames in real time until the record is in.
        ASSERT_TRUE(frames([&] { return manager()->m_formationState == 0 && BackgroundSwitchState == 1; }))
            << world.log();
        EXPECT_FALSE(scene->m_bSceneSwitching);
        TableShow sent;
        ASSERT_TRUE(tableShow(world.log(), show, sent)) << world.log();
        const size_t perSide = FormationLayouts::fishPerSide(type);
        ASSERT_TRUE(steps([&] { return manager()->m_sideBuilt[0]; }));
        EXPECT_EQ(BackgroundSwitchState, -1);  // the timeline waited for the background change
        EXPECT_EQ(manager()->m_formationFish.size(), static_cast<ssize_t>(perSide));
        expectSide(type, 0, sent);
        ASSERT_TRUE(steps([&] { return manager()->m_sideBuilt[1]; }));
        expectSide(type, 1, sent);
        killAll();
        ASSERT_TRUE(steps([&] { return manager()->m_formationState == -2; }));
        expectPoolRestored();
    }

    for (int type = 0; type < kGroupTypes; ++type) {
        const std::string show = "group " + std::to_string(type);
        SCOPED_TRACE(show);
        command(show);
        ASSERT_TRUE(frames([&] { return manager()->m_formationState == 1 && manager()->m_groupType == type; }))
            << world.log();
        TableShow sent;
        ASSERT_TRUE(tableShow(world.log(), show, sent)) << world.log();
        std::map<int32_t, int32_t> kindOf;
        for (size_t i = 0; i < sent.ids.size(); ++i) {
            kindOf[sent.ids[i]] = sent.kinds[i];
        }
        // Every fish the group releases is one the table sent, of the kind it sent; each is caught
        // at once so that the group ends on its own pacing.
        std::set<int32_t> released;
        ASSERT_TRUE(steps([&] {
            for (const reef::Vector<BaseFish*>* list : {&manager()->m_formationFish, &manager()->m_liveFish}) {
                for (BaseFish* fish : *list) {
                    // (A flock's leader, id -1, is no fish of the table's.)
                    if (fish->lifeState == BaseFish::kAlive && fish->fishId > 0 &&
                        released.insert(fish->fishId).second) {
                        const auto kind = kindOf.find(fish->fishId);
                        // Group 2's escorts count as small fish whatever kind they were made from.
                        const bool escort = type == 2 && fish->kind == kEscortKind && fish->multiple == kEscortMultiple;
                        EXPECT_TRUE(kind != kindOf.end() && (kind->second == fish->kind || escort)) << "fish " << fish->fishId;
                    }
                }
            }
            killAll();
            return manager()->m_formationState == -1;
        }));
        EXPECT_EQ(released.size(), static_cast<size_t>(kGroupFish[type]));
        expectPoolRestored();
    }
}

}  // namespace
