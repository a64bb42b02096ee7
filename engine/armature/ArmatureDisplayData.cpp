/*
 * Creates the display data for a bone slot that shows another armature, marked with the armature
 * display type.
 */
#include "armature/ArmatureDisplayData.h"

#include <new>

namespace armature {

ArmatureDisplayData* ArmatureDisplayData::create()
{
    auto* data = new (std::nothrow) ArmatureDisplayData();
    if (data != nullptr) {
        data->autorelease();
    }
    return data;
}

ArmatureDisplayData::ArmatureDisplayData()
{
    // The type tells readers and displays which kind of content this slot holds.
    displayType = CS_DISPLAY_ARMATURE;
}

}  // namespace armature
