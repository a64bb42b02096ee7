// The game scene seated at the local world's fish table (tools/world) through the kernel's room
// conversation: the turned view of chair 1, the notice until the first fish, touches that fire
// paced shots the table accepts, a fish under a bullet caught and paid into the gold label, the
// background change of a formation, and the stand-up after the exit box and after 80 s idle.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "2d/LabelAtlas.h"
#include "base/EventTouch.h"
#include "base/Scheduler.h"
#include "game/BaseFish.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/CPlayUI.h"
#include "game/CScrollText.h"
#include "game/CSmallGame.h"
#include "game/FishManager.h"
#include "game/handle/KernelReset.h"
#include "game/handle/Screens.h"
#include "game/handle/WorldProcess.h"
#include "game/scene/CatchTestSupport.h"
#include "game/scene/SceneTestSupport.h"
#include "handle/ClientPlazz.h"
#include "handle/HudNodes.h"

using namespace scene_test;
using namespace handle_test;

namespace {

constexpr uint16_t kTable = 1;
constexpr uint16_t kChair = 1;
constexpr int kFrameWaitMs = 4;
constexpr int kMaxFrames = 3000;  // about 12 s of frames

// Records what the scene sends and passes it on to the kernel's link.
class ForwardingEngine : public RecordingEngine {
public:
    bool Send(uint16_t main, uint16_t sub, const void* data, size_t length) override
    {
        RecordingEngine::Send(main, sub, data, length);
        return CClientKernel::getInstance()->GetSocketEngine()->Send(main, sub, data, length);
    }
    bool IsConnected() override { return CClientKernel::getInstance()->GetSocketEngine()->IsConnected(); }
    bool Close() override { return CClientKernel::getInstance()->GetSocketEngine()->Close(); }
};

class SceneWorld : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The game clock runs with the steady clock, plus what a test skips ahead.
        GameClock::setSource([this] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count() +
                   skippedMs;
        });
        char control[] = "/tmp/reef-scene-control-XXXXXX";
        const int fd = ::mkstemp(control);
        ASSERT_GE(fd, 0);
        ::close(fd);
        controlFile = control;
        ASSERT_TRUE(world.start({"--service", "login", "--account", "tester:secret:bank:5000", "--heartbeat-interval",
                                 "0.3", "--idle-timeout", "60", "--max-lifetime", "120", "--trace-interval", "100",
                                 "--resident-interval", "0", "--catch-factor", "1000", "--table-control",
                                 controlFile}))
            << world.log();
        ::setenv(reef::CSocketMission::kLoginHostVariable, "127.0.0.1", 1);
        ::setenv(reef::CSocketMission::kLoginPortVariable, std::to_string(world.port()).c_str(), 1);
        kernel = resetKernel(*reef::Director::getInstance()->getScheduler());
        mission = kernel->GetSocketMission();
        ClientPlazz::getInstance()->SetLoginInfo(field(u"tester", 64).data(), digestField("secret").data());
        CGameScene::setRoomListFactory([this] {
            roomList = reef::Scene::create();
            return roomList;
        });
    }

    void TearDown() override
    {
        if (IsSkipped()) {
            return;
        }
        CGameScene::setRoomListFactory(nullptr);
        mission->ReleaseCallbacks(&login);
        mission->ReleaseCallbacks(&enter);
        SceneFixture::TearDown();
        releaseKernel();
        const std::string log = world.stop();
        EXPECT_EQ(occurrences(log, "check failure:"), 0u) << log;
        EXPECT_EQ(occurrences(log, "refused"), 0u) << log;
        EXPECT_EQ(occurrences(log, "wire error"), 0u) << log;
        std::remove(controlFile.c_str());
    }

    void command(const std::string& line) { std::ofstream(controlFile, std::ios::app) << line << "\n"; }

    // Frames (the kernel's poll and the scene) until `done` holds; false after kMaxFrames.
    bool frames(const std::function<bool()>& done)
    {
        for (int i = 0; i < kMaxFrames; ++i) {
            if (done()) {
                return true;
            }
            reef::test::drawFrame();
            ::usleep(kFrameWaitMs * 1000);
        }
        return done();
    }

    // Logs on, enters the first room, builds the scene and sits down at kTable, kChair.
    void seatScene()
    {
        ASSERT_TRUE(mission->CreateConnect());
        reef::test::drawFrame(reef::Scene::create());
        ASSERT_TRUE(frames([&] { return kernel->GetSocketEngine()->IsConnected(); }));
        mission->SendSocketLogin(&login);
        ASSERT_TRUE(frames([&] { return !login.events.empty(); })) << world.log();
        mission->SetChooseTable(true);
        mission->EnterRoom(&enter, 0);
        ASSERT_TRUE(frames([&] { return !enter.events.empty(); })) << world.log();
        scene = CGameScene::create();
        ASSERT_NE(scene, nullptr);
        scene->setSocketEngine(&engine);
        holder = reef::Scene::create();
        holder->retain();
        holder->addChild(scene, 0);
        reef::test::drawFrame(holder);
        ASSERT_TRUE(scene->m_bBuilt);
        mission->SendSitDown(kTable, kChair, &enter);
        ASSERT_TRUE(frames([&] { return !SeatInfoPending && !scene->m_bSceneSwitching; })) << world.log();
    }

    int64_t ownGold() const
    {
        auto* gold = dynamic_cast<reef::LabelAtlas*>(HudNodes[CPlayUI::kOwnGoldNode]);
        return gold != nullptr ? std::atoll(gold->getString().c_str()) : -1;
    }

    size_t worldCount(const std::string& what) { return occurrences(world.log(), what); }

    // Holds an own flying bullet on the point `where` gives (scene coordinates) until the catch
    // request for `fishId` has gone out; false when no bullet flies or none went out.
    bool shootAt(const std::function<reef::Vec2()>& where, int32_t fishId)
    {
        CBullet* bullet = nullptr;
        for (CBullet* b : scene->m_pCannons[kChair]->m_bullets) {
            if (b != nullptr && b->m_state == CBullet::kFlying && b->m_bArmed && bullet == nullptr) {
                bullet = b;
            }
        }
        return bullet != nullptr && frames([&] {
                   if (bullet->m_state == CBullet::kFlying) {
                       bullet->setPosition(where());
                   }
                   for (const Sent& s : engine.of(200, 3)) {
                       if (s.as<CMD_C_CatchFish>().nFishID[0] == fishId) {
                           return true;
                       }
                   }
                   return false;
               });
    }

    int64_t skippedMs = 0;
    WorldProcess world;
    CClientKernel* kernel = nullptr;
    reef::CSocketMission* mission = nullptr;
    RecordingScreen login, enter;
    ForwardingEngine engine;
    reef::Scene* roomList = nullptr;
    std::string controlFile;
};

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
    command("fish 3 near 1");
    BaseFish* fish = nullptr;
    ASSERT_TRUE(frames([&] {
        for (BaseFish* f : scene->m_pFishManager->m_liveFish) {
            if (f->kind == 3 && f->lifeState == BaseFish::kAlive && std::fabs(f->pathPos.y - 686.0f) < 1.0f) {
                fish = f;
            }
        }
        return fish != nullptr;
    })) << world.log();
    // It swims in from beyond the left edge: moved ahead along its path onto the screen.
    fish->pathPos.x = 900.0f;
    fish->setPosition(fish->pathPos);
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
// award tray, a sunflower ring from a fish, and the catch match with its event award, rank and reward.
TEST_F(SceneWorld, TableTriggersRunABonusGameASunflowerRingAndTheCatchMatch)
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

    // A sunflower ring from a fish of the table.
    command("fish 3 near 1");
    BaseFish* fish = nullptr;
    ASSERT_TRUE(frames([&] {
        for (BaseFish* f : scene->m_pFishManager->m_liveFish) {
            fish = f->kind == 3 && f->lifeState == BaseFish::kAlive ? f : fish;
        }
        return fish != nullptr;
    })) << world.log();
    command("burst 1 " + std::to_string(fish->fishId) + " 6");
    ASSERT_TRUE(frames([&] {
        int ring = 0;
        for (CBullet* b : cannon->m_bullets) {
            ring += b->m_state != CBullet::kFree && b->m_visualKind == CBullet::kSunflowerKind ? 1 : 0;
        }
        return ring == 6;
    })) << world.log();
    // The ring is not flown on here: a hit would ask the table for bullet 0, which it never saw fired.
    for (CBullet* b : cannon->m_bullets) {
        if (b->m_visualKind == CBullet::kSunflowerKind) {
            b->setFree();
        }
    }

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

}  // namespace
