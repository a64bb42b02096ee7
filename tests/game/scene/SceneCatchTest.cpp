// The scene's catch display: coins flying to the catching cannon, award trays for catches and sweeps,
// sweep lines, a bomb clearing the sea with and without the shake, the particle burst, catches that
// arrive before their fish, the sunflower ring and the catch match's ranks and rewards.
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "2d/LabelAtlas.h"
#include "2d/SpriteBatchNode.h"
#include "armature/AnimationData.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "armature/MovementData.h"
#include "base/Scheduler.h"
#include "game/BaseFish.h"
#include "game/CAwardTray.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/CPlayUI.h"
#include "game/CShake.h"
#include "game/FishManager.h"
#include "game/SoundSettings.h"
#include "game/scene/CatchTestSupport.h"
#include "game/scene/SceneTestSupport.h"
#include "handle/HudNodes.h"
#include "support/WhiteFrames.h"

using namespace scene_test;

namespace {

class SceneCatch : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Frame names for coin codes 0 to 4, the same range of values m_coinDigits holds in the
        // cases below.
        std::vector<std::string> coins;
        for (int code = 0; code <= 4; ++code) {
            coins.push_back("gold" + std::to_string(code) + " (1).png");
        }
        sheet = reef::test::addWhiteFrames(coins);
        ASSERT_NE(sheet, nullptr);
    }

    void TearDown() override
    {
        // The global shake and catch-match switches are cleared before the base teardown, so no
        // later test starts with a match or shake still on.
        ShakeScreenEnabled = false;
        CatchMatchClosing = false;
        CatchMatchRunning = false;
        SceneFixture::TearDown();
        REEF_SAFE_RELEASE(sheet);
    }

    // Seats the own chair and gives the scene the coin and line batches its pack would give it.
    void play(int ownChair, std::initializer_list<int> occupied = {})
    {
        seatAndPlay(ownChair, occupied);
        // The coin and line batches share the white sheet and sit at z-order 2. coins() and the
        // line checks count their children, so play() must run before either is used.
        for (reef::SpriteBatchNode** batch : {&scene->m_pCoinBatch, &scene->m_pLineBatch}) {
            *batch = reef::SpriteBatchNode::createWithTexture(sheet, 29);
            scene->addChild(*batch, 2);
        }
    }

    BaseFish* spawn(int fishId, int kind = 1, reef::Vec2 at = reef::Vec2(640, 360), int multiple = 2)
    {
        // Every path point is the same spot, so the path never moves the fish away from `at`.
        reef::Vec2 points[kPathPoints];
        for (reef::Vec2& p : points) {
            p = at;
        }
        scene->m_pFishManager->addServerFish(kind, points, fishId);
        BaseFish* fish = scene->m_pFishManager->findFish(fishId);
        // findFish returns null when no fish with that id is found. Callers that need the fish
        // assert on the result.
        if (fish != nullptr) {
            fish->setPosition(at);
            fish->multiple = multiple;
        }
        return fish;
    }

    std::vector<CAwardTray*> trays() const { return awardTrays(scene->m_pPlayUI); }


    size_t coins() const { return scene->m_pCoinBatch->getChildrenCount(); }

    void catchOf(int fishId, int64_t amount, int chair = 2, int shot = 1)
    {
        deliver(SUB_S_CATCH_FISH, catchRecord(chair, fishId, amount, shot));
    }

    void sweepOf(int sweeper, const std::vector<int>& victims, int64_t total, int shot, int chair = 2)
    {
        CMD_S_CatchSweepFishResult record{};
        record.wChairID = static_cast<uint16_t>(chair);
        record.nFishID = sweeper;
        record.lTotalWin = total;
        // nCount comes from the victim list's size, so an empty list sends a sweep with no
        // victims, as the bomb test does.
        record.nCount = static_cast<int32_t>(victims.size());
        for (size_t i = 0; i < victims.size(); ++i) {
            record.nFishIDs[i] = victims[i];
        }
        record.nMultiple = shot;
        deliver(SUB_S_CATCH_SWEEP_FISH_RESULT, record);
    }

    // The particle armature with its two movements, as the pack's armature file would register it.
    static void registerParticleArmature()
    {
        // The burst needs an animation named "NewAnimation" with movements "1" and "6". Each lasts
        // 6 frames and does not loop, so the burst ends and can remove itself.
        auto* animation = armature::AnimationData::create();
        animation->name = "NewAnimation";
        for (const char* name : {"1", "6"}) {
            auto* movement = armature::MovementData::create();
            movement->name = name;
            movement->duration = 6;
            movement->loop = false;
            animation->addMovement(movement);
        }
        armature::ArmatureDataManager::getInstance()->addAnimationData("NewAnimation", animation);
    }

    std::vector<armature::Armature*> particles() const
    {
        std::vector<armature::Armature*> found;
        // Only the scene's direct children are searched, so an armature nested deeper is not
        // counted.
        for (reef::Node* child : scene->getChildren()) {
            if (auto* a = dynamic_cast<armature::Armature*>(child)) {
                found.push_back(a);
            }
        }
        return found;
    }

    reef::Texture2D* sheet = nullptr;
};

