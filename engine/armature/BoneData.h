// One bone of an armature in its set-up pose, with the displays it can show.
#pragma once

#include <string>

#include "armature/BaseData.h"
#include "armature/DisplayData.h"
#include "base/Vector.h"

namespace armature {

class BoneData : public BaseData {
public:
    static BoneData* create();

    BoneData();
    ~BoneData() override;

    virtual bool init();

    // Appends (retains) a display; its position is its display index.
    void addDisplayData(DisplayData* displayData);
    // The display at `index`, or null outside the list.
    DisplayData* getDisplayData(int index);

    std::string name;
    // Empty for a root bone.
    std::string parentName;
    reef::Vector<DisplayData*> displayDataList;
};

}  // namespace armature
