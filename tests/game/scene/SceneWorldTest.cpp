// The game scene seated at the local world's fish table (tools/world) through the kernel's room
// conversation: the turned view of chair 1, the notice until the first fish, touches that fire
// paced shots the table accepts, a fish under a bullet caught and paid into the gold label, the
// background change of a formation, the stand-up after the exit box and after 80 s idle, and a
// dropped link whose room answers the logon of the entry again late, with no seat, never, with an
// empty refusal, or closes every link of it; a player the room stands up, whose table leaves and
// sends the login server nothing.
#include <vector>

#include "base/EventTouch.h"
#include "game/BaseFish.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/CScrollText.h"
#include "game/CSmallGame.h"
#include "game/FishManager.h"
#include "game/scene/CatchTestSupport.h"
#include "game/scene/SceneWorldSupport.h"
#include "handle/BaseLayer.h"
#include "handle/SocketkEngineImpl.h"
#include "ui/Text.h"

using namespace scene_test;

namespace {

TEST_F(SceneWorld, SeatedPlayCatchesAndTheIdleTimeOutStandsUp)
{
    seatScene();
    // Chair 1 sits on the far side: the view is turned, and the notice has ended with the first fish.
    EXPECT_EQ(SelfChairID, kChair);
    EXPECT_EQ(scene->getScaleY(), -1.0f);
    EXPECT_FALSE(scene->m_pScrollText->m_bScrolling);
    EXPECT_TRUE(scene->m_bIdleTimerOn);

    // The gold went into fish score on seating; the label shows it.
    ASSERT_TRUE(frames([&] { return scene->m_pCannons[kChair]->m_score > 0; })) << world.log();
    EXPECT_EQ(worldCount("recv main=200 sub=12 size=1"), 1u);

    // A touch above the own cannon (the turned view: the touch's y counts from the top) fires
    // paced shots until it ends.
    screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, 927, 400);
    ASSERT_TRUE(frames([&] { return engine.of(200, 2).size() >= 3; }));
    screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, 927, 400);
    const size_t shots = engine.of(200, 2).size();
    ASSERT_TRUE(frames([&] { return worldCount("shot accepted: chair 1 bullet " + std::to_string(shots) + " ") == 1; }))
        << world.log();
    for (size_t i = 0; i < shots; ++i) {
        const auto record = engine.of(200, 2)[i];
        uint8_t check = 0;
        for (size_t b = 0; b < 21; ++b) {
            check ^= record.bytes[b];
        }
        EXPECT_EQ(record.bytes[21], check);
        EXPECT_EQ(+record.as<CMD_C_UserFire>().nBulletID, static_cast<int32_t>(i + 1));
    }

    // A fish made to pass the own cannon, and a flying own bullet put under it: the catch request
    // names the fish, the table pays it and the gold label rises.
    BaseFish* fish = fishPassingOwnCannon();
    ASSERT_NE(fish, nullptr) << world.log();
    const int32_t fishId = fish->fishId;
    const int64_t goldBefore = ownGold();
    ASSERT_GE(goldBefore, 0);
    CBullet* bullet = nullptr;
    for (CBullet* b : scene->m_pCannons[kChair]->m_bullets) {
        if (b != nullptr && b->m_state == CBullet::kFlying && b->m_bArmed) {
            bullet = b;
            break;
        }
    }
    ASSERT_NE(bullet, nullptr);
    ASSERT_TRUE(frames([&] {
        if (bullet->m_state == CBullet::kFlying) {
            bullet->setPosition(fish->pathPos);
        }
        return !engine.of(200, 3).empty();
    }));
    const auto request = engine.of(200, 3)[0].as<CMD_C_CatchFish>();
    EXPECT_EQ(+request.wChairID, kChair);
    EXPECT_EQ(+request.nFishID[0], fishId);
    EXPECT_EQ(+request.nBulletID, bullet->m_bulletId);
    ASSERT_TRUE(frames([&] { return worldCount("catch paid: chair 1 fish [" + std::to_string(fishId)) == 1; }))
        << world.log();
    ASSERT_TRUE(frames([&] { return ownGold() > goldBefore; })) << world.log();
    EXPECT_EQ(ownGold(), scene->m_pCannons[kChair]->m_score);

    // A formation: the scene status starts it and the background change runs.
    command("formation 3");
    ASSERT_TRUE(frames([&] { return BackgroundSwitchState == 1; })) << world.log();
    EXPECT_NE(scene->getChildByTag(100), nullptr);
    EXPECT_FALSE(scene->m_bIdleTimerOn);
    scene->m_bIdleTimerOn = true;  // as fish traces would switch it on again

    // 80 s without a shot: the stand-up goes out and the room list follows.
    skippedMs += 80100;
    ASSERT_TRUE(frames([&] { return worldCount("recv main=3 sub=4 size=5") == 1; })) << world.log();
    ASSERT_TRUE(frames([&] { return roomList != nullptr; }));
    EXPECT_TRUE(SeatInfoPending);
}