TEST_F(SceneCatch, ACatchWaitsForItsFishAndOneWhoseFishNeverComesIsDropped)
{
    play(2);
    catchOf(77, 300);
    catchOf(78, 40);
    // Neither fish exists yet, so both catches wait in the pending queue instead of being shown.
    ASSERT_EQ(scene->m_pendingKills.size(), 2u);
    step(16);
    step(16);
    BaseFish* fish = spawn(77);  // fish 77 joins the live list two frames after its catch
    ASSERT_NE(fish, nullptr);
    step(16);
    // The catch is resolved on the first frame after fish 77 joins the live list.
    EXPECT_NE(fish->lifeState, BaseFish::kAlive) << "the waiting catch is shown once its fish is there";
    EXPECT_GT(coins(), 0u) << "and its coins fly";
    ASSERT_EQ(scene->m_pendingKills.size(), 1u);
    EXPECT_EQ(scene->m_pendingKills.kills().front().fishId, 78);

    // Three frames have already run with catch 78 waiting. The loop brings the count to
    // kFramesBeforeDropping - 1, where the catch is still kept.
    for (int frame = 3; frame < PendingKillQueue::kFramesBeforeDropping - 1; ++frame) {
        step(16);
    }
    EXPECT_EQ(scene->m_pendingKills.size(), 1u);
    step(16);  // the 200th frame with a waiting catch
    EXPECT_EQ(scene->m_pendingKills.size(), 0u);
}

TEST_F(SceneCatch, CoinsSplitByTheCoinCodesAndLandByTurnsBesideTheCatchingCannon)
{
    play(2, {0, 2});
    CCannon* cannon = scene->m_pCannons[2];
    struct Case {
        int64_t amount;
        std::deque<int> codes;
    };
    const std::vector<Case> cases = {
        {57, {0, 0, 2, 3, 4, 4}},
        {500, std::deque<int>(10, 4)},
        {219, {0, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {2, {0, 0}},
    };
    int fishId = 100;
    int landing = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const size_t before = coins();
        spawn(++fishId, 1, reef::Vec2(400, 400));
        catchOf(fishId, c.amount);
        // m_coinDigits holds the split of the latest catch only, compared code by code in order.
        EXPECT_EQ(scene->m_coinDigits, c.codes);
        ASSERT_EQ(coins(), before + c.codes.size());
        // Each catch moves the cannon's landing index on by one, wrapping after 4: 1, 2, 3, 0,
        // then 1 again.
        landing = (landing + 1) % 4;
        EXPECT_EQ(cannon->m_coinIndex, landing);
        // Chair 2 sits at the near side: the coins line up rightwards from the fish, unscaled yet.
        auto* first = dynamic_cast<reef::Sprite*>(scene->m_pCoinBatch->getChildren().at(static_cast<ssize_t>(before)));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getPosition(), reef::Vec2(400, 400));
        EXPECT_EQ(first->getScale(), 0.0f);
        EXPECT_FALSE(first->isFlippedX());
    }
    // A far-side cannon (rotation 180) lines its coins up leftwards, turned with it.
    spawn(200, 1, reef::Vec2(400, 400));
    const size_t before = coins();
    // Chair 0 is a far-side cannon. The catch of 2 gives two coins, the same as the {2, {0, 0}}
    // case above.
    catchOf(200, 2, 0);
    ASSERT_EQ(coins(), before + 2);
    auto* second = dynamic_cast<reef::Sprite*>(scene->m_pCoinBatch->getChildren().at(static_cast<ssize_t>(before) + 1));
    EXPECT_EQ(second->getPosition(), reef::Vec2(400 - 20, 400)) << "one coin width to the left";
    EXPECT_FLOAT_EQ(second->getRotation(), 180.0f);

    // Landing spots go 1, 2, 3, 0 below a near-side cannon's base.
    cannon->m_coinIndex = 0;
    const reef::Vec2 base = cannon->m_basePos;
    // Each coinTarget call advances m_coinIndex before choosing a spot. Starting from 0, the four
    // calls give index 1 at (-40, -100), 2 at (100, -100), 3 at (40, -100) and 0 at (-100, -100)
    // from the base.
    EXPECT_EQ(scene->coinTarget(cannon), base + reef::Vec2(-40, -100));
    EXPECT_EQ(scene->coinTarget(cannon), base + reef::Vec2(100, -100));
    EXPECT_EQ(scene->coinTarget(cannon), base + reef::Vec2(40, -100));
    EXPECT_EQ(scene->coinTarget(cannon), base + reef::Vec2(-100, -100));

    // Coins land and go: the batch is empty once every flight is over.
    reef::Director::getInstance()->getScheduler()->update(0.7f);
    reef::Director::getInstance()->getScheduler()->update(10.0f);
    reef::Director::getInstance()->getScheduler()->update(0.1f);
    EXPECT_EQ(coins(), 0u);
}

