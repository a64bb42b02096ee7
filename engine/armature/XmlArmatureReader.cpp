/*
 * Parses one armature XML document and registers its contents with ArmatureDataManager under the
 * data file's name. read decodes the armatures first, then the animations, then the texture atlas.
 * The order matters because decodeAnimation fetches the registered armature of the same name to
 * learn each bone's parent. Each movement track is decoded key by key, and every key is
 * re-expressed relative to the parent bone's key that covers the same time. The reader uses the
 * DataInfo only to pick attribute names by file version and to name the file in its log messages.
 */
#include "armature/XmlArmatureReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <tinyxml2.h>

#include "armature/ArmatureDataManager.h"
#include "armature/ArmatureDisplayData.h"
#include "armature/DataReaderHelper.h"
#include "armature/SpriteDisplayData.h"
#include "armature/TransformUtils.h"
#include "base/Log.h"

using tinyxml2::XMLElement;

namespace armature {

namespace {
// Format version from which positions and pivots use the prefixed attribute names.
constexpr float kVersionPrefixedNames = 2.0f;
constexpr float kDegreesToRadians = 0.017453292f;
// Colour offsets are percentages of full scale: 100 percent is 2.55 times 100.
constexpr double kPercentToChannel = 2.55;
constexpr int kDefaultColorPercent = 100;
constexpr int kMaxChannel = 255;

// Blend codes of the format.
constexpr int kBlendMultiply = 3;
constexpr int kBlendScreen = 5;
constexpr int kBlendAdd = 8;
constexpr uint32_t kGlDstColor = 0x306;
constexpr uint32_t kGlOneMinusSrcColor = 0x301;

// The easing attribute: "NaN" is linear; 2 names the curve numbered 3 in the engine.
void readEasing(const XMLElement* element, int& easing)
{
    // When the attribute is absent, the caller's default stands.
    const char* text = element->Attribute("twE");
    if (text == nullptr) {
        return;
    }
    if (std::strcmp(text, "NaN") == 0) {
        easing = 0;
        return;
    }
    int value = 0;
    // Text that is neither NaN nor an integer also leaves the value unchanged, because the integer
    // query fails.
    if (element->QueryIntAttribute("twE", &value) == tinyxml2::XML_SUCCESS) {
        easing = value == 2 ? 3 : value;
    }
}

// Each channel is percent × 2.55 + offset, clamped to 0–255. For example, aM 50 with a 0 gives
// 127.5, stored as 127; with neither attribute present the result is 100.
int colorChannel(const XMLElement* colorTransform, const char* offsetName, const char* percentName)
{
    int offset = kDefaultColorPercent;
    int percent = 0;
    colorTransform->QueryIntAttribute(offsetName, &offset);
    colorTransform->QueryIntAttribute(percentName, &percent);
    const double value = percent * kPercentToChannel + offset;
    // Out-of-range values would overflow the int and wrap in the byte colour; keep them in a channel.
    return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(kMaxChannel)));
}

// Registers and then drops the reader's own reference.
template <class T, class Add>
void registerAndRelease(T* data, Add add)
{
    // Nothing is registered for a null result, such as a skipped unnamed entry.
    if (data != nullptr) {
        add(data);
        data->release();
    }
}
}  // namespace

