// The scene's side of the bonus games on the injected clock: the start beside the chair's cannon (in
// either view, once per cannon, not during a formation or the catch match, counts range-checked),
// caught items with their score pop-up, the end paid with the award tray, the free game that ends
// with the free shots the server gave, and bullets tested against the items.
#include <cmath>
#include <string>
#include <vector>

#include "2d/LabelAtlas.h"
#include "2d/MenuItem.h"
#include "game/BaseFish.h"
#include "game/CAwardTray.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/CCannonUILayer.h"
#include "game/CPlayUI.h"
#include "game/CSmallGame.h"
#include "game/FishManager.h"
#include "game/scene/CatchTestSupport.h"
#include "game/scene/SceneTestSupport.h"
#include "support/WhiteFrames.h"

using namespace scene_test;

namespace {

constexpr int kFirstItemId = 500;

class SceneBonus : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        sheet = reef::test::addWhiteFrames(
            {"CrabsStart_1.png", "StarFishStart_1.png", "ShellsStart_1.png", "JellyFishStart_1.png"});
        ASSERT_NE(sheet, nullptr);
    }

    void TearDown() override
    {
        SceneFixture::TearDown();
        REEF_SAFE_RELEASE(sheet);
    }

    void start(int chair, int type, int count, int kind)
    {
        CMD_S_SmallGameStart record{};
        record.nChairID = chair;
        record.nType = type;
        record.nCount = count;
        record.nKind = kind;
        for (int i = 0; i < kSmallGameItemMax; ++i) {
            record.nFishIDs[i] = kFirstItemId + i;
            record.nMultiples[i] = 10 + i;
        }
        deliver(SUB_S_SMALL_GAME_START, record);
    }

    CSmallGame* game(size_t i = 0) const
    {
        return static_cast<ssize_t>(i) < scene->m_smallGames.size() ? scene->m_smallGames.at(static_cast<ssize_t>(i)) : nullptr;
    }

    void catchOf(int fishId, int64_t amount, int chair = 2)
    {
        deliver(SUB_S_CATCH_FISH, catchRecord(chair, fishId, amount, 1));
    }

    // One frame `ms` later on the game clock: the bonus games' own updates, then the scene's. No shot
    // is fired here, so the idle time-out is kept off for the long games.
    void frame(int64_t ms = 16)
    {
        scene->m_bIdleTimerOn = false;
        nowMs += ms;
        const float dt = static_cast<float>(ms) / 1000.0f;
        std::vector<CSmallGame*> games(scene->m_smallGames.begin(), scene->m_smallGames.end());
        for (CSmallGame* g : games) {
            g->update(dt);
        }
        scene->update(dt);
    }

    // Frames until the clock reaches `ms` after `from`.
    void frameTo(int64_t from, int64_t ms)
    {
        while (nowMs < from + ms) {
            frame(std::min<int64_t>(16, from + ms - nowMs));
        }
    }

    std::vector<CAwardTray*> trays() const { return awardTrays(scene->m_pPlayUI); }


    // The score pop-ups in the HUD that show `text`.
    std::vector<reef::LabelAtlas*> popUps(const std::string& text) const
    {
        std::vector<reef::LabelAtlas*> found;
        for (reef::Node* child : scene->m_pPlayUI->getChildren()) {
            auto* label = dynamic_cast<reef::LabelAtlas*>(child);
            if (label != nullptr && label->getString() == text && label->getLocalZOrder() == 1) {
                found.push_back(label);
            }
        }
        return found;
    }

    // A flying, hit-testable bullet of `chair` at `at`.
    CBullet* bulletAt(int chair, const reef::Vec2& at, int visualKind = 0, uint16_t reportChair = kNoReportChair)
    {
        CBullet* bullet = scene->m_pCannons[chair]->m_bullets[0];
        bullet->initWithKind(visualKind, 6, chair, visualKind);
        bullet->m_bulletId = 42;
        bullet->m_reportChair = reportChair;
        bullet->m_bArmed = true;
        bullet->setPosition(at);
        return bullet;
    }

    reef::Texture2D* sheet = nullptr;
};

