// The director driven by the platform's display link: each tick draws one frame while the animation runs.
#pragma once

#include "director/Director.h"

namespace reef {

class DisplayLinkDirector : public Director {
public:
    DisplayLinkDirector() = default;

    void setAnimationInterval(double interval) override;
    void stopAnimation() override;
    void startAnimation() override;
    // One display-link tick: a pending purge or restart, else one frame and the autorelease pool cleared.
    void mainLoop() override;

    bool isAnimationStopped() const { return _invalid; }

protected:
    bool _invalid = false;
};

}  // namespace reef
