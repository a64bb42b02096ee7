/*
 * Turns a bone's display data into a scene node and keeps that node in step each frame. Sprites
 * become Skins anchored at their texture pivot, with a collider detector when the texture has
 * contours. Armature names become child armatures, unless that would nest an armature inside
 * itself. Particle files become systems that name the armature as parent without being its child.
 * updateDisplay moves, steps or re-transforms the shown node by kind, and on dirty frames it
 * refreshes the current display's collider vertices.
 */
#include "armature/DisplayBuilder.h"

#include "2d/ParticleSystemQuad.h"
#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "armature/DecorativeDisplay.h"
#include "armature/DisplayManager.h"
#include "armature/Skin.h"
#include "armature/TransformUtils.h"
#include "armature/SpriteDisplayData.h"
#include "base/Log.h"
#include "math/AffineTransform.h"

namespace armature {

namespace {
// Armature data at or above this version take a sprite's pose from its display data; older data
// take it from the bone data.
constexpr float kVersionRelativePose = 0.3f;
// Armatures shown inside armatures: deeper nesting than this is taken as a loop in the data.
constexpr int kMaxArmatureNesting = 8;

// Cuts at the last dot, so "arm/head.png" gives "arm/head"; a name without a dot comes back whole.
std::string withoutExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Whether showing armature `name` on this bone would nest it inside itself (or nest too deep).
bool nestsItself(Bone* bone, const std::string& name)
{
    // Climbs through each armature and the bone hosting it. Example: a bone of armature "hero"
    // asked to show "hero" matches at depth 0, and a chain of nine distinct armatures is refused
    // at depth 8.
    int depth = 0;
    for (Bone* b = bone; b != nullptr; ++depth) {
        Armature* armature = b->getArmature();
        // A bone with no armature ends the climb, because nothing above it can match.
        if (armature == nullptr) {
            break;
        }
        if (armature->getName() == name || depth >= kMaxArmatureNesting) {
            return true;
        }
        b = armature->getParentBone();
    }
    return false;
}
}  // namespace

void DisplayBuilder::createDisplay(Bone* bone, DecorativeDisplay* decoDisplay)
{
    switch (decoDisplay->getDisplayData()->displayType) {
    case CS_DISPLAY_SPRITE:
        createSpriteDisplay(bone, decoDisplay);
        break;
    case CS_DISPLAY_ARMATURE:
        createArmatureDisplay(bone, decoDisplay);
        break;
    case CS_DISPLAY_PARTICLE:
        createParticleDisplay(bone, decoDisplay);
        break;
    default:
        break;
    }
}

void DisplayBuilder::createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay)
{
    auto* displayData = static_cast<SpriteDisplayData*>(decoDisplay->getDisplayData());
    const std::string textureName = withoutExtension(displayData->displayName);
    // An empty name gives a plain Skin with no frame. Otherwise the extension is swapped for
    // ".png", so "head.jpg" looks up frame "head.png".
    Skin* skin = !textureName.empty() ? Skin::createWithSpriteFrameName(textureName + ".png") : Skin::create();
    // Set before the null check, so a failed Skin still clears any node the display held before.
    decoDisplay->setDisplay(skin);
    if (skin == nullptr) {
        return;
    }
    skin->setBone(bone);
    initSpriteDisplay(bone, decoDisplay, displayData->displayName, skin);

    Armature* armature = bone->getArmature();
    if (armature != nullptr) {
        ArmatureData* armatureData = armature->getArmatureData();
        // With no armature, the skin data is never set.
        if (armatureData != nullptr && armatureData->dataVersion >= kVersionRelativePose) {
            skin->setSkinData(displayData->skinData);
        } else {
            skin->setSkinData(*bone->getBoneData());
        }
    }
}

