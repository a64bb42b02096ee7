/*
 * Holds one bone's key frames for a movement, in order of addition. create returns an autoreleased
 * track, or null when allocation or init fails. getFrameData bounds-checks its index.
 */
#include "armature/MovementBoneData.h"

#include <new>

namespace armature {

MovementBoneData* MovementBoneData::create()
{
    auto* data = new (std::nothrow) MovementBoneData();
    if (data != nullptr && data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

MovementBoneData::MovementBoneData() = default;
MovementBoneData::~MovementBoneData() = default;

bool MovementBoneData::init()
{
    return true;
}

void MovementBoneData::addFrameData(FrameData* frameData)
{
    frameList.pushBack(frameData);
}

FrameData* MovementBoneData::getFrameData(int index)
{
    if (index < 0 || index >= frameList.size()) {
        return nullptr;
    }
    return frameList.at(index);
}

}  // namespace armature
