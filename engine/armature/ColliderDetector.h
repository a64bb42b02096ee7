// Keeps the collision contours of a bone's display transformed into armature space, for hit tests
// and for drawing the contours.
#pragma once

#include "armature/ColliderBody.h"
#include "base/Vector.h"
#include "math/Mat4.h"

namespace armature {

class Bone;

class ColliderDetector : public reef::Ref {
public:
    static ColliderDetector* create();
    static ColliderDetector* create(Bone* bone);

    ColliderDetector();
    ~ColliderDetector() override;

    virtual bool init();
    virtual bool init(Bone* bone);

    void addContourData(ContourData* contourData);
    void addContourDataList(const reef::Vector<ContourData*>& contourDataList);
    void setActive(bool active) { _active = active; }
    bool getActive() const { return _active; }
    const reef::Vector<ColliderBody*>& getColliderBodyList() const { return _colliderBodyList; }
    // Transforms every contour by t; an inactive detector keeps its last vertices.
    void updateTransform(const reef::Mat4& t);

    virtual void setBone(Bone* bone) { _bone = bone; }
    virtual Bone* getBone() const { return _bone; }

private:
    reef::Vector<ColliderBody*> _colliderBodyList;
    Bone* _bone = nullptr;
    bool _active = false;
};

}  // namespace armature
