// Interpolates one bone between the key frames of its track while a movement plays, writing the
// result into the bone's tween data.
#pragma once

#include "armature/FrameData.h"
#include "armature/MovementBoneData.h"
#include "armature/ProcessBase.h"

namespace armature {

class ArmatureAnimation;
class Bone;

class Tween : public ProcessBase {
public:
    static Tween* create(Bone* bone);

    Tween();
    ~Tween() override;

    virtual bool init(Bone* bone);

    // Plays a track: blends in over durationTo frames, then passes of durationTween frames.
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                      int tweenEasing);
    using ProcessBase::play;
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    virtual void setMovementBoneData(MovementBoneData* data) { _movementBoneData = data; }
    virtual MovementBoneData* getMovementBoneData() const { return _movementBoneData; }

    void setAnimation(ArmatureAnimation* animation) { _animation = animation; }
    ArmatureAnimation* getAnimation() const { return _animation; }

protected:
    void updateHandler() override;
    // The tween position between the current key pair for a pass percentage; finds the pair first.
    virtual float updateFrameData(float currentPercent);
    virtual void setBetween(FrameData* from, FrameData* to, bool limit = true);
    // Writes from + t * between into `node` (the tween data by default).
    virtual FrameData* tweenNodeTo(float percent, FrameData* node = nullptr);
    virtual void tweenColorTo(float percent, FrameData* node);
    virtual void arriveKeyFrame(FrameData* keyFrameData);

    MovementBoneData* _movementBoneData = nullptr;  // not retained
    FrameData* _tweenData = nullptr;                // the bone's
    FrameData* _from = nullptr;
    FrameData* _to = nullptr;  // not owned: the key being approached
    FrameData* _between = nullptr;
    Bone* _bone = nullptr;
    int _frameTweenEasing = 0;
    int _betweenDuration = 0;
    int _totalDuration = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    ArmatureAnimation* _animation = nullptr;
    bool _passLastFrame = false;
};

}  // namespace armature
