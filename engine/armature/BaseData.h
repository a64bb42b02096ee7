// The transform and colour of one bone state: a bone's set-up pose, a key frame or a tween result.
#pragma once

#include "base/Ref.h"
#include "base/Types.h"

namespace armature {

class BaseData : public reef::Ref {
public:
    static BaseData* create();

    BaseData();
    ~BaseData() override;

    // Copies the thirteen value fields.
    virtual void copy(const BaseData* other);
    // Makes this object the change from `from` to `to`; with `limit` skews are kept within one turn.
    virtual void subtract(BaseData* from, BaseData* to, bool limit);
    virtual void setColor(const reef::Color4B& color);
    virtual reef::Color4B getColor();

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    // Radians; skewX == -skewY is a plain rotation.
    float skewX = 0.0f;
    float skewY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Extra whole turns added when tweening towards this state.
    float tweenRotate = 0.0f;
    bool isUseColorInfo = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

}  // namespace armature
