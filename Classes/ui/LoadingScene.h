// The first scene after launch: the background and the progress bar, shown for a tenth of a second;
// then the bar shows full and the server-list scene follows.
#pragma once

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Macros.h"

namespace reef {
class Sprite;
}

class CLoadingScene : public reef::Layer {
public:
    // How long the loading scene stays, in seconds.
    static constexpr float kShowSeconds = 0.1f;
    // The bar's full size in points and its lower-left corner relative to the window's centre.
    static constexpr float kBarWidth = 318.0f;
    static constexpr float kBarHeight = 19.0f;
    static constexpr float kBarOffsetX = -159.0f;
    static constexpr float kBarOffsetY = -8.0f;

    // A scene holding a new loading layer under the child name "mainlayer".
    static reef::Scene* scene();
    REEF_CREATE_FUNC(CLoadingScene)

    bool init() override;
    // Shows the bar full and switches to the server-list scene.
    void onLoadingDone();

private:
    reef::Sprite* _background = nullptr;  // children of the layer; null when the picture is missing
    reef::Sprite* _bar = nullptr;
};
