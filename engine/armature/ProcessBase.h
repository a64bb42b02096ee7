// The playback clock shared by bone tweens and the animation controller: turns elapsed seconds into
// a frame position and a completion percentage of the current phase.
#pragma once

#include "base/Ref.h"

namespace armature {

// Phase codes shared by the tween and the animation controller.
enum AnimationType {
    SINGLE_FRAME = -4,  // single-key (or zero-length) data
    ANIMATION_NO_LOOP = -3,  // blending in, will play once
    ANIMATION_TO_LOOP_FRONT = -2,  // blending in, will loop
    ANIMATION_LOOP_FRONT = 0,  // looping
    ANIMATION_MAX = 2,  // playing once after the blend-in
};

class ProcessBase : public reef::Ref {
public:
    ProcessBase();
    ~ProcessBase() override;

    // Starts a phase of `durationTo` frames (the blend-in); the subclasses use the other arguments.
    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    // Advances the clock by dt seconds; steps longer than a second are dropped.
    virtual void update(float dt);
    virtual int getCurrentFrameIndex();
    virtual void setProcessScale(float processScale) { _processScale = processScale; }
    virtual float getProcessScale() const { return _processScale; }
    virtual void setIsPause(bool pause) { _isPause = pause; }
    virtual bool isPause() const { return _isPause; }
    virtual void setIsComplete(bool complete) { _isComplete = complete; }
    virtual bool isComplete() const { return _isComplete; }
    virtual void setIsPlaying(bool playing) { _isPlaying = playing; }
    virtual bool isPlaying() const { return _isPlaying; }
    virtual float getCurrentPercent() const { return _currentPercent; }
    virtual int getRawDuration() const { return _rawDuration; }

    int getLoopType() const { return _loopType; }
    float getCurrentFrame() const { return _currentFrame; }
    int getNextFrameIndex() const { return _nextFrameIndex; }

protected:
    virtual void gotoFrame(int frameIndex);
    // Called after each clock step.
    virtual void updateHandler() {}

    float _processScale = 1.0f;
    bool _isPause = true;
    bool _isComplete = true;
    bool _isPlaying = false;
    float _currentPercent = 0.0f;
    int _rawDuration = 0;
    int _loopType = ANIMATION_LOOP_FRONT + 1;  // 1: no phase yet
    int _tweenEasing = 0;
    // Seconds per frame.
    float _animationInternal = 1.0f / 60.0f;
    int _durationTween = 0;
    float _currentFrame = 0.0f;
    int _curFrameIndex = 0;
    // Length in frames of the current phase.
    int _nextFrameIndex = 0;
};

}  // namespace armature