void DisplayBuilder::initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, const std::string& displayName,
                                       Skin* skin)
{
    // The texture is looked up by the display name without its extension. Without a match the Skin
    // keeps its default anchor and gets no detector.
    TextureData* textureData = ArmatureDataManager::getInstance()->getTextureData(withoutExtension(displayName));
    if (textureData == nullptr) {
        return;
    }
    skin->setAnchorPoint(reef::Vec2(textureData->pivotX, textureData->pivotY));
    if (!textureData->contourDataList.empty()) {
        // The detector is autoreleased, and setColliderDetector takes the reference that keeps it.
        ColliderDetector* detector = ColliderDetector::create(bone);
        detector->addContourDataList(textureData->contourDataList);
        decoDisplay->setColliderDetector(detector);
    }
}

void DisplayBuilder::createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay)
{
    const std::string& name = decoDisplay->getDisplayData()->displayName;
    // Checked before Armature::create, so a loop in the data ends here instead of building
    // armatures without end.
    if (nestsItself(bone, name)) {
        reef::log("armature: '%s' would be shown inside itself; the display is left empty", name.c_str());
        return;
    }
    decoDisplay->setDisplay(Armature::create(name, bone));
}

void DisplayBuilder::createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay)
{
    const std::string& file = decoDisplay->getDisplayData()->displayName;
    if (file.empty()) {
        return;
    }
    reef::ParticleSystemQuad* system = reef::ParticleSystemQuad::create(file);
    if (system == nullptr) {
        return;
    }
    // Detached from any parent it got on creation, then linked to the armature only by its parent
    // pointer.
    system->removeFromParentAndCleanup(true);
    // Drawn and stepped by the armature through the bone, so it is not one of the armature's children.
    system->setParent(bone->getArmature());
    decoDisplay->setDisplay(system);
}

void DisplayBuilder::updateDisplay(Bone* bone, float dt, bool dirty)
{
    reef::Node* display = bone->getDisplayRenderNode();
    if (display == nullptr) {
        return;
    }
    switch (bone->getDisplayRenderNodeType()) {
    case CS_DISPLAY_PARTICLE: {
        // The system follows the bone's position and scale, not its rotation.
        BaseData state;
        // Since the system is not in the armature's child list, this is the only place it is moved
        // and stepped.
        TransformUtils::matrixToNode(bone->getNodeToArmatureTransform(), state);
        display->setPosition(state.x, state.y);
        display->setScaleX(state.scaleX);
        display->setScaleY(state.scaleY);
        display->update(dt);
        break;
    }
    case CS_DISPLAY_SPRITE:
        // Skins recompute their transform only on dirty frames; otherwise the last one stays in
        // place.
        if (dirty) {
            static_cast<Skin*>(display)->updateArmatureTransform();
        }
        break;
    case CS_DISPLAY_ARMATURE: {
        auto* armature = static_cast<Armature*>(display);
        // The host bone sorts and steps its child armature every frame.
        armature->sortAllChildren();
        armature->update(dt);
        break;
    }
    default: {
        // Any other node gets the bone's armature-space matrix as an extra transform on top of its
        // own.
        const reef::Mat4 transform = bone->getNodeToArmatureTransform();
        display->setAdditionalTransform(&transform);
        break;
    }
    }

    // Vertices are refreshed only on dirty frames and only for the current display's detector,
    // which the display manager keeps active.
    if (dirty) {
        DecorativeDisplay* decoDisplay = bone->getDisplayManager()->getCurrentDecorativeDisplay();
        ColliderDetector* detector = decoDisplay != nullptr ? decoDisplay->getColliderDetector() : nullptr;
        if (detector != nullptr) {
            reef::Mat4 t = display->getNodeToParentTransform();
            // Overwriting the translation makes local (0,0) map to the display's anchor in its
            // parent, so contour coordinates are measured from the anchor.
            const reef::Vec2 anchor = reef::pointApplyTransform(display->getAnchorPointInPoints(), t);
            t.m[12] = anchor.x;
            t.m[13] = anchor.y;
            if (bone->getArmature() != nullptr) {
                // Then combined with the armature's own node-to-parent transform, which places the
                // vertices in the armature's parent space.
                t = reef::transformConcat(bone->getArmature()->getNodeToParentTransform(), t);
            }
            detector->updateTransform(t);
        }
    }
}

}  // namespace armature
