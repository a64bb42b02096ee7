// Test helper for the game scene: a scene built on the headless director at the game's design size,
// sprite frames for the fish, bullets and cannon parts cut from flat-coloured textures, a socket
// engine that records what the scene sends, the own user in the kernel, and the game clock in the
// test's hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "director/Director.h"
#include "game/CGameScene.h"
#include "game/FishGameGlobals.h"
#include "game/GameClock.h"
#include "game/GameMessages.h"
#include "game/NextBulletId.h"
#include "game/screens/ScreensTestSupport.h"
#include "handle/ClientKernel.h"
#include "handle/RoomMessages.h"
#include "handle/ISocketEngine.h"
#include "handle/SocketMission.h"
#include "handle/UserManage.h"
#include "renderer/Texture2D.h"
#include "support/HeadlessDirector.h"
#include "support/WhiteFrames.h"

namespace scene_test {

// Flat colours of the test frames: the cannon base is red, the turret green.
const reef::Color4B kBaseColour(230, 20, 20, 255);
const reef::Color4B kTurretColour(20, 230, 20, 255);
constexpr uint64_t kOwnUserId = 7;
constexpr uint16_t kOwnTable = 1;

struct Sent {
    uint16_t main;
    uint16_t sub;
    std::vector<uint8_t> bytes;

    template <class Record>
    Record as() const
    {
        Record r{};
        std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof(r)));
        return r;
    }
};

// Keeps every packet the scene sends; the link counts as up unless a test says otherwise. A test
// may have it take only so many more records (as a link whose peer's close has arrived takes none):
// the ones it refuses are not kept.
class RecordingEngine : public ISocketEngine {
public:
    bool Connect(const char*, uint16_t) override { return true; }
    bool Close() override { return true; }
    bool Send(uint16_t main, uint16_t sub, const void* data, size_t length) override
    {
        if (takes == 0) {
            ++refused;
            return false;
        }
        if (takes > 0) {
            --takes;
        }
        const auto* p = static_cast<const uint8_t*>(data);
        sent.push_back({main, sub, std::vector<uint8_t>(p, p + length)});
        return true;
    }
    bool IsConnected() override { return connected; }
    void SetParamA(uint32_t) override {}
    void SetParamB(uint32_t) override {}
    void SetFlagC(uint8_t) override {}
    void ResetCipher() override {}
    bool IsConnecting() override { return false; }
    bool Abandon() override { return true; }

    std::vector<Sent> of(uint16_t main, uint16_t sub) const
    {
        std::vector<Sent> found;
        for (const Sent& s : sent) {
            if (s.main == main && s.sub == sub) {
                found.push_back(s);
            }
        }
        return found;
    }

