// Actions that fade a node's opacity (0..255) over their duration: to a value, in to 255, out to 0.
// A fade-in and a fade-out made as each other's reverse return the node to where the first began.
#pragma once

#include <cstdint>

#include "2d/ActionInterval.h"

namespace reef {

// Fades the node from its opacity at the start to a given opacity.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);

    ~FadeTo() override;

    bool initWithDuration(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    FadeTo() = default;

    // The fade whose reverse this one is; it then fades back to that fade's starting opacity.
    void setReverseAction(FadeTo* partner);
    // The partner's starting opacity, or the fallback when this fade has no partner.
    uint8_t partnerStartOpacity(uint8_t fallback) const
    {
        return _reverseAction != nullptr ? _reverseAction->_fromOpacity : fallback;
    }

    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
    // Retained, so that starting this fade never reads a partner that is gone.
    FadeTo* _reverseAction = nullptr;
};

// Fades the node in to 255 (or back to its partner's starting opacity).
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeIn() = default;
    friend class FadeOut;
};

// Fades the node out to 0 (or back to its partner's starting opacity).
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeOut() = default;
    friend class FadeIn;
};

}  // namespace reef
