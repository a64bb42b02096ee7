// The lobby's settings screen: the same volume sliders and switches as the game's settings panel,
// reading and writing the same stored settings, shown over the lobby (which takes no touches while
// it is open); its close button leads back to a new lobby.
#pragma once

#include <new>

#include "2d/Scene.h"
#include "base/Macros.h"
#include "ui/RoomLayer.h"
#include "ui/Slider.h"
#include "ui/Widget.h"

class CRoomSetting : public RoomLayer {
public:
    static constexpr const char* kSceneName = "CRoomSetting";

    static reef::Scene* scene();
    REEF_CREATE_FUNC(CRoomSetting)

    bool init() override;

    // Back to the lobby at the touch's end.
    void onCloseTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    // The switches flip at the touch's start.
    void onVibrationTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    void onEffectsTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    void onMusicSlider(reef::Ref* sender, reef::ui::Slider::EventType type);
    void onEffectSlider(reef::Ref* sender, reef::ui::Slider::EventType type);
    // Reads (or on the first run writes) the stored settings and shows them.
    void loadSettings();

protected:
    CRoomSetting() = default;
};
