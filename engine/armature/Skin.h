// The sprite display of a bone: a sprite placed in armature space by its bone and drawn by the
// armature's own draw pass.
#pragma once

#include <string>

#include "2d/Sprite.h"
#include "armature/BaseData.h"
#include "math/Mat4.h"

namespace armature {

class Armature;
class Bone;

class Skin : public reef::Sprite {
public:
    static Skin* create();
    static Skin* createWithSpriteFrameName(const std::string& spriteFrameName);
    static Skin* create(const std::string& fileName);

    Skin();

    // Fails when the sprite-frame cache lacks the frame; the name is kept either way.
    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& filename) override;

    // Offset inside the bone; sets the sprite's own transform from it.
    virtual void setSkinData(const BaseData& data);
    virtual const BaseData& getSkinData() const { return _skinData; }
    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const { return _bone; }
    virtual const std::string& getDisplayName() const { return _displayName; }

    // The node transform becomes the bone's armature-space transform times the skin transform.
    void updateArmatureTransform();
    // Quad corners in armature space.
    void updateTransform() override;
    reef::Mat4 getNodeToWorldTransform() const override;
    void draw(reef::Renderer* renderer, const reef::Mat4& transform, uint32_t flags) override;

    const reef::Mat4& getSkinTransform() const { return _skinTransform; }

private:
    BaseData _skinData;
    Bone* _bone = nullptr;
    Armature* _armature = nullptr;
    reef::Mat4 _skinTransform;
    std::string _displayName;
};

}  // namespace armature