void XmlArmatureReader::read(const std::string& content, DataInfo* dataInfo)
{
    // Parses with entity processing on (the first argument) and with whitespace preserved.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // A parse failure is logged, and the file registers nothing.
    if (document.Parse(content.data(), content.size()) != tinyxml2::XML_SUCCESS) {
        reef::log("armature: XML data of '%s' does not parse: %s", dataInfo->filename.c_str(), document.ErrorStr());
        return;
    }
    const XMLElement* root = document.RootElement();
    if (root == nullptr) {
        return;
    }
    // Without a version the file is taken as older than the prefixed names.
    dataInfo->xmlVersion = 0.0f;
    root->QueryFloatAttribute("version", &dataInfo->xmlVersion);

    // One reader serves the whole document and shares the DataInfo, so positionName sees the
    // version read above.
    XmlArmatureReader reader(dataInfo);
    auto* manager = ArmatureDataManager::getInstance();
    const std::string& file = dataInfo->filename;

    // Armatures are registered before animations are decoded, because decodeAnimation fetches its
    // armature from the manager by name.
    if (const XMLElement* armatures = root->FirstChildElement("armatures")) {
        for (const XMLElement* e = armatures->FirstChildElement("armature"); e; e = e->NextSiblingElement("armature")) {
            registerAndRelease(reader.decodeArmature(e),
                               [&](ArmatureData* d) { manager->addArmatureData(d->name, d, file); });
        }
    }
    if (const XMLElement* animations = root->FirstChildElement("animations")) {
        for (const XMLElement* e = animations->FirstChildElement("animation"); e;
             e = e->NextSiblingElement("animation")) {
            registerAndRelease(reader.decodeAnimation(e),
                               [&](AnimationData* d) { manager->addAnimationData(d->name, d, file); });
        }
    }
    // Textures come from the SubTexture children of a TextureAtlas element.
    if (const XMLElement* atlas = root->FirstChildElement("TextureAtlas")) {
        for (const XMLElement* e = atlas->FirstChildElement("SubTexture"); e; e = e->NextSiblingElement("SubTexture")) {
            registerAndRelease(reader.decodeTexture(e),
                               [&](TextureData* d) { manager->addTextureData(d->name, d, file); });
        }
    }
}

const char* XmlArmatureReader::positionName(const char* plain, const char* versioned) const
{
    // Version 2 or later reads the prefixed name, for example reef2d_x instead of x. The same
    // choice applies to a key and to its parent key.
    return _dataInfo->xmlVersion >= kVersionPrefixedNames ? versioned : plain;
}

ArmatureData* XmlArmatureReader::decodeArmature(const XMLElement* element)
{
    // An unnamed armature is logged and skipped, and read registers nothing for it.
    const char* name = element->Attribute("name");
    if (name == nullptr) {
        reef::log("armature: an armature without a name in '%s' is skipped", _dataInfo->filename.c_str());
        return nullptr;
    }
    auto* armatureData = new ArmatureData();
    armatureData->name = name;
    // Bones come from the b children. Unnamed ones are dropped, and the rest are added in document
    // order, each released after being handed over.
    for (const XMLElement* e = element->FirstChildElement("b"); e; e = e->NextSiblingElement("b")) {
        if (BoneData* bone = decodeBone(e)) {
            armatureData->addBoneData(bone);
            bone->release();
        }
    }
    return armatureData;
}

BoneData* XmlArmatureReader::decodeBone(const XMLElement* element)
{
    const char* name = element->Attribute("name");
    if (name == nullptr) {
        reef::log("armature: a bone without a name in '%s' is skipped", _dataInfo->filename.c_str());
        return nullptr;
    }
    auto* bone = new BoneData();
    bone->name = name;
    // The parent attribute is optional. An empty parentName marks a root bone, for which
    // decodeMovement looks for no parent track.
    if (const char* parent = element->Attribute("parent")) {
        bone->parentName = parent;
    }
    // A missing z keeps the default order.
    element->QueryIntAttribute("z", &bone->zOrder);

    for (const XMLElement* e = element->FirstChildElement("d"); e; e = e->NextSiblingElement("d")) {
        int isArmature = 0;
        DisplayData* display = nullptr;
        // Any nonzero isArmature makes an armature display. A missing, zero or non-integer value
        // makes a sprite display.
        if (e->QueryIntAttribute("isArmature", &isArmature) == tinyxml2::XML_SUCCESS && isArmature != 0) {
            display = new ArmatureDisplayData();
        } else {
            display = new SpriteDisplayData();
        }
        if (const char* displayName = e->Attribute("name")) {
            display->displayName = displayName;
        }
        bone->addDisplayData(display);
        display->release();
    }
    return bone;
}

