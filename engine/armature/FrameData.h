// One key frame of one bone in one movement: a bone state plus timing, easing and events.
#pragma once

#include <string>

#include "armature/BaseData.h"

namespace armature {

class FrameData : public BaseData {
public:
    static FrameData* create();

    FrameData();
    ~FrameData() override;

    // The base copy; from another frame also its timing, easing (with a fresh copy of the parameters),
    // display index, blend function and tween flag. frameID and the strings stay this frame's own.
    void copy(const BaseData* other) override;

    // The key's start, in frames from the movement's start.
    int frameID = 0;
    int duration = 1;
    // Easing of the tween that leaves this key (the engine's numbered curves; 0 linear).
    int tweenEasing = 0;
    int easingParamNumber = 0;
    // Parameters of a custom curve, owned; null when there are none.
    float* easingParams = nullptr;
    // False: the bone jumps to the next key instead of interpolating.
    bool isTween = true;
    // Display to show from this key; negative hides the display.
    int displayIndex = 0;
    reef::BlendFunc blendFunc = reef::BlendFunc::ALPHA_PREMULTIPLIED;
    std::string strEvent;
    std::string strMovement;
    std::string strSound;
    std::string strSoundEffect;

private:
    FrameData(const FrameData&) = delete;
    FrameData& operator=(const FrameData&) = delete;
};

}  // namespace armature
