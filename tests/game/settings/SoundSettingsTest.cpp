// The sound and effect settings: the first-run rule, loading at game start, the slider truncation,
// the in-game panel's switches, sliders, close button and touch blocker, and a second process that
// reads back what the first one stored in the same temporary home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "2d/EventDispatcher.h"
#include "2d/Scene.h"
#include "audio/SimpleAudioEngine.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "game/CSetEX.h"
#include "game/SoundSettings.h"
#include "platform/GLView.h"
#include "SettingsTestSupport.h"
#include "platform/UserDefault.h"
#include "support/AssetPack.h"
#include "support/HeadlessDirector.h"
#include "support/TemporaryHome.h"
#include "ui/Slider.h"

namespace {

using audio::SimpleAudioEngine;
using reef::UserDefault;

// Set in the child process that reads the first one's settings back.
constexpr const char* kSettingsReadBackSwitch = "REEF_SETTINGS_READ_BACK";
// Design size of the panel tests' scene in points; touch() subtracts y from kDesignHeight, so
// tests give points with the origin at bottom left while the touch carries y measured from the
// top.
constexpr float kDesignWidth = 1280.0f;
constexpr float kDesignHeight = 720.0f;

// Writes the first-run marker as done together with all four values, so a following
// SoundSettings::load treats the store as a later run and applies these values instead of writing
// defaults.
void storeSettings(float music, float effects, int shake, int gameEffect)
{
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey(SoundSettings::kKeyFirstRun, SoundSettings::kFirstRunDone);
    store->setFloatForKey(SoundSettings::kKeyMusicVolume, music);
    store->setFloatForKey(SoundSettings::kKeyEffectsVolume, effects);
    store->setIntegerForKey(SoundSettings::kKeyShake, shake);
    store->setIntegerForKey(SoundSettings::kKeyGameEffect, gameEffect);
}

// Base fixture: in the read-back child every test on it skips, so the child runs only
// SettingsReadBack and never calls freshInstall, which would delete the store file the parent left
// for it.
class SoundSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (getenv(kSettingsReadBackSwitch) != nullptr) {
            GTEST_SKIP() << "a read-back child runs only its own test";
        }
        // Every other test starts from no store file, both switches off and both volumes at 1.0,
        // so nothing carries over between tests.
        settings_test::freshInstall();
    }
};

