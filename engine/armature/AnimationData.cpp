/*
 * Builds the autoreleased movement registry for one armature, keeping movements both in a
 * name-keyed map for lookup and in a name list in the order they were added.
 */
#include "armature/AnimationData.h"

#include <new>

namespace armature {

AnimationData* AnimationData::create()
{
    auto* data = new (std::nothrow) AnimationData();
    if (data != nullptr) {
        data->autorelease();
    }
    return data;
}

AnimationData::AnimationData() = default;
AnimationData::~AnimationData() = default;

void AnimationData::addMovement(MovementData* movData)
{
    movementDataDic.insert(movData->name, movData);
    movementNames.push_back(movData->name);
}

MovementData* AnimationData::getMovement(const std::string& movementName)
{
    return movementDataDic.at(movementName);
}

}  // namespace armature
