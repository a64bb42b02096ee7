/*
 * Plays an Animation on a sprite. At setup, each frame's start becomes a fraction of one loop.
 * Each update maps the action's progress onto the current loop and shows, in order, every frame
 * whose start has been reached since the last one shown. Starting records the sprite's frame when
 * the animation asks for restoring, and stopping puts it back. Frames that carry user data are
 * announced through a custom event sent to the director's dispatcher.
 */
#include "2d/Animate.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Animation.h"
#include "2d/AutoreleasedAction.h"
#include "2d/EventDispatcher.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "base/EventCustom.h"
#include "director/Director.h"

namespace reef {

Animate* Animate::create(Animation* animation)
{
    return autoreleasedAction(new (std::nothrow) Animate(),
                              [&](Animate* action) { return action->initWithAnimation(animation); });
}

Animate::~Animate()
{
    REEF_SAFE_RELEASE(_animation);
    REEF_SAFE_RELEASE(_origFrame);
    REEF_SAFE_RELEASE(_frameDisplayedEvent);
}

bool Animate::initWithAnimation(Animation* animation)
{
    if (animation == nullptr) {
        return false;
    }
    const float singleDuration = animation->getDuration();
    // The whole action lasts one loop's duration times the loop count, so zero loops gives zero
    // duration.
    ActionInterval::initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));
    _nextFrame = 0;
    setAnimation(animation);
    REEF_SAFE_RELEASE_NULL(_origFrame);
    _executedLoops = 0;

    const Vector<AnimationFrame*>& frames = animation->getFrames();
    _splitTimes.clear();
    _splitTimes.reserve(static_cast<size_t>(frames.size()));
    // A loop without time (no delay, or no delay units) shows all its frames at once, rather than
    // dividing by zero.
    const bool timed = singleDuration != 0.0f && animation->getTotalDelayUnits() != 0.0f;
    const float unit = timed ? singleDuration / animation->getTotalDelayUnits() : 0.0f;
    float accumulated = 0.0f;
    for (AnimationFrame* frame : frames) {
        // Worked: delay units 1, 2 and 1 over a 0.8 s loop give a unit of 0.2 s and starts of 0,
        // 0.25 and 0.75.
        _splitTimes.push_back(timed ? (accumulated * unit) / singleDuration : 0.0f);
        accumulated += frame->getDelayUnits();
    }
    return true;
}

void Animate::setAnimation(Animation* animation)
{
    if (animation != _animation) {
        REEF_SAFE_RETAIN(animation);
        // The new animation is retained before the old one is released, and nothing happens when
        // it is unchanged, so reassigning the same animation cannot free it.
        REEF_SAFE_RELEASE(_animation);
        _animation = animation;
    }
}

Animate* Animate::clone() const { return create(_animation->clone()); }

Animate* Animate::reverse() const
{
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    Vector<AnimationFrame*> reversed(frames.size());
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        AnimationFrame* copy = (*frame)->clone();
        // A frame that fails to copy ends the list, so the reverse keeps only the frames copied
        // before it.
        if (copy == nullptr) {
            break;
        }
        reversed.pushBack(copy);
    }
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    if (animation == nullptr) {
        return nullptr;
    }
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    REEF_SAFE_RELEASE_NULL(_origFrame);
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (sprite != nullptr && _animation->getRestoreOriginalFrame()) {
        _origFrame = sprite->getSpriteFrame();
        REEF_SAFE_RETAIN(_origFrame);
    }
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop()
{
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (_animation->getRestoreOriginalFrame() && sprite != nullptr) {
        sprite->setSpriteFrame(_origFrame);
    }
    ActionInterval::stop();
}

void Animate::update(float time)
{
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (sprite == nullptr) {
        return;
    }
    // Before the end: the time within the current loop. At the end every remaining frame is shown.
    if (time < 1.0f) {
        time *= static_cast<float>(_animation->getLoops());
        const auto loopNumber = static_cast<unsigned int>(time);
        // Example with 2 loops: progress 0.6 becomes 1.2, and loop 1 is newer than the 0 loops
        // done. Frames start again from the first, and the time within the loop is 0.2.
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            ++_executedLoops;
        }
        time = std::fmod(time, 1.0f);
    }

    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    // Frames added to the animation after this action was made have no split time and are not shown.
    const int frameCount = static_cast<int>(std::min(static_cast<size_t>(frames.size()), _splitTimes.size()));
    // Starts at the first frame not yet shown, so each frame is set once per loop even when one
    // update passes several.
    for (int i = _nextFrame; i < frameCount; ++i) {
        if (_splitTimes[static_cast<size_t>(i)] > time) {
            break;
        }
        AnimationFrame* frame = frames.at(i);
        sprite->setSpriteFrame(frame->getSpriteFrame());
        if (!frame->getUserInfo().empty()) {
            announce(frame->getUserInfo());
        }
        _nextFrame = i + 1;
    }
}

void Animate::announce(const ValueMap& userInfo)
{
    if (_frameDisplayedEvent == nullptr) {
        // Made once and reused for every announcement, so the info it points to is refilled before
        // each dispatch.
        _frameDisplayedEvent = new (std::nothrow) EventCustom(kAnimationFrameDisplayedNotification);
        if (_frameDisplayedEvent == nullptr) {
            return;
        }
    }
    _frameDisplayedEventInfo.target = _target;
    _frameDisplayedEventInfo.userInfo = &userInfo;
    _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(_frameDisplayedEvent);
}

}  // namespace reef
