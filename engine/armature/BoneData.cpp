/*
 * Builds a bone's set-up data and keeps its displays in one list, where each display's position is
 * its display index. create returns an autoreleased instance, or null when allocation or init
 * fails.
 */
#include "armature/BoneData.h"

#include <new>

namespace armature {

BoneData* BoneData::create()
{
    auto* data = new (std::nothrow) BoneData();
    if (data != nullptr && data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

BoneData::BoneData() = default;
BoneData::~BoneData() = default;

bool BoneData::init()
{
    return true;
}

void BoneData::addDisplayData(DisplayData* displayData)
{
    displayDataList.pushBack(displayData);
}

DisplayData* BoneData::getDisplayData(int index)
{
    // Any index outside 0..size-1, negative included, gives null rather than an out-of-range
    // access.
    if (index < 0 || index >= displayDataList.size()) {
        return nullptr;
    }
    return displayDataList.at(index);
}

}  // namespace armature
