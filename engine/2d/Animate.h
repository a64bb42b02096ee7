// An action that shows the frames of an animation on a sprite, each for its share of the time, for
// the animation's number of loops, and announces frames that carry user data.
#pragma once

#include <vector>

#include "2d/ActionInterval.h"
#include "base/Value.h"

namespace reef {

class Animation;
class EventCustom;
class SpriteFrame;

// Name of the custom event sent when a frame with user data is shown; its user data points to an
// Animate::FrameDisplayedInfo.
constexpr char kAnimationFrameDisplayedNotification[] = "AnimationFrameDisplayedNotification";

class Animate : public ActionInterval {
public:
    struct FrameDisplayedInfo {
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    // Null when the animation is null.
    static Animate* create(Animation* animation);

    ~Animate() override;

    bool initWithAnimation(Animation* animation);

    Animation* getAnimation() const { return _animation; }

    // An animate of a copy of the animation.
    Animate* clone() const override;
    // The same frames (copies) backwards, with the same timing, loops and restore flag.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    // Puts back the frame shown before the start when the animation asks for it.
    void stop() override;
    void update(float time) override;

protected:
    Animate() = default;

    void setAnimation(Animation* animation);
    void announce(const ValueMap& userInfo);

    std::vector<float> _splitTimes;  // each frame's start as a fraction of one loop
    int _nextFrame = 0;
    SpriteFrame* _origFrame = nullptr;  // retained
    unsigned int _executedLoops = 0;
    Animation* _animation = nullptr;  // retained
    EventCustom* _frameDisplayedEvent = nullptr;  // owned, made when the first frame is announced
    FrameDisplayedInfo _frameDisplayedEventInfo;
};

}  // namespace reef
