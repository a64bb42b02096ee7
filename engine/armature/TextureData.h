// Pivot and collision contours of one texture (sprite frame) that sprite displays show.
#pragma once

#include <string>

#include "armature/ContourData.h"
#include "base/Vector.h"

namespace armature {

class TextureData : public reef::Ref {
public:
    static TextureData* create();

    TextureData();
    ~TextureData() override;

    virtual bool init();

    void addContourData(ContourData* contourData);
    // The contour at `index`, or null outside the list.
    ContourData* getContourData(int index);

    float height = 0.0f;
    float width = 0.0f;
    // Anchor: 0 left or bottom, 1 right or top.
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    reef::Vector<ContourData*> contourDataList;
};

}  // namespace armature
