#include "game/CSetEX.h"

#include <string>

#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "handle/GameAssetConstants.h"
#include "math/Rect.h"
#include "math/Vec2.h"
#include "game/SoundSettings.h"
#include "ui/Button.h"

using reef::Vec2;
using reef::ui::Button;
using reef::ui::Slider;
using reef::ui::Widget;

namespace {

constexpr int kBlockerZOrder = 0;
constexpr int kBlockerTag = 0;
constexpr int kWidgetZOrder = 4;
const reef::Rect kBlockerRect(0.0f, 0.0f, 1280.0f, 720.0f);  // the whole screen, in points
const Vec2 kBackgroundAt(640.0f, 360.0f);
const Vec2 kMusicSliderAt(560.0f, 350.0f);
const Vec2 kEffectsSliderAt(722.0f, 350.0f);
const Vec2 kCloseAt(820.0f, 496.0f);
// Each switch knob sits on the right of its track when on, on the left when off.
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
    slider->loadSlidBallTextures(asset(kBallImage), asset(kBallImage), asset(kBallImage));
    slider->setAnchorPoint(Vec2(0.5f, 0.5f));
    slider->setPosition(at);
    slider->setPercent(SoundSettings::kSliderFull);
    slider->setName(name);
    return slider;
}

Button* switchKnob(const char* name)
{
    Button* knob = Button::create(asset(kKnobImage), asset(kKnobImage), asset(kKnobImage));
    if (knob != nullptr) {
        knob->setName(name);
    }
    return knob;
}

}  // namespace

bool CSetEX::init()
{
    if (!reef::Layer::init()) {
        return false;
    }
    // Nothing behind the panel takes a touch while it is shown.
    reef::Sprite* blocker = reef::Sprite::create();
    if (blocker == nullptr) {
        return false;
    }
    blocker->setAnchorPoint(Vec2(0.0f, 0.0f));
    blocker->setTextureRect(kBlockerRect);
    blocker->setOpacity(0);
    addChild(blocker, kBlockerZOrder, kBlockerTag);
    auto* swallow = reef::EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](reef::Touch*, reef::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, blocker);

    if (reef::Sprite* background = reef::Sprite::create(asset(kBackgroundImage))) {
        background->setPosition(kBackgroundAt);
        addChild(background, kWidgetZOrder);
    } else {
        reef::log("CSetEX: no background %s", asset(kBackgroundImage).c_str());
    }

    Button* shake = switchKnob(kShakeSwitchName);
    Button* effects = switchKnob(kEffectsSwitchName);
    Slider* music = volumeSlider(kMusicSliderName, kMusicSliderAt);
    Slider* effectsVolume = volumeSlider(kEffectsSliderName, kEffectsSliderAt);
    Button* close = Button::create(asset(kCloseImage), asset(kClosePressedImage));
    if (shake == nullptr || effects == nullptr || music == nullptr || effectsVolume == nullptr || close == nullptr) {
        reef::log("CSetEX: a settings widget could not be made");
        return false;
    }
    shake->addTouchEventListener(this, static_cast<Widget::SEL_TouchEvent>(&CSetEX::onShakeSwitch));
    effects->addTouchEventListener(this, static_cast<Widget::SEL_TouchEvent>(&CSetEX::onEffectsSwitch));
    music->addEventListenerSlider(this, static_cast<Slider::SEL_SlidPercentChangedEvent>(&CSetEX::onVolumeSlider));
    effectsVolume->addEventListenerSlider(this,
                                          static_cast<Slider::SEL_SlidPercentChangedEvent>(&CSetEX::onVolumeSlider));
    close->setPosition(kCloseAt);
    close->setName(kCloseButtonName);
    close->addTouchEventListener(this, static_cast<Widget::SEL_TouchEvent>(&CSetEX::onClose));
    addChild(shake, kWidgetZOrder);
    addChild(effects, kWidgetZOrder);
    addChild(music, kWidgetZOrder);
    addChild(effectsVolume, kWidgetZOrder);
    addChild(close, kWidgetZOrder);

    loadSettings();
    return true;
}

void CSetEX::loadSettings()
{
    SoundSettings::load();
    if (auto* music = dynamic_cast<Slider*>(getChildByName(kMusicSliderName))) {
        music->setPercent(SoundSettings::musicSliderPercent());
    }
    if (auto* effects = dynamic_cast<Slider*>(getChildByName(kEffectsSliderName))) {
        effects->setPercent(SoundSettings::effectsSliderPercent());
    }
    placeSwitchKnobs();
}

void CSetEX::placeSwitchKnobs()
{
    if (reef::Node* effects = getChildByName(kEffectsSwitchName)) {
        effects->setPosition(GameEffectEnabled ? kEffectsOnAt : kEffectsOffAt);
    }
    if (reef::Node* shake = getChildByName(kShakeSwitchName)) {
        shake->setPosition(ShakeScreenEnabled ? kShakeOnAt : kShakeOffAt);
    }
}

void CSetEX::onShakeSwitch(reef::Ref*, Widget::TouchEventType type)
{
    if (type == Widget::TouchEventType::BEGAN) {
        SoundSettings::setShakeScreen(!ShakeScreenEnabled);
        placeSwitchKnobs();
    }
}

void CSetEX::onEffectsSwitch(reef::Ref*, Widget::TouchEventType type)
{
    if (type == Widget::TouchEventType::BEGAN) {
        SoundSettings::setGameEffect(!GameEffectEnabled);
        placeSwitchKnobs();
    }
}

void CSetEX::onClose(reef::Ref*, Widget::TouchEventType)
{
    // Every change is already stored; closing only takes the panel away.
    removeFromParent();
}

void CSetEX::onVolumeSlider(reef::Ref* sender, Slider::EventType type)
{
    auto* slider = dynamic_cast<Slider*>(sender);
    if (type != Slider::EventType::ON_PERCENTAGE_CHANGED || slider == nullptr) {
        return;
    }
    const int percent = slider->getPercent();
    slider->setPercent(percent);
    const float volume = static_cast<float>(percent) / static_cast<float>(SoundSettings::kSliderFull);
    if (slider->getName() == kMusicSliderName) {
        SoundSettings::setMusicVolume(volume);
    } else {
        SoundSettings::setEffectsVolume(volume);
    }
}
