/*
 * Holds one polygon's vertices in the order they were added. create returns an autoreleased
 * instance, or null if allocation or init fails. ColliderBody sizes its buffer from vertexList and
 * reads it on each transform.
 */
#include "armature/ContourData.h"

#include <new>

namespace armature {

ContourData* ContourData::create()
{
    auto* data = new (std::nothrow) ContourData();
    if (data != nullptr && data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

ContourData::ContourData() = default;
ContourData::~ContourData() = default;

bool ContourData::init()
{
    return true;
}

void ContourData::addVertex(const reef::Vec2& vertex)
{
    vertexList.push_back(vertex);
}

}  // namespace armature