TEST_F(SceneBonus, AGameStartsBesideItsCannonInEitherViewOncePerCannonAndNotDuringAShow)
{
    struct Case {
        int ownChair;
        int chair;
        reef::Vec2 centre;
        int angle;
    };
    // The own chair 0 turns the view: in the upright cannon layer the sides swap.
    const Case cases[] = {
        {2, 2, {927, 108}, 0},
        {2, 0, {318, 686}, 180},
        {0, 0, {318, 108}, 0},
        {0, 3, {318, 686}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownChair * 10 + c.chair);
        seatAndPlay(c.ownChair, {0, 1, 2, 3});
        CCannon* cannon = scene->m_pCannons[c.chair];
        start(c.chair, CSmallGame::kCrabs, 3, 33);
        ASSERT_NE(game(), nullptr);
        EXPECT_EQ(game()->getParent(), scene->m_pCannonUI);
        EXPECT_EQ(game()->getLocalZOrder(), 0);
        EXPECT_EQ(game()->m_center, c.centre);
        EXPECT_EQ(game()->m_angle, c.angle);
        EXPECT_EQ(game()->m_hitChair, c.chair);
        EXPECT_EQ(game()->m_items.size(), 3u);
        EXPECT_TRUE(cannon->m_bInBonusGame);
        EXPECT_EQ(cannon->m_freeShotCount, 3);
        start(c.chair, CSmallGame::kShells, 3, 35);
        EXPECT_EQ(scene->m_smallGames.size(), 1u) << "one game per cannon at a time";
        TearDown();
        SetUp();
    }

    seatAndPlay(2, {1, 2});
    scene->m_pFishManager->m_formationState = 1;
    start(2, CSmallGame::kShells, 3, 35);
    EXPECT_TRUE(scene->m_smallGames.empty()) << "not during a formation";
    scene->m_pFishManager->m_formationState = -1;
    scene->m_pFishManager->m_matchState = 0;
    start(2, CSmallGame::kShells, 3, 35);
    EXPECT_TRUE(scene->m_smallGames.empty()) << "not during the catch match";
    scene->m_pFishManager->m_matchState = -1;

    // What the server says is range-checked: at most 20 items, an unknown type or item kind makes
    // nothing it cannot show.
    start(2, CSmallGame::kShells, 500, 35);
    ASSERT_EQ(scene->m_smallGames.size(), 1u);
    EXPECT_EQ(game()->m_items.size(), 20u);
    EXPECT_EQ(scene->m_pCannons[2]->m_freeShotCount, 20);
    start(1, 7, 3, 35);
    start(1, CSmallGame::kCrabs, 3, 99);
    ASSERT_EQ(scene->m_smallGames.size(), 2u);
    EXPECT_TRUE(game(1)->m_items.empty());
    scene->startSmallGame(-1, scene->m_pCannons[3], 3, 33, nullptr, nullptr);
    scene->startSmallGame(CSmallGame::kCrabs, scene->m_pCannons[3], -5, 33, nullptr, nullptr);
    ASSERT_EQ(scene->m_smallGames.size(), 3u);
    EXPECT_EQ(scene->m_pCannons[3]->m_freeShotCount, 0);
}

