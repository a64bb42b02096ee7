// One 16-byte node of a binary armature file's tree, as stored (offsets not yet checked).
#pragma once

#include <cstdint>

namespace armature {

struct BinaryDataNode {
    // Index of the object descriptor, or negative (see BinaryDataLoader::getType).
    int16_t objectIndex = -1;
    // Index of the attribute descriptor within the object, or negative.
    int16_t attributeIndex = -1;
    // Number of children; for a value inside an array, the value's type.
    uint8_t childCount = 0;
    // Into the string area.
    uint32_t valueOffset = 0;
    // Into the node area; for a value inside an array, the offset of its name in the string area.
    uint32_t childrenOffset = 0;
    // Whether the node was read from inside the node area.
    bool valid = false;
};

}  // namespace armature
