// Walks the tree of a binary armature file (the JSON layout, flattened) and registers what it holds.
#pragma once

#include <cstddef>
#include <string>

#include "armature/BinaryDataLoader.h"
#include "armature/DataInfo.h"

namespace armature {

class ArmatureData;
class AnimationData;
class BaseData;
class BoneData;
class ContourData;
class DisplayData;
class FrameData;
class MovementBoneData;
class MovementData;
class TextureData;

class BinaryArmatureReader {
public:
    // Loads the bytes and registers every armature, animation and texture in file order; a damaged
    // file or a root that is not an object registers nothing.
    static void read(const unsigned char* bytes, size_t size, DataInfo* dataInfo);

private:
    BinaryArmatureReader(const BinaryDataLoader& loader, DataInfo* dataInfo) : _loader(loader), _dataInfo(dataInfo) {}

    ArmatureData* decodeArmature(const BinaryDataNode& node);
    BoneData* decodeBone(const BinaryDataNode& node);
    DisplayData* decodeDisplay(const BinaryDataNode& node);
    AnimationData* decodeAnimation(const BinaryDataNode& node);
    MovementData* decodeMovement(const BinaryDataNode& node);
    MovementBoneData* decodeMovementBone(const BinaryDataNode& node);
    FrameData* decodeFrame(const BinaryDataNode& node);
    TextureData* decodeTexture(const BinaryDataNode& node);
    ContourData* decodeContour(const BinaryDataNode& node);
    void decodeNode(BaseData* data, const BinaryDataNode& node);
    void loadSpriteFrameLists(const BinaryDataNode& root);

    float toFloat(const std::string& text) const;
    static int toInt(const std::string& text);

    const BinaryDataLoader& _loader;
    DataInfo* _dataInfo;
};

}  // namespace armature