TEST_F(SceneBonus, CaughtItemsPopTheirScoreAtTheirPlaceInBothViewsAndTheEndIsPaidWithTheAwardTray)
{
    for (int own : {2, 0}) {
        SCOPED_TRACE(own);
        if (own == 0) {
            TearDown();
            SetUp();
        }
        seatAndPlay(own);
        CCannon* cannon = scene->m_pCannons[own];
        const int64_t from = nowMs;
        start(own, CSmallGame::kShells, 3, 35);
        CSmallGame* shells = game();
        ASSERT_NE(shells, nullptr);
        shells->retain();
        frameTo(from, CSmallGame::kShellIntroMs);
        ASSERT_FALSE(shells->m_bIntro);
        BaseFish* item = shells->m_items.at(1);
        const reef::Vec2 at = item->getPosition();
        catchOf(kFirstItemId + 1, 1234, own);
        EXPECT_EQ(item->lifeState, CSmallGame::kItemGone);
        for (BaseFish* shell : shells->m_items) {
            EXPECT_FALSE(shell->isVisible()) << "one shell caught closes them all";
        }
        EXPECT_EQ(shells->m_totalScore, 1234);
        EXPECT_EQ(cannon->m_winQueue.back(), 1234);
        const std::vector<reef::LabelAtlas*> shown = popUps("1234");
        ASSERT_EQ(shown.size(), 1u);
        // The pop-up sits over the item as the player sees it: the HUD turns with the cannon layer.
        EXPECT_EQ(shown[0]->getPosition(), at);
        // Upright in both: the near cannon's 0, or the far cannon's 180 turned by a further -180.
        EXPECT_FLOAT_EQ(shown[0]->getRotation(), 0.0f);
        EXPECT_TRUE(trays().empty());

        frame();  // the game sees no shell in play and ends; the scene pays it on the same frame
        EXPECT_TRUE(scene->m_smallGames.empty());
        EXPECT_EQ(shells->getParent(), nullptr);
        EXPECT_TRUE(shells->m_items.empty());
        EXPECT_EQ(item->getParent(), nullptr);
        EXPECT_FALSE(cannon->m_bInBonusGame);
        ASSERT_EQ(trays().size(), 1u);
        EXPECT_EQ(trayAmount(trays()[0]), "1234");
        shells->release();
    }
}

TEST_F(SceneBonus, CrabsAndJellyfishRunOnTheClockTheSceneRemovingThemAtTheirEnd)
{
    seatAndPlay(2);
    CCannon* cannon = scene->m_pCannons[2];
    int64_t from = nowMs;
    start(2, CSmallGame::kCrabs, 3, 33);
    CSmallGame* crabs = game();
    // Each crab is caught as soon as it shows; the game ends on the reveal after the last.
    const int64_t reveals[] = {3501, 6161, 8821};
    for (int i = 0; i < 3; ++i) {
        frameTo(from, reveals[i] - 1);
        EXPECT_EQ(crabs->m_nextItem, i);
        frameTo(from, reveals[i]);
        EXPECT_EQ(crabs->m_nextItem, i + 1);
        catchOf(kFirstItemId + i, 100 * (i + 1));
    }
    frameTo(from, 11481 - 1);
    ASSERT_EQ(scene->m_smallGames.size(), 1u);
    frameTo(from, 11481);
    EXPECT_TRUE(scene->m_smallGames.empty());
    ASSERT_EQ(trays().size(), 1u);
    EXPECT_EQ(trayAmount(trays()[0]), "600");
    trays()[0]->removeFromParent();
    cannon->m_bAwardShown = false;

    // Jellyfish: retired after 150000 ms, the game ends 200 frames after the last has gone; during
    // the catch match the total is not paid with a tray.
    from = nowMs;
    start(2, CSmallGame::kJellyfish, 12, 36);
    ASSERT_EQ(game()->m_items.size(), 10u);
    frameTo(from, CSmallGame::kJellyfishIntroMs);
    catchOf(kFirstItemId + 4, 777);
    nowMs = from + CSmallGame::kJellyfishRetireMs;
    frame(1);
    for (int i = 1; i < CSmallGame::kJellyfishDoneFrames - 1; ++i) {
        frame();
    }
    ASSERT_EQ(scene->m_smallGames.size(), 1u);
    scene->m_pFishManager->m_matchState = 0;
    frame();
    EXPECT_TRUE(scene->m_smallGames.empty());
    EXPECT_TRUE(trays().empty());
    EXPECT_FALSE(cannon->m_bInBonusGame);
}

