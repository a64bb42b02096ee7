// A short-lived layer that celebrates a large win beside a chair's cannon: a turning back plate, a
// colour circle, twinkling stars, a front plate and the amount, with a fanfare. It removes itself,
// with its parts, 60 updates after it was shown.
#pragma once

#include <cstdint>

#include "2d/Layer.h"
#include "math/Vec2.h"

class CAwardTray : public reef::Layer {
public:
    // Tags of the tray's parts.
    static constexpr int kBackPlateTag = 300;
    static constexpr int kColorCircleTag = 301;
    static constexpr int kStarsTag = 302;
    static constexpr int kFrontPlateTag = 303;
    static constexpr int kAmountTag = 304;
    static constexpr int kShownUpdates = 60;

    static CAwardTray* create();

    bool init() override;
    // Builds the parts around `point` for a cannon of `rotation` (0 or 180) and plays the fanfare.
    void show(int32_t amount, const reef::Vec2& point, int32_t rotation);
    void update(float dt) override;

    bool m_bShowing = false;
    int32_t m_frames = 0;

protected:
    CAwardTray() = default;
};
