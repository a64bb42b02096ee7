// The five bonus games on the injected game clock: intros, crab reveals, the shells' and starfish's
// ends, the jellyfish retirement and end, the free game that never ends by itself, the score pop-up
// in both views, and the range checks on what the start message says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/LabelAtlas.h"
#include "2d/SpriteFrameCache.h"
#include "game/CSmallGame.h"
#include "game/FishGameGlobals.h"
#include "game/GameClock.h"
#include "renderer/Texture2D.h"
#include "support/AssetPack.h"
#include "support/HeadlessDirector.h"
#include "support/WhiteFrames.h"

namespace {

// Centre point handed to every setup here; the positions the tests expect, such as the shells at
// (520, 300) and (760, 300) and the free-game banner at (640, 220), come from games set up around
// it.
const reef::Vec2 kCenter(640.0f, 100.0f);

// Each test runs with white placeholder frames in the sprite frame cache, a game clock that
// returns the fixture's now, and chair 2 as the own chair; every game made through start is
// retained and listed so TearDown can release it.
class SmallGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing asset pack fails the test, while a missing headless GL context only skips it.
        ASSERT_TRUE(reef::test::useAssetPack()) << "no pack in " << reef::test::assetPackDir();
        if (!reef::test::headlessDirector()) {
            GTEST_SKIP() << "no headless GL context";
        }
        // Every frame name listed is registered up front as a white frame, so setups can find
        // their frames without real artwork.
        std::vector<std::string> names = {
            "CrabsStart_1.png",      "StarFishStart_1.png",   "ShellsStart_1.png",     "JellyFishStart_1.png",
            "FreeGameReady0.png",    "FreeGameReady1.png",    "FreeGameReady2.png",    "CrabsTitle.png",
            "ShellsTitle.png",       "JellyFishTitle.png",    "StarFishReady (1).png", "StarFishReady (2).png",
            "StarFishReady (3).png", "StarFishReady (4).png", "SmallGameSign0.png",    "SmallGameSign2.png",
            "SmallGameSign3.png",    "SmallGameSign4.png"};
        // Adds CrabsReady0.png through CrabsReady4.png, five names, since the bound is inclusive.
        for (int i = 0; i <= 4; ++i) {
            names.push_back("CrabsReady" + std::to_string(i) + ".png");
        }
        texture = reef::test::addWhiteFrames(names);
        ASSERT_NE(texture, nullptr);
        // The lambda captures this, so the source is cleared in TearDown before the fixture goes
        // away; tests move time only by writing now.
        GameClock::setSource([this] { return now; });
        // The own chair is 2, the same chair start passes to setup, which is why the crab game
        // reports m_hitChair 2.
        SelfChairID = 2;
        // Ids run 100, 101, ... and multiples 10, 11, ..., so each slot holds a distinct value.
        for (int i = 0; i < CSmallGame::kMaxItems; ++i) {
            ids[i] = 100 + i;
            multiples[i] = 10 + i;
        }
    }

    void TearDown() override
    {
        // Balances the retain taken in start.
        for (CSmallGame* game : games) {
            game->release();
        }
        // Globals are put back so a later test does not see this test's clock, frames or chair.
        GameClock::setSource(nullptr);
        reef::SpriteFrameCache::getInstance()->removeSpriteFrames();
        REEF_SAFE_RELEASE(texture);
        SelfChairID = 0;
    }

    // Returns nullptr when create fails or setup refuses the arguments; only an accepted game is
    // retained and recorded. Chair 2 and the fixture's ids and multiples are passed every time.
    CSmallGame* start(int type, int count, int itemKind, int angle = 0)
    {
        CSmallGame* game = CSmallGame::create();
        if (game == nullptr || !game->setup(type, kCenter, angle, 2, count, ids, itemKind, multiples)) {
            return nullptr;
        }
        game->retain();
        games.push_back(game);
        return game;
    }

    // One frame at `ms` on the game clock.
    void frameAt(CSmallGame* game, int64_t ms, float dt = 0.016f)
    {
        // The clock is set before update, so the frame sees exactly ms.
        now = ms;
        game->update(dt);
    }

    // Counts the items whose lifeState is kItemInPlay; waiting and gone items are not counted.
    static int inPlay(CSmallGame* game)
    {
        int n = 0;
        for (BaseFish* item : game->m_items) {
            n += item->lifeState == CSmallGame::kItemInPlay ? 1 : 0;
        }
        return n;
    }

    // Marks every item gone, as if all had been caught.
    static void catchAll(CSmallGame* game)
    {
        for (BaseFish* item : game->m_items) {
            item->lifeState = CSmallGame::kItemGone;
        }
    }

    // Read by the injected game clock; written by frameAt and directly by tests.
    int64_t now = 0;
    int32_t ids[CSmallGame::kMaxItems] = {};
    int32_t multiples[CSmallGame::kMaxItems] = {};
    reef::Texture2D* texture = nullptr;
    std::vector<CSmallGame*> games;
};

