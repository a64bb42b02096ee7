// The lobby's settings screen: the first opening on a fresh install, touches on its switches and
// sliders stored at once and shown by the game's settings panel (and the other way round), and a
// second process started in the same home that finds them again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/lobby/LobbyTestSupport.h"
#include "SettingsTestSupport.h"
#include "game/CSetEX.h"
#include "support/TemporaryHome.h"
#include "ui/RoomSetting.h"
#include "ui/Slider.h"

namespace {

using reef::EventTouch;
using reef::UserDefault;
using reef::Vec2;

// Set in the child process that opens the screen again.
constexpr const char* kRoomReadBackSwitch = "REEF_ROOM_SETTINGS_READ_BACK";

class RoomSettingTest : public lobby_test::LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (getenv(kRoomReadBackSwitch) == nullptr) {
            settings_test::freshInstall();
        }
    }

    static Vec2 at(reef::Node* panel, const char* name) { return panel->getChildByName(name)->getPosition(); }
    static int percentOf(reef::Node* panel, const char* name)
    {
        return static_cast<reef::ui::Slider*>(panel->getChildByName(name))->getPercent();
    }
    static void drag(float fromX, float toX, float y)
    {
        screens_test::sendTouch(EventTouch::EventCode::BEGAN, fromX, y);
        screens_test::sendTouch(EventTouch::EventCode::MOVED, toX, y);
        screens_test::sendTouch(EventTouch::EventCode::ENDED, toX, y);
    }
};

TEST_F(RoomSettingTest, FirstOpeningShowsFullSlidersAndBothSwitchesOffWhateverTheRunLeftBehind)
{
    ShakeScreenEnabled = true;  // left on by an earlier screen of this run, but nothing is stored
    auto* panel = show<CRoomSetting>(CRoomSetting::scene());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(percentOf(panel, SettingsControls::kMusicSliderName), 100);
    EXPECT_EQ(percentOf(panel, SettingsControls::kEffectsSliderName), 100);
    EXPECT_EQ(at(panel, SettingsControls::kShakeSwitchName), Vec2(544, 296));
    EXPECT_EQ(at(panel, SettingsControls::kEffectsSwitchName), Vec2(700, 296));
    EXPECT_FALSE(ShakeScreenEnabled);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(SoundSettings::kKeyFirstRun, -1), 0);
}

// The lobby's screen and the game's panel are two views of one set of stored settings.
TEST_F(RoomSettingTest, WhatOnePanelStoresTheOtherShows)
{
    auto* lobbyPanel = show<CRoomSetting>(CRoomSetting::scene());
    ASSERT_NE(lobbyPanel, nullptr);
    screens_test::sendTouch(EventTouch::EventCode::BEGAN, 544, 296);
    EXPECT_TRUE(ShakeScreenEnabled) << "flipped at the touch's start";
    screens_test::sendTouch(EventTouch::EventCode::ENDED, 544, 296);
    EXPECT_TRUE(ShakeScreenEnabled) << "lifting the finger does not flip it back";
    EXPECT_EQ(at(lobbyPanel, SettingsControls::kShakeSwitchName), Vec2(584, 296));
    // The music bar is 110 points wide, centred on x 560: 41.25 points from its left end is 37.5 %.
    drag(615, 505 + 41.25f, 350);
    EXPECT_EQ(percentOf(lobbyPanel, SettingsControls::kMusicSliderName), 37);
    EXPECT_EQ(UserDefault::getInstance()->getFloatForKey(SoundSettings::kKeyMusicVolume, -1.0f), 0.37f);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(SoundSettings::kKeyShake, -1), 1);

    CSetEX* gamePanel = CSetEX::create();
    ASSERT_NE(gamePanel, nullptr);
    lobbyPanel->addChild(gamePanel, CSetEX::kPanelZOrder);
    EXPECT_EQ(percentOf(gamePanel, CSetEX::kMusicSliderName), 37);
    EXPECT_EQ(at(gamePanel, CSetEX::kShakeSwitchName), Vec2(584, 296));
    screens_test::sendTouch(EventTouch::EventCode::BEGAN, 700, 296);  // the game panel's effects switch
    screens_test::sendTouch(EventTouch::EventCode::ENDED, 700, 296);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(SoundSettings::kKeyGameEffect, -1), 1);

    GameEffectEnabled = false;
    auto* again = show<CRoomSetting>(CRoomSetting::scene());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(at(again, SettingsControls::kEffectsSwitchName), Vec2(740, 296));
    EXPECT_EQ(percentOf(again, SettingsControls::kMusicSliderName), 37);
}

// What the screen stores is there again when the next run opens it.
TEST_F(RoomSettingTest, ASecondProcessInTheSameHomeOpensTheScreenWithTheStoredSettings)
{
    auto* panel = show<CRoomSetting>(CRoomSetting::scene());
    ASSERT_NE(panel, nullptr);
    screens_test::sendTouch(EventTouch::EventCode::BEGAN, 700, 296);  // game effects on
    screens_test::sendTouch(EventTouch::EventCode::ENDED, 700, 296);
    drag(777, 722, 350);  // the effects ball from the right end to the middle: 50
    ASSERT_EQ(percentOf(panel, SettingsControls::kEffectsSliderName), 50);

    EXPECT_EQ(settings_test::runReadBackChild(kRoomReadBackSwitch, "RoomSettingReadBack.*"), 0) << "the second process did not find the settings";
}

// Runs only in the child the test above starts.
class RoomSettingReadBack : public RoomSettingTest {};

TEST_F(RoomSettingReadBack, TheScreenShowsWhatTheFirstProcessStored)
{
    if (getenv(kRoomReadBackSwitch) == nullptr) {
        GTEST_SKIP() << "runs only as the read-back child";
    }
    ASSERT_FALSE(GameEffectEnabled);
    auto* panel = show<CRoomSetting>(CRoomSetting::scene());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(GameEffectEnabled);
    EXPECT_FALSE(ShakeScreenEnabled);
    EXPECT_EQ(at(panel, SettingsControls::kEffectsSwitchName), Vec2(740, 296));
    EXPECT_EQ(percentOf(panel, SettingsControls::kEffectsSliderName), 50);
    EXPECT_EQ(percentOf(panel, SettingsControls::kMusicSliderName), 100);
    EXPECT_EQ(audio::SimpleAudioEngine::getInstance()->getEffectsVolume(), 0.5f);
}

}  // namespace
