/*
 * Holds one collider body per contour added and, while active, rewrites each body's transformed
 * vertices from the contour vertices and a given matrix. create returns an autoreleased detector
 * or null. The bone pointer is only stored, not retained.
 */
#include "armature/ColliderDetector.h"

#include <new>

#include "math/AffineTransform.h"

namespace armature {

ColliderDetector* ColliderDetector::create()
{
    return create(nullptr);
}

ColliderDetector* ColliderDetector::create(Bone* bone)
{
    auto* detector = new (std::nothrow) ColliderDetector();
    if (detector != nullptr && detector->init(bone)) {
        detector->autorelease();
        return detector;
    }
    delete detector;
    return nullptr;
}

ColliderDetector::ColliderDetector() = default;
ColliderDetector::~ColliderDetector() = default;

bool ColliderDetector::init()
{
    _colliderBodyList.clear();
    return true;
}

bool ColliderDetector::init(Bone* bone)
{
    _colliderBodyList.clear();
    _bone = bone;
    return true;
}

void ColliderDetector::addContourData(ContourData* contourData)
{
    auto* body = new ColliderBody(contourData);
    _colliderBodyList.pushBack(body);
    // Drops the creation reference so that the list is left as the body's owner.
    body->release();
}

void ColliderDetector::addContourDataList(const reef::Vector<ContourData*>& contourDataList)
{
    for (ContourData* contour : contourDataList) {
        addContourData(contour);
    }
}

void ColliderDetector::updateTransform(const reef::Mat4& t)
{
    // Detectors start inactive, and the display manager turns on only the detector of the current
    // display.
    if (!_active) {
        return;
    }
    for (ColliderBody* body : _colliderBodyList) {
        const std::vector<reef::Vec2>& vertices = body->getContourData()->vertexList;
        std::vector<reef::Vec2>& calculated = body->calculatedVertexList();
        // Bounded by both sizes because the buffer was sized when the body was built, so vertices
        // added to the contour afterwards are not transformed.
        for (size_t i = 0; i < vertices.size() && i < calculated.size(); ++i) {
            calculated[i] = reef::pointApplyTransform(vertices[i], t);
        }
    }
}

}  // namespace armature
