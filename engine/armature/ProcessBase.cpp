/*
 * Frame clock for animation playback: play starts a phase of a given length, update advances the
 * frame and percent, and subclasses react in updateHandler after each step.
 */
#include "armature/ProcessBase.h"

#include <cmath>

namespace armature {

namespace {
// Steps longer than this are dropped (a stall, not playback time).
constexpr float kMaxStepSeconds = 1.0f;
}

ProcessBase::ProcessBase() = default;
ProcessBase::~ProcessBase() = default;

void ProcessBase::play(int durationTo, int /*durationTween*/, int /*loop*/, int tweenEasing)
{
    _isComplete = false;
    _isPause = false;
    _isPlaying = true;
    _currentFrame = 0.0f;
    _nextFrameIndex = durationTo;
    _tweenEasing = tweenEasing;
}

void ProcessBase::pause()
{
    _isPause = true;
    _isPlaying = false;
}

void ProcessBase::resume()
{
    _isPause = false;
    _isPlaying = true;
}

void ProcessBase::stop()
{
    _isComplete = true;
    _isPlaying = false;
}

void ProcessBase::update(float dt)
{
    // Nothing moves until play clears the complete and pause flags, which both start set, and a
    // subclass gives _rawDuration a value of at least 1.
    if (_isComplete || _isPause || _rawDuration < 1 || dt > kMaxStepSeconds) {
        return;
    }
    if (_nextFrameIndex <= 0) {
        _currentPercent = 1.0f;
        _currentFrame = 0.0f;
    } else {
        // With 1/60 s per frame, scale 1 and dt 1/30, the frame advances by 2. A phase of 10 at
        // frame 9 reaches 11, giving percent 1.1 before the frame wraps to 1, so percent can
        // exceed 1.
        _currentFrame += _processScale * (dt / _animationInternal);
        _currentPercent = _currentFrame / static_cast<float>(_nextFrameIndex);
        _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
    }
    updateHandler();
}

int ProcessBase::getCurrentFrameIndex()
{
    // Maps the percent onto the raw frames: percent 0.5 with a raw duration of 11 gives index 5.
    _curFrameIndex = static_cast<int>(_currentPercent * static_cast<float>(_rawDuration - 1));
    return _curFrameIndex;
}

void ProcessBase::gotoFrame(int frameIndex)
{
    // Leaving a blend-in switches to its play phase: a looping blend-in becomes looping, a
    // play-once blend-in becomes play-once, and the phase length becomes one pass.
    if (_loopType == ANIMATION_TO_LOOP_FRONT) {
        _loopType = ANIMATION_LOOP_FRONT;
    } else if (_loopType == ANIMATION_NO_LOOP) {
        _loopType = ANIMATION_MAX;
    }
    _curFrameIndex = frameIndex;
    _nextFrameIndex = _durationTween;
}

}  // namespace armature
