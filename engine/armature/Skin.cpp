/*
 * Builds the sprite that shows one bone's display and keeps it in armature space. setSkinData
 * turns the skin's offset data into the sprite's own transform and saves it as _skinTransform.
 * updateArmatureTransform then sets the node transform to the bone's armature-space transform
 * combined with that saved offset, so it must run again whenever the bone moves. updateTransform
 * fills the quad corners from that transform, and getNodeToWorldTransform adds the armature's
 * world transform on top. draw submits the quad with the director's model-view matrix rather than
 * the transform it is passed.
 */
#include "armature/Skin.h"

#include <new>

#include "2d/SpriteFrameCache.h"
#include "armature/Armature.h"
#include "armature/Bone.h"
#include "director/Director.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace armature {

namespace {
constexpr float kRadiansToDegrees = 57.29578f;
}

Skin* Skin::create()
{
    // Each factory returns an autoreleased skin, or null when allocation or its init fails;
    // deleting a null pointer after a failed allocation does nothing.
    auto* skin = new (std::nothrow) Skin();
    if (skin != nullptr && skin->init()) {
        skin->autorelease();
        return skin;
    }
    delete skin;
    return nullptr;
}

Skin* Skin::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    auto* skin = new (std::nothrow) Skin();
    if (skin != nullptr && skin->initWithSpriteFrameName(spriteFrameName)) {
        skin->autorelease();
        return skin;
    }
    delete skin;
    return nullptr;
}

Skin* Skin::create(const std::string& fileName)
{
    auto* skin = new (std::nothrow) Skin();
    if (skin != nullptr && skin->initWithFile(fileName)) {
        skin->autorelease();
        return skin;
    }
    delete skin;
    return nullptr;
}

Skin::Skin()
{
    _skinTransform = reef::Mat4::IDENTITY;
}

bool Skin::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    _displayName = spriteFrameName;
    reef::SpriteFrame* frame = reef::SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    // The frame is looked up first; a missing frame returns false without calling
    // initWithSpriteFrame.
    return frame != nullptr && initWithSpriteFrame(frame);
}

bool Skin::initWithFile(const std::string& filename)
{
    const bool result = reef::Sprite::initWithFile(filename);
    // The name is stored even when the file fails to load.
    _displayName = filename;
    return result;
}

void Skin::setSkinData(const BaseData& data)
{
    _skinData.copy(&data);
    setScaleX(_skinData.scaleX);
    setScaleY(_skinData.scaleY);
    // Skews are held in radians and set in degrees, the Y skew with its sign flipped; for example,
    // skewX 0.5 becomes about 28.65 degrees.
    setRotationSkewX(_skinData.skewX * kRadiansToDegrees);
    setRotationSkewY(_skinData.skewY * -kRadiansToDegrees);
    setPosition(_skinData.x, _skinData.y);
    // The offset is captured as a matrix here, before the bone's transform is applied, so
    // updateArmatureTransform can combine the two again on every bone move.
    _skinTransform = getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::setBone(Bone* bone)
{
    _bone = bone;
    // A null bone, or one not yet in an armature, keeps the armature stored earlier.
    if (bone != nullptr && bone->getArmature() != nullptr) {
        _armature = bone->getArmature();
    }
}

void Skin::updateArmatureTransform()
{
    // Without a bone the node transform is left as it is.
    if (_bone == nullptr) {
        return;
    }
    setNodeToParentTransform(reef::transformConcat(_bone->getNodeToArmatureTransform(), _skinTransform));
}

void Skin::updateTransform()
{
    if (!_visible) {
        // An invisible skin still writes its quad, but with all four corners at the origin so it
        // covers nothing.
        _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = reef::Vec3(0, 0, 0);
    } else {
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        // Only the 2D part of the node transform is used: m[0], m[1], m[4] and m[5] scale, rotate
        // and skew, and m[12] and m[13] translate. Z is the node's own.
        const float* m = getNodeToParentTransform().m;
        const float z = _positionZ;
        auto apply = [m, z](float x, float y) {
            return reef::Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], z);
        };
        _quad.bl.vertices = apply(x1, y1);
        _quad.br.vertices = apply(x2, y1);
        _quad.tl.vertices = apply(x1, y2);
        _quad.tr.vertices = apply(x2, y2);
    }
    if (_textureAtlas != nullptr) {
        // The quad is written at the index equal to the atlas's current quad count.
        _textureAtlas->updateQuad(_quad, _textureAtlas->getTotalQuads());
    }
}

reef::Mat4 Skin::getNodeToWorldTransform() const
{
    // Without an armature the parent transform stands in for the world transform.
    if (_armature == nullptr) {
        return getNodeToParentTransform();
    }
    return reef::transformConcat(_armature->getNodeToWorldTransform(), getNodeToParentTransform());
}

void Skin::draw(reef::Renderer* renderer, const reef::Mat4& /*transform*/, uint32_t flags)
{
    // Nothing is submitted without a texture.
    if (_texture == nullptr) {
        return;
    }
    // The transform argument is ignored: the quad corners are already in armature space, and the
    // director's model-view matrix is used instead.
    const reef::Mat4& modelView =
        reef::Director::getInstance()->getMatrix(reef::Director::MATRIX_STACK_MODELVIEW);
    _quadCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc, &_quad, 1, modelView,
                      flags);
    renderer->addCommand(&_quadCommand);
}

}  // namespace armature
