// The scene's catch display: catches that arrive before their fish (shown when the fish appears,
// dropped after 200 frames) and the award tray for big catches.
#include "game/BaseFish.h"
#include "game/CAwardTray.h"
#include "game/CCannon.h"
#include "game/CPlayUI.h"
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
    int trays() const
    {
        int count = 0;
        for (reef::Node* child : scene->m_pPlayUI->getChildren()) {
            count += dynamic_cast<CAwardTray*>(child) != nullptr ? 1 : 0;
        }
        return count;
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

TEST_F(ScenePendingKill, ACatchOfTenThousandOrMoreShowsOneAwardTrayAtATime)
{
    seatAndPlay(2);
    CCannon* cannon = scene->m_pCannons[2];
    spawn(1);
    catchOf(1, 9999);
    EXPECT_EQ(trays(), 0);
    EXPECT_FALSE(cannon->m_bAwardShown);
    spawn(2);
    catchOf(2, 10000);
    EXPECT_EQ(trays(), 1);
    EXPECT_TRUE(cannon->m_bAwardShown);
    reef::Node* tray = nullptr;
    for (reef::Node* child : scene->m_pPlayUI->getChildren()) {
        tray = dynamic_cast<CAwardTray*>(child) != nullptr ? child : tray;
    }
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->getLocalZOrder(), 9);
    spawn(3);
    catchOf(3, 50000);
    EXPECT_EQ(trays(), 1) << "not twice while the cannon's tray is up";
}

}  // namespace
