// The scene-graph node that shows one armature: builds its bones from registered data, owns the
// animation controller, updates every bone each frame and draws the bones' displays itself.
#pragma once

#include <string>

#include "2d/BlendProtocol.h"
#include "2d/Node.h"
#include "armature/AnimationData.h"
#include "armature/ArmatureData.h"
#include "armature/Bone.h"
#include "base/Map.h"
#include "base/Vector.h"

namespace armature {

class ArmatureAnimation;

class Armature : public reef::Node, public reef::BlendProtocol {
public:
    static Armature* create();
    // Builds the armature registered under `name`; an empty name builds an empty "new_armature".
    static Armature* create(const std::string& name);
    // A child armature shown by `parentBone`.
    static Armature* create(const std::string& name, Bone* parentBone);

    Armature();
    ~Armature() override;

    bool init() override;
    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, Bone* parentBone);

    virtual void addBone(Bone* bone, const std::string& parentName);
    virtual Bone* getBone(const std::string& name) const;
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    virtual void removeBone(Bone* bone, bool recursion);
    const reef::Map<std::string, Bone*>& getBoneDic() const { return _boneDic; }
    const reef::Vector<Bone*>& getTopBoneList() const { return _topBoneList; }

    void setBlendFunc(const reef::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const reef::BlendFunc& getBlendFunc() const override { return _blendFunc; }

    virtual void updateOffsetPoint();
    virtual const reef::Vec2& getOffsetPoints() const { return _offsetPoint; }
    virtual void setAnimation(ArmatureAnimation* animation);
    virtual ArmatureAnimation* getAnimation() const { return _animation; }
    virtual bool getArmatureTransformDirty() const { return _armatureTransformDirty; }
    virtual void drawContour();
    virtual void setArmatureData(ArmatureData* data);
    virtual ArmatureData* getArmatureData() const { return _armatureData; }
    virtual void setParentBone(Bone* parentBone);
    virtual Bone* getParentBone() const { return _parentBone; }
    virtual void setVersion(float version) { _version = version; }
    virtual float getVersion() const { return _version; }
    virtual void setBatchNode(reef::Node* batchNode) { _batchNode = batchNode; }
    virtual reef::Node* getBatchNode() const { return _batchNode; }

    void setAnchorPoint(const reef::Vec2& point) override;
    const reef::Vec2& getAnchorPointInPoints() const override { return _realAnchorPointInPoints; }
    void onEnter() override;
    void onExit() override;
    void draw(reef::Renderer* renderer, const reef::Mat4& transform, uint32_t flags) override;
    void visit(reef::Renderer* renderer, const reef::Mat4& parentTransform, uint32_t parentFlags) override;
    using reef::Node::draw;
    using reef::Node::visit;
    reef::Rect getBoundingBox() const override;
    void update(float dt) override;
    const reef::Mat4& getNodeToParentTransform() const override;

protected:
    // Always through getNodeToParentTransform: making the transform marks the bones' transforms dirty.
    bool visitMayMakeTransform() const override { return false; }
    // Creates the named bone (and first its parents) unless it exists; null without bone data.
    Bone* createBone(const std::string& boneName);

    ArmatureData* _armatureData = nullptr;  // retained
    reef::Node* _batchNode = nullptr;
    Bone* _parentBone = nullptr;
    float _version = 0.0f;
    mutable bool _armatureTransformDirty = true;
    reef::Map<std::string, Bone*> _boneDic;
    reef::Vector<Bone*> _topBoneList;
    reef::BlendFunc _blendFunc = reef::BlendFunc::ALPHA_PREMULTIPLIED;
    reef::Vec2 _offsetPoint;
    reef::Vec2 _realAnchorPointInPoints;
    ArmatureAnimation* _animation = nullptr;  // owned
    // Names of bones whose parents are being created, to stop at a loop of parent names.
    std::vector<std::string> _bonesBeingCreated;
};

}  // namespace armature
