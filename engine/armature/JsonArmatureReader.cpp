/*
 * Turns the text of a JSON armature file into armature, animation and texture records and
 * registers each with the data manager under the file's name. read parses the text, builds one
 * reader bound to the file's DataInfo and walks the three top-level arrays in that order. Each
 * decode method builds its object with new, fills it through the lenient JsonAccess getters and
 * hands children to their parent, then drops its own reference. The data version, stored in the
 * shared DataInfo per armature, decides how colours, frame timing and skews are read.
 */
#include "armature/JsonArmatureReader.h"

#include <cstring>

#include "armature/ArmatureDataManager.h"
#include "armature/ArmatureDisplayData.h"
#include "armature/DataReaderHelper.h"
#include "armature/JsonAccess.h"
#include "armature/ParticleDisplayData.h"
#include "armature/SpriteDisplayData.h"
#include "base/JsonReader.h"
#include "base/Log.h"
#include "base/Value.h"
#include "platform/FileUtils.h"

namespace armature {

namespace {
// Data versions at which the format changed.
constexpr float kVersionFrameIndices = 0.3f;      // keys carry their own index ("fi")
constexpr float kVersionNoSkewUnwrap = 1.0f;      // skews are stored unwrapped
constexpr float kVersionColorMember = 1.1f;       // colour under "color" instead of the first element
constexpr float kDefaultDataVersion = 0.1f;
constexpr int kDefaultBlendDst = 771;             // GL_ONE_MINUS_SRC_ALPHA

constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

JsonAccess& json()
{
    return *JsonAccess::getInstance();
}

// Calls `visit` on each element of the array under `key` (nothing when it is absent or not an array).
template <class Visit>
void forEachElement(const rapidjson::Value& root, const char* key, Visit visit)
{
    const rapidjson::Value* array = json().getSubValue(root, key);
    if (array == nullptr || !array->IsArray()) {
        return;
    }
    for (const rapidjson::Value& element : array->GetArray()) {
        visit(element);
    }
}

// Missing channels default to 255, and the node is marked to use colour information even when the
// object holds no channel at all.
void readColor(BaseData* node, const rapidjson::Value& color)
{
    node->a = json().getInt(color, "a", 255);
    node->r = json().getInt(color, "r", 255);
    node->g = json().getInt(color, "g", 255);
    node->b = json().getInt(color, "b", 255);
    node->isUseColorInfo = true;
}
}  // namespace

void JsonArmatureReader::read(const std::string& content, DataInfo* dataInfo)
{
    size_t start = 0;
    // Only a text of at least three bytes can start with the mark; a shorter text is parsed from
    // its first byte.
    if (content.size() > sizeof(kByteOrderMark) - 1 &&
        std::memcmp(content.data(), kByteOrderMark, sizeof(kByteOrderMark)) == 0) {
        start = sizeof(kByteOrderMark);
    }
    rapidjson::Document document;
    // On a parse failure the function logs and returns before anything is registered, so a broken
    // file leaves the registry untouched.
    if (!reef::JsonReader::parse(content.data() + start, content.size() - start, &document)) {
        reef::log("armature: JSON data of '%s' does not parse", dataInfo->filename.c_str());
        return;
    }

    // One reader per call; it carries only the DataInfo, whose dataVersion the decoders update as
    // they go.
    JsonArmatureReader reader(dataInfo);
    // Read before any decoding, because every decoded position is multiplied by it: x 10 with
    // content_scale 0.5 stores 5.
    dataInfo->contentScale = json().getFloat(document, "content_scale", 1.0f);
    auto* manager = ArmatureDataManager::getInstance();
    const std::string& file = dataInfo->filename;

    // Armatures are decoded first because decodeArmature sets dataInfo's dataVersion;
    // animation_data below is then read with the version of the last armature in the file.
    forEachElement(document, "armature_data", [&](const rapidjson::Value& element) {
        ArmatureData* data = reader.decodeArmature(element);
        // Stored under the decoded name, which is empty when the element has no string name; the
        // reference taken by new is dropped once the data is handed over.
        manager->addArmatureData(data->name, data, file);
        data->release();
    });
    forEachElement(document, "animation_data", [&](const rapidjson::Value& element) {
        AnimationData* data = reader.decodeAnimation(element);
        manager->addAnimationData(data->name, data, file);
        data->release();
    });
    forEachElement(document, "texture_data", [&](const rapidjson::Value& element) {
        TextureData* data = reader.decodeTexture(element);
        manager->addTextureData(data->name, data, file);
        data->release();
    });

    if (manager->isAutoLoadSpriteFile()) {
        reader.loadSpriteFrameLists(document);
    }
}

void JsonArmatureReader::loadSpriteFrameLists(const rapidjson::Value& root)
{
    const rapidjson::Value* list = json().getSubValue(root, "config_file_path");
    if (list == nullptr || !list->IsArray()) {
        return;
    }
    for (const rapidjson::Value& element : list->GetArray()) {
        // A JSON null ends the list, so later entries, even valid ones, are not loaded; other
        // non-string entries are only skipped.
        if (element.IsNull()) {
            break;
        }
        if (!element.IsString()) {
            continue;
        }
        std::string path = element.GetString();
        if (!DataReaderHelper::isSafeRelativePath(path)) {
            reef::log("armature: sprite-frame list '%s' of '%s' leaves the data folder; not loaded", path.c_str(),
                      _dataInfo->filename.c_str());
            continue;
        }
        // The given extension is replaced: "atlas/hero.json" with base "res/" gives
        // "res/atlas/hero.plist" and "res/atlas/hero.png"; a path with no dot keeps its full name.
        const size_t dot = path.find_last_of('.');
        if (dot != std::string::npos) {
            path.erase(dot);
        }
        const std::string plistPath = _dataInfo->baseFilePath + path + ".plist";
        const std::string imagePath = _dataInfo->baseFilePath + path + ".png";
        // A particle definition shares the extension but is no sprite atlas.
        reef::ValueMap dict = reef::FileUtils::getInstance()->getValueMapFromFile(plistPath);
        if (dict.find("particleLifespan") == dict.end()) {
            ArmatureDataManager::getInstance()->addSpriteFrameFromFile(plistPath, imagePath, _dataInfo->filename);
        }
    }
}

void JsonArmatureReader::decodeNode(BaseData* node, const rapidjson::Value& value)
{
    // Only positions are scaled by the content scale; skews and scales are stored as read, and
    // scales default to 1.
    node->x = json().getFloat(value, "x") * _dataInfo->contentScale;
    node->y = json().getFloat(value, "y") * _dataInfo->contentScale;
    node->zOrder = json().getInt(value, "z");
    node->skewX = json().getFloat(value, "kX");
    node->skewY = json().getFloat(value, "kY");
    node->scaleX = json().getFloat(value, "cX", 1.0f);
    node->scaleY = json().getFloat(value, "cY", 1.0f);

    // From version 1.1 the colour sits under "color". Older data takes element 0 of the node,
    // which hasElement finds only when the node itself is an array. Without an object there, the
    // node's colour fields keep their defaults.
    if (_dataInfo->dataVersion >= kVersionColorMember) {
        const rapidjson::Value* color = json().getSubValue(value, "color");
        if (color != nullptr && color->IsObject()) {
            readColor(node, *color);
        }
    } else {
        const rapidjson::Value* color = json().getSubValue(value, 0);
        if (color != nullptr && color->IsObject()) {
            readColor(node, *color);
        }
    }
}

ArmatureData* JsonArmatureReader::decodeArmature(const rapidjson::Value& value)
{
    auto* armatureData = new ArmatureData();
    if (const char* name = json().getString(value, "name")) {
        armatureData->name = name;
    }
    // Stored in the shared DataInfo, not only in the armature, because decodeNode,
    // decodeMovementBone and decodeFrame read it from there; it must be set before the bones below
    // are decoded.
    _dataInfo->dataVersion = json().getFloat(value, "version", kDefaultDataVersion);
    armatureData->dataVersion = _dataInfo->dataVersion;
    forEachElement(value, "bone_data", [&](const rapidjson::Value& element) {
        BoneData* bone = decodeBone(element);
        armatureData->addBoneData(bone);
        bone->release();
    });
    return armatureData;
}

BoneData* JsonArmatureReader::decodeBone(const rapidjson::Value& value)
{
    auto* bone = new BoneData();
    decodeNode(bone, value);
    if (const char* name = json().getString(value, "name")) {
        bone->name = name;
    }
    if (const char* parent = json().getString(value, "parent")) {
        bone->parentName = parent;
    }
    forEachElement(value, "display_data", [&](const rapidjson::Value& element) {
        DisplayData* display = decodeDisplay(element);
        bone->addDisplayData(display);
        display->release();
    });
    return bone;
}

DisplayData* JsonArmatureReader::decodeDisplay(const rapidjson::Value& value)
{
    // An absent type means a sprite; any number other than the three known types still yields a
    // sprite display, but one carrying the unknown type.
    const int type = json().getInt(value, "displayType", CS_DISPLAY_SPRITE);
    DisplayData* display = nullptr;
    switch (type) {
    case CS_DISPLAY_SPRITE: {
        auto* sprite = new SpriteDisplayData();
        if (const char* name = json().getString(value, "name")) {
            sprite->displayName = name;
        }
        // Only the first skin_data entry is used, and without it the skin keeps its defaults; its
        // position is scaled like a node's, while its scales and skews are not.
        const rapidjson::Value* skin = json().getSubValue(value, "skin_data", 0);
        if (skin != nullptr && skin->IsObject()) {
            BaseData& data = sprite->skinData;
            data.x = json().getFloat(*skin, "x") * _dataInfo->contentScale;
            data.y = json().getFloat(*skin, "y") * _dataInfo->contentScale;
            data.scaleX = json().getFloat(*skin, "cX", 1.0f);
            data.scaleY = json().getFloat(*skin, "cY", 1.0f);
            data.skewX = json().getFloat(*skin, "kX", 1.0f);
            data.skewY = json().getFloat(*skin, "kY", 1.0f);
        }
        display = sprite;
        break;
    }
    case CS_DISPLAY_ARMATURE: {
        display = new ArmatureDisplayData();
        if (const char* name = json().getString(value, "name")) {
            display->displayName = name;
        }
        break;
    }
    case CS_DISPLAY_PARTICLE: {
        display = new ParticleDisplayData();
        if (const char* plist = json().getString(value, "plist")) {
            // The particle file resolves against the data folder; an unsafe path is logged and the
            // display keeps an empty name.
            if (DataReaderHelper::isSafeRelativePath(plist)) {
                display->displayName = _dataInfo->baseFilePath + plist;
            } else {
                reef::log("armature: particle file '%s' of '%s' leaves the data folder; display left empty", plist,
                          _dataInfo->filename.c_str());
            }
        }
        break;
    }
    default:
        display = new SpriteDisplayData();
        display->displayType = type;
        break;
    }
    return display;
}

AnimationData* JsonArmatureReader::decodeAnimation(const rapidjson::Value& value)
{
    auto* animation = new AnimationData();
    if (const char* name = json().getString(value, "name")) {
        animation->name = name;
    }
    forEachElement(value, "mov_data", [&](const rapidjson::Value& element) {
        MovementData* movement = decodeMovement(element);
        animation->addMovement(movement);
        movement->release();
    });
    return animation;
}

MovementData* JsonArmatureReader::decodeMovement(const rapidjson::Value& value)
{
    auto* movement = new MovementData();
    if (const char* name = json().getString(value, "name")) {
        movement->name = name;
    }
    // An absent "lp" means looping; a present value loops only when it is literally true.
    movement->loop = json().getBool(value, "lp", true);
    movement->durationTween = json().getInt(value, "drTW");
    movement->durationTo = json().getInt(value, "to");
    movement->duration = json().getInt(value, "dr");
    // The scale is read only when the movement gives its length; otherwise it keeps its default,
    // even if "sc" is present.
    if (json().hasMember(value, "dr")) {
        movement->scale = json().getFloat(value, "sc", 1.0f);
    }
    movement->tweenEasing = json().getInt(value, "twE");
    forEachElement(value, "mov_bone_data", [&](const rapidjson::Value& element) {
        MovementBoneData* track = decodeMovementBone(element);
        movement->addMovementBoneData(track);
        track->release();
    });
    return movement;
}

MovementBoneData* JsonArmatureReader::decodeMovementBone(const rapidjson::Value& value)
{
    auto* track = new MovementBoneData();
    track->delay = json().getFloat(value, "dl");
    if (const char* name = json().getString(value, "name")) {
        track->name = name;
    }
    // Before version 0.3 keys carry a duration instead of a start. Each key's start comes from the
    // running total of the durations before it, passed through clampFrames, and the track length
    // becomes their sum: durations 2, 3 and 1 give running totals 0, 2 and 5 and a length of 6.
    const bool oldIndices = _dataInfo->dataVersion < kVersionFrameIndices;
    forEachElement(value, "frame_data", [&](const rapidjson::Value& element) {
        FrameData* frame = decodeFrame(element);
        if (oldIndices) {
            frame->frameID = DataReaderHelper::clampFrames(track->duration);
            track->duration += frame->duration;
        }
        track->addFrameData(frame);
        frame->release();
    });
    // Skews of data older than 1.0 are unwrapped once all keys are in the track, since the helper
    // is given the whole track.
    if (_dataInfo->dataVersion < kVersionNoSkewUnwrap) {
        DataReaderHelper::unwrapSkews(track);
    }
    if (oldIndices) {
        // The closing key is appended only after the running total above is complete.
        DataReaderHelper::appendClosingKey(track);
    }
    return track;
}

FrameData* JsonArmatureReader::decodeFrame(const rapidjson::Value& value)
{
    auto* frame = new FrameData();
    decodeNode(frame, value);
    frame->tweenEasing = json().getInt(value, "twE");
    frame->displayIndex = json().getInt(value, "dI");
    // Without bd_src and bd_dst, a key blends with source one and destination
    // one-minus-source-alpha.
    frame->blendFunc.src = static_cast<uint32_t>(json().getInt(value, "bd_src", reef::blend::kOne));
    frame->blendFunc.dst = static_cast<uint32_t>(json().getInt(value, "bd_dst", kDefaultBlendDst));
    frame->isTween = json().getBool(value, "tweenFrame", true);
    if (const char* event = json().getString(value, "evt")) {
        frame->strEvent = event;
    }
    // The version decides which timing field is read. Old data gives a duration (default 1), and
    // decodeMovementBone then sets the start. Newer data gives the start "fi" and keeps the
    // default duration.
    if (_dataInfo->dataVersion < kVersionFrameIndices) {
        frame->duration = json().getInt(value, "dr", 1);
    } else {
        frame->frameID = json().getInt(value, "fi");
    }
    // An absent or empty twEP leaves no parameters and a null array; a non-number entry becomes 0,
    // so [0.2, "x", 0.8] gives 0.2, 0 and 0.8.
    const int count = json().getArraySize(value, "twEP");
    if (count > 0) {
        frame->easingParamNumber = count;
        frame->easingParams = new float[static_cast<size_t>(count)];
        for (int i = 0; i < count; ++i) {
            frame->easingParams[i] = json().getFloatAt(value, "twEP", i);
        }
    }
    return frame;
}

TextureData* JsonArmatureReader::decodeTexture(const rapidjson::Value& value)
{
    auto* texture = new TextureData();
    if (const char* name = json().getString(value, "name")) {
        texture->name = name;
    }
    texture->width = json().getFloat(value, "width");
    texture->height = json().getFloat(value, "height");
    texture->pivotX = json().getFloat(value, "pX");
    texture->pivotY = json().getFloat(value, "pY");
    forEachElement(value, "contour_data", [&](const rapidjson::Value& element) {
        ContourData* contour = decodeContour(element);
        texture->addContourData(contour);
        contour->release();
    });
    return texture;
}

ContourData* JsonArmatureReader::decodeContour(const rapidjson::Value& value)
{
    auto* contour = new ContourData();
    const rapidjson::Value* vertices = json().getSubValue(value, "vertex");
    if (vertices != nullptr && vertices->IsArray()) {
        // Vertices are added in reverse file order, so [A, B, C] is added as C, B, A; counting
        // down from Size to 1 and indexing i - 1 keeps the unsigned index from wrapping below 0.
        for (rapidjson::SizeType i = vertices->Size(); i > 0; --i) {
            const rapidjson::Value& vertex = (*vertices)[i - 1];
            contour->addVertex(reef::Vec2(json().getFloat(vertex, "x"), json().getFloat(vertex, "y")));
        }
    }
    return contour;
}

}  // namespace armature
