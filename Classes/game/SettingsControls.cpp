/*
 * Builds and drives the settings controls on whatever node is passed as the panel. build creates
 * the widgets, wires each to the caller's handler target and adds them. show and placeKnobs later
 * find them again by name on the same panel, so build must run first. The switch and slider
 * callbacks write through SoundSettings, which also keeps the two global flags that decide where
 * each knob sits.
 */
#include "game/SettingsControls.h"

#include <string>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "game/SoundSettings.h"
#include "handle/GameAssetConstants.h"
#include "math/Vec2.h"
#include "ui/Button.h"

using reef::Vec2;
using reef::ui::Button;
using reef::ui::Slider;
using reef::ui::Widget;

namespace {

const Vec2 kBackgroundAt(640.0f, 360.0f);
const Vec2 kMusicSliderAt(560.0f, 350.0f);
const Vec2 kEffectsSliderAt(722.0f, 350.0f);
const Vec2 kCloseAt(820.0f, 496.0f);
const Vec2 kEffectsOnAt(740.0f, 296.0f);
const Vec2 kEffectsOffAt(700.0f, 296.0f);
const Vec2 kShakeOnAt(584.0f, 296.0f);
const Vec2 kShakeOffAt(544.0f, 296.0f);

const char* const kBackgroundImage = "ui/setting/set.start";
const char* const kKnobImage = "ui/setting/slideControl_1.start";
const char* const kBarImage = "ui/setting/set_bar.start";
const char* const kBallImage = "ui/setting/slideControl_0.start";
const char* const kCloseImage = "ui/shutdown_btn_0.start";
const char* const kClosePressedImage = "ui/shutdown_btn_1.start";

std::string asset(const char* path)
{
    return std::string(kAssetPrefix) + path;
}

Slider* volumeSlider(const char* name, const Vec2& at)
{
    Slider* slider = Slider::create();
    if (slider == nullptr) {
        return nullptr;
    }
    slider->loadBarTexture(asset(kBarImage));
    slider->loadProgressBarTexture(asset(kBarImage));
    // One ball image serves the normal, pressed and disabled states.
    slider->loadSlidBallTextures(asset(kBallImage), asset(kBallImage), asset(kBallImage));
    slider->setAnchorPoint(Vec2(0.5f, 0.5f));
    slider->setPosition(at);
    // The slider starts full; show later sets the real volume from the audio engine.
    slider->setPercent(SoundSettings::kSliderFull);
    slider->setName(name);
    return slider;
}

Button* switchKnob(const char* name)
{
    // The knob looks the same in every state, so only its position, set by placeKnobs, tells on
    // from off.
    Button* knob = Button::create(asset(kKnobImage), asset(kKnobImage), asset(kKnobImage));
    if (knob != nullptr) {
        knob->setName(name);
    }
    return knob;
}

}  // namespace

bool SettingsControls::build(reef::Node* panel, const Handlers& handlers)
{
    // A missing background is only logged; the controls are still built without it.
    if (reef::Sprite* background = reef::Sprite::create(asset(kBackgroundImage))) {
        background->setPosition(kBackgroundAt);
        panel->addChild(background, kWidgetZOrder);
    } else {
        reef::log("settings: no background %s", asset(kBackgroundImage).c_str());
    }

    // The switch knobs get no position here; placeKnobs gives them one when the panel is shown.
    Button* shake = switchKnob(kShakeSwitchName);
    Button* effects = switchKnob(kEffectsSwitchName);
    Slider* music = volumeSlider(kMusicSliderName, kMusicSliderAt);
    Slider* effectsVolume = volumeSlider(kEffectsSliderName, kEffectsSliderAt);
    Button* close = Button::create(asset(kCloseImage), asset(kClosePressedImage));
    // All five are checked before any is added, so a failure leaves the panel with at most the
    // background.
    if (shake == nullptr || effects == nullptr || music == nullptr || effectsVolume == nullptr || close == nullptr) {
        reef::log("settings: a settings widget could not be made");
        return false;
    }
    shake->addTouchEventListener(handlers.target, handlers.shakeSwitch);
    effects->addTouchEventListener(handlers.target, handlers.effectsSwitch);
    music->addEventListenerSlider(handlers.target, handlers.musicSlider);
    effectsVolume->addEventListenerSlider(handlers.target, handlers.effectsSlider);
    close->setPosition(kCloseAt);
    close->setName(kCloseButtonName);
    close->addTouchEventListener(handlers.target, handlers.close);
    panel->addChild(shake, kWidgetZOrder);
    panel->addChild(effects, kWidgetZOrder);
    panel->addChild(music, kWidgetZOrder);
    panel->addChild(effectsVolume, kWidgetZOrder);
    panel->addChild(close, kWidgetZOrder);
    return true;
}

void SettingsControls::show(reef::Node* panel)
{
    SoundSettings::load();
    // The cast yields null for a missing or differently typed child, which is then skipped.
    if (auto* music = dynamic_cast<Slider*>(panel->getChildByName(kMusicSliderName))) {
        music->setPercent(SoundSettings::musicSliderPercent());
    }
    if (auto* effects = dynamic_cast<Slider*>(panel->getChildByName(kEffectsSliderName))) {
        effects->setPercent(SoundSettings::effectsSliderPercent());
    }
    placeKnobs(panel);
}

void SettingsControls::placeKnobs(reef::Node* panel)
{
    if (reef::Node* effects = panel->getChildByName(kEffectsSwitchName)) {
        // On and off positions sit 40 points apart on one row at y 296: effects at 740 on and 700
        // off, shake at 584 on and 544 off.
        effects->setPosition(GameEffectEnabled ? kEffectsOnAt : kEffectsOffAt);
    }
    if (reef::Node* shake = panel->getChildByName(kShakeSwitchName)) {
        shake->setPosition(ShakeScreenEnabled ? kShakeOnAt : kShakeOffAt);
    }
}

void SettingsControls::touchShakeSwitch(reef::Node* panel, Widget::TouchEventType type)
{
    if (type == Widget::TouchEventType::BEGAN) {
        // Toggles from the current global flag, which the setter updates and stores before the
        // knob moves to match.
        SoundSettings::setShakeScreen(!ShakeScreenEnabled);
        placeKnobs(panel);
    }
}

void SettingsControls::touchEffectsSwitch(reef::Node* panel, Widget::TouchEventType type)
{
    if (type == Widget::TouchEventType::BEGAN) {
        SoundSettings::setGameEffect(!GameEffectEnabled);
        placeKnobs(panel);
    }
}

void SettingsControls::slideVolume(reef::Ref* sender, Slider::EventType type)
{
    auto* slider = dynamic_cast<Slider*>(sender);
    // Only percentage changes from a slider act; other event types and non-slider senders are
    // ignored.
    if (type != Slider::EventType::ON_PERCENTAGE_CHANGED || slider == nullptr) {
        return;
    }
    const int percent = slider->getPercent();
    slider->setPercent(percent);
    // A percentage of 75 becomes a volume of 75 / 100 = 0.75.
    const float volume = static_cast<float>(percent) / static_cast<float>(SoundSettings::kSliderFull);
    // Any slider not named kMusicSliderName is taken as the effects slider.
    if (slider->getName() == kMusicSliderName) {
        SoundSettings::setMusicVolume(volume);
    } else {
        SoundSettings::setEffectsVolume(volume);
    }
}