TEST_F(SceneWorld, TheExitBoxStandsUp)
{
    seatScene();
    scene->m_pPlayUI->onReturnButton();
    reef::Node* ok = reef::Node::create();
    ok->setTag(0);
    scene->m_pPlayUI->onQuitDialogButton(ok);
    ASSERT_TRUE(frames([&] { return worldCount("recv main=3 sub=4 size=5") == 1; })) << world.log();
    ASSERT_TRUE(frames([&] { return roomList != nullptr; }));
    EXPECT_EQ(reef::Director::getInstance()->getRunningScene(), roomList);
}

// The table's triggers: a shell game for the own chair caught through the table and paid with the
// award tray, a free game whose free shots cost nothing and catch, a sunflower ring from a fish whose
// bullet catches, and the catch match with its event award, rank and reward.
TEST_F(SceneWorld, TableTriggersRunBonusGamesASunflowerRingAndTheCatchMatch)
{
    seatScene();
    ASSERT_TRUE(frames([&] { return scene->m_pCannons[kChair]->m_score > 0; })) << world.log();
    CCannon* cannon = scene->m_pCannons[kChair];
    screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, 927, 400);
    ASSERT_TRUE(frames([&] { return engine.of(200, 2).size() >= 4; }));
    screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, 927, 400);
    ASSERT_TRUE(frames([&] { return worldCount("shot accepted: chair 1 bullet 4 ") == 1; })) << world.log();

    // Shells beside the own cannon, which the turned view shows at the bottom.
    addFrames(reef::Color4B(255, 255, 255, 255), 20, 20, {"ShellsStart_1.png"});
    command("bonus 1 3");
    ASSERT_TRUE(frames([&] { return scene->m_smallGames.size() == 1; })) << world.log();
    CSmallGame* shells = scene->m_smallGames.at(0);
    shells->retain();
    EXPECT_EQ(shells->m_type, CSmallGame::kShells);
    EXPECT_EQ(shells->m_center, reef::Vec2(927, 108));
    ASSERT_EQ(shells->m_items.size(), 5u);
    EXPECT_EQ(shells->m_items.at(0)->kind, 35);
    skippedMs += CSmallGame::kShellIntroMs;
    ASSERT_TRUE(frames([&] { return !shells->m_bIntro; }));
    BaseFish* shell = shells->m_items.at(2);
    const int32_t shellId = shell->fishId;
    const reef::Vec2 layerPoint = shell->getPosition();
    ASSERT_TRUE(shootAt([&] { return reef::Vec2(layerPoint.x, 720.0f - layerPoint.y); }, shellId)) << world.log();
    ASSERT_TRUE(frames([&] { return scene->m_smallGames.empty(); })) << world.log();
    EXPECT_EQ(worldCount("catch paid: chair 1 fish [" + std::to_string(shellId) + "]"), 1u);
    EXPECT_GT(shells->m_totalScore, 0);
    std::vector<CAwardTray*> trays = awardTrays(scene->m_pPlayUI);
    ASSERT_EQ(trays.size(), 1u);
    EXPECT_EQ(trayAmount(trays[0]), std::to_string(shells->m_totalScore));
    EXPECT_FALSE(cannon->m_bInBonusGame);
    shells->release();

    // A free game: its shots cost nothing, and a free bullet's catch (shot mode 1) is paid.
    command("bonus 1 0");
    ASSERT_TRUE(frames([&] { return cannon->m_bFreeShots && scene->m_smallGames.size() == 1; })) << world.log();
    const int64_t scoreBefore = cannon->m_score;
    const size_t shotsBefore = engine.of(200, 2).size();
    screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, 927, 400);
    ASSERT_TRUE(frames([&] { return engine.of(200, 2).size() >= shotsBefore + 2; }));
    screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, 927, 400);
    EXPECT_EQ(cannon->m_score, scoreBefore);
    BaseFish* fish = fishPassingOwnCannon();
    ASSERT_NE(fish, nullptr) << world.log();
    const size_t paidBefore = worldCount("catch paid: chair 1 ");
    ASSERT_TRUE(shootAt([&] { return fish->getPosition(); }, fish->fishId)) << world.log();
    for (const Sent& s : engine.of(200, 3)) {
        const auto request = s.as<CMD_C_CatchFish>();
        if (request.nFishID[0] == fish->fishId) {
            EXPECT_EQ(+request.cbShotMode, kShotModeSpecial);
        }
    }
    ASSERT_TRUE(frames([&] { return worldCount("catch paid: chair 1 ") > paidBefore; })) << world.log();
    // The rest of the free shots, the last of which ends the game.
    screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, 927, 400);
    ASSERT_TRUE(frames([&] { return !cannon->m_bFreeShots; })) << world.log();
    screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, 927, 400);
    ASSERT_TRUE(frames([&] { return worldCount(", free (0 left)") == 1 && scene->m_smallGames.empty(); }))
        << world.log();

    // A sunflower ring from a fish of the table: a ring bullet's hit is reported with bullet id 0
    // and paid.
    fish = fishPassingOwnCannon();
    ASSERT_NE(fish, nullptr) << world.log();
    command("burst 1 " + std::to_string(fish->fishId) + " 6");
    std::vector<CBullet*> ring;
    ASSERT_TRUE(frames([&] {
        ring.clear();
        for (CBullet* b : cannon->m_bullets) {
            if (b->m_state != CBullet::kFree && b->m_visualKind == CBullet::kSunflowerKind) {
                ring.push_back(b);
            }
        }
        return ring.size() == 6;
    })) << world.log();
    const size_t ringPaidBefore = worldCount("catch paid: chair 1 ");
    ASSERT_TRUE(frames([&] {
        if (ring[0]->m_state == CBullet::kFlying) {
            ring[0]->setPosition(fish->getPosition());
        }
        for (const Sent& s : engine.of(200, 3)) {
            const auto request = s.as<CMD_C_CatchFish>();
            if (request.nBulletID == 0 && request.nFireKind == CBullet::kSunflowerKind) {
                return true;
            }
        }
        return false;
    })) << world.log();
    ASSERT_TRUE(frames([&] { return worldCount("catch paid: chair 1 ") > ringPaidBefore; })) << world.log();

    // The catch match: one match fish caught, the others gone; then the table's result.
    command("match 2 32");
    std::vector<BaseFish*> matchFish;
    ASSERT_TRUE(frames([&] {
        matchFish.clear();
        for (BaseFish* f : scene->m_pFishManager->m_liveFish) {
            if (f->kind == 32 && f->lifeState == BaseFish::kAlive) {
                matchFish.push_back(f);
            }
        }
        return matchFish.size() == 2 && scene->m_pFishManager->m_matchState == 2;
    })) << world.log();
    BaseFish* target = matchFish[0];
    target->pathPos = reef::Vec2(640, 360);  // brought onto the screen
    target->setPosition(target->pathPos);
    ASSERT_TRUE(shootAt([&] { return target->getPosition(); }, target->fishId)) << world.log();
    ASSERT_TRUE(frames([&] { return cannon->m_matchWin > 0; })) << world.log();
    for (reef::Node* tray : awardTrays(scene->m_pPlayUI)) {
        tray->removeFromParent();
    }
    matchFish[1]->die(32);
    ASSERT_TRUE(frames([&] { return !awardTrays(scene->m_pPlayUI).empty(); }));
    EXPECT_EQ(trayAmount(awardTrays(scene->m_pPlayUI)[0]), std::to_string(cannon->m_matchWin));

    command("match-result");
    ASSERT_TRUE(frames([&] { return scene->m_pFishManager->m_matchResultState == 1; })) << world.log();
    EXPECT_EQ(cannon->m_matchRank, 0) << "the only player, with the highest score";
    const int64_t before = cannon->m_score;
    skippedMs += FishManager::kMatchClosingMs;
    ASSERT_TRUE(frames([&] { return cannon->m_bRankShown; }));
    EXPECT_EQ(cannon->m_score, before + cannon->m_matchReward);
    EXPECT_EQ(cannon->m_matchReward, 300);
}