// The intro lasts through 3500 ms and each reveal tick comes 2660 ms after the last: 3501, 6161,
// 8821, then 11481 and 14141. With every crab gone at 12000, the game still waits for the tick at
// 14141 to end.
TEST_F(SmallGameTest, CrabsAreRevealedOnTheClocksScheduleAndTheGameEndsWhenAllAreGone)
{
    CSmallGame* game = start(CSmallGame::kCrabs, 3, 33);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->m_items.size(), 3);
    EXPECT_EQ(game->m_hitChair, 2);
    EXPECT_EQ(game->m_items.at(0)->lifeState, CSmallGame::kItemWaiting);
    EXPECT_FALSE(game->m_items.at(0)->isVisible());

    frameAt(game, 3500);
    EXPECT_TRUE(game->m_bIntro);
    EXPECT_EQ(inPlay(game), 0);
    frameAt(game, 3501);  // the intro ends and the first crab comes with it
    EXPECT_FALSE(game->m_bIntro);
    EXPECT_EQ(inPlay(game), 1);
    EXPECT_TRUE(game->m_items.at(0)->isVisible());
    frameAt(game, 6160);
    EXPECT_EQ(inPlay(game), 1);
    frameAt(game, 6161);
    EXPECT_EQ(inPlay(game), 2);
    frameAt(game, 8820);
    EXPECT_EQ(inPlay(game), 2);
    frameAt(game, 8821);
    EXPECT_EQ(inPlay(game), 3);

    // All revealed, but crabs still in play: the next reveal tick does not end it.
    frameAt(game, 11481);
    EXPECT_FALSE(game->m_bFinished);
    catchAll(game);
    frameAt(game, 12000);
    EXPECT_FALSE(game->m_bFinished) << "ends only on a reveal tick";
    frameAt(game, 14141);
    EXPECT_TRUE(game->m_bFinished);
}

// The orbit angle starts at 288 upright and 252 turned (288 + 252 = 540) and moves 12 degrees in
// one second, up for the upright game and down for the turned one; the crab's rotation follows the
// orbit angle.
TEST_F(SmallGameTest, CrabsCircleTheCannonTheTurnedGameTheOtherWay)
{
    struct Case {
        int angle;
        float start;
        float afterOneSecond;
    };
    for (const Case& c : {Case{0, 288.0f, 300.0f}, Case{180, 252.0f, 240.0f}}) {
        // The clock is shared, so each case restarts it at 0 before its setup and both games reach
        // 3501 at the same point.
        now = 0;
        CSmallGame* game = start(CSmallGame::kCrabs, 1, 33, c.angle);
        ASSERT_NE(game, nullptr);
        BaseFish* crab = game->m_items.at(0);
        EXPECT_FLOAT_EQ(crab->orbitAngle, c.start) << c.angle;
        frameAt(game, 3501, 1.0f);
        EXPECT_FLOAT_EQ(crab->orbitAngle, c.afterOneSecond) << c.angle;
        EXPECT_FLOAT_EQ(crab->getRotation(), c.afterOneSecond);
    }
}