TEST_F(SceneCatch, CatchesOfMultipleKindsShowTheFishMultipleTimesTheShotsAndJoinTheWinQueue)
{
    play(2);
    CCannon* cannon = scene->m_pCannons[2];
    // Kind 25 is a multiple kind, with fish multiple 4.
    BaseFish* fish = spawn(5, 25, reef::Vec2(500, 300), 4);
    ASSERT_NE(fish, nullptr);
    // The catch's shot multiple is 10, and the reported amount is 7777.
    catchOf(5, 7777, 2, 10);
    // 4 x 10 = 40 is two coins of 20; the win queue takes the reported amount.
    EXPECT_EQ(scene->m_coinDigits, std::deque<int>({4, 4}));
    ASSERT_FALSE(cannon->m_winQueue.empty());
    EXPECT_EQ(cannon->m_winQueue.back(), 7777);
    // The energy comes straight from the record, which catchRecord sets to 0.5.
    EXPECT_FLOAT_EQ(cannon->m_energy, 0.5f);
    EXPECT_NE(fish->lifeState, BaseFish::kAlive);

    // A fish the own sweep request reported does not add to the win queue.
    BaseFish* reported = spawn(6);
    // reported = 1 marks a fish named in the own sweep request, so its catch is not queued again.
    reported->reported = 1;
    const size_t queued = cannon->m_winQueue.size();
    catchOf(6, 30);
    EXPECT_EQ(cannon->m_winQueue.size(), queued);

    // A win beyond the 32-bit displays shows as the largest they hold, not wrapped around.
    spawn(7);
    // 5000000000 is above the 32-bit maximum, and it also passes the 10000 tray threshold, so both
    // the win queue and the tray are checked.
    catchOf(7, 5000000000LL);
    EXPECT_EQ(cannon->m_winQueue.back(), 2147483647);
    ASSERT_EQ(trays().size(), 1u);
    EXPECT_EQ(trayAmount(trays()[0]), "2147483647");
}

TEST_F(SceneCatch, DuringAFormationCatchesComeFromTheFormationListAndShowTheReportedAmount)
{
    play(2);
    FishManager* fish = scene->m_pFishManager;
    // Formation state 1 routes catches to the formation list.
    fish->m_formationState = 1;
    BaseFish* shown = fish->addFormationFish(25, reef::Vec2(500, 300), 90, reef::Vec2(900, 300), 0, 100.0f);
    ASSERT_NE(shown, nullptr);
    shown->multiple = 4;
    // With the formation multiple 4 and shot 10, a multiple-kind catch would give 40. The split of
    // 57 shows that the reported amount is used instead.
    catchOf(90, 57, 2, 10);
    EXPECT_EQ(scene->m_coinDigits, std::deque<int>({0, 0, 2, 3, 4, 4})) << "the amount, not 4 x 10";
    EXPECT_NE(shown->lifeState, BaseFish::kAlive);
    catchOf(91, 57);
    EXPECT_EQ(scene->m_pendingKills.size(), 0u) << "a formation catch does not wait for its fish";

    // Groups 4 to 6 swim in the live list even while the formation state says otherwise.
    fish->m_groupType = 5;
    // Group type 5 lies in the 4-to-6 range, so this fish goes to the live list. Its catch uses 4
    // × 10 = 40 again, as two coins of code 4.
    BaseFish* live = spawn(92, 25, reef::Vec2(500, 300), 4);
    catchOf(92, 57, 2, 10);
    EXPECT_EQ(scene->m_coinDigits, std::deque<int>({4, 4}));
    EXPECT_NE(live->lifeState, BaseFish::kAlive);
}

