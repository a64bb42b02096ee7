/*
 * Keeps one movement's bone tracks in a map keyed by each track's bone name; addMovementBoneData
 * fills it, getMovementBoneData reads it back, and create returns an autoreleased movement.
 */
#include "armature/MovementData.h"

#include <new>

namespace armature {

MovementData* MovementData::create()
{
    auto* data = new (std::nothrow) MovementData();
    if (data != nullptr) {
        data->autorelease();
    }
    return data;
}

MovementData::MovementData() = default;
MovementData::~MovementData() = default;

void MovementData::addMovementBoneData(MovementBoneData* movBoneData)
{
    movBoneDataDic.insert(movBoneData->name, movBoneData);
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName)
{
    return movBoneDataDic.at(boneName);
}

}  // namespace armature
