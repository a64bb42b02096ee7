/*
 * Builds the settings panel as a layer. At the bottom sits a see-through full-screen sprite whose
 * listener claims every touch. SettingsControls::build then creates the widgets and wires them to
 * this class's handlers, and loadSettings shows the stored values. Each handler only forwards to
 * SettingsControls, so closing has nothing left to save.
 */
#include "game/CSetEX.h"

#include "2d/EventDispatcher.h"
#include "2d/Sprite.h"
#include "base/EventListenerTouchOneByOne.h"
#include "math/Rect.h"
#include "math/Vec2.h"

using reef::ui::Slider;
using reef::ui::Widget;

namespace {

constexpr int kBlockerZOrder = 0;
constexpr int kBlockerTag = 0;
const reef::Rect kBlockerRect(0.0f, 0.0f, 1280.0f, 720.0f);  // the whole screen, in points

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
    blocker->setAnchorPoint(reef::Vec2(0.0f, 0.0f));
    blocker->setTextureRect(kBlockerRect);
    // Fully transparent, yet still the node its touch listener is attached to.
    blocker->setOpacity(0);
    addChild(blocker, kBlockerZOrder, kBlockerTag);
    auto* swallow = reef::EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Claiming and swallowing every touch that begins keeps nodes below the panel from receiving
    // it.
    swallow->onTouchBegan = [](reef::Touch*, reef::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, blocker);

    SettingsControls::Handlers handlers;
    handlers.target = this;
    handlers.shakeSwitch = static_cast<Widget::SEL_TouchEvent>(&CSetEX::onShakeSwitch);
    handlers.effectsSwitch = static_cast<Widget::SEL_TouchEvent>(&CSetEX::onEffectsSwitch);
    handlers.musicSlider = static_cast<Slider::SEL_SlidPercentChangedEvent>(&CSetEX::onVolumeSlider);
    // Both sliders share one handler; the sender passed through tells them apart.
    handlers.effectsSlider = handlers.musicSlider;
    handlers.close = static_cast<Widget::SEL_TouchEvent>(&CSetEX::onClose);
    // A failed build makes init fail before loadSettings runs.
    if (!SettingsControls::build(this, handlers)) {
        return false;
    }
    loadSettings();
    return true;
}

void CSetEX::loadSettings()
{
    SettingsControls::show(this);
}

void CSetEX::onShakeSwitch(reef::Ref*, Widget::TouchEventType type)
{
    SettingsControls::touchShakeSwitch(this, type);
}

void CSetEX::onEffectsSwitch(reef::Ref*, Widget::TouchEventType type)
{
    SettingsControls::touchEffectsSwitch(this, type);
}

void CSetEX::onClose(reef::Ref*, Widget::TouchEventType)
{
    // Every change is already stored; closing only takes the panel away.
    removeFromParent();
}

void CSetEX::onVolumeSlider(reef::Ref* sender, Slider::EventType type)
{
    SettingsControls::slideVolume(sender, type);
}