TEST_F(SoundSettingsTest, FirstRunWritesTheDefaultsAndLaterRunsApplyTheStoredValues)
{
    UserDefault* store = UserDefault::getInstance();
    // With no store file the marker key is absent and the default -1 comes back.
    EXPECT_EQ(store->getIntegerForKey(SoundSettings::kKeyFirstRun, -1), -1);
    // A volume other than 1.0, so the check further down shows that the first-run load overwrites
    // the engine's volume with the default.
    SimpleAudioEngine::getInstance()->setBackgroundMusicVolume(0.3f);
    SoundSettings::load();
    // The first-run load writes the marker (0) and the defaults: both volumes 1.0, both switches
    // 0.
    EXPECT_EQ(store->getIntegerForKey(SoundSettings::kKeyFirstRun, -1), 0);
    EXPECT_EQ(store->getFloatForKey(SoundSettings::kKeyMusicVolume, -1.0f), 1.0f);
    EXPECT_EQ(store->getFloatForKey(SoundSettings::kKeyEffectsVolume, -1.0f), 1.0f);
    EXPECT_EQ(store->getIntegerForKey(SoundSettings::kKeyShake, -1), 0);
    EXPECT_EQ(store->getIntegerForKey(SoundSettings::kKeyGameEffect, -1), 0);
    EXPECT_EQ(SimpleAudioEngine::getInstance()->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FALSE(ShakeScreenEnabled);

    // A later run (the marker is 0) takes what is stored, and writes nothing over it.
    storeSettings(0.5f, 0.25f, 1, 1);
    // The marker is now done, so this load reads the stored 0.5, 0.25, 1, 1 into the engine and
    // the two switch globals.
    SoundSettings::load();
    EXPECT_EQ(SimpleAudioEngine::getInstance()->getBackgroundMusicVolume(), 0.5f);
    EXPECT_EQ(SimpleAudioEngine::getInstance()->getEffectsVolume(), 0.25f);
    EXPECT_TRUE(ShakeScreenEnabled);
    EXPECT_TRUE(GameEffectEnabled);
    // The load wrote nothing over the stored music volume.
    EXPECT_EQ(store->getFloatForKey(SoundSettings::kKeyMusicVolume, -1.0f), 0.5f);
}

// Loading at game start: a stored shake switch takes effect without any settings panel being built.
TEST_F(SoundSettingsTest, GameStartLoadAppliesTheStoredSwitchesWithoutAPanel)
{
    // Shake on and game effect off, so each switch is checked on its own against its stored value.
    storeSettings(0.4f, 0.6f, 1, 0);
    // freshInstall left the switch off, so the true expected after load can only come from the
    // stored 1.
    ASSERT_FALSE(ShakeScreenEnabled);
    SoundSettings::load();
    EXPECT_TRUE(ShakeScreenEnabled);
    EXPECT_FALSE(GameEffectEnabled);
    EXPECT_EQ(SimpleAudioEngine::getInstance()->getBackgroundMusicVolume(), 0.4f);
    EXPECT_EQ(SimpleAudioEngine::getInstance()->getEffectsVolume(), 0.6f);
}

TEST_F(SoundSettingsTest, SliderPercentsAreTruncatedMusicInDoubleEffectsInSingle)
{
    struct Case {
        float volume;
        int music;
        int effects;
    };
    // 0.29f is slightly below 0.29; times 100 in double it stays below 29 and truncates to 28,
    // while the float product rounds to exactly 29. 0.999 gives 99 in both, showing truncation
    // rather than rounding.
    const Case cases[] = {{0.29f, 28, 29}, {1.0f, 100, 100}, {0.0f, 0, 0}, {0.5f, 50, 50}, {0.999f, 99, 99}};
    for (const Case& c : cases) {
        // Both volumes get the same value, so each case compares the music and effects
        // computations on one input.
        SimpleAudioEngine::getInstance()->setBackgroundMusicVolume(c.volume);
        SimpleAudioEngine::getInstance()->setEffectsVolume(c.volume);
        EXPECT_EQ(SoundSettings::musicSliderPercent(), c.music) << c.volume;
        EXPECT_EQ(SoundSettings::effectsSliderPercent(), c.effects) << c.volume;
    }
}

// The panel, in a running scene laid out in the game's 1280 x 720 points.
class SettingsPanelTest : public SoundSettingsTest {
protected:
    // Panel fixture: besides the fresh install it needs the asset pack (a fatal failure when
    // absent) and a headless director (a skip when there is no GL context), and lays the scene out
    // in 1280 x 720 points.
    void SetUp() override
    {
        SoundSettingsTest::SetUp();
        // A GTEST_SKIP in the base SetUp only returns from that SetUp, so this one has to stop by
        // itself.
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(reef::test::useAssetPack()) << "no pack in " << reef::test::assetPackDir();
        if (reef::test::headlessDirector() == nullptr) {
            GTEST_SKIP() << "no GL context";
        }
        // STRETCH at the design size keeps the widget positions the tests touch and compare in the
        // game's own points.
        reef::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                                                reef::ResolutionPolicy::STRETCH);
        scene = reef::Scene::create();
        ASSERT_NE(scene, nullptr);
        // Draws one frame with the empty scene before any panel is added to it.
        reef::test::drawFrame(scene);
    }

    // Puts the design size back to the window size so later tests see the director as before; the
    // view check covers runs where it was never set up.
    void TearDown() override
    {
        if (auto* view = reef::Director::getInstance()->getOpenGLView()) {
            view->setDesignResolutionSize(static_cast<float>(reef::test::kWindowWidth),
                                          static_cast<float>(reef::test::kWindowHeight), reef::ResolutionPolicy::STRETCH);
        }
    }

    // Adds the panel to the scene with its z-order and name, so tests can find it by name there,
    // then draws a frame; returns null when create failed and callers assert on that.
    CSetEX* openPanel()
    {
        CSetEX* panel = CSetEX::create();
        if (panel != nullptr) {
            scene->addChild(panel, CSetEX::kPanelZOrder, CSetEX::kPanelName);
            reef::test::drawFrame();
        }
        return panel;
    }

    // One touch (id 0) at a point in design coordinates, origin bottom left.
    static void touch(reef::EventTouch::EventCode code, float x, float y)
    {
        // One Touch made on first use and reused for every event, so each began, moved and ended
        // sequence carries the same finger with id 0.
        static reef::Touch* finger = new reef::Touch();
        finger->setTouchInfo(0, x, kDesignHeight - y);
        reef::EventTouch event;
        event.setEventCode(code);
        event.setTouches({finger});
        // Dispatched at once through the director's dispatcher, so each test checks the switches,
        // store and sliders right after the call.
        reef::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }

    static reef::Vec2 at(CSetEX* panel, const char* name) { return panel->getChildByName(name)->getPosition(); }
    static int percentOf(CSetEX* panel, const char* name)
    {
        // The named child is taken to be a Slider.
        return static_cast<reef::ui::Slider*>(panel->getChildByName(name))->getPercent();
    }

    reef::Scene* scene = nullptr;
};

