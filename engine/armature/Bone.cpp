/*
 * Implements a bone node. `init` creates the bone's own tween, tween data, display manager, world
 * info and a placeholder `BoneData`; `setBoneData` and `setArmature` then attach shared set-up
 * data and the owning armature. Each frame, `update` recomputes the world info and matrix only
 * when this bone, its parent, or the bone holding its armature is dirty. It then refreshes the
 * displays, recurses into the child bones and clears the flag, so a parent always finishes before
 * its children read its state. The destructor releases what `init` and the setters retained and
 * detaches the child bones.
 */
#include "armature/Bone.h"

#include <new>

#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/DecorativeDisplay.h"
#include "armature/DisplayBuilder.h"
#include "armature/DisplayManager.h"
#include "armature/TransformUtils.h"
#include "armature/Tween.h"

namespace armature {

namespace {
// From data version 0.3 on, tween values are combined with the bone's set-up pose in both `update`
// and `updateZOrder`.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kVersionRelativePose = 0.3f;
constexpr ssize_t kInitialChildBones = 4;
constexpr int kMaxChannel = 255;
}  // namespace

Bone* Bone::create()
{
    return create("");
}

Bone* Bone::create(const std::string& name)
{
    // Uses nothrow, so a failed allocation gives nullptr; a failed `init` deletes the bone, and a
    // successful one is autoreleased.
    auto* bone = new (std::nothrow) Bone();
    if (bone != nullptr && bone->init(name)) {
        bone->autorelease();
        return bone;
    }
    delete bone;
    return nullptr;
}

Bone::Bone() = default;

Bone::~Bone()
{
    REEF_SAFE_RELEASE(_tween);
    REEF_SAFE_RELEASE(_displayManager);
    REEF_SAFE_RELEASE(_tweenData);
    REEF_SAFE_RELEASE(_worldInfo);
    REEF_SAFE_RELEASE(_boneData);
    REEF_SAFE_RELEASE(_childArmature);
    // Clearing each child's back pointer stops it from reaching this bone after destruction.
    for (Bone* child : _childBones) {
        child->_parentBone = nullptr;
    }
}

bool Bone::init()
{
    return init("");
}

bool Bone::init(const std::string& name)
{
    if (!reef::Node::init()) {
        return false;
    }
    setName(name);
    // Releasing before replacing keeps a repeated `init` from leaking the previous objects.
    REEF_SAFE_RELEASE(_tweenData);
    _tweenData = new FrameData();
    REEF_SAFE_RELEASE(_tween);
    _tween = new Tween();
    _tween->init(this);
    REEF_SAFE_RELEASE(_displayManager);
    _displayManager = new DisplayManager();
    _displayManager->init(this);
    REEF_SAFE_RELEASE(_worldInfo);
    _worldInfo = new BaseData();
    REEF_SAFE_RELEASE(_boneData);
    // A placeholder, so that `update` and `updateZOrder` can read `_boneData` before `setBoneData`
    // is called.
    _boneData = new BoneData();
    return true;
}

void Bone::setBoneData(BoneData* boneData)
{
    if (boneData == nullptr) {
        return;
    }
    // Retain before release, and skip when the pointer is the same, so the only reference is never
    // dropped; the display list is rebuilt in either case.
    if (_boneData != boneData) {
        boneData->retain();
        REEF_SAFE_RELEASE(_boneData);
        _boneData = boneData;
    }
    setName(_boneData->name);
    _localZOrder = _boneData->zOrder;
    _displayManager->initDisplayList(boneData);
}

void Bone::setArmature(Armature* armature)
{
    _armature = armature;
    if (_armature != nullptr) {
        _tween->setAnimation(_armature->getAnimation());
        // With no armature data the version is 0, which selects the absolute-pose path in
        // `update`.
        _dataVersion = _armature->getArmatureData() != nullptr ? _armature->getArmatureData()->dataVersion : 0.0f;
        _armatureParentBone = _armature->getParentBone();
    } else {
        _armatureParentBone = nullptr;
    }
}

void Bone::update(float delta)
{
    // The dirty state is inherited from the parent's flag; this works because the parent resets
    // its own flag only after its children have updated.
    if (_parentBone != nullptr && !_boneTransformDirty) {
        _boneTransformDirty = _parentBone->isTransformDirty();
    }
    if (_armatureParentBone != nullptr && !_boneTransformDirty) {
        _boneTransformDirty = _armatureParentBone->isTransformDirty();
    }

    if (_boneTransformDirty) {
        _worldInfo->copy(_tweenData);
        // The set-up pose is folded in through `nodeConcat`, after which 1 is taken off each
        // scale.
        if (_dataVersion >= kVersionRelativePose) {
            TransformUtils::nodeConcat(*_worldInfo, *_boneData);
            _worldInfo->scaleX -= 1;
            _worldInfo->scaleY -= 1;
        }

        _worldInfo->x += _position.x;
        _worldInfo->y += _position.y;
        _worldInfo->scaleX *= _scaleX;
        _worldInfo->scaleY *= _scaleY;
        // Rotation in degrees is converted to radians, added to skew X and subtracted from skew Y.
        _worldInfo->skewX += _skewX + _rotationZ_X * kDegreesToRadians;
        _worldInfo->skewY += _skewY - _rotationZ_Y * kDegreesToRadians;

        // The parent inside the armature takes precedence; the bone holding this armature is used
        // only by root bones.
        Bone* parent = _parentBone != nullptr ? _parentBone : _armatureParentBone;
        if (parent != nullptr) {
            const reef::Mat4& m = parent->_worldTransform;
            const BaseData* parentInfo = parent->_worldInfo;
            const float x = _worldInfo->x;
            const float y = _worldInfo->y;
            // Uses the 2x2 part of the parent matrix plus the parent's world position. For
            // example, a 90° parent (m0=0, m1=1, m4=-1, m5=0) moves a local (10,0) to (0,10)
            // before the offset is added.
            _worldInfo->x = m.m[0] * x + m.m[4] * y + parentInfo->x;
            _worldInfo->y = m.m[1] * x + m.m[5] * y + parentInfo->y;
            _worldInfo->scaleX *= parentInfo->scaleX;
            _worldInfo->scaleY *= parentInfo->scaleY;
            _worldInfo->skewX += parentInfo->skewX;
            _worldInfo->skewY += parentInfo->skewY;
        }

        TransformUtils::nodeToMatrix(*_worldInfo, _worldTransform);
        // Bones of a nested armature also take that armature's node-to-parent transform, which
        // places them in the outer armature's space.
        if (_armatureParentBone != nullptr) {
            _worldTransform = reef::transformConcat(_worldTransform, _armature->getNodeToParentTransform());
        }
    }

    // Displays also refresh when only the armature itself has moved.
    const bool displayDirty =
        _boneTransformDirty || (_armature != nullptr && _armature->getArmatureTransformDirty());
    DisplayBuilder::updateDisplay(this, delta, displayDirty);

    for (Bone* child : _childBones) {
        child->update(delta);
    }
    // Reset only after the children have run, because they read this flag.
    _boneTransformDirty = false;
}

void Bone::updateDisplayedColor(const reef::Color3B& parentColor)
{
    // The real colour is forced to white so the node's own colour never tints; the tween colour is
    // applied in `updateColor` instead.
    _realColor = reef::Color3B(255, 255, 255);
    reef::Node::updateDisplayedColor(parentColor);
}

void Bone::updateDisplayedOpacity(uint8_t parentOpacity)
{
    _realOpacity = 255;
    reef::Node::updateDisplayedOpacity(parentOpacity);
}

void Bone::updateColor()
{
    reef::Node* display = _displayManager->getDisplayRenderNode();
    if (display == nullptr) {
        return;
    }
    // Channels from the data may lie outside 0..255; the byte colour must not wrap.
    auto channel = [](int displayed, int tweened) {
        // For example, a displayed value of 255 and a tweened value of 300 give 300, clamped to
        // 255; a negative tweened value gives 0.
        int value = displayed * tweened / kMaxChannel;
        return static_cast<uint8_t>(value < 0 ? 0 : (value > kMaxChannel ? kMaxChannel : value));
    };
    display->setColor(reef::Color3B(channel(_displayedColor.r, _tweenData->r), channel(_displayedColor.g, _tweenData->g),
                                    channel(_displayedColor.b, _tweenData->b)));
    display->setOpacity(channel(_displayedOpacity, _tweenData->a));
}

void Bone::updateZOrder()
{
    int zOrder = _tweenData->zOrder;
    if (_dataVersion >= kVersionRelativePose) {
        zOrder += _boneData->zOrder;
    }
    setLocalZOrder(zOrder);
}

void Bone::addChildBone(Bone* child)
{
    // Self-adoption is refused and duplicates are ignored.
    if (child == nullptr || child == this) {
        return;
    }
    if (_childBones.empty()) {
        _childBones.reserve(kInitialChildBones);
    }
    if (_childBones.getIndex(child) == -1) {
        _childBones.pushBack(child);
        child->setParentBone(this);
    }
}

void Bone::removeChildBone(Bone* bone, bool recursion)
{
    if (_childBones.empty() || _childBones.getIndex(bone) == -1) {
        return;
    }
    if (recursion) {
        // Iterates over a copy, because `removeChildBone` erases from the very vector being
        // walked.
        const reef::Vector<Bone*> grandChildren = bone->_childBones;
        for (Bone* grandChild : grandChildren) {
            bone->removeChildBone(grandChild, recursion);
        }
    }
    // The removed bone also loses its current decorative display.
    bone->setParentBone(nullptr);
    bone->getDisplayManager()->setCurrentDecorativeDisplay(nullptr);
    _childBones.eraseObject(bone);
}

void Bone::removeFromParent(bool recursion)
{
    if (_parentBone != nullptr) {
        _parentBone->removeChildBone(this, recursion);
    }
}

void Bone::setChildArmature(Armature* childArmature)
{
    if (_childArmature == childArmature) {
        return;
    }
    // The old child armature's back pointer is cleared only when the slot is being emptied; the
    // new armature is retained before the old one is released.
    if (childArmature == nullptr && _childArmature != nullptr) {
        _childArmature->setParentBone(nullptr);
    }
    REEF_SAFE_RETAIN(childArmature);
    REEF_SAFE_RELEASE(_childArmature);
    _childArmature = childArmature;
}

void Bone::setBlendFunc(const reef::BlendFunc& blendFunc)
{
    if (_blendFunc != blendFunc) {
        _blendFunc = blendFunc;
        _blendDirty = true;
    }
}

void Bone::setLocalZOrder(int zOrder)
{
    if (_localZOrder != zOrder) {
        reef::Node::setLocalZOrder(zOrder);
    }
}

reef::Mat4 Bone::getNodeToWorldTransform() const
{
    if (_armature == nullptr) {
        return _worldTransform;
    }
    // World transform = the armature's world transform combined with this bone's armature-space
    // matrix.
    return reef::transformConcat(_armature->getNodeToWorldTransform(), _worldTransform);
}

ColliderDetector* Bone::getColliderDetector() const
{
    DecorativeDisplay* decoDisplay = _displayManager->getCurrentDecorativeDisplay();
    return decoDisplay != nullptr ? decoDisplay->getColliderDetector() : nullptr;
}

void Bone::changeDisplayWithIndex(int index, bool force)
{
    _displayManager->changeDisplayWithIndex(index, force);
}

reef::Node* Bone::getDisplayRenderNode()
{
    return _displayManager->getDisplayRenderNode();
}

int Bone::getDisplayRenderNodeType()
{
    return _displayManager->getDisplayRenderNodeType();
}

}  // namespace armature
