/*
 * Builds an armature node from the data ArmatureDataManager holds under its name. Each bone is
 * created after its parent, and bones are kept in a name map and, when parentless, in a top-bone
 * list. update advances the ArmatureAnimation before the top bones, so bones work from this
 * frame's tween data. visit and draw replace the usual child walk and render each bone's current
 * display node with a blend chosen per skin. The union of the displays' boxes sets content size,
 * offset and anchor.
 */
#include "armature/Armature.h"

#include <algorithm>
#include <new>

#include "2d/DrawingPrimitives.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "armature/ColliderDetector.h"
#include "armature/DisplayManager.h"
#include "armature/Skin.h"
#include "base/Log.h"
#include "director/Director.h"
#include "math/AffineTransform.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace armature {

namespace {
const char* const kNewArmatureName = "new_armature";
// Parent chains longer than this are cut: each level costs a stack frame when the bones update.
constexpr size_t kMaxBoneDepth = 256;
}  // namespace

Armature* Armature::create()
{
    return create("");
}

Armature* Armature::create(const std::string& name)
{
    auto* armature = new (std::nothrow) Armature();
    if (armature != nullptr && armature->init(name)) {
        armature->autorelease();
        return armature;
    }
    delete armature;
    return nullptr;
}

Armature* Armature::create(const std::string& name, Bone* parentBone)
{
    auto* armature = new (std::nothrow) Armature();
    if (armature != nullptr && armature->init(name, parentBone)) {
        armature->autorelease();
        return armature;
    }
    delete armature;
    return nullptr;
}

Armature::Armature() = default;

Armature::~Armature()
{
    _boneDic.clear();
    _topBoneList.clear();
    REEF_SAFE_RELEASE(_animation);
    REEF_SAFE_RELEASE(_armatureData);
}

bool Armature::init()
{
    return init("");
}

bool Armature::init(const std::string& name, Bone* parentBone)
{
    _parentBone = parentBone;
    return init(name);
}