TEST_F(SceneCatch, AwardTraysShowForCatchesFromTenThousandAndSweepsAboveIt)
{
    play(2);
    CCannon* cannon = scene->m_pCannons[2];
    spawn(1);
    catchOf(1, 9999);
    EXPECT_TRUE(trays().empty());
    spawn(2);
    // 9999 showed no tray and 10000 shows one, so the catch threshold includes 10000 itself.
    catchOf(2, 10000);
    ASSERT_EQ(trays().size(), 1u);
    EXPECT_EQ(trays()[0]->getLocalZOrder(), 9);
    EXPECT_EQ(trayAmount(trays()[0]), "10000");
    spawn(3);
    catchOf(3, 50000);
    EXPECT_EQ(trays().size(), 1u) << "not twice while the cannon's tray is up";

    // Sweeps count multiples times the shot's multiple: 50 x (100 + 100) = 10000 shows none.
    for (int frame = 0; frame < CCannon::kAwardUpdates + 1; ++frame) {
        // Running one update past kAwardUpdates lets the cannon drop its award flag. The tray node
        // itself is then removed by hand, so trays() starts empty.
        cannon->update(0.016f);
    }
    ASSERT_FALSE(cannon->m_bAwardShown);
    trays()[0]->removeFromParent();
    spawn(10, 16, reef::Vec2(300, 300), 100);
    spawn(11, 1, reef::Vec2(500, 300), 100);
    // Sweeper 10 and victim 11 each have multiple 100, so (100 + 100) × 50 = 10000. That is not
    // above the sweep threshold, unlike a catch of exactly 10000.
    sweepOf(10, {11}, 500, 50);  // a total under 10000: the sweeping fish's own catch shows none
    EXPECT_TRUE(trays().empty());
    spawn(20, 16, reef::Vec2(300, 300), 100);
    spawn(21, 1, reef::Vec2(500, 300), 100);
    spawn(22, 1, reef::Vec2(600, 300), 1);
    // The multiples sum to 100 + 100 + 1 = 201, and 201 × 50 = 10050 is above 10000, so a tray
    // shows. Victim 999 has no fish and adds nothing.
    sweepOf(20, {21, 22, 999}, 500, 50);  // 999 is nowhere: skipped
    ASSERT_EQ(trays().size(), 1u);
    EXPECT_EQ(trayAmount(trays()[0]), "10050");
}

TEST_F(SceneCatch, SweepsDrawLinesFromTheirVictimsTintedForTheSmallFishSweep)
{
    play(2);
    BaseFish* sweeper = spawn(30, 16, reef::Vec2(300, 300), 5);
    spawn(31, 1, reef::Vec2(300, 500), 1);
    spawn(32, 2, reef::Vec2(600, 300), 1);
    sweepOf(30, {31, 32}, 60, 10);
    ASSERT_EQ(scene->m_pLineBatch->getChildrenCount(), 2u);
    auto* line = dynamic_cast<reef::Sprite*>(scene->m_pLineBatch->getChildren().at(0));
    ASSERT_NE(line, nullptr);
    // Each line starts at its victim. Victim 31 sits 200 points straight above the sweeper at
    // (300, 300).
    EXPECT_EQ(line->getPosition(), reef::Vec2(300, 500));
    EXPECT_FLOAT_EQ(line->getRotation(), 180.0f) << "pointing from the victim down to the sweeper";
    // The line's height is the victim-to-sweeper distance: (300, 500) to (300, 300) gives 200.
    EXPECT_FLOAT_EQ(line->getTextureRect().size.height, 200.0f);
    // Sweeper kind 16 tints its lines this green.
    EXPECT_EQ(line->getColor(), reef::Color3B(0, 255, 64));
    EXPECT_NE(sweeper->lifeState, BaseFish::kAlive);

    // A multiple-kind sweeper draws untinted lines; an ordinary one none.
    spawn(40, 24, reef::Vec2(300, 300), 5);
    spawn(41, 1, reef::Vec2(400, 300), 1);
    sweepOf(40, {41}, 60, 10);
    ASSERT_EQ(scene->m_pLineBatch->getChildrenCount(), 3u);
    auto* plain = dynamic_cast<reef::Sprite*>(scene->m_pLineBatch->getChildren().at(2));
    EXPECT_EQ(plain->getColor(), reef::Color3B::WHITE);
    // Sweeper kind 3 is neither the tinted nor the multiple kind, so the count stays at 3.
    spawn(50, 3, reef::Vec2(300, 300), 5);
    spawn(51, 1, reef::Vec2(400, 300), 1);
    sweepOf(50, {51}, 60, 10);
    EXPECT_EQ(scene->m_pLineBatch->getChildrenCount(), 3u);
    for (float dt : {0.1f, 0.3f, 0.3f}) {  // an action's first step only starts it
        reef::Director::getInstance()->getScheduler()->update(dt);
    }
    EXPECT_EQ(scene->m_pLineBatch->getChildrenCount(), 0u) << "lines go after half a second";
}

