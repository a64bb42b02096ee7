/*
 * Reference-counted key frame data: create hands out an autoreleased frame, the destructor frees
 * the owned easing parameters, and copy takes another frame's values on top of the base copy,
 * giving this frame its own fresh array of easing parameters.
 */
#include "armature/FrameData.h"

#include <algorithm>
#include <new>

namespace armature {

FrameData* FrameData::create()
{
    auto* data = new (std::nothrow) FrameData();
    if (data != nullptr) {
        data->autorelease();
    }
    return data;
}

FrameData::FrameData() = default;

FrameData::~FrameData()
{
    delete[] easingParams;
}

void FrameData::copy(const BaseData* other)
{
    BaseData::copy(other);
    const auto* frame = dynamic_cast<const FrameData*>(other);
    // Non-frame sources and self-copy stop after the base part; a self-copy must stop here, or the
    // delete below would free the very array it is about to read.
    if (frame == nullptr || frame == this) {
        return;
    }
    duration = frame->duration;
    tweenEasing = frame->tweenEasing;
    displayIndex = frame->displayIndex;
    blendFunc = frame->blendFunc;
    isTween = frame->isTween;
    easingParamNumber = frame->easingParamNumber;

    delete[] easingParams;
    easingParams = nullptr;
    // A source claiming parameters it does not hold gives no parameters rather than a read past nothing.
    if (easingParamNumber > 0 && frame->easingParams != nullptr) {
        easingParams = new float[static_cast<size_t>(easingParamNumber)];
        std::copy(frame->easingParams, frame->easingParams + easingParamNumber, easingParams);
    } else {
        easingParamNumber = 0;
    }
}

}  // namespace armature
