// The game scene seated at the local world's fish table (tools/world) through the kernel's room
// conversation: a world on loopback with a table-control file, the kernel logged on and in the
// first room, the scene built and sat down at table 1, chair 1, and what it sends passed on to the
// link and kept.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "2d/LabelAtlas.h"
#include "base/Scheduler.h"
#include "base/Vector.h"
#include "game/BaseFish.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/CPlayUI.h"
#include "game/FishManager.h"
#include "game/handle/KernelReset.h"
#include "game/handle/Screens.h"
#include "game/handle/WorldProcess.h"
#include "game/scene/SceneTestSupport.h"
#include "handle/ClientPlazz.h"
#include "handle/HudNodes.h"

namespace scene_test {

using namespace handle_test;

constexpr uint16_t kTable = 1;
constexpr uint16_t kChair = 1;
constexpr int kFrameWaitMs = 4;
constexpr int kMaxFrames = 3000;  // about 12 s of frames
constexpr float kOwnCannonLine = 686.0f;  // y of chair 1's cannon in the scene's coordinates
constexpr float kOnScreenX = 900.0f;

// Passes what the scene sends on to the kernel's link, and records what the link took.
class ForwardingEngine : public RecordingEngine {
public:
    bool Send(uint16_t main, uint16_t sub, const void* data, size_t length) override
    {
        if (!CClientKernel::getInstance()->GetSocketEngine()->Send(main, sub, data, length)) {
            ++refused;
            return false;
        }
        return RecordingEngine::Send(main, sub, data, length);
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
        std::vector<std::string> options = {"--service", "login", "--account", "tester:secret:bank:5000",
                                            "--heartbeat-interval", "0.3", "--idle-timeout", "60", "--max-lifetime",
                                            "120", "--trace-interval", traceInterval, "--resident-interval", "0",
                                            "--catch-factor", "1000", "--table-control", controlFile};
        options.insert(options.end(), moreWorldOptions.begin(), moreWorldOptions.end());
        ASSERT_TRUE(world.start(options)) << world.log();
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
        heldFish.clear();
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

    // Logs on, enters the first room, builds the scene and sits down at kTable, kChair; waits for
    // the first fish too unless `untilFish` is false.
    void seatScene(bool untilFish = true)
    {
        ASSERT_TRUE(mission->CreateConnect());
        reef::test::drawFrame(reef::Scene::create());
        ASSERT_TRUE(frames([&] { return kernel->GetSocketEngine()->IsConnected(); }));
        mission->SendSocketLogin(&login);
        ASSERT_TRUE(frames([&] { return !login.events.empty(); })) << world.log();
        mission->SetChooseTable(true);
        mission->EnterRoom(&enter, 0);
        ASSERT_TRUE(frames([&] { return !enter.events.empty(); })) << world.log();
        showScene(&engine);
        mission->SendSitDown(kTable, kChair, &enter);
        ASSERT_TRUE(frames([&] { return !SeatInfoPending && !(untilFish && scene->m_bSceneSwitching); }))
            << world.log();
    }

    int64_t ownGold() const
    {
        auto* gold = dynamic_cast<reef::LabelAtlas*>(HudNodes[CPlayUI::kOwnGoldNode]);
        return gold != nullptr ? std::atoll(gold->getString().c_str()) : -1;
    }

    size_t worldCount(const std::string& what) { return occurrences(world.log(), what); }

    // Has the table send a fish of kind 3 along the own cannon's line and brings it onto the
    // screen (it swims in from beyond the left edge); null when none came. The fish is held until
    // the test ends, so that a catch that removes it leaves no dangling pointer in the test.
    BaseFish* fishPassingOwnCannon()
    {
        std::set<int32_t> known;
        for (BaseFish* f : scene->m_pFishManager->m_liveFish) {
            known.insert(f->fishId);
        }
        command("fish 3 near 1");
        BaseFish* fish = nullptr;
        frames([&] {
            for (BaseFish* f : scene->m_pFishManager->m_liveFish) {
                if (f->kind == 3 && f->lifeState == BaseFish::kAlive && known.count(f->fishId) == 0 &&
                    std::fabs(f->pathPos.y - kOwnCannonLine) < 1.0f) {
                    fish = f;
                }
            }
            return fish != nullptr;
        });
        if (fish != nullptr) {
            heldFish.pushBack(fish);
            fish->pathPos.x = kOnScreenX;
            fish->setPosition(fish->pathPos);
        }
        return fish;
    }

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

    // Seconds between the table's batches of fish traces ("0": none but on command).
    std::string traceInterval = "100";
    // Further options of the world (the requests it leaves unanswered).
    std::vector<std::string> moreWorldOptions;
    int64_t skippedMs = 0;
    WorldProcess world;
    CClientKernel* kernel = nullptr;
    reef::CSocketMission* mission = nullptr;
    RecordingScreen login, enter;
    ForwardingEngine engine;
    reef::Scene* roomList = nullptr;
    reef::Vector<BaseFish*> heldFish;
    std::string controlFile;
};

}  // namespace scene_test