TEST_F(SettingsPanelTest, FreshInstallShowsFullSlidersAndBothSwitchesOff)
{
    CSetEX* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(percentOf(panel, CSetEX::kMusicSliderName), 100);
    EXPECT_EQ(percentOf(panel, CSetEX::kEffectsSliderName), 100);
    // Knob x positions when off: 544 for shake and 700 for effects; when on they sit 40 points
    // further right, at 584 and 740.
    EXPECT_EQ(at(panel, CSetEX::kShakeSwitchName), reef::Vec2(544, 296));
    EXPECT_EQ(at(panel, CSetEX::kEffectsSwitchName), reef::Vec2(700, 296));
    // Opening the panel on a fresh install applies the first-run rule and writes the marker 0.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(SoundSettings::kKeyFirstRun, -1), 0);
    EXPECT_EQ(scene->getChildByName(CSetEX::kPanelName), panel);
}

TEST_F(SettingsPanelTest, StoredValuesPlaceTheKnobsAndTruncateTheSliders)
{
    // 0.29 stored for both volumes shows the same truncation as the slider test (28 and 29), and
    // both switches on place the knobs at 584 and 740.
    storeSettings(0.29f, 0.29f, 1, 1);
    CSetEX* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(percentOf(panel, CSetEX::kMusicSliderName), 28);
    EXPECT_EQ(percentOf(panel, CSetEX::kEffectsSliderName), 29);
    EXPECT_EQ(at(panel, CSetEX::kShakeSwitchName), reef::Vec2(584, 296));
    EXPECT_EQ(at(panel, CSetEX::kEffectsSwitchName), reef::Vec2(740, 296));
}

TEST_F(SettingsPanelTest, SwitchesFlipAtTouchDownAndAreStoredAtOnce)
{
    CSetEX* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    UserDefault* store = UserDefault::getInstance();

    // The switch flips, is stored and its knob moves on touch-down alone, before the finger lifts.
    touch(reef::EventTouch::EventCode::BEGAN, 544, 296);
    EXPECT_TRUE(ShakeScreenEnabled);
    EXPECT_EQ(store->getIntegerForKey(SoundSettings::kKeyShake, -1), 1);
    EXPECT_EQ(at(panel, CSetEX::kShakeSwitchName), reef::Vec2(584, 296));
    touch(reef::EventTouch::EventCode::ENDED, 544, 296);
    EXPECT_TRUE(ShakeScreenEnabled) << "lifting the finger does not flip it back";

    touch(reef::EventTouch::EventCode::BEGAN, 700, 296);
    touch(reef::EventTouch::EventCode::ENDED, 700, 296);
    EXPECT_TRUE(GameEffectEnabled);
    EXPECT_EQ(store->getIntegerForKey(SoundSettings::kKeyGameEffect, -1), 1);
    EXPECT_EQ(at(panel, CSetEX::kEffectsSwitchName), reef::Vec2(740, 296));

    // Touched again where it now sits, the shake switch goes back off.
    touch(reef::EventTouch::EventCode::BEGAN, 584, 296);
    touch(reef::EventTouch::EventCode::ENDED, 584, 296);
    EXPECT_FALSE(ShakeScreenEnabled);
    EXPECT_EQ(store->getIntegerForKey(SoundSettings::kKeyShake, -1), 0);
}

