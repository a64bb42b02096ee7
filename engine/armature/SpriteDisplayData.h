// A sprite display: a sprite frame shown at an offset transform inside its bone.
#pragma once

#include "armature/BaseData.h"
#include "armature/DisplayData.h"

namespace armature {

class SpriteDisplayData : public DisplayData {
public:
    static SpriteDisplayData* create();

    SpriteDisplayData();

    // Also copies the skin transform when `other` is a sprite display.
    void copy(DisplayData* other) override;

    // The sprite's offset inside its bone; held by value.
    BaseData skinData;
};

}  // namespace armature
