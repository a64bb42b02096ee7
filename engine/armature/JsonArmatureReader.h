// Reads the JSON armature format (radians, y up, positions times the file's content scale) into the registry.
#pragma once

#include <string>

#include <rapidjson/document.h>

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

class JsonArmatureReader {
public:
    // Parses the text (a leading byte-order mark is skipped) and registers what it holds; a document
    // that does not parse registers nothing.
    static void read(const std::string& content, DataInfo* dataInfo);

private:
    explicit JsonArmatureReader(DataInfo* dataInfo) : _dataInfo(dataInfo) {}

    ArmatureData* decodeArmature(const rapidjson::Value& json);
    BoneData* decodeBone(const rapidjson::Value& json);
    DisplayData* decodeDisplay(const rapidjson::Value& json);
    AnimationData* decodeAnimation(const rapidjson::Value& json);
    MovementData* decodeMovement(const rapidjson::Value& json);
    MovementBoneData* decodeMovementBone(const rapidjson::Value& json);
    FrameData* decodeFrame(const rapidjson::Value& json);
    TextureData* decodeTexture(const rapidjson::Value& json);
    ContourData* decodeContour(const rapidjson::Value& json);
    void decodeNode(BaseData* node, const rapidjson::Value& json);
    void loadSpriteFrameLists(const rapidjson::Value& root);

    DataInfo* _dataInfo;
};

}  // namespace armature