// The table drops the room link, and the room answers the logon of the entry that follows as the
// world's options say. The room list the table leaves to is a stand-in whose layer shows the tip the
// lobby shows.
class ReentryWorld : public SceneWorld {
protected:
    class RoomListLayer : public CBaseLayer {
    public:
        static RoomListLayer* create()
        {
            auto* layer = new RoomListLayer();
            if (!layer->init()) {
                delete layer;
                return nullptr;
            }
            layer->autorelease();
            return layer;
        }
    };

    void SetUp() override
    {
        SceneWorld::SetUp();
        if (IsSkipped()) {
            return;
        }
        CGameScene::setRoomListFactory([this] {
            roomList = reef::Scene::create();
            roomList->addChild(RoomListLayer::create(), 0, CGameScene::kRoomListLayerName);
            return roomList;
        });
    }

    // `ms` of game time in steps of a quarter second: the mission's timed steps, the scene's clock
    // and the link's traffic.
    void advance(int64_t ms)
    {
        for (int64_t done = 0; done < ms; done += 250) {
            skippedMs += 250;
            reef::Director::getInstance()->getScheduler()->update(0.25f);
            reef::test::drawFrame();
            ::usleep(kFrameWaitMs * 1000);
        }
    }

    // Seated with score at the table, which then drops the room link.
    void seatAndDrop()
    {
        seatScene();
        ASSERT_TRUE(frames([&] { return scene->m_pCannons[kChair]->m_score > 0; })) << world.log();
        command("drop");
        ASSERT_TRUE(frames([&] { return worldCount("dropping the room link of chair 1") == 1; })) << world.log();
    }