TEST_F(SceneCatch, ABombClearsTheScreenBurstsAndShakesTheSeaOnlyWithTheShakeSwitchOn)
{
    for (bool shake : {false, true}) {
        SCOPED_TRACE(shake);
        if (shake) {
            // TearDown and SetUp are called directly so the shake round gets its own scene and
            // sheet.
            TearDown();  // a fresh scene for the second round
            SetUp();
        }
        play(2);
        // The armature data is registered again in each round, after the fixture has been rebuilt.
        registerParticleArmature();
        ShakeScreenEnabled = shake;
        // The background is the scene child with tag 0. Its position before the bomb is kept so
        // that any shake movement can be seen.
        reef::Node* background = scene->getChildByTag(0);
        ASSERT_NE(background, nullptr);
        const reef::Vec2 rest = background->getPosition();
        BaseFish* bomb = spawn(60, 17, reef::Vec2(640, 360), 10);
        BaseFish* near = spawn(61, 1, reef::Vec2(100, 100), 2);
        // x = -500 is off the screen, so this fish is outside the bomb's reach.
        BaseFish* gone = spawn(62, 1, reef::Vec2(-500, 100), 2);
        // Sweeper kind 17 with no victims is the bomb. It clears the on-screen fish itself.
        sweepOf(60, {}, 500, 10);
        EXPECT_NE(bomb->lifeState, BaseFish::kAlive);
        EXPECT_NE(near->lifeState, BaseFish::kAlive) << "every living fish on the screen goes with the bomb";
        EXPECT_EQ(gone->lifeState, BaseFish::kAlive) << "a fish off the screen stays";
        bool moved = false;
        // Five updates of 0.05 s. Any position change during them counts as a shake.
        for (int i = 0; i < 5; ++i) {
            reef::Director::getInstance()->getScheduler()->update(0.05f);
            moved = moved || background->getPosition() != rest;
        }
        EXPECT_EQ(moved, shake) << "the background shakes only with the switch on";
        const std::vector<armature::Armature*> bursts = particles();
        ASSERT_EQ(bursts.size(), 1u) << "the burst plays either way";
        EXPECT_EQ(bursts[0]->getPosition(), reef::Vec2(640, 360));
        EXPECT_FLOAT_EQ(bursts[0]->getScale(), 2.0f);
        EXPECT_EQ(bursts[0]->getLocalZOrder(), 3);
        EXPECT_EQ(bursts[0]->getAnimation()->getCurrentMovementID(), "1");
        EXPECT_FLOAT_EQ(bursts[0]->getAnimation()->getSpeedScale(), 0.6f);
        // The burst removes itself once its movement has played.
        for (int i = 0; i < 60 && !particles().empty(); ++i) {
            // At most 60 updates of 0.05 s, so the loop ends even if the burst never removes
            // itself.
            reef::Director::getInstance()->getScheduler()->update(0.05f);
        }
        EXPECT_TRUE(particles().empty());
    }
}

