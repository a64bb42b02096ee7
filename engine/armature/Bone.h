// One bone of an armature: its set-up data, the tween that animates it and its displays; composes
// its world transform (bone to armature space) from its tween data, set-up pose and parent each frame.
#pragma once

#include <string>

#include "2d/Node.h"
#include "armature/BoneData.h"
#include "armature/FrameData.h"
#include "math/Mat4.h"

namespace armature {

class Armature;
class ColliderDetector;
class DisplayManager;
class Tween;

class Bone : public reef::Node {
public:
    static Bone* create();
    static Bone* create(const std::string& name);

    Bone();
    ~Bone() override;

    bool init() override;
    virtual bool init(const std::string& name);

    // Adopts a child bone (kept in this bone's own child list, not the scene graph).
    void addChildBone(Bone* child);
    void removeChildBone(Bone* bone, bool recursion);
    void removeFromParent(bool recursion);
    using reef::Node::removeFromParent;
    Bone* getParentBone() const { return _parentBone; }
    // Sets only this pointer; `addChildBone` and `removeChildBone` are what keep both sides
    // consistent.
    void setParentBone(Bone* parent) { _parentBone = parent; }
    const reef::Vector<Bone*>& getChildBones() const { return _childBones; }

    void updateZOrder();
    void changeDisplayWithIndex(int index, bool force);
    reef::Node* getDisplayRenderNode();
    int getDisplayRenderNodeType();

    void update(float delta) override;
    void setLocalZOrder(int zOrder) override;
    reef::Mat4 getNodeToWorldTransform() const override;
    void updateDisplayedColor(const reef::Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    // Display colour = displayed colour times the tween data's channels.
    void updateColor() override;

    // Child bones read this flag during their own `update`; it is cleared at the end of `update`.
    virtual void setTransformDirty(bool dirty) { _boneTransformDirty = dirty; }
    virtual bool isTransformDirty() const { return _boneTransformDirty; }
    // Returns the matrix from the last `update`, so it is stale until `update` runs again.
    virtual reef::Mat4 getNodeToArmatureTransform() const { return _worldTransform; }
    virtual ColliderDetector* getColliderDetector() const;
    virtual void setBoneData(BoneData* boneData);
    virtual BoneData* getBoneData() const { return _boneData; }
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const { return _armature; }
    virtual void setChildArmature(Armature* childArmature);
    virtual Armature* getChildArmature() const { return _childArmature; }
    virtual DisplayManager* getDisplayManager() const { return _displayManager; }
    virtual void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    virtual void setBlendFunc(const reef::BlendFunc& blendFunc);
    virtual const reef::BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendDirty(bool dirty) { _blendDirty = dirty; }
    virtual bool isBlendDirty() const { return _blendDirty; }
    virtual FrameData* getTweenData() const { return _tweenData; }
    virtual BaseData* getWorldInfo() const { return _worldInfo; }
    Tween* getTween() const { return _tween; }
    Bone* getArmatureParentBone() const { return _armatureParentBone; }

protected:
    // Retained; holds the placeholder from `init` until `setBoneData` replaces it.
    BoneData* _boneData = nullptr;
    Armature* _armature = nullptr;          // not retained
    Armature* _childArmature = nullptr;     // retained
    // Created in `init` and released in the destructor, as are `_tween`, `_tweenData` and
    // `_worldInfo`.
    DisplayManager* _displayManager = nullptr;
    bool _ignoreMovementBoneData = false;
    reef::BlendFunc _blendFunc = reef::BlendFunc::ALPHA_PREMULTIPLIED;
    // Set whenever the blend function changes; only `setBlendDirty` clears it.
    bool _blendDirty = false;
    Tween* _tween = nullptr;
    // The animated values that `update`, `updateColor` and `updateZOrder` combine with the set-up
    // data.
    FrameData* _tweenData = nullptr;
    // Not retained; the parent's destructor sets it back to null.
    Bone* _parentBone = nullptr;
    reef::Vector<Bone*> _childBones;
    // Starts true so that the first `update` computes the world transform.
    bool _boneTransformDirty = true;
    // Bone-to-armature space; for bones of a nested armature it also includes that armature's
    // node-to-parent transform.
    reef::Mat4 _worldTransform;
    BaseData* _worldInfo = nullptr;
    // Set by `setArmature` from the armature's parent bone; used as the parent only when
    // `_parentBone` is null.
    Bone* _armatureParentBone = nullptr;
    // Stays 0 until `setArmature` finds armature data.
    float _dataVersion = 0.0f;
};

}  // namespace armature