    std::vector<Sent> sent;
    bool connected = true;
    int takes = -1;  // records the link still takes; -1 every one
    int refused = 0;
};

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!reef::test::headlessDirector()) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_FALSE(screens_test::resourceRoot().empty());
        design = std::make_unique<screens_test::GameDesignSize>();
        // Leaving reconnects to the login server: a closed port on loopback answers at once.
        ::setenv(reef::CSocketMission::kLoginHostVariable, "127.0.0.1", 1);
        ::setenv(reef::CSocketMission::kLoginPortVariable, "9", 1);
        GameClock::setSource([this] { return nowMs; });
        // The table lives in a room: the player is in it until a test takes him out.
        CClientKernel::getInstance()->SetInRoom(true);
        SeatInfoPending = true;
        BackgroundSwitchState = -1;
        SceneSlideDirection = 0;
        NextBulletId = 0;
        addFrames(reef::Color4B(255, 255, 255, 255), 20, 20, whiteFrames());
        addFrames(kBaseColour, 80, 60, {"Bottom0_1-5.png"});
        addFrames(kTurretColour, 30, 60, {"cannon0.png"});
    }

    void TearDown() override
    {
        if (holder != nullptr) {
            // Leaving the scene runs its teardown, which empties the caches.
            reef::test::drawFrame(reef::Scene::create());
            reef::test::drawFrame();
            holder->release();
            holder = nullptr;
        }
        CClientKernel::getInstance()->GetUserManage()->ResetUsers(false);
        CClientKernel::getInstance()->GetUserManage()->SetSelfUserID(0);
        GameClock::setSource({});
        CClientKernel::getInstance()->EndLink();
        CClientKernel::getInstance()->SetInRoom(false);
        ::unsetenv(reef::CSocketMission::kLoginHostVariable);
        ::unsetenv(reef::CSocketMission::kLoginPortVariable);
        SeatInfoPending = true;
        BackgroundSwitchState = -1;
        for (reef::Texture2D* t : textures) {
            t->release();
        }
        textures.clear();
        design.reset();
    }

    static std::vector<std::string> whiteFrames()
    {
        std::vector<std::string> names{"bullet0 (1).png", "Ring1.png", "tm0.png"};
        for (int n = 0; n <= 32; ++n) {
            names.push_back("fish" + std::to_string(n) + "_1.png");
        }
        return names;
    }

    void addFrames(const reef::Color4B& colour, int w, int h, const std::vector<std::string>& names)
    {
        reef::Texture2D* texture = reef::test::addSolidFrames(colour, w, h, names);
        ASSERT_NE(texture, nullptr);
        textures.push_back(texture);
    }

    // The own user in the kernel's list, at `chair` of the own table.
    static void ownUserAt(uint32_t chair)
    {
        CUserManage* users = CClientKernel::getInstance()->GetUserManage();
        users->ResetUsers(false);
        UserInfo self;
        self.userId = kOwnUserId;
        self.tableId = kOwnTable;
        self.chairId = chair;
        self.score = 5000;
        users->ActiveUser(&self);
        users->SetSelfUserID(kOwnUserId);
    }

    // A built scene, running, that sends through `link`.
    void showScene(ISocketEngine* link)
    {
        scene = CGameScene::create();
        ASSERT_NE(scene, nullptr);
        scene->setSocketEngine(link);
        holder = reef::Scene::create();
        holder->retain();
        holder->addChild(scene, 0);
        reef::test::drawFrame(holder);
        ASSERT_TRUE(scene->m_bBuilt);
    }

    // A built scene, running; the own user at `chair`.
    void buildScene(uint32_t chair)
    {
        ownUserAt(chair);
        showScene(&engine);
        reef::test::drawFrame();
    }

    template <class Record>
    void deliver(uint16_t sub, const Record& record)
    {
        scene->Callback(kGameMainCommand, sub, &record, static_cast<int>(sizeof(record)));
    }

    // The player list naming the seats in `occupied`, each nickname "P<chair>", every score `score`.
    void seat(std::initializer_list<int> occupied, int64_t score = 1000)
    {
        CMD_S_UserShowInfo info{};
        for (int chair : occupied) {
            info.cbSeatUsed[chair] = 1;
            info.szNickName[chair][0] = u'P';
            info.szNickName[chair][1] = static_cast<uint16_t>(u'0' + chair);
            info.lScore[chair] = score;
        }
        deliver(SUB_S_USER_SHOW_INFO, info);
    }

    // An empty fish-trace message: ends the scene-change notice and switches the idle time-out on.
    void endSwitching() { scene->Callback(kGameMainCommand, SUB_S_FISH_TRACE, nullptr, 0); }

    void seatAndPlay(int ownChair, std::initializer_list<int> occupied = {})
    {
        buildScene(static_cast<uint32_t>(ownChair));
        std::vector<int> seats(occupied);
        if (seats.empty()) {
            seats.push_back(ownChair);
        }
        CMD_S_UserShowInfo info{};
        for (int chair : seats) {
            info.cbSeatUsed[chair] = 1;
            info.lScore[chair] = 1000;
        }
        deliver(SUB_S_USER_SHOW_INFO, info);
        ASSERT_FALSE(SeatInfoPending);
        endSwitching();
        engine.sent.clear();
    }

    // The two ways the room takes the seated player off the table: his own status set to 1 (the
    // mission goes back to the login server at once), or the room link given up for the login server.
    struct TakeOff {
        const char* how;
        std::function<void()> apply;
    };
    static std::vector<TakeOff> roomTakeOffs()
    {
        reef::CSocketMission* mission = CClientKernel::getInstance()->GetSocketMission();
        return {
            {"own status 1",
             [mission] {
                 const tagUserStatusMessage free{static_cast<uint32_t>(kOwnUserId), kInvalidTable, kInvalidChair,
                                                 kUserStatusFree};
                 mission->OnRoomMessage(MDM_GR_USER, SUB_GR_USER_STATUS, &free, sizeof(free));
             }},
            {"the room link given up", [mission] { mission->RecoverSocketConnect(); }},
        };
    }

    // Moves the game clock on by `ms` and runs the scene's frame step once.
    void step(int64_t ms)
    {
        nowMs += ms;
        scene->update(static_cast<float>(ms) / 1000.0f);
    }

    int64_t nowMs = 1000000;
    RecordingEngine engine;
    CGameScene* scene = nullptr;
    reef::Scene* holder = nullptr;
    std::vector<reef::Texture2D*> textures;
    std::unique_ptr<screens_test::GameDesignSize> design;
};

}  // namespace scene_test