bool Armature::init(const std::string& name)
{
    if (!reef::Node::init()) {
        return false;
    }
    // Clearing children, bones and the animation lets a repeated init rebuild from scratch; the
    // reference new gives the animation is the one the destructor releases.
    removeAllChildren();
    REEF_SAFE_RELEASE(_animation);
    _animation = new ArmatureAnimation();
    _animation->init(this);
    _boneDic.clear();
    _topBoneList.clear();
    _blendFunc = reef::BlendFunc::ALPHA_PREMULTIPLIED;
    setName(name);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!name.empty()) {
        AnimationData* animationData = manager->getAnimationData(name);
        _animation->setAnimationData(animationData);
        setArmatureData(manager->getArmatureData(name));

        // Without armature data no bones are built, yet init still succeeds.
        if (_armatureData != nullptr) {
            // The keys first: creating bones must not walk a map that is being read.
            const std::vector<std::string> boneNames = _armatureData->boneDataDic.keys();
            for (const std::string& boneName : boneNames) {
                createBone(boneName);
            }
            // Poses each bone that has a track in the first-added movement at that track's frame 0
            // and its display, so the armature shows that frame before any play call.
            if (animationData != nullptr && !animationData->movementNames.empty()) {
                MovementData* movement = animationData->getMovement(animationData->movementNames.front());
                for (const auto& entry : _boneDic) {
                    Bone* bone = entry.second;
                    MovementBoneData* track = movement != nullptr ? movement->getMovementBoneData(entry.first) : nullptr;
                    if (track == nullptr || track->frameList.empty()) {
                        continue;
                    }
                    FrameData* first = track->getFrameData(0);
                    bone->getTweenData()->copy(first);
                    bone->changeDisplayWithIndex(first->displayIndex, false);
                }
            }
        }
        // update(0) moves the bones into that pose before updateOffsetPoint measures their
        // displays; in the other order the bounds would come from unposed bones.
        update(0);
        updateOffsetPoint();
    } else {
        // An empty name registers a fresh, empty armature and animation under kNewArmatureName, to
        // which bones can be added later.
        setName(kNewArmatureName);
        auto* armatureData = new ArmatureData();
        armatureData->name = kNewArmatureName;
        auto* animationData = new AnimationData();
        animationData->name = kNewArmatureName;
        manager->addArmatureData(kNewArmatureName, armatureData);
        manager->addAnimationData(kNewArmatureName, animationData);
        setArmatureData(armatureData);
        _animation->setAnimationData(animationData);
        // These drop the references taken by new; setArmatureData and setAnimationData have
        // retained their own.
        armatureData->release();
        animationData->release();
    }

    setGLProgramState(reef::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

Bone* Armature::createBone(const std::string& boneName)
{
    if (Bone* existing = getBone(boneName)) {
        return existing;
    }
    // Without data for this name nothing is made; a child naming this bone as parent then finds no
    // parent in addBone and becomes a top bone.
    BoneData* boneData = _armatureData != nullptr ? _armatureData->getBoneData(boneName) : nullptr;
    if (boneData == nullptr) {
        return nullptr;
    }
    std::string parentName = boneData->parentName;
    if (!parentName.empty()) {
        // A bone that is (through its parents) its own parent, or a chain too deep, becomes a top bone.
        const bool loop = std::find(_bonesBeingCreated.begin(), _bonesBeingCreated.end(), parentName) !=
                              _bonesBeingCreated.end() ||
                          parentName == boneName;
        // _bonesBeingCreated holds the bones whose parents are being created. Example: A's parent
        // is B and B's parent is A. createBone(A) pushes A and creates B; B's parent A is on the
        // list, so B becomes a top bone; back in A, B exists and A becomes its child. A chain with
        // kMaxBoneDepth bones pending is cut the same way.
        if (loop || _bonesBeingCreated.size() >= kMaxBoneDepth) {
            reef::log("armature: bone '%s' of '%s' has a parent loop or too deep a chain; made a top bone",
                      boneName.c_str(), getName().c_str());
            parentName.clear();
        } else {
            // The parent must exist before addBone looks it up by name; the push and pop bracket
            // just that recursion.
            _bonesBeingCreated.push_back(boneName);
            createBone(parentName);
            _bonesBeingCreated.pop_back();
        }
    }

    Bone* bone = Bone::create(boneName);
    addBone(bone, parentName);
    bone->setBoneData(boneData);
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    return bone;
}

void Armature::addBone(Bone* bone, const std::string& parentName)
{
    // A name already registered is ignored, so each name maps to at most one bone.
    if (bone == nullptr || _boneDic.at(bone->getName()) != nullptr) {
        return;
    }
    Bone* parent = parentName.empty() ? nullptr : _boneDic.at(parentName);
    if (parent != nullptr) {
        parent->addChildBone(bone);
    } else {
        _topBoneList.pushBack(bone);
    }
    bone->setArmature(this);
    _boneDic.insert(bone->getName(), bone);
    addChild(bone);
}

Bone* Armature::getBone(const std::string& name) const
{
    return _boneDic.at(name);
}

void Armature::removeBone(Bone* bone, bool recursion)
{
    if (bone == nullptr) {
        return;
    }
    // The retain keeps the bone alive while it leaves the top list, the map and the children, any
    // of which may hold its last other reference.
    bone->retain();
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    if (_topBoneList.contains(bone)) {
        _topBoneList.eraseObject(bone);
    }
    _boneDic.erase(bone->getName());
    removeChild(bone, true);
    bone->release();
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName)
{
    if (bone == nullptr) {
        return;
    }
    if (Bone* oldParent = bone->getParentBone()) {
        oldParent->removeChildBone(bone, false);
        bone->setParentBone(nullptr);
    }
    // An empty or unknown name makes the bone a top bone; a known parent takes it off the top list
    // so update no longer drives it directly.
    Bone* parent = parentName.empty() ? nullptr : _boneDic.at(parentName);
    if (parent != nullptr) {
        parent->addChildBone(bone);
        if (_topBoneList.contains(bone)) {
            _topBoneList.eraseObject(bone);
        }
    } else {
        _topBoneList.pushBack(bone);
    }
}

void Armature::setAnimation(ArmatureAnimation* animation)
{
    REEF_SAFE_RETAIN(animation);
    REEF_SAFE_RELEASE(_animation);
    _animation = animation;
}

void Armature::setArmatureData(ArmatureData* data)
{
    REEF_SAFE_RETAIN(data);
    REEF_SAFE_RELEASE(_armatureData);
    _armatureData = data;
}

void Armature::setParentBone(Bone* parentBone)
{
    _parentBone = parentBone;
    for (const auto& entry : _boneDic) {
        entry.second->setArmature(this);
    }
}

const reef::Mat4& Armature::getNodeToParentTransform() const
{
    // A dirty transform is about to be rebuilt, so the bones' flag is raised here (mutable, as
    // this method is const) and stays set until update ends.
    if (_transformDirty) {
        _armatureTransformDirty = true;
    }
    return reef::Node::getNodeToParentTransform();
}

void Armature::update(float dt)
{
    _animation->update(dt);
    // A copy: bones may be removed while they update.
    const reef::Vector<Bone*> topBones = _topBoneList;
    for (Bone* bone : topBones) {
        bone->update(dt);
    }
    _armatureTransformDirty = false;
}

reef::Rect Armature::getBoundingBox() const
{
    // Unions the bones' non-zero display boxes, then maps the union by this node's transform.
    // Example: boxes (0,0,10,10) and (-5,2,4,20) as x,y,w,h give min (-5,0) and max (10,22), so
    // (-5,0,15,22).
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
    bool first = true;
    reef::Rect box;
    for (const auto& entry : _boneDic) {
        const reef::Rect r = entry.second->getDisplayManager()->getBoundingBox();
        if (r.equals(reef::Rect::ZERO)) {
            continue;
        }
        if (first) {
            minX = r.getMinX();
            minY = r.getMinY();
            maxX = r.getMaxX();
            maxY = r.getMaxY();
            first = false;
        } else {
            minX = std::min(minX, r.getMinX());
            minY = std::min(minY, r.getMinY());
            maxX = std::max(maxX, r.getMaxX());
            maxY = std::max(maxY, r.getMaxY());
        }
        box.setRect(minX, minY, maxX - minX, maxY - minY);
    }
    return reef::rectApplyTransform(box, getNodeToParentTransform());
}

void Armature::updateOffsetPoint()
{
    // Example: a box at (-20,-10) of size 40x60 gives content 40x60, offset (20,10) and anchor
    // (0.5, 1/6). A zero width or height leaves the anchor as it was, avoiding a division by zero.
    const reef::Rect rect = getBoundingBox();
    setContentSize(rect.size);
    _offsetPoint = reef::Vec2(-rect.origin.x, -rect.origin.y);
    if (rect.size.width != 0 && rect.size.height != 0) {
        setAnchorPoint(reef::Vec2(_offsetPoint.x / rect.size.width, _offsetPoint.y / rect.size.height));
    }
}

void Armature::setAnchorPoint(const reef::Vec2& point)
{
    if (point.equals(_anchorPoint)) {
        return;
    }
    _anchorPoint = point;
    // The transform pivots on the usual anchor-in-points minus _offsetPoint, while
    // getAnchorPointInPoints reports the unshifted value; in the updateOffsetPoint example these
    // are (0,0) and (20,10), so the node pivots on the bones' origin.
    _anchorPointInPoints = reef::Vec2(_contentSize.width * _anchorPoint.x - _offsetPoint.x,
                                      _contentSize.height * _anchorPoint.y - _offsetPoint.y);
    _realAnchorPointInPoints = reef::Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    _transformDirty = _inverseDirty = true;
}

void Armature::onEnter()
{
    reef::Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit()
{
    reef::Node::onExit();
    unscheduleUpdate();
}

void Armature::visit(reef::Renderer* renderer, const reef::Mat4& parentTransform, uint32_t parentFlags)
{
    // Children are not visited here: draw renders bones and other children itself under the
    // model-view matrix pushed here and popped after.
    if (!_visible || !isVisitableByVisitingCamera()) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    reef::Director* director = reef::Director::getInstance();
    director->pushMatrix(reef::Director::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(reef::Director::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    sortAllChildren();
    draw(renderer, _modelViewTransform, flags);
    director->popMatrix(reef::Director::MATRIX_STACK_MODELVIEW);
}

void Armature::draw(reef::Renderer* renderer, const reef::Mat4& transform, uint32_t flags)
{
    for (reef::Node* child : _children) {
        auto* bone = dynamic_cast<Bone*>(child);
        if (bone == nullptr) {
            child->visit(renderer, transform, flags);
            continue;
        }
        reef::Node* node = bone->getDisplayRenderNode();
        if (node == nullptr) {
            continue;
        }
        switch (bone->getDisplayRenderNodeType()) {
        case CS_DISPLAY_SPRITE: {
            auto* skin = static_cast<Skin*>(node);
            skin->updateTransform();
            const reef::BlendFunc& boneBlend = bone->getBlendFunc();
            // A bone's own non-default blend wins; else, if this armature keeps the premultiplied
            // default but the skin's texture lacks premultiplied alpha, the non-premultiplied
            // blend is used; else the armature's. Example: default armature and bone with a
            // plain-alpha texture give ALPHA_NON_PREMULTIPLIED.
            if (boneBlend != reef::BlendFunc::ALPHA_PREMULTIPLIED) {
                skin->setBlendFunc(boneBlend);
            } else if (_blendFunc == reef::BlendFunc::ALPHA_PREMULTIPLIED && skin->getTexture() != nullptr &&
                       !skin->getTexture()->hasPremultipliedAlpha()) {
                skin->setBlendFunc(reef::BlendFunc::ALPHA_NON_PREMULTIPLIED);
            } else {
                skin->setBlendFunc(_blendFunc);
            }
            skin->draw(renderer, transform, flags);
            break;
        }
        case CS_DISPLAY_ARMATURE:
            // A child armature is drawn straight through draw with this transform, skipping its
            // own visit and visibility check.
            static_cast<Armature*>(node)->draw(renderer, transform, flags);
            break;
        default:
            node->visit(renderer, transform, flags);
            break;
        }
    }
}

void Armature::drawContour()
{
    for (const auto& entry : _boneDic) {
        ColliderDetector* detector = entry.second->getColliderDetector();
        if (detector == nullptr) {
            continue;
        }
        // Each body's computed vertices are drawn as a closed polygon; empty lists and bones
        // without a detector are skipped.
        for (ColliderBody* body : detector->getColliderBodyList()) {
            const std::vector<reef::Vec2>& vertices = body->getCalculatedVertexList();
            if (!vertices.empty()) {
                reef::DrawPrimitives::drawPoly(vertices.data(), static_cast<unsigned int>(vertices.size()), true);
            }
        }
    }
}

}  // namespace armature
