/*
 * Creates display data autoreleased, with no init step, and copies the name and kind from another
 * instance. create returns null only if allocation fails.
 */
#include "armature/DisplayData.h"

#include <new>

namespace armature {

DisplayData* DisplayData::create()
{
    auto* data = new (std::nothrow) DisplayData();
    if (data != nullptr) {
        data->autorelease();
    }
    return data;
}

DisplayData::DisplayData() = default;
DisplayData::~DisplayData() = default;

void DisplayData::copy(DisplayData* other)
{
    displayName = other->displayName;
    displayType = other->displayType;
}

}  // namespace armature
