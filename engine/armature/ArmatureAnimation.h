// Drives all bone tweens of one armature: picks a movement, runs the movement's clock, and delivers
// movement and frame events to listeners.
#pragma once

#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "armature/AnimationData.h"
#include "armature/ProcessBase.h"
#include "armature/Tween.h"
#include "base/Vector.h"

namespace armature {

class Armature;
class Bone;

enum class MovementEventType {
    START = 0,
    COMPLETE = 1,
    LOOP_COMPLETE = 2,
};

class ArmatureAnimation : public ProcessBase {
public:
    using MovementListener = std::function<void(Armature*, MovementEventType, const std::string&)>;
    using FrameListener = std::function<void(Bone*, const std::string&, int, int)>;

    static ArmatureAnimation* create(Armature* armature);

    ArmatureAnimation();
    ~ArmatureAnimation() override;

    virtual bool init(Armature* armature);

    virtual void setAnimationScale(float animationScale) { setSpeedScale(animationScale); }
    virtual float getAnimationScale() const { return getSpeedScale(); }
    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() const { return _speedScale; }
    // The frame time is fixed; kept for callers that set it.
    virtual void setAnimationInternal(float /*animationInternal*/) {}

    // Plays a movement by name; -1 takes the movement's own blend-in and loop. Unknown names are ignored.
    virtual void play(const std::string& animationName, int durationTo = -1, int loop = -1);
    virtual void playByIndex(int animationIndex, int durationTo = -1, int loop = -1);
    virtual void playWithIndex(int animationIndex, int durationTo = -1, int loop = -1);
    virtual void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1, bool loop = true);
    virtual void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1, bool loop = true);
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    void pause() override;
    void resume() override;
    void stop() override;
    void update(float dt) override;

    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return _animationData; }
    virtual reef::Ref* getUserObject() { return _userObject; }
    virtual const reef::Ref* getUserObject() const { return _userObject; }
    virtual void setUserObject(reef::Ref* userObject);

    void setMovementEventCallback(const MovementListener& listener) { _movementEventListener = listener; }

    const std::string& getCurrentMovementID() const { return _movementID; }
    int getMovementCount() const;
    bool isIgnoreFrameEvent() const { return _ignoreFrameEvent; }
    const reef::Vector<Tween*>& getTweenList() const { return _tweenList; }

    // Queued by the tweens when a key with an event is entered (only while a frame listener is set).
    void frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex, int currentFrameIndex);
    void movementEvent(Armature* armature, MovementEventType type, const std::string& movementID);

protected:
    // The base class's phase entry, which play runs once it has found the movement; callers of the
    // animation name a movement, so it stays out of the public set.
    using ProcessBase::play;

    void updateHandler() override;
    void updateMovementList();

    struct FrameEvent {
        Bone* bone;
        std::string frameEventName;
        int originFrameIndex;
        int currentFrameIndex;
    };
    struct MovementEvent {
        Armature* armature;
        MovementEventType type;
        std::string movementID;
    };

    AnimationData* _animationData = nullptr;  // retained
    float _speedScale = 1.0f;
    MovementData* _movementData = nullptr;
    Armature* _armature = nullptr;
    std::string _movementID;
    reef::Vector<Tween*> _tweenList;
    bool _ignoreFrameEvent = false;
    std::queue<FrameEvent> _frameEventQueue;
    std::queue<MovementEvent> _movementEventQueue;
    std::vector<std::string> _movementList;
    bool _onMovementList = false;
    bool _movementListLoop = false;
    size_t _movementIndex = 0;
    int _movementListDurationTo = -1;
    reef::Ref* _userObject = nullptr;  // retained
    MovementListener _movementEventListener;
    // Nothing in this system sets it; frame events are queued only when it is set.
    FrameListener _frameEventListener;
};

}  // namespace armature
