/*
 * Holds the data an animate plays. A frame pairs a sprite frame with how many delay units it lasts
 * and optional user info. An animation keeps its frames in order, along with the seconds per unit,
 * the loop count and the sum of all frames' units. Each factory allocates without throwing,
 * returns null when that fails, and autoreleases what it has initialized.
 */
#include "2d/Animation.h"

#include <new>

#include "2d/SpriteFrame.h"

namespace reef {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    auto* frame = new (std::nothrow) AnimationFrame();
    if (frame == nullptr) {
        return nullptr;
    }
    frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
    frame->autorelease();
    return frame;
}

AnimationFrame::~AnimationFrame()
{
    if (_spriteFrame != nullptr) {
        _spriteFrame->release();
    }
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame)
{
    // The new sprite frame is retained before the old one is released, so setting the frame
    // already held does not drop its last reference.
    if (frame != nullptr) {
        frame->retain();
    }
    if (_spriteFrame != nullptr) {
        _spriteFrame->release();
    }
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const
{
    auto* copy = new (std::nothrow) AnimationFrame();
    if (copy == nullptr) {
        return nullptr;
    }
    // The sprite frame is cloned too, so the copy does not share it with this frame.
    copy->initWithSpriteFrame(_spriteFrame != nullptr ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
    copy->autorelease();
    return copy;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    auto* animation = new (std::nothrow) Animation();
    if (animation == nullptr) {
        return nullptr;
    }
    animation->initWithSpriteFrames(frames, delay, loops);
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    auto* animation = new (std::nothrow) Animation();
    if (animation == nullptr) {
        return nullptr;
    }
    animation->initWithAnimationFrames(frames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    _delayPerUnit = delay;
    _loops = loops;
    for (SpriteFrame* spriteFrame : frames) {
        // Each sprite frame lasts one unit, so the total units equal the number of frames that
        // could be made.
        AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMap());
        if (frame != nullptr) {
            _frames.pushBack(frame);
            _totalDelayUnits += 1.0f;
        }
    }
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    _frames = frames;
    for (AnimationFrame* frame : frames) {
        // This sum is what Animate divides a loop's duration by to get the length of one unit.
        _totalDelayUnits += frame->getDelayUnits();
    }
    return true;
}

Animation* Animation::clone() const
{
    auto* copy = new (std::nothrow) Animation();
    if (copy == nullptr) {
        return nullptr;
    }
    // Unlike a frame's clone, the copy lists the same frame objects rather than copies of them,
    // and it keeps the restore flag.
    copy->initWithAnimationFrames(_frames, _delayPerUnit, _loops);
    copy->setRestoreOriginalFrame(_restoreOriginalFrame);
    copy->autorelease();
    return copy;
}

}  // namespace reef
