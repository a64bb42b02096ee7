/*
 * Builds the lobby's settings screen on a lobby layer. Its touches are silenced, SettingsControls
 * builds the switches and sliders wired to this class's handlers, and loadSettings shows the
 * stored values. Each handler passes its event straight to SettingsControls, and both sliders use
 * the same volume routine. Closing goes back to a new lobby.
 */
#include "ui/RoomSetting.h"

#include "game/SettingsControls.h"
#include "game/SoundSettings.h"
#include "ui/LobbyReturn.h"
#include "ui/SceneFactory.h"

using reef::ui::Slider;
using reef::ui::Widget;

reef::Scene* CRoomSetting::scene() { return SceneFactory::holding<CRoomSetting>(kSceneName); }

bool CRoomSetting::init()
{
    if (!RoomLayer::init()) {
        return false;
    }
    // Done before the controls are added, so only the lobby's listeners are removed and the
    // controls keep theirs.
    silenceLobbyTouches();
    SettingsControls::Handlers handlers;
    handlers.target = this;
    handlers.shakeSwitch = static_cast<Widget::SEL_TouchEvent>(&CRoomSetting::onVibrationTouch);
    handlers.effectsSwitch = static_cast<Widget::SEL_TouchEvent>(&CRoomSetting::onEffectsTouch);
    handlers.musicSlider = static_cast<Slider::SEL_SlidPercentChangedEvent>(&CRoomSetting::onMusicSlider);
    handlers.effectsSlider = static_cast<Slider::SEL_SlidPercentChangedEvent>(&CRoomSetting::onEffectSlider);
    handlers.close = static_cast<Widget::SEL_TouchEvent>(&CRoomSetting::onCloseTouch);
    // A failed build fails init as a whole, and no half-built screen is shown.
    if (!SettingsControls::build(this, handlers)) {
        return false;
    }
    loadSettings();
    return true;
}

void CRoomSetting::loadSettings()
{
    // The switches show what is stored, never what an earlier screen of this run left behind.
    ShakeScreenEnabled = false;
    GameEffectEnabled = false;
    SettingsControls::show(this);
}

void CRoomSetting::onCloseTouch(reef::Ref* /*sender*/, Widget::TouchEventType type)
{
    // Every change is stored the moment it is made; closing only leaves.
    if (type == Widget::TouchEventType::ENDED) {
        LobbyReturn::returnToLobby();
    }
}

void CRoomSetting::onVibrationTouch(reef::Ref* /*sender*/, Widget::TouchEventType type)
{
    SettingsControls::touchShakeSwitch(this, type);
}

void CRoomSetting::onEffectsTouch(reef::Ref* /*sender*/, Widget::TouchEventType type)
{
    SettingsControls::touchEffectsSwitch(this, type);
}

void CRoomSetting::onMusicSlider(reef::Ref* sender, Slider::EventType type)
{
    SettingsControls::slideVolume(sender, type);
}

// Same call as onMusicSlider; only the sender tells the two sliders apart.
void CRoomSetting::onEffectSlider(reef::Ref* sender, Slider::EventType type)
{
    SettingsControls::slideVolume(sender, type);
}
