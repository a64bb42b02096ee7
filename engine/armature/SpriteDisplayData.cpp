/*
 * Creates autoreleased sprite displays, which start with the sprite display type, and copies them,
 * adding the skin offset only when the source is itself a sprite display.
 */
#include "armature/SpriteDisplayData.h"

#include <new>

namespace armature {

SpriteDisplayData* SpriteDisplayData::create()
{
    auto* data = new (std::nothrow) SpriteDisplayData();
    if (data != nullptr) {
        data->autorelease();
    }
    return data;
}

SpriteDisplayData::SpriteDisplayData()
{
    displayType = CS_DISPLAY_SPRITE;
}

void SpriteDisplayData::copy(DisplayData* other)
{
    DisplayData::copy(other);
    // For any other display type, only the fields that DisplayData::copy handles change.
    if (auto* sprite = dynamic_cast<SpriteDisplayData*>(other)) {
        skinData.copy(&sprite->skinData);
    }
}

}  // namespace armature