    // The tip the room list shows; empty while there is none (or no room list).
    std::string roomListTip() const
    {
        auto* layer = roomList != nullptr
                          ? dynamic_cast<CBaseLayer*>(roomList->getChildByName(CGameScene::kRoomListLayerName))
                          : nullptr;
        auto* tip = layer != nullptr ? dynamic_cast<reef::ui::Text*>(layer->getChildByName(CBaseLayer::kTipName))
                                     : nullptr;
        return tip != nullptr && tip->isVisible() ? tip->getString() : std::string();
    }

    std::string scrollNotice() const
    {
        return scene->m_pScrollText->m_bScrolling ? scene->m_pScrollText->text()->getString() : std::string();
    }

    // The shots the world accepted.
    size_t acceptedShots() { return worldCount("shot accepted: chair 1 "); }
};

// The room server takes the link of the entry and never answers its logon.
class SilentReentryWorld : public ReentryWorld {
protected:
    SilentReentryWorld() { moreWorldOptions = {"--silent-room-logon", "1", "--silent-room-logon-after", "1"}; }
};

// While the logon is unanswered nothing else goes on that link: a held touch fires no shot (none is
// charged or drawn either), the seat wait does not run out and stand up, and when the logon's time-out
// ends the entry the table is left and the room list says why.
TEST_F(SilentReentryWorld, NothingButTheLogonGoesOnAnUnansweredRoomLinkAndTheRoomListSaysWhyTheTableWasLeft)
{
    seatAndDrop();
    advance(CGameScene::kReconnectCheckMs);
    ASSERT_TRUE(frames([&] { return worldCount("room logon silenced: no answer (user 1001)") == 1; }))
        << world.log();
    ASSERT_TRUE(mission->IsRoomLogonPending());

    // Unanswered for the logon's ten seconds: a touch holds fire, and the seat wait's ten seconds pass.
    const size_t sentBefore = engine.sent.size();
    const int bulletsBefore = scene->m_pCannons[kChair]->m_inFlight;
    const int64_t scoreBefore = scene->m_pCannons[kChair]->m_score;
    screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, 927, 400);
    advance(2000);
    EXPECT_EQ(scene->m_pCannons[kChair]->m_inFlight, bulletsBefore) << "a shot was drawn that could not be sent";
    EXPECT_EQ(scene->m_pCannons[kChair]->m_score, scoreBefore) << "a shot was charged that could not be sent";
    screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, 927, 400);
    advance(static_cast<int64_t>(reef::CSocketMission::kRoomLogonReplySeconds * 1000) - 2000 + 500);
    ASSERT_TRUE(frames([&] { return roomList != nullptr; })) << world.log();
    EXPECT_EQ(engine.sent.size(), sentBefore) << "records went out on the unanswered room link";

    // The room list says why the table was left; the kernel is back on the login server.
    EXPECT_EQ(roomListTip(), "房间服务器没有响应");
    EXPECT_FALSE(kernel->IsInRoom());
    ASSERT_TRUE(frames([&] { return worldCount("logon of 'tester'") == 2; })) << world.log();

    // The world saw nothing on the unanswered link: no game record, no stand-up.
    const std::string log = world.log();
    EXPECT_EQ(occurrences(log, "before the room logon"), 0u) << log;
    EXPECT_EQ(occurrences(log, "recv main=3 sub=4 size=5"), 0u) << log;
}

// Every kind of record the table sends, asked for directly while the logon is unanswered: none goes.
TEST_F(SilentReentryWorld, EveryRecordKindOfTheTableWaitsForTheAnswerOfTheRoomLogon)
{
    seatScene();
    ASSERT_TRUE(frames([&] { return scene->m_pCannons[kChair]->m_score > 0; })) << world.log();
    BaseFish* fish = fishPassingOwnCannon();
    ASSERT_NE(fish, nullptr) << world.log();
    addFrames(reef::Color4B(255, 255, 255, 255), 20, 20, {"ShellsStart_1.png"});
    command("bonus 1 3");
    ASSERT_TRUE(frames([&] { return scene->m_smallGames.size() == 1; })) << world.log();
    CSmallGame* shells = scene->m_smallGames.at(0);
    skippedMs += CSmallGame::kShellIntroMs;
    ASSERT_TRUE(frames([&] { return !shells->m_bIntro; }));
    command("drop");
    ASSERT_TRUE(frames([&] { return worldCount("dropping the room link of chair 1") == 1; })) << world.log();
    advance(CGameScene::kReconnectCheckMs);
    ASSERT_TRUE(frames([&] { return worldCount("room logon silenced: no answer (user 1001)") == 1; }))
        << world.log();
    ASSERT_TRUE(mission->IsRoomLogonPending());

    CCannon* cannon = scene->m_pCannons[kChair];
    CBullet* bullet = cannon->m_bullets[0];
    const struct {
        const char* kind;
        std::function<void()> send;
    } records[] = {
        {"shot", [&] { scene->sendUserFire(NextBulletId + 1, 0, cannon->m_multiple, 0, kShotModeNormal, 0.0f); }},
        {"catch", [&] { scene->reportCatch(cannon, bullet, fish); }},
        {"sweep", [&] { scene->reportSweepAll(kChair, 0, 1, cannon->m_multiple, fish, kShotModeNormal); }},
        {"exchange",
         [&] {
             scene->m_userGold[SelfChairID] = 1000000;
             scene->sendExchangeRequest();
         }},
        {"bonus catch",
         [&] {
             bullet->initWithKind(0, 1, kChair, 0);
             BaseFish* shell = shells->m_items.at(0);
             bullet->setPosition(reef::Vec2(shell->getPosition().x, 720.0f - shell->getPosition().y));
             ASSERT_TRUE(scene->checkSmallGameHit(cannon, bullet));
         }},
        {"stand-up", [&] { scene->leaveGame(); }},
    };
    for (const auto& record : records) {
        const size_t before = engine.sent.size();
        record.send();
        EXPECT_EQ(engine.sent.size(), before) << "a " << record.kind << " went out on the unanswered room link";
    }
    EXPECT_EQ(worldCount("before the room logon"), 0u) << world.log();
}