AnimationData* XmlArmatureReader::decodeAnimation(const XMLElement* element)
{
    const char* name = element->Attribute("name");
    if (name == nullptr) {
        reef::log("armature: an animation without a name in '%s' is skipped", _dataInfo->filename.c_str());
        return nullptr;
    }
    auto* animation = new AnimationData();
    animation->name = name;
    // The armature with the animation's own name supplies the bone hierarchy. When none is
    // registered, decodeMovement logs and drops every track.
    ArmatureData* armatureData = ArmatureDataManager::getInstance()->getArmatureData(name);
    for (const XMLElement* e = element->FirstChildElement("mov"); e; e = e->NextSiblingElement("mov")) {
        if (MovementData* movement = decodeMovement(e, armatureData)) {
            animation->addMovement(movement);
            movement->release();
        }
    }
    return animation;
}

MovementData* XmlArmatureReader::decodeMovement(const XMLElement* element, ArmatureData* armatureData)
{
    const char* name = element->Attribute("name");
    if (name == nullptr) {
        reef::log("armature: a movement without a name in '%s' is skipped", _dataInfo->filename.c_str());
        return nullptr;
    }
    auto* movement = new MovementData();
    movement->name = name;
    // Missing dr, to, drTW or lp attributes keep MovementData's defaults.
    element->QueryIntAttribute("dr", &movement->duration);
    element->QueryIntAttribute("to", &movement->durationTo);
    element->QueryIntAttribute("drTW", &movement->durationTween);
    int loop = 0;
    if (element->QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS) {
        movement->loop = loop != 0;
    }
    readEasing(element, movement->tweenEasing);

    for (const XMLElement* e = element->FirstChildElement("b"); e; e = e->NextSiblingElement("b")) {
        const char* boneName = e->Attribute("name");
        // Unnamed tracks, and repeats of a bone already decoded in this movement, are skipped, so
        // the first track for a bone wins.
        if (boneName == nullptr || movement->getMovementBoneData(boneName) != nullptr) {
            continue;
        }
        // A track needs its bone in the armature (for the parent's keys); tracks of unknown bones are dropped.
        BoneData* boneData = armatureData != nullptr ? armatureData->getBoneData(boneName) : nullptr;
        if (boneData == nullptr) {
            reef::log("armature: movement '%s' in '%s' names bone '%s' that its armature lacks", name,
                      _dataInfo->filename.c_str(), boneName);
            continue;
        }
        const XMLElement* parentElement = nullptr;
        // The parent's track is the first b in this same movement with the parent's name. When
        // there is none, the keys are kept as written.
        if (!boneData->parentName.empty()) {
            for (const XMLElement* p = element->FirstChildElement("b"); p; p = p->NextSiblingElement("b")) {
                const char* parentName = p->Attribute("name");
                if (parentName != nullptr && boneData->parentName == parentName) {
                    parentElement = p;
                    break;
                }
            }
        }
        MovementBoneData* track = decodeMovementBone(e, parentElement);
        movement->addMovementBoneData(track);
        track->release();
    }
    return movement;
}

