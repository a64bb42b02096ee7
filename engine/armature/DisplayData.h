// One thing a bone can show: the kind of display and the name it is built from.
#pragma once

#include <string>

#include "base/Ref.h"

namespace armature {

// Display kinds as the data files number them.
enum DisplayType {
    CS_DISPLAY_SPRITE = 0,
    CS_DISPLAY_ARMATURE = 1,
    CS_DISPLAY_PARTICLE = 2,
    CS_DISPLAY_MAX = 3,  // a plain display with no kind: nothing is built for it
};

class DisplayData : public reef::Ref {
public:
    static DisplayData* create();

    DisplayData();
    ~DisplayData() override;

    // Copies the name and the kind.
    virtual void copy(DisplayData* other);

    int displayType = CS_DISPLAY_MAX;
    // Sprite-frame name, armature name or particle property-list path, by kind.
    std::string displayName;
};

}  // namespace armature