// The room takes the player back at his seat, but answers the logon of the entry two seconds late.
class LateReentryWorld : public ReentryWorld {
protected:
    LateReentryWorld() { moreWorldOptions = {"--room-relogon", "late:2"}; }
};

// From the lost link until the room lets the player in again the table holds fire and hit tests and
// says that it reconnects; then play goes on where it stopped: the next shot's id follows on, and the
// room accepts every shot and catch it is sent.
TEST_F(LateReentryWorld, TheTableHoldsFireWhileTheLinkIsRenewedAndPlaysOnWithoutAGapInTheBulletIds)
{
    seatScene();
    ASSERT_TRUE(frames([&] { return scene->m_pCannons[kChair]->m_score > 0; })) << world.log();
    CCannon* cannon = scene->m_pCannons[kChair];
    screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, 927, 400);
    ASSERT_TRUE(frames([&] { return engine.of(200, 2).size() >= 2; }));
    screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, 927, 400);
    ASSERT_TRUE(frames([&] { return acceptedShots() == engine.of(200, 2).size(); })) << world.log();
    const int32_t lastId = NextBulletId;

    // The link goes; a held touch from then on, through the late answer.
    command("drop");
    ASSERT_TRUE(frames([&] { return !kernel->GetSocketEngine()->IsConnected(); })) << world.log();
    const size_t sentBefore = engine.sent.size();
    const size_t shotsBefore = engine.of(200, 2).size();
    const int bulletsBefore = cannon->m_inFlight;
    const int64_t scoreBefore = cannon->m_score;
    screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, 927, 400);
    advance(1000);
    EXPECT_EQ(cannon->m_inFlight, bulletsBefore) << "a shot was drawn with the link down";
    advance(CGameScene::kReconnectCheckMs - 1000);
    ASSERT_TRUE(frames([&] { return worldCount("room logon of user 1001: answered in 2 s") == 1; })) << world.log();
    EXPECT_EQ(scrollNotice(), "网络连接中断，正在重新连接...");
    ASSERT_TRUE(frames([&] {
        EXPECT_EQ(cannon->m_inFlight, bulletsBefore) << "a shot was drawn that could not be sent";
        return worldCount("back at table 1 chair 1") == 1;
    })) << world.log();
    EXPECT_EQ(cannon->m_score, scoreBefore) << "a shot was charged that could not be sent";
    EXPECT_EQ(NextBulletId, lastId);
    EXPECT_EQ(engine.sent.size(), sentBefore);

    // Let in again at the seat: the notice has gone, and the next shot takes the next id.
    ASSERT_TRUE(frames([&] { return engine.of(200, 2).size() > shotsBefore; })) << world.log();
    screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, 927, 400);
    EXPECT_EQ(scrollNotice(), "");
    EXPECT_EQ(+engine.of(200, 2)[shotsBefore].as<CMD_C_UserFire>().nBulletID, lastId + 1);
    ASSERT_TRUE(frames([&] { return acceptedShots() == engine.of(200, 2).size(); })) << world.log();

    // A catch after it names a bullet the room received, and is paid.
    BaseFish* fish = fishPassingOwnCannon();
    ASSERT_NE(fish, nullptr) << world.log();
    ASSERT_TRUE(shootAt([&] { return fish->pathPos; }, fish->fishId)) << world.log();
    ASSERT_TRUE(frames([&] { return worldCount("catch paid: chair 1 fish [" + std::to_string(fish->fishId)) == 1; }))
        << world.log();
    EXPECT_EQ(worldCount("before the room logon"), 0u) << world.log();
}

// The room lets the player in again at no table (the world's default: the seat went with the link).
using NoSeatReentryWorld = ReentryWorld;

