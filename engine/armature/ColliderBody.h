// One collision contour of a display and its vertices transformed into armature space.
#pragma once

#include <vector>

#include "armature/ContourData.h"

namespace armature {

class ColliderBody : public reef::Ref {
public:
    explicit ColliderBody(ContourData* contourData);
    ~ColliderBody() override;

    ContourData* getContourData() const { return _contourData; }
    virtual const std::vector<reef::Vec2>& getCalculatedVertexList() const { return _calculatedVertexList; }
    std::vector<reef::Vec2>& calculatedVertexList() { return _calculatedVertexList; }

private:
    ContourData* _contourData;  // retained
    std::vector<reef::Vec2> _calculatedVertexList;
};

}  // namespace armature