TEST_F(SceneBonus, TheFreeGameEndsOnlyWithTheFreeShotsTheServerGave)
{
    seatAndPlay(2);
    CCannon* cannon = scene->m_pCannons[2];
    start(2, CSmallGame::kFreeGame, 3, 0);
    ASSERT_EQ(scene->m_smallGames.size(), 1u);
    EXPECT_TRUE(cannon->m_bFreeShots);
    EXPECT_EQ(cannon->m_freeShotCount, 3);
    EXPECT_FALSE(cannon->m_pPowerItem->isEnabled());
    EXPECT_FALSE(cannon->m_pMultipleItem->isEnabled());
    const int64_t from = nowMs;
    frameTo(from, 200000);
    ASSERT_EQ(scene->m_smallGames.size(), 1u) << "it never ends by itself";

    for (int shot = 0; shot < 3; ++shot) {
        cannon->fire(0.0f, cannon->m_multiple, 2, 0, 100 + shot, kNoReportChair);
    }
    EXPECT_EQ(cannon->m_freeShotCount, 0);
    EXPECT_TRUE(cannon->m_pPowerItem->isEnabled());
    for (CBullet* b : cannon->m_bullets) {
        b->m_bArmed = b->m_state == CBullet::kFlying;
    }
    frame();  // a tested bullet finds the free shots used up
    frame();
    EXPECT_TRUE(scene->m_smallGames.empty());
    EXPECT_TRUE(trays().empty()) << "nothing to pay";
    EXPECT_FALSE(cannon->m_bInBonusGame);
}

TEST_F(SceneBonus, BulletsHitRevealedItemsAndOnlyTheReportingClientAsksForTheCatch)
{
    seatAndPlay(2, {1, 2});
    const int64_t from = nowMs;
    start(2, CSmallGame::kShells, 3, 35);
    start(1, CSmallGame::kShells, 3, 35);
    CSmallGame* own = game(0);
    CSmallGame* other = game(1);
    const reef::Vec2 item = own->m_items.at(0)->getPosition();

    CBullet* early = bulletAt(2, item);
    frame();
    EXPECT_EQ(early->m_state, CBullet::kFlying) << "no item counts during the intro";
    EXPECT_TRUE(engine.of(200, 3).empty());
    early->setFree();

    frameTo(from, CSmallGame::kShellIntroMs);
    CBullet* bullet = bulletAt(2, item + reef::Vec2(30, 0));  // within the bullet's radius + 40
    frame();
    EXPECT_NE(bullet->m_state, CBullet::kFlying);
    ASSERT_EQ(engine.of(200, 3).size(), 1u);
    const auto request = engine.of(200, 3)[0].as<CMD_C_CatchFish>();
    EXPECT_EQ(+request.nFishID[0], kFirstItemId);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(+request.nFishID[i], -1);
    }
    EXPECT_EQ(+request.nBulletID, 42);
    EXPECT_EQ(own->m_items.at(0)->hitMultiple, 6);

    // A special bullet asks for the item and the visible items within 200 points of it.
    bulletAt(2, item, CBullet::kSpecialKind);
    scene->m_pCannons[2]->m_specialMultiple = 9;
    frame();
    ASSERT_EQ(engine.of(200, 4).size(), 1u);
    const auto sweep = engine.of(200, 4)[0].as<CMD_C_CatchSweepFish>();
    EXPECT_EQ(+sweep.nFishID, kFirstItemId);
    EXPECT_EQ(+sweep.nMultiple, 9);
    EXPECT_EQ(+sweep.nCount, 1) << "the shell 120 points away; the one 240 points away is too far";

    // Another chair's bullet on its own game's item ends there but asks nothing of this client.
    CBullet* theirs = bulletAt(1, other->m_items.at(0)->getPosition());
    frame();
    EXPECT_NE(theirs->m_state, CBullet::kFlying);
    EXPECT_EQ(engine.of(200, 3).size(), 1u);
    EXPECT_EQ(engine.of(200, 4).size(), 1u);
}

TEST_F(SceneBonus, ABulletWhosePlaceIsNotANumberHitsNoItem)
{
    seatAndPlay(2, {2});
    const int64_t from = nowMs;
    start(2, CSmallGame::kShells, 3, 35);
    frameTo(from, CSmallGame::kShellIntroMs);
    const float nan = std::nanf("");
    for (const int kind : {0, static_cast<int>(CBullet::kSpecialKind)}) {
        bulletAt(2, reef::Vec2(nan, nan), kind);
        frame();
    }
    EXPECT_TRUE(engine.of(200, 3).empty()) << "a distance that is not a number misses";
    EXPECT_TRUE(engine.of(200, 4).empty());
    EXPECT_EQ(game(0)->m_items.at(0)->hitMultiple, 0);
}

}  // namespace