TEST_F(NoSeatReentryWorld, ALogonAnsweredWithNoSeatSendsNothingMoreAndTheRoomListSaysWhy)
{
    seatAndDrop();
    screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, 927, 400);
    advance(CGameScene::kReconnectCheckMs);
    ASSERT_TRUE(frames([&] { return roomList != nullptr; })) << world.log();
    screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, 927, 400);
    EXPECT_EQ(worldCount("room logon of user 1001 (table chooser)"), 2u);
    EXPECT_EQ(roomListTip(), "座位已失效，请重新选择桌子");
    advance(1000);
    EXPECT_EQ(worldCount("without a seat"), 0u) << world.log();
}

// The room closes the link of the player's every logon unanswered: the entry is tried link after link
// until its bound, and then the table is left.
class ClosedReentryWorld : public ReentryWorld {
protected:
    ClosedReentryWorld() { moreWorldOptions = {"--room-relogon", "close"}; }
};

TEST_F(ClosedReentryWorld, AnEntryWhoseEveryLinkIsClosedEndsAtItsBoundAndTheRoomListSaysWhy)
{
    seatAndDrop();
    for (int64_t ms = 0; ms < CGameScene::kReentryBoundMs && roomList == nullptr;
         ms += CGameScene::kReconnectCheckMs) {
        advance(CGameScene::kReconnectCheckMs);
        const size_t links = static_cast<size_t>(ms / CGameScene::kReconnectCheckMs + 1);
        ASSERT_TRUE(frames([&] { return worldCount("link closed unanswered") >= links; })) << world.log();
    }
    EXPECT_EQ(roomList, nullptr) << "left before the bound";
    advance(CGameScene::kReconnectCheckMs);
    ASSERT_TRUE(frames([&] { return roomList != nullptr; })) << world.log();
    EXPECT_EQ(roomListTip(), "房间服务器没有响应");
    EXPECT_GE(worldCount("link closed unanswered"), 3u);
}

// The room refuses the player's logon with an empty text.
class RefusedReentryWorld : public ReentryWorld {
protected:
    RefusedReentryWorld() { moreWorldOptions = {"--room-relogon", "refuse"}; }
};

TEST_F(RefusedReentryWorld, ARefusalWithNoTextLeavesTheTableWithTheDefaultMessage)
{
    seatAndDrop();
    advance(CGameScene::kReconnectCheckMs);
    ASSERT_TRUE(frames([&] { return roomList != nullptr; })) << world.log();
    EXPECT_EQ(worldCount("a logon failure with an empty text"), 1u);
    EXPECT_EQ(roomListTip(), "登录房间失败");
}

// The room takes the links of two entries one after the other and answers neither logon: the second
// waits its own ten seconds, whatever the first had waited.
class TwiceSilentReentryWorld : public ReentryWorld {
protected:
    TwiceSilentReentryWorld() { moreWorldOptions = {"--silent-room-logon", "2", "--silent-room-logon-after", "1"}; }
};

TEST_F(TwiceSilentReentryWorld, EachRoomLogonWaitsItsOwnTenSeconds)
{
    seatAndDrop();
    advance(CGameScene::kReconnectCheckMs);
    ASSERT_TRUE(frames([&] { return worldCount("room logon silenced: no answer (user 1001)") == 1; }))
        << world.log();
    advance(4000);
    kernel->Close();  // the first entry's link goes too
    // On to the next entry, until the room has its logon.
    for (int64_t ms = 0; worldCount("room logon silenced: no answer (user 1001)") < 2; ms += 250) {
        ASSERT_LT(ms, 2 * CGameScene::kReconnectCheckMs) << world.log();
        advance(250);
    }
    const auto waitMs = static_cast<int64_t>(reef::CSocketMission::kRoomLogonReplySeconds * 1000);
    advance(waitMs - 1000);
    EXPECT_EQ(roomList, nullptr) << "the second logon did not get its ten seconds";
    EXPECT_TRUE(mission->IsRoomLogonPending());
    advance(1500);
    ASSERT_TRUE(frames([&] { return roomList != nullptr; })) << world.log();
    EXPECT_EQ(roomListTip(), "房间服务器没有响应");
}

// The room takes the player back at his seat at once.
class SeatReentryWorld : public ReentryWorld {
protected:
    SeatReentryWorld() { moreWorldOptions = {"--room-relogon", "seat"}; }
};

