// Shared set-up of the login screen tests: the game's asset pack (nothing the screens load may be
// missing from it), a temporary home for the user defaults and the secure
// store (a "new run" re-reads both from their files), the screens shown through the headless
// director in design points, frames of fixed game time, taps, and the message box and tip texts.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "2d/LabelTTF.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "ScreensTestSupport.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "game/handle/Screens.h"
#include "game/handle/WorldProcess.h"
#include "handle/ClientKernel.h"
#include "handle/PopupLayer.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "platform/linux/SecureStore.h"
#include "support/AssetPack.h"
#include "support/HeadlessDirector.h"
#include "ui/BaseLoginLayer.h"
#include "ui/DefaultBankPassword.h"
#include "ui/Text.h"
#include "ui/TextField.h"

namespace login_test {

// The bank password the tests keep as the setting.
constexpr const char* kDefaultBankPassword = "508263";

inline std::string readFile(const std::string& path) { return handle_test::readTextFile(path); }

// HOME and the XDG folders point into a fresh folder while alive.
class TemporaryHome {
public:
    TemporaryHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "reef-login-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            _root = pattern;
        }
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            _saved.emplace_back(value != nullptr, value ? value : "");
            ::setenv(name, (_root + "/" + name).c_str(), 1);
        }
        newRun();
    }
    ~TemporaryHome()
    {
        newRun();
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            if (_saved[i].first) {
                ::setenv(kVariables[i], _saved[i].second.c_str(), 1);
            } else {
                ::unsetenv(kVariables[i]);
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }
    // As a new process would: the stores are read again from their files.
    static void newRun()
    {
        reef::UserDefault::destroyInstance();
        reef::SecureStore::destroyInstance();
    }
    bool valid() const { return !_root.empty(); }

private:
    static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};
    std::string _root;
    std::vector<std::pair<bool, std::string>> _saved;
};

inline mode_t fileMode(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

class LoginScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (reef::test::headlessDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_TRUE(reef::test::useAssetPack()) << "the asset pack is not built";
        ASSERT_TRUE(home.valid());
        capture = std::make_unique<handle_test::LogCapture>();
        design = std::make_unique<screens_test::GameDesignSize>();
        reef::SecureStore::getInstance()->setString(DefaultBankPassword::kKey, kDefaultBankPassword);
        kernel = CClientKernel::getInstance();
        CClientKernel::SetScheduler(reef::Director::getInstance()->getScheduler());
        kernel->Close();
        kernel->SetInRoom(false);
    }
    void TearDown() override
    {
        if (kernel != nullptr) {
            kernel->Close();
            CClientKernel::SetScheduler(nullptr);
            // The screens leave; the next test starts from an empty scene.
            reef::test::drawFrame(reef::Scene::create());
            reef::test::drawFrame();
            // Every picture and sound the screens (and the lobby they lead to) load is in the pack; names
            // without a folder are system fonts ("Helvetica", the lobby's "宋体").
            std::vector<std::string> missing = reef::FileUtils::getInstance()->getMissingFilenames();
            missing.erase(std::remove_if(missing.begin(), missing.end(),
                                         [](const std::string& name) { return name.find('/') == std::string::npos; }),
                          missing.end());
            EXPECT_EQ(missing, std::vector<std::string>{});
        }
        design.reset();
    }

    // Shows the screen's scene and returns its layer.
    template <typename Screen>
    Screen* show(reef::Scene* scene)
    {
        reef::test::drawFrame(scene);
        reef::test::drawFrame();
        return dynamic_cast<Screen*>(scene->getChildByName("mainLayer"));
    }
    // One frame of dt seconds of game time: the screen's update and the link's poll.
    void frame(float dt)
    {
        reef::Director::getInstance()->getScheduler()->update(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Frames (drawn, so that a replaced scene takes over) until done holds; false after the budget
    // of frames, but never before kLeastWait of wall time: on a loaded machine the world's replies
    // can take longer than the budget's frames.
    bool frames(const std::function<bool()>& done, int budget = 1500)
    {
        constexpr std::chrono::seconds kLeastWait(20);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; !done() && (i < budget || std::chrono::steady_clock::now() - start < kLeastWait); ++i) {
            frame(0.02f);
            reef::test::drawFrame();
        }
        return done();
    }
    static std::string runningSceneName()
    {
        reef::Scene* scene = reef::Director::getInstance()->getRunningScene();
        return scene ? scene->getName() : std::string();
    }
    static void tap(float x, float y)
    {
        screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, x, y);
        screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, x, y);
    }
    // Taps the middle of a node, wherever it is drawn.
    static void tapNode(reef::Node* node)
    {
        const reef::Size size = node->getContentSize();
        const reef::Vec2 middle = node->convertToWorldSpace(reef::Vec2(size.width / 2, size.height / 2));
        tap(middle.x, middle.y);
    }
    static reef::ui::TextField* field(reef::Node* layer, const char* name)
    {
        return dynamic_cast<reef::ui::TextField*>(layer->getChildByName(name));
    }
    static PopupLayer* messageBox(reef::Node* layer)
    {
        return dynamic_cast<PopupLayer*>(layer->getChildByName(CBaseLayer::kMessageBoxName));
    }
    // The message box's text; empty when none shows.
    static std::string messageBoxText(reef::Node* layer)
    {
        PopupLayer* box = messageBox(layer);
        return box && box->getLabelContentText() ? box->getLabelContentText()->getString() : std::string();
    }
    static void pressMessageBoxOk(reef::Node* layer)
    {
        PopupLayer* box = messageBox(layer);
        ASSERT_NE(box, nullptr);
        auto* item = dynamic_cast<reef::MenuItem*>(box->getMenuButton()->getChildByTag(PopupLayer::kTagOk));
        ASSERT_NE(item, nullptr);
        item->activate();
    }
    static std::string tipText(reef::Node* layer)
    {
        auto* tip = dynamic_cast<reef::ui::Text*>(layer->getChildByName(CBaseLayer::kTipName));
        return tip && tip->isVisible() ? tip->getString() : std::string();
    }

    TemporaryHome home;
    std::unique_ptr<handle_test::LogCapture> capture;
    std::unique_ptr<screens_test::GameDesignSize> design;
    CClientKernel* kernel = nullptr;
};

}  // namespace login_test
