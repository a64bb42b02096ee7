/*
 * Opacity fades. FadeTo reads the node's opacity at start and interpolates linearly to a target
 * opacity. FadeIn and FadeOut default that target to fully opaque or fully transparent. Each one's
 * reverse is the other kind, linked back through a retained reverse action, and on every start
 * each asks partnerStartOpacity for its target, passing its default.
 */
#include "2d/ActionFade.h"

#include <new>

#include "2d/AutoreleasedAction.h"
#include "2d/Node.h"

namespace reef {

namespace {

constexpr uint8_t kOpaque = 255;
constexpr uint8_t kTransparent = 0;

}  // namespace

// FadeTo

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return autoreleasedAction(new (std::nothrow) FadeTo(),
                              [&](FadeTo* action) { return action->initWithDuration(duration, opacity); });
}

FadeTo::~FadeTo() { REEF_SAFE_RELEASE(_reverseAction); }

bool FadeTo::initWithDuration(float duration, uint8_t opacity)
{
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

// The partner is retained before the old one is released, so setting the same partner again keeps
// it alive; null drops the link.
void FadeTo::setReverseAction(FadeTo* partner)
{
    REEF_SAFE_RETAIN(partner);
    REEF_SAFE_RELEASE(_reverseAction);
    _reverseAction = partner;
}

FadeTo* FadeTo::clone() const { return create(_duration, _toOpacity); }

// The start opacity is read from the node on each start, so a reused fade begins from wherever the
// node is then.
void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target != nullptr) {
        _fromOpacity = target->getOpacity();
    }
}

// A stopped action has a null target, so late updates change nothing.
void FadeTo::update(float time)
{
    if (_target == nullptr) {
        return;
    }
    // The uint8_t operands are promoted to int, so fading down works: from 255 to 0 at time 0.5
    // gives 255 + (-255) * 0.5 = 127.5, which is set as 127.
    const float opacity = _fromOpacity + (_toOpacity - _fromOpacity) * time;
    // Truncated toward zero; the low 8 bits are the opacity.
    _target->setOpacity(static_cast<uint8_t>(static_cast<int>(opacity)));
}

// FadeIn

FadeIn* FadeIn::create(float duration)
{
    return autoreleasedAction(new (std::nothrow) FadeIn(),
                              [&](FadeIn* action) { return action->initWithDuration(duration, kOpaque); });
}

FadeIn* FadeIn::clone() const { return create(_duration); }

FadeTo* FadeIn::reverse() const
{
    FadeOut* partner = FadeOut::create(_duration);
    if (partner != nullptr) {
        // The new FadeOut holds a reference on this FadeIn; const_cast is needed because reverse
        // is const.
        partner->setReverseAction(const_cast<FadeIn*>(this));
    }
    return partner;
}

void FadeIn::startWithTarget(Node* target)
{
    // The target is recomputed at every start rather than fixed at create.
    _toOpacity = partnerStartOpacity(kOpaque);
    FadeTo::startWithTarget(target);
}

// FadeOut

FadeOut* FadeOut::create(float duration)
{
    return autoreleasedAction(new (std::nothrow) FadeOut(),
                              [&](FadeOut* action) { return action->initWithDuration(duration, kTransparent); });
}

FadeOut* FadeOut::clone() const { return create(_duration); }

FadeTo* FadeOut::reverse() const
{
    FadeIn* partner = FadeIn::create(_duration);
    if (partner != nullptr) {
        partner->setReverseAction(const_cast<FadeOut*>(this));
    }
    return partner;
}

void FadeOut::startWithTarget(Node* target)
{
    _toOpacity = partnerStartOpacity(kTransparent);
    FadeTo::startWithTarget(target);
}

}  // namespace reef
