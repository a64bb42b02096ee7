/*
 * Drives one armature's movements. play looks a movement up in the AnimationData, fills unset
 * durations and loop from it, starts ProcessBase timing and hands each bone with a track to that
 * bone's Tween, which update then advances. Events raised through frameEvent and movementEvent are
 * queued and delivered only at the end of update, after every tween has moved. updateHandler turns
 * the process percent reaching 1 into loop-state changes and events, and a list set by
 * playWithNames or playWithIndexes plays its entries one after another as each completes.
 */
#include "armature/ArmatureAnimation.h"

#include <cmath>
#include <new>

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "armature/DisplayManager.h"

namespace armature {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature)
{
    auto* animation = new (std::nothrow) ArmatureAnimation();
    if (animation != nullptr && animation->init(armature)) {
        animation->autorelease();
        return animation;
    }
    delete animation;
    return nullptr;
}

ArmatureAnimation::ArmatureAnimation() = default;

ArmatureAnimation::~ArmatureAnimation()
{
    REEF_SAFE_RELEASE(_animationData);
    REEF_SAFE_RELEASE(_userObject);
}

bool ArmatureAnimation::init(Armature* armature)
{
    _armature = armature;
    _tweenList.clear();
    return true;
}

void ArmatureAnimation::pause()
{
    for (Tween* tween : _tweenList) {
        tween->pause();
    }
    ProcessBase::pause();
}

void ArmatureAnimation::resume()
{
    for (Tween* tween : _tweenList) {
        tween->resume();
    }
    ProcessBase::resume();
}

void ArmatureAnimation::stop()
{
    for (Tween* tween : _tweenList) {
        tween->stop();
    }
    // Emptying the list means update no longer advances these tweens until the next play.
    _tweenList.clear();
    ProcessBase::stop();
}

void ArmatureAnimation::setSpeedScale(float speedScale)
{
    if (speedScale == _speedScale) {
        return;
    }
    // Bone tweens and child armatures get the combined scale. Example: speed 2 on a movement of
    // scale 0.5 gives process scale 1, which a child armature takes as its speed and multiplies by
    // its own movement's scale.
    _speedScale = speedScale;
    _processScale = _movementData == nullptr ? _speedScale : _speedScale * _movementData->scale;
    if (_armature == nullptr) {
        return;
    }
    for (const auto& entry : _armature->getBoneDic()) {
        Bone* bone = entry.second;
        bone->getTween()->setProcessScale(_processScale);
        if (bone->getChildArmature() != nullptr) {
            bone->getChildArmature()->getAnimation()->setSpeedScale(_processScale);
        }
    }
}

void ArmatureAnimation::setAnimationData(AnimationData* data)
{
    REEF_SAFE_RETAIN(data);
    REEF_SAFE_RELEASE(_animationData);
    _animationData = data;
}

void ArmatureAnimation::setUserObject(reef::Ref* userObject)
{
    REEF_SAFE_RETAIN(userObject);
    REEF_SAFE_RELEASE(_userObject);
    _userObject = userObject;
}

int ArmatureAnimation::getMovementCount() const
{
    return _animationData != nullptr ? static_cast<int>(_animationData->getMovementCount()) : 0;
}