// A shot that falls due after the room has closed the link, but before the client has read the
// close, cannot reach the room: it is not fired (nothing charged, drawn or numbered). Play goes on
// after the entry again with the next id, and the room has every shot the client fired.
TEST_F(SeatReentryWorld, AShotDueAsTheRoomClosesTheLinkIsNotFiredAndTheIdsRunOnWithoutAGap)
{
    seatScene();
    ASSERT_TRUE(frames([&] { return scene->m_pCannons[kChair]->m_score > 0; })) << world.log();
    CCannon* cannon = scene->m_pCannons[kChair];
    screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, 927, 400);
    ASSERT_TRUE(frames([&] { return engine.of(200, 2).size() >= 2; }));

    // The table closes the link after the next shot it takes (half a second later here, so that the
    // test sees the shot taken in time on a loaded machine). From then on no frame runs until the
    // close has reached the client's socket; then a shot is due.
    command("drop-at-shot 0.5");
    ASSERT_TRUE(frames([&] { return worldCount("as its next shot falls due") == 1; })) << world.log();
    auto* link = SocketkEngineImpl::getInstance();
    for (int ms = 0; link->isLive() && ms < 5000; ++ms) {
        ::usleep(1000);
    }
    ASSERT_FALSE(link->isLive()) << world.log();
    ASSERT_TRUE(link->IsConnected()) << "the close is not read yet";
    const int bulletsBefore = cannon->m_inFlight;
    const int64_t scoreBefore = cannon->m_score;
    const int32_t lastId = NextBulletId;
    const size_t shotsBefore = engine.of(200, 2).size();
    skippedMs += CGameScene::kSlowShotMs + 100;
    reef::test::drawFrame();
    EXPECT_GE(engine.refused, 1) << "no shot fell due in the frame that read the close";
    EXPECT_EQ(cannon->m_inFlight, bulletsBefore) << "a shot was drawn that could not be sent";
    EXPECT_EQ(cannon->m_score, scoreBefore) << "a shot was charged that could not be sent";
    EXPECT_EQ(NextBulletId, lastId) << "an id was used by a shot that could not be sent";
    EXPECT_FALSE(link->IsConnected());

    // In again at the seat: the next shot takes the next id, and the room has every shot.
    advance(CGameScene::kReconnectCheckMs);
    ASSERT_TRUE(frames([&] { return engine.of(200, 2).size() > shotsBefore; })) << world.log();
    screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, 927, 400);
    EXPECT_EQ(+engine.of(200, 2)[shotsBefore].as<CMD_C_UserFire>().nBulletID, lastId + 1);
    ASSERT_TRUE(frames([&] { return acceptedShots() == engine.of(200, 2).size(); })) << world.log();
}

// The room takes the player back at his seat, but the table never names the seat again.
class SeatNoInfoReentryWorld : public ReentryWorld {
protected:
    SeatNoInfoReentryWorld() { moreWorldOptions = {"--room-relogon", "seat-no-info"}; }
};

TEST_F(SeatNoInfoReentryWorld, AnEntryThatNeverNamesTheSeatLeavesAfterTheWaitAndTheRoomListSaysWhy)
{
    seatAndDrop();
    advance(CGameScene::kReconnectCheckMs);
    ASSERT_TRUE(frames([&] { return worldCount("the table does not name the seat again") == 1; })) << world.log();
    advance(CGameScene::kSeatWaitMs - 1000);
    EXPECT_EQ(roomList, nullptr) << "left before the seat wait ran out";
    advance(1500);
    ASSERT_TRUE(frames([&] { return roomList != nullptr; })) << world.log();
    EXPECT_EQ(roomListTip(), "没有收到座位信息，请重新选择桌子");
    // The player's seat is left in the room, once.
    ASSERT_TRUE(frames([&] { return worldCount("recv main=3 sub=4 size=5") == 1; })) << world.log();
}

// The room takes the seated player off the table (his own status 1) while he fires and a bullet of
// his flies over a fish: the client goes back to the login server, as the room says, and the table
// leaves for the room list with its message. No game record reaches the login server, not a shot
// and not the catch of the bullet still in flight, and none reaches the room after the client read
// the status. The catch crosses the status on the wire every time: no frame runs until the world
// has sent the status, and the frame that reads it reports the catch before it reads the link. The
// world takes a crossed record as a room does (ignored and logged); the world's own tests hold that
// a record sent after the status was read is a check failure.
TEST_F(ReentryWorld, TheRoomTakingThePlayerOffTheTableLeavesItAndNoGameRecordReachesTheLoginServer)
{
    seatScene();
    ASSERT_TRUE(frames([&] { return scene->m_pCannons[kChair]->m_score > 0; })) << world.log();
    BaseFish* fish = fishPassingOwnCannon();
    ASSERT_NE(fish, nullptr) << world.log();
    CCannon* cannon = scene->m_pCannons[kChair];
    screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, 927, 400);
    ASSERT_TRUE(frames([&] { return engine.of(200, 2).size() >= 2 && cannon->m_inFlight > 0; })) << world.log();
    CBullet* flying = nullptr;
    ASSERT_TRUE(frames([&] {
        for (CBullet* b : cannon->m_bullets) {
            if (b != nullptr && b->m_state == CBullet::kFlying && b->m_bArmed && flying == nullptr) {
                flying = b;
            }
        }
        return flying != nullptr;
    }));

    // The room stands the player up; the bullet is held over the fish until the table has gone.
    command("stand-up");
    for (int ms = 0; worldCount("the room stands chair 1 up") == 0; ++ms) {
        ASSERT_LT(ms, 5000) << world.log();
        ::usleep(1000);
    }
    ASSERT_TRUE(frames([&] {
        if (roomList == nullptr && flying->m_state == CBullet::kFlying) {
            flying->setPosition(fish->pathPos);
        }
        return roomList != nullptr;
    })) << world.log();
    screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, 927, 400);
    EXPECT_EQ(worldCount("the room stands chair 1 up"), 1u);
    EXPECT_GE(worldCount("game message sub=3 crossed the status"), 1u) << world.log();
    EXPECT_EQ(roomListTip(), "已离开桌子，请重新选择桌子");
    EXPECT_FALSE(kernel->IsInRoom());

    // Back on the login server, where the world has seen no game record; the player's leave was the
    // room's own, so the client sent none.
    ASSERT_TRUE(frames([&] { return worldCount("logon of 'tester'") == 2; })) << world.log();
    advance(1000);
    EXPECT_EQ(worldCount("on the login server"), 0u) << world.log();
    EXPECT_EQ(worldCount("recv main=3 sub=4 size=5"), 0u) << world.log();
    EXPECT_TRUE(engine.of(3, 4).empty());
}

