// The controls both settings panels show, the game's over the fish table and the lobby's as a screen
// of its own: the background, the screen-shake and game-effects switch knobs, the music and effects
// volume sliders and the close button. The panels differ only in how they are shown and closed, so
// the controls, their layout and what touching them does live here once.
#pragma once

#include "2d/Node.h"
#include "ui/Slider.h"
#include "ui/Widget.h"

class SettingsControls {
public:
    // The widgets' names, by which the panels find them.
    static constexpr const char* kShakeSwitchName = "vibration";
    static constexpr const char* kEffectsSwitchName = "effects";
    static constexpr const char* kMusicSliderName = "music_volue";
    static constexpr const char* kEffectsSliderName = "effect_volue";
    static constexpr const char* kCloseButtonName = "bulletin_shutdown";
    // Local z-order of every control.
    static constexpr int kWidgetZOrder = 4;

    // Who is told about a touch on each control.
    struct Handlers {
        reef::Ref* target = nullptr;
        reef::ui::Widget::SEL_TouchEvent shakeSwitch = nullptr;
        reef::ui::Widget::SEL_TouchEvent effectsSwitch = nullptr;
        reef::ui::Slider::SEL_SlidPercentChangedEvent musicSlider = nullptr;
        reef::ui::Slider::SEL_SlidPercentChangedEvent effectsSlider = nullptr;
        reef::ui::Widget::SEL_TouchEvent close = nullptr;
    };

    // Adds the controls to `panel`; false (logged) when one of them could not be made.
    static bool build(reef::Node* panel, const Handlers& handlers);
    // Loads the stored settings (writing the defaults on the first run), sets both sliders from the
    // audio engine's volumes and places the knobs.
    static void show(reef::Node* panel);
    // Each switch knob on the right of its track when on, on the left when off.
    static void placeKnobs(reef::Node* panel);

    // A switch flips at the touch's start (lifting the finger does nothing), is stored at once and
    // its knob moves.
    static void touchShakeSwitch(reef::Node* panel, reef::ui::Widget::TouchEventType type);
    static void touchEffectsSwitch(reef::Node* panel, reef::ui::Widget::TouchEventType type);
    // A volume slider's change: the volume (music or effects, by the slider's name) is applied and
    // stored at once.
    static void slideVolume(reef::Ref* sender, reef::ui::Slider::EventType type);
};