void ArmatureAnimation::play(const std::string& animationName, int durationTo, int loop)
{
    // Missing data or an unknown name leaves the current movement playing untouched.
    if (_animationData == nullptr) {
        return;
    }
    MovementData* movementData = _animationData->getMovement(animationName);
    if (movementData == nullptr) {
        return;
    }
    _movementData = movementData;
    _rawDuration = _movementData->duration;
    _movementID = animationName;
    _processScale = _speedScale * _movementData->scale;

    // Defaults from the movement: durationTo -1 takes its durationTo, a durationTween of 0 takes
    // its duration, and a negative loop takes its loop flag as 1 or 0.
    durationTo = durationTo == -1 ? _movementData->durationTo : durationTo;
    const int durationTween = _movementData->durationTween == 0 ? _rawDuration : _movementData->durationTween;
    const int tweenEasing = _movementData->tweenEasing;
    loop = loop < 0 ? (_movementData->loop ? 1 : 0) : loop;

    // A direct play leaves any movement list; updateMovementList raises the flag again after its
    // own play.
    _onMovementList = false;
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);

    // A zero-length movement is a single frame that completes once its percent reaches 1.
    if (_rawDuration == 0) {
        _loopType = SINGLE_FRAME;
    } else {
        _durationTween = durationTween;
        _loopType = loop != 0 ? ANIMATION_TO_LOOP_FRONT : ANIMATION_NO_LOOP;
    }

    // The tween list is rebuilt from this movement's tracks, so pause, resume, stop and update
    // reach only bones that have frames; bones without a track are reset and stopped unless set to
    // ignore movement data.
    _tweenList.clear();
    if (_armature != nullptr) {
        for (const auto& entry : _armature->getBoneDic()) {
            Bone* bone = entry.second;
            MovementBoneData* movementBoneData = _movementData->getMovementBoneData(bone->getName());
            Tween* tween = bone->getTween();
            if (movementBoneData != nullptr && !movementBoneData->frameList.empty()) {
                _tweenList.pushBack(tween);
                movementBoneData->duration = static_cast<float>(_movementData->duration);
                tween->play(movementBoneData, durationTo, durationTween, loop, tweenEasing);
                tween->setProcessScale(_processScale);
                if (bone->getChildArmature() != nullptr) {
                    bone->getChildArmature()->getAnimation()->setSpeedScale(_processScale);
                }
            } else if (!bone->isIgnoreMovementBoneData()) {
                bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
                tween->stop();
            }
        }
        // update(0) applies the new movement's first pose at once rather than on the next
        // scheduled frame.
        _armature->update(0);
    }
}

void ArmatureAnimation::playByIndex(int animationIndex, int durationTo, int loop)
{
    playWithIndex(animationIndex, durationTo, loop);
}

void ArmatureAnimation::playWithIndex(int animationIndex, int durationTo, int loop)
{
    if (_animationData == nullptr || animationIndex < 0 ||
        static_cast<size_t>(animationIndex) >= _animationData->movementNames.size()) {
        return;
    }
    // A copy: playing may replace the animation data that holds the name.
    const std::string name = _animationData->movementNames[static_cast<size_t>(animationIndex)];
    play(name, durationTo, loop);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo, bool loop)
{
    _movementList = movementNames;
    _movementListLoop = loop;
    _movementListDurationTo = durationTo;
    _onMovementList = true;
    _movementIndex = 0;
    updateMovementList();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop)
{
    _movementList.clear();
    if (_animationData != nullptr) {
        // Invalid indexes are dropped; if none remain, nothing starts, though the list flag stays
        // set.
        for (int index : movementIndexes) {
            if (index >= 0 && static_cast<size_t>(index) < _animationData->movementNames.size()) {
                _movementList.push_back(_animationData->movementNames[static_cast<size_t>(index)]);
            }
        }
    }
    _movementListLoop = loop;
    _movementListDurationTo = durationTo;
    _onMovementList = true;
    _movementIndex = 0;
    updateMovementList();
}

void ArmatureAnimation::gotoAndPlay(int frameIndex)
{
    // Valid frames run from 0 to duration-1. Frame events are suppressed during the jump and the
    // earlier setting is restored afterwards.
    if (_movementData == nullptr || frameIndex < 0 || frameIndex >= _movementData->duration) {
        return;
    }
    const bool ignoreFrameEvent = _ignoreFrameEvent;
    _ignoreFrameEvent = true;
    _isPlaying = true;
    _isComplete = _isPause = false;

    ProcessBase::gotoFrame(frameIndex);
    // A one-frame movement has no span to divide by: it sits at its start.
    _currentPercent = _movementData->duration > 1
                          ? static_cast<float>(_curFrameIndex) / static_cast<float>(_movementData->duration - 1)
                          : 0.0f;
    // Example: duration 11 and _curFrameIndex 5 give percent 0.5; _currentFrame is then
    // _nextFrameIndex times that.
    _currentFrame = static_cast<float>(_nextFrameIndex) * _currentPercent;

    for (Tween* tween : _tweenList) {
        tween->gotoAndPlay(frameIndex);
    }
    if (_armature != nullptr) {
        _armature->update(0);
    }
    _ignoreFrameEvent = ignoreFrameEvent;
}

void ArmatureAnimation::gotoAndPause(int frameIndex)
{
    gotoAndPlay(frameIndex);
    // The jump's update(0) has already posed the bones, so the pause freezes the armature on that
    // frame.
    pause();
}