// Shells are set up at 640 − 120 and 640 + 120 and wait for the intro, which lasts through 5000
// ms. The caught game ends on the first frame after all are gone; the timed one ends at 33331 ms
// with shells still in play.
TEST_F(SmallGameTest, ShellsEndAtOnceWhenAllAreCaughtOtherwiseAfter33331Ms)
{
    CSmallGame* caught = start(CSmallGame::kShells, 3, 35);
    CSmallGame* timed = start(CSmallGame::kShells, 3, 35);
    ASSERT_NE(caught, nullptr);
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(inPlay(caught), 0) << "shells wait, hidden, until the intro ends";
    EXPECT_EQ(caught->m_items.at(0)->getPosition(), reef::Vec2(520, 300));
    EXPECT_EQ(caught->m_items.at(2)->getPosition(), reef::Vec2(760, 300));
    frameAt(caught, 5000);
    EXPECT_TRUE(caught->m_bIntro);
    frameAt(caught, 5001);
    EXPECT_EQ(inPlay(caught), 3);
    catchAll(caught);
    frameAt(caught, 5100);
    EXPECT_TRUE(caught->m_bFinished);

    // Both games read the same clock; the timed game's first frame is at 5001, after the caught
    // game has ended.
    frameAt(timed, 5001);
    frameAt(timed, 33330);
    EXPECT_FALSE(timed->m_bFinished);
    frameAt(timed, 33331);
    EXPECT_TRUE(timed->m_bFinished);
}

// Starfish are in play from setup, and by 3331 ms the intro picture is gone and the second sign
// shows. The test forces full opacity and visibility so only the starfish set to opacity 0 counts
// as faded: at 40000 ms, past 33331, none has faded and the game goes on; the next frame after the
// fade ends it.
TEST_F(SmallGameTest, StarfishEndAfter33331MsOnAFrameWhenOneHasFadedOut)
{
    CSmallGame* game = start(CSmallGame::kStarfish, 4, 34);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(inPlay(game), 4);
    frameAt(game, 3331);
    EXPECT_FALSE(game->m_bIntro);
    EXPECT_EQ(game->m_pictures[CSmallGame::kIntroPicture], nullptr);
    ASSERT_NE(game->m_pictures[CSmallGame::kSecondSignPicture], nullptr);
    EXPECT_TRUE(game->m_pictures[CSmallGame::kSecondSignPicture]->isVisible());
    for (BaseFish* item : game->m_items) {
        item->setOpacity(255);
        item->setVisible(true);
    }
    frameAt(game, 40000);
    EXPECT_FALSE(game->m_bFinished) << "none faded out";
    game->m_items.at(2)->setOpacity(0);
    frameAt(game, 40016);
    EXPECT_TRUE(game->m_bFinished);
    EXPECT_FALSE(game->m_items.at(0)->isVisible()) << "starfish in play are hidden once it has ended";
}

// Twelve requested, ten made. Jellyfish show from 6001 ms and all are retired at 150001 ms.
// Counting that frame as frame 1, the loop runs frames 2 to kJellyfishDoneFrames − 1 and the frame
// at 160000 is frame kJellyfishDoneFrames, the one that ends the game.
TEST_F(SmallGameTest, JellyfishAreAtMostTenRetireAfter150000MsAndEndTwoHundredFramesLater)
{
    CSmallGame* game = start(CSmallGame::kJellyfish, 12, 36);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->m_items.size(), 10);
    frameAt(game, 6000);
    EXPECT_FALSE(game->m_items.at(0)->isVisible());
    frameAt(game, 6001);
    EXPECT_TRUE(game->m_items.at(0)->isVisible());
    frameAt(game, 150000);
    EXPECT_EQ(inPlay(game), 10);
    frameAt(game, 150001);  // retired: the first frame with none in play
    EXPECT_EQ(inPlay(game), 0);
    for (int frame = 2; frame < CSmallGame::kJellyfishDoneFrames; ++frame) {
        frameAt(game, 150001 + frame * 16);
    }
    EXPECT_FALSE(game->m_bFinished);
    frameAt(game, 160000);
    EXPECT_TRUE(game->m_bFinished);
}

