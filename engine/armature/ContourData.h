// One collision polygon of a texture, in the texture's own space.
#pragma once

#include <vector>

#include "base/Ref.h"
#include "math/Vec2.h"

namespace armature {

class ContourData : public reef::Ref {
public:
    static ContourData* create();

    ContourData();
    ~ContourData() override;

    virtual bool init();
    virtual void addVertex(const reef::Vec2& vertex);

    std::vector<reef::Vec2> vertexList;
};

}  // namespace armature