MovementBoneData* XmlArmatureReader::decodeMovementBone(const XMLElement* element, const XMLElement* parentElement)
{
    auto* track = new MovementBoneData();
    // The name is known to be present, because decodeMovement skips tracks without one.
    track->name = element->Attribute("name");
    element->QueryFloatAttribute("sc", &track->scale);
    float delay = 0.0f;
    if (element->QueryFloatAttribute("dl", &delay) == tinyxml2::XML_SUCCESS) {
        // A positive dl is stored minus 1, so 0.3 becomes −0.7. Tween reads 1 − delay as the start
        // of a looping pass.
        track->delay = delay > 0.0f ? delay - 1.0f : delay;
    }

    std::vector<const XMLElement*> parentKeys;
    if (parentElement != nullptr) {
        for (const XMLElement* f = parentElement->FirstChildElement("f"); f; f = f->NextSiblingElement("f")) {
            parentKeys.push_back(f);
        }
    }

    // Sums in 64 bits: durations come from the file and may be anything an int holds.
    size_t parentIndex = 0;
    const XMLElement* parentKey = nullptr;
    long long parentStart = 0;
    long long parentLength = 0;
    long long total = 0;
    // For each child key at time total, parent keys are advanced until one's span [parentStart,
    // parentStart + parentLength) covers that time. With parent keys of dr 5 and 5, child keys at
    // 0, 3 and 6 pair with the first, first and second. Once the parent keys run out, the last one
    // stays; a parent key without dr keeps the previous length.
    for (const XMLElement* f = element->FirstChildElement("f"); f; f = f->NextSiblingElement("f")) {
        while (parentIndex < parentKeys.size()) {
            if (parentKey != nullptr && parentStart <= total && total < parentStart + parentLength) {
                break;
            }
            parentStart += parentLength;
            parentKey = parentKeys[parentIndex];
            int length = 0;
            if (parentKey->QueryIntAttribute("dr", &length) == tinyxml2::XML_SUCCESS) {
                parentLength = length;
            }
            ++parentIndex;
        }
        // parentKey is null when the bone has no parent track or that track has no keys, and then
        // no relative conversion is done.
        FrameData* frame = decodeFrame(f, parentKey);
        track->addFrameData(frame);
        frame->release();
        // The key's start frame is the sum of the earlier durations. It is set after decodeFrame,
        // which has already read the key's own dr that is added next.
        frame->frameID = DataReaderHelper::clampFrames(static_cast<double>(total));
        total += frame->duration;
        track->duration = static_cast<float>(total);
    }

    // Both helpers run once all keys are in: skews are unwrapped before the closing key is
    // appended.
    DataReaderHelper::unwrapSkews(track);
    DataReaderHelper::appendClosingKey(track);
    return track;
}

