/*
 * Decodes the binary armature format into armature, animation and texture data and registers each
 * piece with the ArmatureDataManager under the file's name. read walks the root object's named
 * children in order, and a reader object carries the loader and the shared DataInfo through the
 * decode methods. DataInfo's content scale and data version change as children are read, so values
 * decoded later depend on the order of the file. Older versions get their frame indices, skews and
 * closing key rebuilt through DataReaderHelper.
 */
#include "armature/BinaryArmatureReader.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "armature/ArmatureDataManager.h"
#include "armature/ArmatureDisplayData.h"
#include "armature/DataReaderHelper.h"
#include "armature/ParticleDisplayData.h"
#include "armature/SpriteDisplayData.h"
#include "base/Log.h"
#include "base/Utils.h"

namespace armature {

namespace {
// Version limits: below 0.3 frames carry durations rather than indices, below 1.0 skews are
// unwrapped, and from 1.1 colour is a named member.
constexpr float kVersionFrameIndices = 0.3f;
constexpr float kVersionNoSkewUnwrap = 1.0f;
constexpr float kVersionColorMember = 1.1f;
constexpr int kColorChannels = 4;

// Positions of an armature's children.
constexpr size_t kArmatureVersionChild = 1;
constexpr size_t kArmatureNameChild = 2;
constexpr size_t kArmatureBonesChild = 3;
// Positions of a display's children.
constexpr size_t kDisplayNameChild = 0;
constexpr size_t kDisplayTypeChild = 1;
constexpr size_t kDisplaySkinChild = 2;
}  // namespace

void BinaryArmatureReader::read(const unsigned char* bytes, size_t size, DataInfo* dataInfo)
{
    BinaryDataLoader loader;
    if (!loader.load(bytes, size)) {
        reef::log("armature: binary data of '%s' is damaged", dataInfo->filename.c_str());
        return;
    }
    const BinaryDataNode root = loader.getRootNode();
    if (loader.getType(root) != BinaryDataLoader::kObject) {
        reef::log("armature: binary data of '%s' has no root object", dataInfo->filename.c_str());
        return;
    }
    // Reset before the children are read; a content_scale child only scales positions decoded
    // after it.
    dataInfo->contentScale = 1.0f;
    BinaryArmatureReader reader(loader, dataInfo);
    auto* manager = ArmatureDataManager::getInstance();
    const std::string& file = dataInfo->filename;

    const std::vector<BinaryDataNode> children = loader.getChildren(root);
    for (const BinaryDataNode& child : children) {
        const std::string name = loader.getName(child);
        if (name == "content_scale") {
            dataInfo->contentScale = reader.toFloat(loader.getValue(child));
        } else if (name == "armature_data") {
            for (const BinaryDataNode& element : loader.getChildren(child)) {
                // Each decoded object is registered under its own name and the file path, then the
                // reference from new is released.
                ArmatureData* data = reader.decodeArmature(element);
                manager->addArmatureData(data->name, data, file);
                data->release();
            }
        } else if (name == "animation_data") {
            for (const BinaryDataNode& element : loader.getChildren(child)) {
                AnimationData* data = reader.decodeAnimation(element);
                manager->addAnimationData(data->name, data, file);
                data->release();
            }
        } else if (name == "texture_data") {
            for (const BinaryDataNode& element : loader.getChildren(child)) {
                TextureData* data = reader.decodeTexture(element);
                manager->addTextureData(data->name, data, file);
                data->release();
            }
        }
    }
    // Lists named inside the file are loaded only when the manager allows it, which
    // addArmatureFileInfo turns off.
    if (manager->isAutoLoadSpriteFile() && !children.empty()) {
        reader.loadSpriteFrameLists(root);
    }
}

float BinaryArmatureReader::toFloat(const std::string& text) const
{
    return static_cast<float>(reef::truncatedAtof(text.c_str()));
}

int BinaryArmatureReader::toInt(const std::string& text)
{
    // Decimal with leading digits only, like atoi, but clamped instead of overflowing.
    errno = 0;
    // Example: "12abc" gives 12, an empty string 0, and a value past the int range comes back as
    // the int maximum or minimum.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

void BinaryArmatureReader::loadSpriteFrameLists(const BinaryDataNode& root)
{
    for (const BinaryDataNode& child : _loader.getChildren(root)) {
        if (_loader.getName(child) != "config_file_path") {
            continue;
        }
        for (const BinaryDataNode& element : _loader.getChildren(child)) {
            std::string path = _loader.getValue(element);
            // An empty path ends this list; the paths after it are not read.
            if (path.empty()) {
                break;
            }
            if (!DataReaderHelper::isSafeRelativePath(path)) {
                reef::log("armature: sprite-frame list '%s' of '%s' leaves the data folder; not loaded", path.c_str(),
                          _dataInfo->filename.c_str());
                continue;
            }
            // The extension is stripped and replaced: "anim/hero.xml" loads base path plus
            // "anim/hero.plist" with "anim/hero.png".
            const size_t dot = path.find_last_of('.');
            if (dot != std::string::npos) {
                path.erase(dot);
            }
            ArmatureDataManager::getInstance()->addSpriteFrameFromFile(_dataInfo->baseFilePath + path + ".plist",
                                                                       _dataInfo->baseFilePath + path + ".png",
                                                                       _dataInfo->filename);
        }
    }
}

void BinaryArmatureReader::decodeNode(BaseData* data, const BinaryDataNode& node)
{
    const std::vector<BinaryDataNode> children = _loader.getChildren(node);
    auto readColor = [&](const BinaryDataNode& color) {
        // A colour is read only as an object of exactly four children, taken in the order a, r, g,
        // b; anything else leaves the default 255s.
        if (_loader.getType(color) != BinaryDataLoader::kObject || _loader.getChildCount(color) != kColorChannels) {
            return;
        }
        const std::vector<BinaryDataNode> channels = _loader.getChildren(color);
        if (channels.size() != kColorChannels) {
            return;
        }
        data->a = toInt(_loader.getValue(channels[0]));
        data->r = toInt(_loader.getValue(channels[1]));
        data->g = toInt(_loader.getValue(channels[2]));
        data->b = toInt(_loader.getValue(channels[3]));
    };

    for (const BinaryDataNode& child : children) {
        const std::string name = _loader.getName(child);
        const std::string value = _loader.getValue(child);
        if (name == "color") {
            // Before 1.1 a named colour child is skipped here; the older layout is handled after
            // the loop.
            if (_dataInfo->dataVersion >= kVersionColorMember) {
                data->isUseColorInfo = true;
                readColor(child);
            }
            continue;
        }
        // An empty value keeps the field's default, so missing data never overwrites it with zero.
        if (value.empty()) {
            continue;
        }
        if (name == "x") {
            // Only positions are scaled by the content scale; skews and scales are not.
            data->x = toFloat(value) * _dataInfo->contentScale;
        } else if (name == "y") {
            data->y = toFloat(value) * _dataInfo->contentScale;
        } else if (name == "z") {
            data->zOrder = toInt(value);
        } else if (name == "kX") {
            data->skewX = toFloat(value);
        } else if (name == "kY") {
            data->skewY = toFloat(value);
        } else if (name == "cX") {
            data->scaleX = toFloat(value);
        } else if (name == "cY") {
            data->scaleY = toFloat(value);
        }
    }

    // In older data the colour is the node's first child whenever it has children of its own,
    // whatever its name.
    if (_dataInfo->dataVersion < kVersionColorMember && !children.empty()) {
        const BinaryDataNode& first = children[0];
        if (_loader.getChildCount(first) > 0) {
            data->isUseColorInfo = true;
            readColor(first);
        }
    }
}

ArmatureData* BinaryArmatureReader::decodeArmature(const BinaryDataNode& node)
{
    auto* armatureData = new ArmatureData();
    const std::vector<BinaryDataNode> children = _loader.getChildren(node);
    // Children are read by position: index 1 is the version, 2 the name, 3 the bone list. A
    // shorter node keeps the defaults.
    if (children.size() > kArmatureVersionChild) {
        // The version is also stored in the shared DataInfo, so the animations decoded after this
        // armature use it.
        _dataInfo->dataVersion = toFloat(_loader.getValue(children[kArmatureVersionChild]));
        armatureData->dataVersion = _dataInfo->dataVersion;
    }
    if (children.size() > kArmatureNameChild) {
        armatureData->name = _loader.getValue(children[kArmatureNameChild]);
    }
    if (children.size() > kArmatureBonesChild) {
        for (const BinaryDataNode& element : _loader.getChildren(children[kArmatureBonesChild])) {
            BoneData* bone = decodeBone(element);
            armatureData->addBoneData(bone);
            bone->release();
        }
    }
    return armatureData;
}

BoneData* BinaryArmatureReader::decodeBone(const BinaryDataNode& node)
{
    auto* bone = new BoneData();
    decodeNode(bone, node);
    // decodeNode already read the transform and colour; this pass takes the bone's name, parent
    // and displays from the same children.
    for (const BinaryDataNode& child : _loader.getChildren(node)) {
        const std::string name = _loader.getName(child);
        if (name == "name") {
            bone->name = _loader.getValue(child);
        } else if (name == "parent") {
            bone->parentName = _loader.getValue(child);
        } else if (name == "display_data") {
            for (const BinaryDataNode& element : _loader.getChildren(child)) {
                if (DisplayData* display = decodeDisplay(element)) {
                    bone->addDisplayData(display);
                    display->release();
                }
            }
        }
    }
    return bone;
}

DisplayData* BinaryArmatureReader::decodeDisplay(const BinaryDataNode& node)
{
    const std::vector<BinaryDataNode> children = _loader.getChildren(node);
    // A display must have a second child named displayType, or nothing is returned and the bone
    // gets no display for it.
    if (children.size() <= kDisplayTypeChild || _loader.getName(children[kDisplayTypeChild]) != "displayType") {
        return nullptr;
    }
    const int type = toInt(_loader.getValue(children[kDisplayTypeChild]));
    switch (type) {
    case CS_DISPLAY_SPRITE: {
        auto* sprite = new SpriteDisplayData();
        // Child 0 holds the sprite's name; only the first skin entry sets the sprite's skin
        // transform.
        sprite->displayName = _loader.getValue(children[kDisplayNameChild]);
        if (children.size() > kDisplaySkinChild) {
            const std::vector<BinaryDataNode> skins = _loader.getChildren(children[kDisplaySkinChild]);
            if (!skins.empty()) {
                BaseData& skin = sprite->skinData;
                for (const BinaryDataNode& child : _loader.getChildren(skins[0])) {
                    const std::string name = _loader.getName(child);
                    const std::string value = _loader.getValue(child);
                    if (value.empty()) {
                        continue;
                    }
                    if (name == "x") {
                        skin.x = toFloat(value) * _dataInfo->contentScale;
                    } else if (name == "y") {
                        skin.y = toFloat(value) * _dataInfo->contentScale;
                    } else if (name == "cX") {
                        skin.scaleX = toFloat(value);
                    } else if (name == "cY") {
                        skin.scaleY = toFloat(value);
                    } else if (name == "kX") {
                        skin.skewX = toFloat(value);
                    } else if (name == "kY") {
                        skin.skewY = toFloat(value);
                    }
                }
            }
        }
        return sprite;
    }
    case CS_DISPLAY_ARMATURE: {
        auto* armature = new ArmatureDisplayData();
        // The armature display's name is the value of the display node itself, not of a child.
        armature->displayName = _loader.getValue(node);
        return armature;
    }
    case CS_DISPLAY_PARTICLE: {
        auto* particle = new ParticleDisplayData();
        for (const BinaryDataNode& child : children) {
            if (_loader.getName(child) != "plist") {
                continue;
            }
            const std::string plist = _loader.getValue(child);
            if (plist.empty()) {
                continue;
            }
            // A particle file is joined to the data folder only when its path stays inside it;
            // otherwise the display keeps no name.
            if (DataReaderHelper::isSafeRelativePath(plist)) {
                particle->displayName = _dataInfo->baseFilePath + plist;
            } else {
                reef::log("armature: particle file '%s' of '%s' leaves the data folder; display left empty",
                          plist.c_str(), _dataInfo->filename.c_str());
            }
        }
        return particle;
    }
    default: {
        // Unknown types still get a display object, a sprite display that keeps the unknown type
        // number.
        auto* other = new SpriteDisplayData();
        other->displayType = type;
        return other;
    }
    }
}

AnimationData* BinaryArmatureReader::decodeAnimation(const BinaryDataNode& node)
{
    auto* animation = new AnimationData();
    for (const BinaryDataNode& child : _loader.getChildren(node)) {
        const std::string name = _loader.getName(child);
        if (name == "name") {
            animation->name = _loader.getValue(child);
        } else if (name == "mov_data") {
            for (const BinaryDataNode& element : _loader.getChildren(child)) {
                MovementData* movement = decodeMovement(element);
                animation->addMovement(movement);
                movement->release();
            }
        }
    }
    return animation;
}

MovementData* BinaryArmatureReader::decodeMovement(const BinaryDataNode& node)
{
    auto* movement = new MovementData();
    // Set before reading so a movement without an sc child plays at scale 1.
    movement->scale = 1.0f;
    for (const BinaryDataNode& child : _loader.getChildren(node)) {
        const std::string name = _loader.getName(child);
        const std::string value = _loader.getValue(child);
        if (name == "name") {
            movement->name = value;
        } else if (name == "lp") {
            // An empty lp value counts as looping, so only a non-empty value other than "1" turns
            // looping off.
            movement->loop = value.empty() || value == "1";
        } else if (name == "drTW") {
            movement->durationTween = value.empty() ? 0 : toInt(value);
        } else if (name == "to") {
            movement->durationTo = value.empty() ? 0 : toInt(value);
        } else if (name == "dr") {
            movement->duration = value.empty() ? 0 : toInt(value);
        } else if (name == "twE") {
            movement->tweenEasing = value.empty() ? 0 : toInt(value);
        } else if (name == "sc") {
            movement->scale = value.empty() ? 1.0f : toFloat(value);
        } else if (name == "mov_bone_data") {
            for (const BinaryDataNode& element : _loader.getChildren(child)) {
                MovementBoneData* track = decodeMovementBone(element);
                movement->addMovementBoneData(track);
                track->release();
            }
        }
    }
    return movement;
}

MovementBoneData* BinaryArmatureReader::decodeMovementBone(const BinaryDataNode& node)
{
    auto* track = new MovementBoneData();
    // Old data gives each frame a duration; indices are then rebuilt as running sums.
    const bool oldIndices = _dataInfo->dataVersion < kVersionFrameIndices;
    for (const BinaryDataNode& child : _loader.getChildren(node)) {
        const std::string name = _loader.getName(child);
        if (name == "name") {
            track->name = _loader.getValue(child);
        } else if (name == "dl") {
            track->delay = toFloat(_loader.getValue(child));
        } else if (name == "frame_data") {
            for (const BinaryDataNode& element : _loader.getChildren(child)) {
                FrameData* frame = decodeFrame(element);
                if (oldIndices) {
                    // Example: frames of duration 2 and 3 get frame IDs 0 and 2, and the track's
                    // duration ends at 5.
                    frame->frameID = DataReaderHelper::clampFrames(track->duration);
                    track->duration += frame->duration;
                }
                track->addFrameData(frame);
                frame->release();
            }
        }
    }
    if (_dataInfo->dataVersion < kVersionNoSkewUnwrap) {
        DataReaderHelper::unwrapSkews(track);
    }
    if (oldIndices) {
        // Old tracks then get a closing key at their end from DataReaderHelper.
        DataReaderHelper::appendClosingKey(track);
    }
    return track;
}

FrameData* BinaryArmatureReader::decodeFrame(const BinaryDataNode& node)
{
    auto* frame = new FrameData();
    decodeNode(frame, node);
    // The version is the one from the last decoded armature, so dr and fi are each read for only
    // one data layout.
    const bool oldIndices = _dataInfo->dataVersion < kVersionFrameIndices;
    for (const BinaryDataNode& child : _loader.getChildren(node)) {
        const std::string name = _loader.getName(child);
        const std::string value = _loader.getValue(child);
        if (name == "twE") {
            frame->tweenEasing = value.empty() ? 0 : toInt(value);
        } else if (name == "dI") {
            if (!value.empty()) {
                frame->displayIndex = toInt(value);
            }
        } else if (name == "bd_src") {
            if (!value.empty()) {
                frame->blendFunc.src = static_cast<uint32_t>(toInt(value));
            }
        } else if (name == "bd_dst") {
            if (!value.empty()) {
                frame->blendFunc.dst = static_cast<uint32_t>(toInt(value));
            }
        } else if (name == "tweenFrame") {
            frame->isTween = value.empty() || value == "1";
        } else if (name == "evt") {
            frame->strEvent = value;
        } else if (name == "dr") {
            if (oldIndices) {
                // Old-layout frames with an empty dr last one frame.
                frame->duration = value.empty() ? 1 : toInt(value);
            }
        } else if (name == "fi") {
            if (!oldIndices && !value.empty()) {
                frame->frameID = toInt(value);
            }
        } else if (name == "twEP") {
            const std::vector<BinaryDataNode> params = _loader.getChildren(child);
            // Any earlier parameter array is freed first, so a repeated twEP child does not leak.
            delete[] frame->easingParams;
            frame->easingParams = nullptr;
            frame->easingParamNumber = static_cast<int>(params.size());
            if (!params.empty()) {
                frame->easingParams = new float[params.size()];
                for (size_t i = 0; i < params.size(); ++i) {
                    const std::string param = _loader.getValue(params[i]);
                    frame->easingParams[i] = param.empty() ? 0.0f : toFloat(param);
                }
            }
        }
    }
    return frame;
}

TextureData* BinaryArmatureReader::decodeTexture(const BinaryDataNode& node)
{
    auto* texture = new TextureData();
    for (const BinaryDataNode& child : _loader.getChildren(node)) {
        const std::string name = _loader.getName(child);
        const std::string value = _loader.getValue(child);
        if (name == "name") {
            texture->name = value;
        } else if (name == "width") {
            texture->width = toFloat(value);
        } else if (name == "height") {
            texture->height = toFloat(value);
        } else if (name == "pX") {
            texture->pivotX = toFloat(value);
        } else if (name == "pY") {
            texture->pivotY = toFloat(value);
        } else if (name == "contour_data") {
            for (const BinaryDataNode& element : _loader.getChildren(child)) {
                ContourData* contour = decodeContour(element);
                texture->addContourData(contour);
                contour->release();
            }
        }
    }
    return texture;
}

ContourData* BinaryArmatureReader::decodeContour(const BinaryDataNode& node)
{
    auto* contour = new ContourData();
    for (const BinaryDataNode& child : _loader.getChildren(node)) {
        if (_loader.getName(child) != "vertex") {
            continue;
        }
        const std::vector<BinaryDataNode> vertices = _loader.getChildren(child);
        // Vertices are added in reverse of their stored order; a missing coordinate stays zero.
        for (auto it = vertices.rbegin(); it != vertices.rend(); ++it) {
            const std::vector<BinaryDataNode> coordinates = _loader.getChildren(*it);
            reef::Vec2 vertex;
            if (!coordinates.empty()) {
                vertex.x = toFloat(_loader.getValue(coordinates[0]));
            }
            if (coordinates.size() > 1) {
                vertex.y = toFloat(_loader.getValue(coordinates[1]));
            }
            contour->addVertex(vertex);
        }
    }
    return contour;
}

}  // namespace armature
