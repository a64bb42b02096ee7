// An action that scales a node to given x, y and z scales over its duration.
#pragma once

#include "2d/ActionInterval.h"

namespace reef {

class ScaleTo : public ActionInterval {
public:
    // One scale for x, y and z.
    static ScaleTo* create(float duration, float scale);
    // Separate x and y scales; z goes to 1.
    static ScaleTo* create(float duration, float scaleX, float scaleY);

    bool initWithDuration(float duration, float scaleX, float scaleY, float scaleZ);

    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ScaleTo() = default;

    float _startScaleX = 0.0f;
    float _startScaleY = 0.0f;
    float _startScaleZ = 0.0f;
    float _endScaleX = 0.0f;
    float _endScaleY = 0.0f;
    float _endScaleZ = 0.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
    float _deltaZ = 0.0f;
};

}  // namespace reef