void ArmatureAnimation::update(float dt)
{
    ProcessBase::update(dt);
    // A copy: a listener may start another movement, which refills the list.
    const reef::Vector<Tween*> tweens = _tweenList;
    for (Tween* tween : tweens) {
        tween->update(dt);
    }

    if ((!_frameEventQueue.empty() || !_movementEventQueue.empty()) && _armature != nullptr) {
        // Listeners may remove the armature from its parent: keep it alive until the frame ends.
        _armature->retain();
        _armature->autorelease();
    }

    // Both queues drain until empty, so events queued by a listener during delivery go out in the
    // same call; frame events always precede movement events.
    while (!_frameEventQueue.empty()) {
        FrameEvent event = _frameEventQueue.front();
        _frameEventQueue.pop();
        _ignoreFrameEvent = true;
        if (_frameEventListener) {
            _frameEventListener(event.bone, event.frameEventName, event.originFrameIndex, event.currentFrameIndex);
        }
        _ignoreFrameEvent = false;
    }

    while (!_movementEventQueue.empty()) {
        MovementEvent event = _movementEventQueue.front();
        _movementEventQueue.pop();
        if (_movementEventListener) {
            // A copy: the listener may replace itself.
            MovementListener listener = _movementEventListener;
            listener(event.armature, event.type, event.movementID);
        }
    }
}

void ArmatureAnimation::updateHandler()
{
    // Acts only once the process percent reaches 1; what follows depends on the loop state play
    // chose.
    if (_currentPercent < 1.0f) {
        return;
    }
    switch (_loopType) {
    case SINGLE_FRAME:
    case ANIMATION_MAX:
        _currentPercent = 1;
        _isComplete = true;
        _isPlaying = false;
        movementEvent(_armature, MovementEventType::COMPLETE, _movementID);
        updateMovementList();
        break;
    // The first span has ended and its overshoot carries into a span of durationTween. Example:
    // _nextFrameIndex 10 and percent 1.2 give _currentFrame 2; with durationTween 40 the percent
    // becomes 0.05, 40 frames follow and START is queued. If the overshoot already covers
    // durationTween, no START is queued and the next pass completes.
    case ANIMATION_NO_LOOP:
        _loopType = ANIMATION_MAX;
        _currentFrame = (_currentPercent - 1) * static_cast<float>(_nextFrameIndex);
        _currentPercent = _durationTween > 0 ? _currentFrame / static_cast<float>(_durationTween) : 1.0f;
        if (_currentPercent < 1.0f) {
            _nextFrameIndex = _durationTween;
            movementEvent(_armature, MovementEventType::START, _movementID);
        }
        break;
    // A looping movement leaves its first span once: the state becomes LOOP_FRONT, percent and
    // frame wrap into a span of durationTween frames (at least 1), and START is queued.
    case ANIMATION_TO_LOOP_FRONT:
        _loopType = ANIMATION_LOOP_FRONT;
        _currentPercent = std::fmod(_currentPercent, 1.0f);
        _currentFrame = _nextFrameIndex == 0 ? 0.0f : std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
        _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
        movementEvent(_armature, MovementEventType::START, _movementID);
        break;
    default:
        _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
        movementEvent(_armature, MovementEventType::LOOP_COMPLETE, _movementID);
        break;
    }
}

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex,
                                   int currentFrameIndex)
{
    // Events are queued only when a listener is set at the moment they occur; update delivers
    // them.
    if (_frameEventListener) {
        _frameEventQueue.push(FrameEvent{bone, frameEventName, originFrameIndex, currentFrameIndex});
    }
}

void ArmatureAnimation::movementEvent(Armature* armature, MovementEventType type, const std::string& movementID)
{
    if (_movementEventListener) {
        _movementEventQueue.push(MovementEvent{armature, type, movementID});
    }
}

void ArmatureAnimation::updateMovementList()
{
    // Looping lists wrap: with [a, b], a plays and the index moves to 1; its completion in
    // updateHandler plays b and moves it back to 0. Each entry plays with loop 0 so it completes
    // and hands on; a non-looping list stops once the index passes the end.
    if (!_onMovementList || _movementList.empty()) {
        return;
    }
    if (_movementListLoop) {
        if (_movementIndex >= _movementList.size()) {
            _movementIndex = 0;
        }
        const std::string name = _movementList[_movementIndex];
        play(name, _movementListDurationTo, 0);
        // play cleared the flag; raising it again lets the next completion continue the list.
        _onMovementList = true;
        _movementIndex = (_movementIndex + 1) % _movementList.size();
    } else if (_movementIndex < _movementList.size()) {
        const std::string name = _movementList[_movementIndex];
        play(name, _movementListDurationTo, 0);
        _onMovementList = true;
        ++_movementIndex;
    }
}

}  // namespace armature