TEST_F(SceneCatch, ASunflowerBurstRingsOutFromItsFish)
{
    play(2, {1, 2});
    CCannon* cannon = scene->m_pCannons[1];
    cannon->m_multiple = 7;
    spawn(70, 1, reef::Vec2(500, 400));
    const int inFlight = cannon->m_inFlight;
    // The braces give a burst of eight bullets from fish 70 for chair 1, as the checks below bear
    // out.
    CMD_S_BulletBurst burst{8, 70, 1};
    deliver(SUB_S_BULLET_BURST, burst);
    std::vector<CBullet*> ring;
    for (int slot = 0; slot < CCannon::kBulletSlots; ++slot) {
        CBullet* b = cannon->m_bullets[slot];
        if (b->m_state == CBullet::kFlying) {
            // Every burst bullet sits in slot 20 or above.
            EXPECT_GE(slot, 20);
            ring.push_back(b);
        }
    }
    ASSERT_EQ(ring.size(), 8u);
    for (size_t i = 0; i < ring.size(); ++i) {
        EXPECT_EQ(ring[i]->m_visualKind, CBullet::kSunflowerKind);
        EXPECT_EQ(ring[i]->m_fireKind, CBullet::kSunflowerKind);
        EXPECT_EQ(ring[i]->m_multiple, 7);
        EXPECT_EQ(ring[i]->m_bulletId, 0);
        EXPECT_EQ(ring[i]->m_reportChair, kNoReportChair);
        // Eight bullets spread evenly round 360 degrees, 45 degrees apart, all starting at the
        // fish's position.
        EXPECT_FLOAT_EQ(ring[i]->getRotation(), 45.0f * static_cast<float>(i));
        EXPECT_EQ(ring[i]->getPosition(), reef::Vec2(500, 400));
    }
    EXPECT_EQ(cannon->m_inFlight, inFlight) << "a burst is no shot in flight";
    // Fish 9999 does not exist, so this burst adds no bullets.
    CMD_S_BulletBurst unknown{8, 9999, 1};
    deliver(SUB_S_BULLET_BURST, unknown);
    int flying = 0;
    for (CBullet* b : cannon->m_bullets) {
        flying += b->m_state == CBullet::kFlying ? 1 : 0;
    }
    EXPECT_EQ(flying, 8) << "a burst from a fish that is not there is ignored";
}

TEST_F(SceneCatch, TheCatchMatchPaysItsRanksOnceAndTheEventAwardsShowTheWins)
{
    play(2, {0, 1, 2});
    scene->m_pFishManager->m_matchState = 0;
    CMD_S_CatchMatchResult result{};
    // Each chair's rank and reward are read together. Chair 0 has rank 2 with 100, chair 1 rank 3
    // with 0, and chair 2 rank 0 with 300.
    const int32_t ranks[4] = {2, 3, 0, 1};  // chair 3 is empty: its rank shows nothing
    const int32_t rewards[4] = {100, 0, 300, 200};
    for (int c = 0; c < 4; ++c) {
        result.nRank[c] = ranks[c];
        result.nReward[c] = rewards[c];
    }
    // The result is only stored when it arrives. The scores are read afterwards as the baseline
    // for the payout.
    deliver(SUB_S_CATCH_MATCH_RESULT, result);
    int64_t before[4];
    for (int c = 0; c < 4; ++c) {
        before[c] = scene->m_pCannons[c]->m_score;
    }
    step(16);
    EXPECT_EQ(coins(), 0u) << "nothing until the match closes";
    // The ranks are paid on the first frame with CatchMatchClosing set.
    CatchMatchClosing = true;
    step(16);
    EXPECT_EQ(scene->m_pCannons[0]->m_score, before[0] + 100);
    EXPECT_EQ(scene->m_pCannons[1]->m_score, before[1]) << "rank 3 shows without a reward";
    EXPECT_EQ(scene->m_pCannons[2]->m_score, before[2] + 300);
    EXPECT_EQ(scene->m_pCannons[3]->m_score, before[3]);
    EXPECT_TRUE(scene->m_pCannons[0]->m_bRankShown);
    EXPECT_TRUE(scene->m_pCannons[1]->m_bRankShown);
    EXPECT_FALSE(scene->m_pCannons[3]->m_bRankShown);
    // 10000 in coins of 20 for each paid rank, 30 at most each.
    EXPECT_EQ(coins(), 60u);
    // A match result state of -1 marks the result as paid, which keeps the next frame from paying
    // it again.
    EXPECT_EQ(scene->m_pFishManager->m_matchResultState, -1);
    step(16);
    EXPECT_EQ(scene->m_pCannons[2]->m_score, before[2] + 300) << "the result pays once";

    // Catch-match fish add to the cannon's match win; the wins show once the match fish are gone.
    spawn(80, 32, reef::Vec2(300, 300));
    // Kind 32 is the catch-match kind, so its catches add to m_matchWin: 1500 + 500 = 2000.
    spawn(81, 32, reef::Vec2(340, 300));
    catchOf(80, 1500);
    catchOf(81, 500);
    EXPECT_EQ(scene->m_pCannons[2]->m_matchWin, 2000);
    // The match wins are shown only with the match running and m_matchFishGone set. The frame then
    // clears that flag and shows one tray with the sum.
    CatchMatchRunning = true;
    scene->m_pFishManager->m_matchFishGone = true;
    step(16);
    CatchMatchRunning = false;
    EXPECT_FALSE(scene->m_pFishManager->m_matchFishGone);
    ASSERT_EQ(trays().size(), 1u);
    EXPECT_EQ(trayAmount(trays()[0]), "2000");
}