TEST_F(SettingsPanelTest, DraggingTheMusicSliderToZeroMutesAndStoresZero)
{
    CSetEX* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // The ball sits at the right end of the 110-point bar centred on x 560.
    touch(reef::EventTouch::EventCode::BEGAN, 615, 350);
    // x 400 lies beyond the bar's left end at 505 (560 - 55), so the slider clamps at 0.
    touch(reef::EventTouch::EventCode::MOVED, 400, 350);
    touch(reef::EventTouch::EventCode::ENDED, 400, 350);
    EXPECT_EQ(percentOf(panel, CSetEX::kMusicSliderName), 0);
    EXPECT_EQ(SimpleAudioEngine::getInstance()->getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(UserDefault::getInstance()->getFloatForKey(SoundSettings::kKeyMusicVolume, -1.0f), 0.0f);
    EXPECT_EQ(SimpleAudioEngine::getInstance()->getEffectsVolume(), 1.0f) << "the other volume is untouched";
}

TEST_F(SettingsPanelTest, ThePanelSwallowsTouchesBehindItAndItsCloseButtonRemovesIt)
{
    // Counts touches that reach a listener registered on the scene before the panel opens; the
    // panel swallowing them keeps this at 0.
    int behind = 0;
    auto* listener = reef::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&behind](reef::Touch*, reef::Event*) {
        ++behind;
        return true;
    };
    reef::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    CSetEX* panel = openPanel();
    ASSERT_NE(panel, nullptr);

    touch(reef::EventTouch::EventCode::BEGAN, 100, 600);  // the fish area, away from every widget
    touch(reef::EventTouch::EventCode::ENDED, 100, 600);
    EXPECT_EQ(behind, 0);

    // Touch-down on the close button removes the panel from the scene before the finger lifts.
    touch(reef::EventTouch::EventCode::BEGAN, 820, 496);
    EXPECT_EQ(scene->getChildByName(CSetEX::kPanelName), nullptr) << "closed from the first touch-down";
    touch(reef::EventTouch::EventCode::ENDED, 820, 496);
    // Baseline taken after closing, so the next increment comes from one touch alone.
    const int beforeClosedTouch = behind;
    touch(reef::EventTouch::EventCode::BEGAN, 100, 600);
    EXPECT_EQ(behind, beforeClosedTouch + 1) << "with the panel gone the scene gets its touches again";
    touch(reef::EventTouch::EventCode::ENDED, 100, 600);
    // The listener captures the local counter by reference, so it is removed before that counter
    // goes out of scope.
    reef::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

// What the panel stores survives into another process started in the same home.
TEST_F(SettingsPanelTest, ASecondProcessReadsTheStoredSettingsBack)
{
    CSetEX* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    touch(reef::EventTouch::EventCode::BEGAN, 544, 296);  // shake on
    touch(reef::EventTouch::EventCode::ENDED, 544, 296);
    // From the right end at 792 to 722 is the effects bar's middle, so the slider reads 50.
    touch(reef::EventTouch::EventCode::BEGAN, 792, 350);  // effects ball, right end of its bar
    touch(reef::EventTouch::EventCode::MOVED, 722, 350);  // the middle: 50
    touch(reef::EventTouch::EventCode::ENDED, 722, 350);
    ASSERT_EQ(percentOf(panel, CSetEX::kEffectsSliderName), 50);

    // Starts this test program again in the same home with only SettingsReadBack selected; 0 means
    // the child ran and every check passed.
    EXPECT_EQ(settings_test::runReadBackChild(kSettingsReadBackSwitch, "SettingsReadBack.*"), 0) << "the second process did not read the settings back";
}

// Runs only in the child the test above starts: a new process, loading as the game does at start.
TEST(SettingsReadBack, StoredSettingsAreLoaded)
{
    // Without the switch set this is the parent run, which has nothing stored for it yet.
    if (getenv(kSettingsReadBackSwitch) == nullptr) {
        GTEST_SKIP() << "runs only as the read-back child";
    }
    // A new process starts with the switch off, so the true after load can only come from the
    // parent's store.
    ASSERT_FALSE(ShakeScreenEnabled);
    SoundSettings::load();
    EXPECT_TRUE(ShakeScreenEnabled);
    EXPECT_FALSE(GameEffectEnabled);
    // The parent changed only the effects volume, so music keeps the 1.0 its fresh install and
    // panel wrote.
    EXPECT_EQ(SimpleAudioEngine::getInstance()->getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(SimpleAudioEngine::getInstance()->getEffectsVolume(), 0.5f);
    EXPECT_EQ(SoundSettings::effectsSliderPercent(), 50);
}

}  // namespace
