/*
 * Pairs a retained contour with a vertex buffer sized to the contour's vertex count at
 * construction. The contour is released when the body is destroyed.
 */
#include "armature/ColliderBody.h"

namespace armature {

ColliderBody::ColliderBody(ContourData* contourData)
    : _contourData(contourData), _calculatedVertexList(contourData->vertexList.size())
{
    _contourData->retain();
}

ColliderBody::~ColliderBody()
{
    _contourData->release();
}

}  // namespace armature
