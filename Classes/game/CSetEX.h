// The fish game's settings panel: sliders for the music and effects volumes, the screen-shake and
// game-effects switches and a close button. Every change is applied and stored the moment it is made.
#pragma once

#include <new>

#include "2d/Layer.h"
#include "base/Macros.h"
#include "game/SettingsControls.h"
#include "ui/Slider.h"
#include "ui/Widget.h"

class CSetEX : public reef::Layer {
public:
    // The name and local z-order the HUD gives the panel when its set button is released.
    static constexpr const char* kPanelName = "gamesyssetting";
    static constexpr int kPanelZOrder = 20;

    // The widgets' names, by which the panel finds them.
    static constexpr const char* kShakeSwitchName = SettingsControls::kShakeSwitchName;
    static constexpr const char* kEffectsSwitchName = SettingsControls::kEffectsSwitchName;
    static constexpr const char* kMusicSliderName = SettingsControls::kMusicSliderName;
    static constexpr const char* kEffectsSliderName = SettingsControls::kEffectsSliderName;
    static constexpr const char* kCloseButtonName = SettingsControls::kCloseButtonName;

    REEF_CREATE_FUNC(CSetEX)

    bool init() override;
    // Reads (or on the first run writes) the settings, applies them and places the widgets.
    void loadSettings();

private:
    void onShakeSwitch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    void onEffectsSwitch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    void onClose(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    // Either volume slider: the music one by its name, otherwise the effects one.
    void onVolumeSlider(reef::Ref* sender, reef::ui::Slider::EventType type);
};