// The free game builds no items, only its sign at (640, 220); when the intro ends at 3330 ms every
// child is removed, and even at ten million ms it has not finished.
TEST_F(SmallGameTest, TheFreeGameShowsItsBannerForItsIntroAndNeverEndsByItself)
{
    CSmallGame* game = start(CSmallGame::kFreeGame, 5, 33);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->m_items.size(), 0);
    ASSERT_NE(game->m_pictures[CSmallGame::kSignPicture], nullptr);
    EXPECT_EQ(game->m_pictures[CSmallGame::kSignPicture]->getPosition(), reef::Vec2(640, 220));
    frameAt(game, 3329);
    EXPECT_TRUE(game->m_bIntro);
    frameAt(game, 3330);
    EXPECT_FALSE(game->m_bIntro);
    EXPECT_EQ(game->getChildrenCount(), 0);
    frameAt(game, 10000000);
    EXPECT_FALSE(game->m_bFinished);
}

// Chairs 0 and 1 see the table turned: a score at (600, 100) pops up at (600, 620) rotated -180,
// while chairs 2 and 3 keep it at (600, 100) unrotated. The label reads the score and sits at z
// order 1 in every case.
TEST_F(SmallGameTest, TheScorePopUpIsTurnedForTheFarSideChairs)
{
    struct Case {
        int selfChair;
        reef::Vec2 at;
        float rotation;
    };
    const Case cases[] = {{0, {600, 620}, -180.0f}, {1, {600, 620}, -180.0f}, {2, {600, 100}, 0.0f},
                          {3, {600, 100}, 0.0f}};
    CSmallGame* game = start(CSmallGame::kShells, 1, 35);
    ASSERT_NE(game, nullptr);
    for (const Case& c : cases) {
        SelfChairID = c.selfChair;
        // A fresh parent per case, so exactly one child, the new label, is expected.
        reef::Node* parent = reef::Node::create();
        game->showItemScore(reef::Vec2(600, 100), 1234, 0.0f, parent);
        ASSERT_EQ(parent->getChildrenCount(), 1) << "chair " << c.selfChair;
        auto* label = dynamic_cast<reef::LabelAtlas*>(parent->getChildren().at(0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "1234");
        EXPECT_EQ(label->getPosition(), c.at) << "chair " << c.selfChair;
        EXPECT_FLOAT_EQ(label->getRotation(), c.rotation);
        EXPECT_EQ(label->getLocalZOrder(), 1);
    }
}

// What the server sends is range-checked: an unknown type starts nothing, and an item count outside
// 0..20 is clamped instead of reading past the start message's arrays.
TEST_F(SmallGameTest, UnknownTypesStartNothingAndItemCountsAreClamped)
{
    // Types -1, 5 and 124 lie outside the five kinds; setup returns false and m_type stays -1.
    for (int type : {-1, 5, 124}) {
        CSmallGame* game = CSmallGame::create();
        ASSERT_NE(game, nullptr);
        EXPECT_FALSE(game->setup(type, kCenter, 0, 2, 3, ids, 33, multiples)) << type;
        EXPECT_EQ(game->m_type, -1);
    }
    struct Case {
        int type;
        int itemKind;
        int count;
        ssize_t made;
    };
    // Counts are clamped to 0..20 before items are made, so 25 and 1000 give 20 and -3 gives 0;
    // jellyfish stop at ten, so 21 gives 10.
    const Case cases[] = {{CSmallGame::kShells, 35, 25, 20}, {CSmallGame::kCrabs, 33, 1000, 20},
                          {CSmallGame::kStarfish, 34, -3, 0}, {CSmallGame::kJellyfish, 36, 21, 10}};
    for (const Case& c : cases) {
        CSmallGame* game = start(c.type, c.count, c.itemKind);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->m_items.size(), c.made) << "type " << c.type << " count " << c.count;
    }
}

}  // namespace