// The room refuses the first sit-down with no text; it turns a seated player away with a request
// failure on command.
class RequestFailureWorld : public ReentryWorld {
protected:
    RequestFailureWorld() { moreWorldOptions = {"--refuse-sit-down", "1"}; }

    // Logged on, in the first room again, a new scene built and the sit-down at `table`, `chair` sent.
    void sitDown(uint16_t table, uint16_t chair)
    {
        if (holder != nullptr) {
            reef::test::drawFrame(reef::Scene::create());
            holder->release();
            holder = nullptr;
            roomList = nullptr;
            // The last scene's teardown emptied the frame cache.
            addFrames(reef::Color4B(255, 255, 255, 255), 20, 20, whiteFrames());
            addFrames(kBaseColour, 80, 60, {"Bottom0_1-5.png"});
            addFrames(kTurretColour, 30, 60, {"cannon0.png"});
        }
        // The first time the player logs on; later the room is entered from the room list, on the
        // server list that logon brought.
        if (login.events.empty()) {
            ASSERT_TRUE(mission->CreateConnect());
            ASSERT_TRUE(frames([&] { return kernel->GetSocketEngine()->IsConnected(); }));
            mission->SendSocketLogin(&login);
            ASSERT_TRUE(frames([&] { return !login.events.empty(); })) << world.log();
        }
        enter.events.clear();
        mission->SetChooseTable(true);
        mission->EnterRoom(&enter, 0);
        ASSERT_TRUE(frames([&] { return !enter.events.empty(); })) << world.log();
        showScene(&engine);
        mission->SendSitDown(table, chair, &enter);
    }
};

// Refused at the sit-down or turned away from the table, with the room's text or none: the mission's
// leave answers it, nothing follows it (the room checks), and the room list says why.
TEST_F(RequestFailureWorld, ARequestFailureAtTheSitDownOrTheTableLeavesWithTheRoomsTextOrADefaultOne)
{
    const struct {
        bool atTable;
        uint16_t table, chair;
        const char* command;
        const char* shown;
    } cases[] = {
        {false, kTable, kChair, "", "请求失败，请重新选择桌子"},  // the world refuses the first with no text
        {false, 0, 1, "", "座位已有人"},                          // a resident's seat
        {true, kTable, kChair, "request-failure 房间已关闭", "房间已关闭"},
        {true, kTable, kChair, "request-failure", "请求失败，请重新选择桌子"},
    };
    size_t leaves = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        sitDown(c.table, c.chair);
        if (c.atTable) {
            ASSERT_TRUE(frames([&] { return !SeatInfoPending && scene->m_pCannons[kChair]->m_score > 0; }))
                << world.log();
            command("traces 1");  // fish end the scene-change notice
            ASSERT_TRUE(frames([&] { return !scene->m_bSceneSwitching; })) << world.log();
            const size_t shots = engine.of(200, 2).size();
            screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, 927, 400);
            ASSERT_TRUE(frames([&] { return engine.of(200, 2).size() > shots; }));
            command(c.command);
        }
        ASSERT_TRUE(frames([&] { return roomList != nullptr; })) << world.log();
        screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, 927, 400);
        EXPECT_EQ(roomListTip(), c.shown);
        // One leave each time, the mission's: the table sent no stand-up of its own.
        ASSERT_TRUE(frames([&] { return worldCount("recv main=3 sub=4 size=5") == leaves + 1; })) << world.log();
        ++leaves;
        EXPECT_TRUE(engine.of(3, 4).empty());
    }
    advance(500);
    EXPECT_EQ(worldCount("recv main=3 sub=4 size=5"), leaves);
    EXPECT_EQ(worldCount("check failure:"), 0u) << world.log();
}

}  // namespace
