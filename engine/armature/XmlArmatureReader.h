// Reads the XML armature format (degrees, y down) into the registry, in radians and y up.
#pragma once

#include <string>

#include "armature/DataInfo.h"

namespace tinyxml2 {
class XMLElement;
}

namespace armature {

class ArmatureData;
class BoneData;
class FrameData;
class MovementBoneData;
class MovementData;
class AnimationData;
class TextureData;

class XmlArmatureReader {
public:
    // Parses the text and registers every armature, then animation, then texture under dataInfo->filename.
    static void read(const std::string& content, DataInfo* dataInfo);

private:
    explicit XmlArmatureReader(DataInfo* dataInfo) : _dataInfo(dataInfo) {}

    ArmatureData* decodeArmature(const tinyxml2::XMLElement* element);
    BoneData* decodeBone(const tinyxml2::XMLElement* element);
    AnimationData* decodeAnimation(const tinyxml2::XMLElement* element);
    MovementData* decodeMovement(const tinyxml2::XMLElement* element, ArmatureData* armatureData);
    MovementBoneData* decodeMovementBone(const tinyxml2::XMLElement* element,
                                         const tinyxml2::XMLElement* parentElement);
    FrameData* decodeFrame(const tinyxml2::XMLElement* element, const tinyxml2::XMLElement* parentKey);
    TextureData* decodeTexture(const tinyxml2::XMLElement* element);

    // "x"/"y" or, from version 2.0, "reef2d_x"/"reef2d_y" (and likewise for pivots).
    const char* positionName(const char* plain, const char* versioned) const;

    DataInfo* _dataInfo;
};

}  // namespace armature