TEST_F(SceneCatch, ScoreChangesHoldAtTheEndsOfTheRangeForCatchesSweepsExchangesThePlayerListAndTheMatchWin)
{
    // Each score change below is checked at both ends of int64_t.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    play(2, {0, 2});
    CCannon* own = scene->m_pCannons[2];
    // The player list seats every chair with 1000.
    ASSERT_EQ(own->m_score, 1000);

    // No fish 90 exists, yet the own score still takes the win: 1000 + kMax is held at kMax.
    catchOf(90, kMax);
    EXPECT_EQ(own->m_score, kMax) << "a catch of the largest win on 1000 holds at the top";

    // seat() puts both chairs back at 1000 before the sweep is checked.
    seat({0, 2}, 1000);
    sweepOf(91, {92, 93}, kMax, 1);
    EXPECT_EQ(own->m_score, kMax) << "a sweep of the largest total on 1000 holds at the top";

    auto exchange = [&](int chair, int64_t change) {
        CMD_S_ExchangeFishScore record{};
        record.wChairID = static_cast<uint16_t>(chair);
        record.lScoreChange = change;
        deliver(SUB_S_EXCHANGE_FISHSCORE, record);
    };
    seat({0, 2}, 1000);
    // A score below 0 reads 0 on the gold label, at once and after a frame: the digit strip has no
    // minus sign, so its magnitude would read as a gain.
    auto* gold = dynamic_cast<reef::LabelAtlas*>(HudNodes[CPlayUI::kOwnGoldNode]);
    ASSERT_NE(gold, nullptr);
    // 1000 - 2000 = -1000. The score keeps the negative value, while the label shows 0.
    exchange(2, -2000);
    EXPECT_EQ(own->m_score, -1000);
    EXPECT_EQ(gold->getString(), "0");
    // -1000 + kMin would go past the bottom, so the score holds at kMin. ChairScore takes the same
    // value.
    exchange(2, kMin);
    EXPECT_EQ(own->m_score, kMin) << "an exchange of the smallest change below 0 holds at the bottom";
    EXPECT_EQ(ChairScore[2], kMin);
    EXPECT_EQ(gold->getString(), "0");
    step(40);
    EXPECT_EQ(gold->getString(), "0");
    // 1000 + kMax holds at kMax, and a second kMax leaves it there.
    exchange(0, kMax);
    exchange(0, kMax);
    EXPECT_EQ(scene->m_pCannons[0]->m_score, kMax) << "two exchanges of the largest change hold at the top";

    // The player list takes its scores as they come (a negative one as 0); a catch on the largest
    // holds there.
    CMD_S_UserShowInfo info{};
    // Only seats 0 and 2 are marked used. Chair 0 is given kMin and chair 2 kMax.
    info.cbSeatUsed[0] = info.cbSeatUsed[2] = 1;
    info.lScore[0] = kMin;
    info.lScore[2] = kMax;
    deliver(SUB_S_USER_SHOW_INFO, info);
    // The negative list score is taken as 0 rather than held at kMin.
    EXPECT_EQ(scene->m_pCannons[0]->m_score, 0);
    EXPECT_EQ(own->m_score, kMax);
    // No fish 94 exists. The catch of 5 on kMax holds at kMax.
    catchOf(94, 5);
    EXPECT_EQ(own->m_score, kMax);
    EXPECT_EQ(ChairScore[2], kMax);

    // The catch match's win sum, kept in 32 bits, holds at its top: two match fish of the largest
    // win (the smallest never comes: a catch's slots below 1 are not read).
    constexpr int kMatchKind = 32;
    for (int fishId : {95, 96}) {
        spawn(fishId, kMatchKind);
        catchOf(fishId, kMax);
    }
    // Two kMax wins sum past the 32-bit maximum, so m_matchWin stays at int32_t's maximum, while
    // the 64-bit score holds at kMax.
    EXPECT_EQ(own->m_matchWin, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(own->m_score, kMax);
}

TEST_F(SceneCatch, AnExchangeAddsItsChangeToTheScoreAndANegativeChangeSubtracts)
{
    play(2, {0, 2});
    struct Case {
        int chair;
        int64_t change;
        int64_t expected;
    };
    // Each chair starts from the player list's 1000.
    const Case cases[] = {{2, 250, 1250}, {2, -300, 950}, {0, 40, 1040}, {0, -1040, 0}};
    // The cases run in order on the same scene, so each change builds on the previous one for that
    // chair: chair 2 gives 1250 and then 950, chair 0 gives 1040 and then 0.
    for (const Case& c : cases) {
        CMD_S_ExchangeFishScore record{};
        record.wChairID = static_cast<uint16_t>(c.chair);
        record.lScoreChange = c.change;
        // lGold is copied unchanged into m_userGold, whatever the score change.
        record.lGold = 77;
        deliver(SUB_S_EXCHANGE_FISHSCORE, record);
        EXPECT_EQ(scene->m_pCannons[c.chair]->m_score, c.expected) << "chair " << c.chair << " change " << c.change;
        EXPECT_EQ(ChairScore[c.chair], c.expected);
        EXPECT_EQ(scene->m_userGold[c.chair], 77);
    }
    auto* gold = dynamic_cast<reef::LabelAtlas*>(HudNodes[CPlayUI::kOwnGoldNode]);
    ASSERT_NE(gold, nullptr);
    // The own chair is 2, and its last score is 950.
    EXPECT_EQ(gold->getString(), "950") << "the own gold label shows the own chair's score";
}

TEST_F(SceneCatch, LeavingInTheCatchMatchsLastFramesLeavesTheNextGameTakingThePlayerListsScores)
{
    play(2, {2});
    scene->m_pFishManager->m_matchState = 0;
    CatchMatchRunning = true;
    CatchMatchClosing = true;  // the match's last frames
    // leaveGame does not finish at once. The clock is moved on by kLeaveDelayMs, and leaveTick is
    // called by hand to complete the leave.
    scene->leaveGame();
    nowMs += CGameScene::kLeaveDelayMs;
    scene->leaveTick(0.0f);  // the short wait after leaving is over
    EXPECT_FALSE(CatchMatchRunning) << "leaving ends the match";
    EXPECT_FALSE(CatchMatchClosing);

    // A fish manager made for the next game starts without a match, whatever was left set.
    CatchMatchRunning = CatchMatchClosing = true;
    // The switches are set again first, so this check shows that creating a FishManager clears
    // them.
    FishManager* next = FishManager::create();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(CatchMatchRunning);
    EXPECT_FALSE(CatchMatchClosing);
}

TEST_F(SceneCatch, AFishTakenAgainFromThePoolStartsUnreportedAndItsCatchJoinsTheWinDisplay)
{
    play(2, {2});
    CCannon* own = scene->m_pCannons[2];
    BaseFish* swept = spawn(50, 1, reef::Vec2(400, 300));
    ASSERT_NE(swept, nullptr);
    // reported = 1 marks the fish as named in the own sweep request. Its sweep catch is then not
    // queued.
    swept->reported = 1;  // named in an own sweep request
    spawn(60, 1, reef::Vec2(700, 300));
    sweepOf(60, {50}, 40, 1);
    ASSERT_NE(swept->lifeState, BaseFish::kAlive) << "the swept fish dies";
    // onDieEnd ends the dead fish's dying, and that freed place is what the next spawn takes.
    swept->onDieEnd();
    // The win queue is emptied so the check below sees only the new fish's entry.
    own->m_winQueue.clear();

    BaseFish* next = spawn(51, 1, reef::Vec2(500, 300));
    ASSERT_EQ(next, swept) << "the dead fish's place in the pool is taken again";
    // The reused fish starts with reported at 0, so its catch is queued as a fresh win.
    EXPECT_EQ(next->reported, 0);
    catchOf(51, 300);
    EXPECT_EQ(own->m_winQueue, (std::deque<int32_t>{300})) << "the new fish's win is shown";
}

}  // namespace
