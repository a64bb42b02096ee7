// Catches that arrive before their fish: shown when the fish appears, dropped after 200 frames.
#include "game/BaseFish.h"
#include "game/FishManager.h"
#include "game/scene/SceneTestSupport.h"

using namespace scene_test;

namespace {

class ScenePendingKill : public SceneFixture {
protected:
    void spawn(int fishId)
    {
        reef::Vec2 points[kPathPoints];
        for (reef::Vec2& p : points) {
            p = reef::Vec2(640, 360);
        }
        scene->m_pFishManager->addServerFish(1, points, fishId);
    }
    void catchOf(int fishId, int64_t amount)
    {
        CMD_S_CatchFish record{};
        record.wChairID = 2;
        record.nFishID[0] = fishId;
        record.lWin[0] = amount;
        deliver(SUB_S_CATCH_FISH, record);
    }
};

TEST_F(ScenePendingKill, ACatchWaitsForItsFishAndOneWhoseFishNeverComesIsDropped)
{
    seatAndPlay(2);
    catchOf(77, 300);
    catchOf(78, 40);
    ASSERT_EQ(scene->m_pendingKills.size(), 2u);
    step(16);
    step(16);
    spawn(77);  // fish 77 joins the live list two frames after its catch
    step(16);
    BaseFish* fish = scene->m_pFishManager->findFish(77);
    ASSERT_NE(fish, nullptr);
    EXPECT_NE(fish->lifeState, BaseFish::kAlive) << "the waiting catch is shown once its fish is there";
    ASSERT_EQ(scene->m_pendingKills.size(), 1u);
    EXPECT_EQ(scene->m_pendingKills.kills().front().fishId, 78);

    for (int frame = 3; frame < PendingKillQueue::kFramesBeforeDropping - 1; ++frame) {
        step(16);
    }
    EXPECT_EQ(scene->m_pendingKills.size(), 1u);
    step(16);  // the 200th frame with a waiting catch
    EXPECT_EQ(scene->m_pendingKills.size(), 0u);
}

}  // namespace
