// TEMPORARY STAND-IN for the login screen: a plain screen that shows start-up has reached the
// login step. The real login screen replaces this pair of files; the start-up scenes only call
// LoginLayer::scene().
#pragma once

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Macros.h"
#include "base/Types.h"

class LoginLayer : public reef::Layer {
public:
    // The stand-in's colours (RGBA), which the start-up's screenshot test checks: a full-screen
    // background and a centred panel of kPanelWidth x kPanelHeight points with a title near its top.
    static constexpr reef::Color4B kBackgroundColor{16, 40, 72, 255};
    static constexpr reef::Color4B kPanelColor{224, 232, 240, 255};
    static constexpr float kPanelWidth = 640.0f;
    static constexpr float kPanelHeight = 320.0f;

    // A scene holding a new login layer under the child name "mainLayer".
    static reef::Scene* scene();
    REEF_CREATE_FUNC(LoginLayer)

    bool init() override;
};
