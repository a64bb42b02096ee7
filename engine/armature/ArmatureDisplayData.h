// A display that shows another armature from the registry, shown as a child armature.
#pragma once

#include "armature/DisplayData.h"

namespace armature {

class ArmatureDisplayData : public DisplayData {
public:
    static ArmatureDisplayData* create();

    ArmatureDisplayData();
};

}  // namespace armature