FrameData* XmlArmatureReader::decodeFrame(const XMLElement* element, const XMLElement* parentKey)
{
    auto* frame = new FrameData();
    if (const char* text = element->Attribute("mov")) {
        frame->strMovement = text;
    }
    if (const char* text = element->Attribute("evt")) {
        frame->strEvent = text;
    }
    if (const char* text = element->Attribute("sd")) {
        frame->strSound = text;
    }
    if (const char* text = element->Attribute("sdE")) {
        frame->strSoundEffect = text;
    }
    element->QueryBoolAttribute("tweenFrame", &frame->isTween);

    const char* xName = positionName("x", "reef2d_x");
    const char* yName = positionName("y", "reef2d_y");
    float value = 0.0f;
    if (element->QueryFloatAttribute(xName, &value) == tinyxml2::XML_SUCCESS) {
        frame->x = value;
    }
    if (element->QueryFloatAttribute(yName, &value) == tinyxml2::XML_SUCCESS) {
        // Y positions and Y skews are stored negated. Skews arrive in degrees and are stored in
        // radians, so kX 90 becomes about 1.5708.
        frame->y = -value;
    }
    element->QueryFloatAttribute("cX", &frame->scaleX);
    element->QueryFloatAttribute("cY", &frame->scaleY);
    if (element->QueryFloatAttribute("kX", &value) == tinyxml2::XML_SUCCESS) {
        frame->skewX = value * kDegreesToRadians;
    }
    if (element->QueryFloatAttribute("kY", &value) == tinyxml2::XML_SUCCESS) {
        frame->skewY = value * -kDegreesToRadians;
    }
    // Missing attributes keep FrameData's defaults.
    element->QueryIntAttribute("dr", &frame->duration);
    element->QueryIntAttribute("dI", &frame->displayIndex);
    element->QueryIntAttribute("z", &frame->zOrder);
    element->QueryFloatAttribute("twR", &frame->tweenRotate);

    int blend = 0;
    // Only a bd that is present changes the blend: codes 3, 5 and 8 map to their factor pairs, and
    // any other code maps to premultiplied alpha.
    if (element->QueryIntAttribute("bd", &blend) == tinyxml2::XML_SUCCESS) {
        switch (blend) {
        case kBlendMultiply:
            frame->blendFunc = {kGlDstColor, reef::blend::kOneMinusSrcAlpha};
            break;
        case kBlendScreen:
            frame->blendFunc = {reef::blend::kOne, kGlOneMinusSrcColor};
            break;
        case kBlendAdd:
            frame->blendFunc = {reef::blend::kSrcAlpha, reef::blend::kOne};
            break;
        default:
            frame->blendFunc = reef::BlendFunc::ALPHA_PREMULTIPLIED;
            break;
        }
    }

    // A colorTransform child switches on colour tweening for this key.
    if (const XMLElement* color = element->FirstChildElement("colorTransform")) {
        frame->a = colorChannel(color, "a", "aM");
        frame->r = colorChannel(color, "r", "rM");
        frame->g = colorChannel(color, "g", "gM");
        frame->b = colorChannel(color, "b", "bM");
        frame->isUseColorInfo = true;
    }

    readEasing(element, frame->tweenEasing);

    // The parent key's position and skews form the parent state, read with the same names and sign
    // flips as the key's own; its scales stay at BaseData's defaults. The key is then re-expressed
    // relative to that state.
    if (parentKey != nullptr) {
        BaseData parentState;
        if (parentKey->QueryFloatAttribute(xName, &value) == tinyxml2::XML_SUCCESS) {
            parentState.x = value;
        }
        if (parentKey->QueryFloatAttribute(yName, &value) == tinyxml2::XML_SUCCESS) {
            parentState.y = -value;
        }
        if (parentKey->QueryFloatAttribute("kX", &value) == tinyxml2::XML_SUCCESS) {
            parentState.skewX = value * kDegreesToRadians;
        }
        if (parentKey->QueryFloatAttribute("kY", &value) == tinyxml2::XML_SUCCESS) {
            parentState.skewY = value * -kDegreesToRadians;
        }
        TransformUtils::transformFromParent(*frame, parentState);
    }
    return frame;
}

TextureData* XmlArmatureReader::decodeTexture(const XMLElement* element)
{
    auto* texture = new TextureData();
    if (const char* name = element->Attribute("name")) {
        texture->name = name;
    }
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    element->QueryFloatAttribute(positionName("pX", "reef2d_pX"), &pivotX);
    element->QueryFloatAttribute(positionName("pY", "reef2d_pY"), &pivotY);
    element->QueryFloatAttribute("width", &width);
    element->QueryFloatAttribute("height", &height);
    // A zero size has no pivot to divide out; the default centre stays.
    if (width != 0.0f) {
        // Pivots become fractions of the size, with Y measured from the bottom: width 100 with pX
        // 25 gives 0.25, and height 80 with pY 20 gives 0.75.
        texture->pivotX = pivotX / width;
    }
    if (height != 0.0f) {
        texture->pivotY = (height - pivotY) / height;
    }

    // Each con child becomes a contour of its con_vt vertices in order, with Y negated like the
    // positions.
    for (const XMLElement* con = element->FirstChildElement("con"); con; con = con->NextSiblingElement("con")) {
        auto* contour = new ContourData();
        for (const XMLElement* v = con->FirstChildElement("con_vt"); v; v = v->NextSiblingElement("con_vt")) {
            float vx = 0.0f;
            float vy = 0.0f;
            v->QueryFloatAttribute("x", &vx);
            v->QueryFloatAttribute("y", &vy);
            contour->addVertex(reef::Vec2(vx, -vy));
        }
        texture->addContourData(contour);
        contour->release();
    }
    return texture;
}

}  // namespace armature
