// Shared set-up of the lobby, table chooser and loading screen tests: the built asset pack as the
// resource folder, the 1280 x 720 design size over the headless director, the client kernel on the
// director's scheduler, frames of fixed game time, taps in design points, and the server list and
// table count fed as the servers would send them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "ScreensTestSupport.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "game/CGameScene.h"
#include "game/FishGameGlobals.h"
#include "game/handle/KernelReset.h"
#include "game/handle/Screens.h"
#include "handle/ClientKernel.h"
#include "platform/FileUtils.h"
#include "support/AssetPack.h"
#include "support/HeadlessDirector.h"
#include "ui/LobbyGlobals.h"

namespace lobby_test {

using Bytes = std::vector<uint8_t>;

// Little-endian wire bytes, written field by field.
struct Payload {
    Bytes bytes;
    Payload& u16(uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Payload& zeros(size_t n)
    {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    // UTF-16LE text in a zero-filled field of `fieldBytes`.
    Payload& text(const std::u16string& t, size_t fieldBytes)
    {
        const Bytes f = handle_test::field(t, fieldBytes);
        bytes.insert(bytes.end(), f.begin(), f.end());
        return *this;
    }
};

// One 146-byte server record of the login server's list: sort key at 4, port at 8, address at 18.
inline Bytes serverRecord(uint16_t sortKey, uint16_t port)
{
    return Payload().zeros(4).u16(sortKey).zeros(2).u16(port).zeros(8).text(u"127.0.0.1", 32).zeros(96).bytes;
}

class LobbyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (reef::test::headlessDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_TRUE(reef::test::useAssetPack()) << "the asset pack is not built";
        capture = std::make_unique<handle_test::LogCapture>();
        // Game time moves only by the tests' own steps: drawn frames take no time.
        reef::Director::getInstance()->setClock([](reef::Director::TimeOfDay*) { return false; });
        design = std::make_unique<screens_test::GameDesignSize>();
        kernel = handle_test::resetKernel(*reef::Director::getInstance()->getScheduler());
        mission = kernel->GetSocketMission();
        SelfNickName.clear();
        BankPasswordCheckPending = 0;
        BankPasswordReady = 0;
        BankQueryPending = 0;
        CurrentRoomIndex = 0;
    }

    void TearDown() override
    {
        if (kernel == nullptr) {
            return;
        }
        // The screens leave; the next test starts from an empty scene.
        reef::test::drawFrame(reef::Scene::create());
        reef::test::drawFrame();
        handle_test::releaseKernel();
        reef::Director::getInstance()->setClock(nullptr);
        design.reset();
        EXPECT_EQ(missingAssets(), std::vector<std::string>{});
    }

    // The asset files looked for and not found (a system font's name, looked up as a file first, is
    // no asset).
    static std::vector<std::string> missingAssets()
    {
        std::vector<std::string> missing;
        for (const std::string& name : reef::FileUtils::getInstance()->getMissingFilenames()) {
            if (name.find('.') != std::string::npos) {
                missing.push_back(name);
            }
        }
        return missing;
    }

    // The login server's list of rooms with these sort keys.
    void feedServerList(const std::vector<uint16_t>& keys)
    {
        Bytes list;
        for (uint16_t key : keys) {
            const Bytes record = serverRecord(key, static_cast<uint16_t>(40000 + key));
            list.insert(list.end(), record.begin(), record.end());
        }
        kernel->SetInRoom(false);
        feed(101, 101, list);
    }
    // The room's configuration with this table count; the player stays in the room, as at the
    // table chooser that follows (out of the room it leaves for the room list).
    void feedTableCount(uint16_t count)
    {
        kernel->SetInRoom(true);
        feed(2, 101, Payload().u16(count).u16(4).zeros(6).bytes);
    }
    void feed(uint16_t main, uint16_t sub, const Bytes& payload)
    {
        kernel->OnSocketRead(main, sub, const_cast<uint8_t*>(payload.data()), static_cast<uint16_t>(payload.size()));
    }

    // Shows the scene, draws two frames and returns its layer under "mainLayer".
    template <typename Screen>
    Screen* show(reef::Scene* scene)
    {
        reef::test::drawFrame(scene);
        reef::test::drawFrame();
        return dynamic_cast<Screen*>(scene->getChildByName("mainLayer"));
    }
    // One frame of dt seconds of game time: the scheduler (screens, actions, the link's poll, the
    // texture loader's deliveries), then a drawn frame so that a replaced scene takes over.
    void frame(float dt = 0.02f)
    {
        reef::Director::getInstance()->getScheduler()->update(dt);
        reef::test::drawFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Frames until done holds; false after the budget.
    bool frames(const std::function<bool()>& done, int budget = 1500, float dt = 0.02f)
    {
        for (int i = 0; i < budget && !done(); ++i) {
            frame(dt);
        }
        return done();
    }
    static std::string runningSceneName()
    {
        reef::Scene* scene = reef::Director::getInstance()->getRunningScene();
        return scene != nullptr ? scene->getName() : std::string();
    }
    template <typename Screen>
    static Screen* runningLayer()
    {
        reef::Scene* scene = reef::Director::getInstance()->getRunningScene();
        return scene != nullptr ? dynamic_cast<Screen*>(scene->getChildByName("mainLayer")) : nullptr;
    }
    // The game scene's layer when the running scene holds one.
    static CGameScene* runningGame()
    {
        reef::Scene* scene = reef::Director::getInstance()->getRunningScene();
        if (scene == nullptr) {
            return nullptr;
        }
        for (reef::Node* child : scene->getChildren()) {
            if (auto* game = dynamic_cast<CGameScene*>(child)) {
                return game;
            }
        }
        return nullptr;
    }
    static void tap(const reef::Vec2& point)
    {
        screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, point.x, point.y);
        screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, point.x, point.y);
    }
    // Taps the middle of a node, wherever it is drawn.
    static void tapNode(reef::Node* node)
    {
        const reef::Size size = node->getContentSize();
        tap(node->convertToWorldSpace(reef::Vec2(size.width / 2, size.height / 2)));
    }

    std::unique_ptr<handle_test::LogCapture> capture;
    std::unique_ptr<screens_test::GameDesignSize> design;
    CClientKernel* kernel = nullptr;
    reef::CSocketMission* mission = nullptr;
};

}  // namespace lobby_test
