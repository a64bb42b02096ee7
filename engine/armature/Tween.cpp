/*
 * Drives one bone's track of key frames and writes the interpolated pose into the bone's tween
 * data. play sets up the first pair through setBetween. setBetween fills _from and the difference
 * _between, then applies the key's display, z order and blend through arriveKeyFrame. Each update
 * runs updateHandler, which turns the pass percentage into a position, using updateFrameData to
 * find the key pair once the track loops. tweenNodeTo then writes from + position × between into
 * the tween data. init must run before play, because it creates the _from and _between frames that
 * every later step uses.
 */
#include "armature/Tween.h"

#include <cmath>
#include <new>

#include "2d/TweenFunction.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/Bone.h"
#include "armature/DisplayManager.h"
#include "armature/TransformUtils.h"


namespace armature {

namespace {
constexpr double kHalfPi = 3.14159265358979323846 / 2.0;
// Armature data from this version on stores bone poses relative to the set-up pose.
constexpr float kVersionRelativePose = 0.3f;
// The easing code that tells the tween not to write its data at all.
constexpr int kNoTweenWrite = 10000;
constexpr int kCustomEasing = -1;
// Parameters each curve kind reads: the custom curve four control points (x, y pairs), others one.
constexpr int kCustomEasingParams = 8;
constexpr int kCurveParams = 1;

float ease(float t, int type, const FrameData* from)
{
    // Parameters come from the data file: hand them over only when there are as many as the curve reads.
    const int needed = type == kCustomEasing ? kCustomEasingParams : kCurveParams;
    float* params = from->easingParamNumber >= needed ? from->easingParams : nullptr;
    // The easing code is cast directly to the tween function's type, so the file's number selects
    // the curve.
    return reef::tweenfunc::tweenTo(t, static_cast<reef::tweenfunc::TweenType>(type), params);
}
}  // namespace

Tween* Tween::create(Bone* bone)
{
    auto* tween = new (std::nothrow) Tween();
    if (tween != nullptr && tween->init(bone)) {
        tween->autorelease();
        return tween;
    }
    delete tween;
    return nullptr;
}

Tween::Tween() = default;

Tween::~Tween()
{
    // The two frames created in init are owned and released here.
    REEF_SAFE_RELEASE(_from);
    REEF_SAFE_RELEASE(_between);
}

bool Tween::init(Bone* bone)
{
    // A repeated init releases the frames of the earlier one before making new ones.
    REEF_SAFE_RELEASE(_from);
    REEF_SAFE_RELEASE(_between);
    _from = new FrameData();
    _between = new FrameData();
    _bone = bone;
    _tweenData = bone->getTweenData();
    // A displayIndex of −1 marks the tween data as having no display until a key sets one;
    // setBetween treats a negative index as no display.
    _tweenData->displayIndex = -1;
    // The animation is taken from the bone's armature at init time. Without an armature it stays
    // null, and no frame events are sent unless setAnimation is called.
    _animation = bone->getArmature() != nullptr ? bone->getArmature()->getAnimation() : nullptr;
    return true;
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing)
{
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    _loopType = loop != 0 ? ANIMATION_TO_LOOP_FRONT : ANIMATION_NO_LOOP;
    _totalDuration = 0;
    _betweenDuration = 0;
    _fromIndex = _toIndex = 0;

    // This is compared before setMovementBoneData overwrites the old track, so replaying the same
    // track snaps to its first key instead of blending.
    const bool difMovement = movementBoneData != _movementBoneData;
    setMovementBoneData(movementBoneData);
    _rawDuration = static_cast<int>(_movementBoneData->duration);

    FrameData* nextKeyFrame = _movementBoneData->getFrameData(0);
    // A track with no keys stops here: its track and durations are stored, but no pose is written.
    if (nextKeyFrame == nullptr) {
        return;
    }
    _tweenData->displayIndex = nextKeyFrame->displayIndex;

    Armature* armature = _bone->getArmature();
    // Newer data stores poses as offsets from the bone's set-up pose, so the current pose is
    // converted the same way. nodeSub subtracts scales, so 1 is added back: a pose scale of 1.5
    // against a set-up scale of 1.5 becomes 1.
    if (armature != nullptr && armature->getArmatureData() != nullptr &&
        armature->getArmatureData()->dataVersion >= kVersionRelativePose) {
        TransformUtils::nodeSub(*_tweenData, *_bone->getBoneData());
        _tweenData->scaleX += 1;
        _tweenData->scaleY += 1;
    }

    // A zero-duration track is a single pose. It snaps to that pose, or blends to it from the
    // current pose when durationTo is nonzero.
    if (_rawDuration == 0) {
        _loopType = SINGLE_FRAME;
        if (durationTo == 0) {
            setBetween(nextKeyFrame, nextKeyFrame);
        } else {
            setBetween(_tweenData, nextKeyFrame);
        }
        _frameTweenEasing = 0;
    } else if (_movementBoneData->frameList.size() > 1) {
        // The tween pass length is scaled by the track's scale; for example, 20 frames at scale
        // 0.5 give 10.
        _durationTween = static_cast<int>(static_cast<float>(durationTween) * _movementBoneData->scale);
        if (loop != 0 && _movementBoneData->delay != 0.0f) {
            // With a delay, the loop starts part way in. The reader stores a dl of 0.3 as −0.7, so
            // the pose at percent 1.7, which updateFrameData wraps to 0.7, is computed into
            // _between and used as the target.
            setBetween(_tweenData, tweenNodeTo(updateFrameData(1 - _movementBoneData->delay), _between));
        } else if (!difMovement || durationTo == 0) {
            setBetween(nextKeyFrame, nextKeyFrame);
        } else {
            setBetween(_tweenData, nextKeyFrame);
        }
    }
    // Writes the start of the current pair (percent 0) into the tween data. A track with exactly
    // one key and a nonzero duration sets no new pair above.
    tweenNodeTo(0);
}

void Tween::gotoAndPlay(int frameIndex)
{
    ProcessBase::gotoFrame(frameIndex);
    _totalDuration = 0;
    _betweenDuration = 0;
    _fromIndex = _toIndex = 0;
    _isPlaying = true;
    _isComplete = _isPause = false;
    // A one-frame track has no span to divide by: it sits at its start.
    _currentPercent = _rawDuration > 1 ? static_cast<float>(_curFrameIndex) / static_cast<float>(_rawDuration - 1)
                                       : 0.0f;
    // _currentFrame becomes the same fraction of _nextFrameIndex; for example, _curFrameIndex 5
    // with _rawDuration 11 gives a percentage of 0.5.
    _currentFrame = static_cast<float>(_nextFrameIndex) * _currentPercent;
}

void Tween::gotoAndPause(int frameIndex)
{
    // Positions exactly as gotoAndPlay does, then pauses.
    gotoAndPlay(frameIndex);
    pause();
}

void Tween::updateHandler()
{
    // A percentage at or past 1 ends the current phase; what follows depends on the loop type.
    float percent = _currentPercent;
    if (percent >= 1.0f) {
        auto complete = [&] {
            _currentPercent = 1.0f;
            _isComplete = true;
            _isPlaying = false;
            percent = 1.0f;
        };
        switch (_loopType) {
        case SINGLE_FRAME:
        case ANIMATION_MAX:
            complete();
            break;
        case ANIMATION_NO_LOOP:
            // A non-looping track has finished its blend-in and moves to ANIMATION_MAX for the
            // tween pass. The overshoot is rescaled to that pass; for example, percent 1.2 with
            // _nextFrameIndex 10 and _durationTween 20 becomes 0.1.
            _loopType = ANIMATION_MAX;
            if (_durationTween <= 0) {
                complete();
            } else {
                percent = (percent - 1) * static_cast<float>(_nextFrameIndex) / static_cast<float>(_durationTween);
                _currentPercent = percent;
                if (percent >= 1.0f) {
                    complete();
                } else {
                    // Later percentages are measured over the tween pass, and the cached key span
                    // is cleared so updateFrameData searches again.
                    _nextFrameIndex = _durationTween;
                    _currentFrame = percent * static_cast<float>(_nextFrameIndex);
                    _totalDuration = 0;
                    _betweenDuration = 0;
                    _fromIndex = _toIndex = 0;
                }
            }
            break;
        case ANIMATION_TO_LOOP_FRONT:
            // The blend-in has ended, so looping starts with a pass of _durationTween frames, or 1
            // frame when that is not positive, beginning at the delay offset if there is one.
            _loopType = ANIMATION_LOOP_FRONT;
            _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
            if (_movementBoneData->delay != 0.0f) {
                // For example, a delay of −0.7 over 10 frames gives frame 17 and percent 1.7,
                // which updateFrameData wraps to 0.7.
                _currentFrame = (1 - _movementBoneData->delay) * static_cast<float>(_nextFrameIndex);
                percent = _currentFrame / static_cast<float>(_nextFrameIndex);
            } else {
                percent = 0;
                _currentFrame = 0;
            }
            _currentPercent = percent;
            _totalDuration = 0;
            _betweenDuration = 0;
            _fromIndex = _toIndex = 0;
            break;
        default:
            // Looping phases keep running: only the frame counter wraps into the pass, and this
            // tick's percentage is used unchanged.
            _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
            break;
        }
    }

    // Phases before looping are eased with sin(p·π/2), so 0.5 becomes about 0.707, and the eased
    // value is kept as the current percentage.
    if (percent < 1.0f && _loopType < ANIMATION_LOOP_FRONT) {
        percent = static_cast<float>(std::sin(percent * kHalfPi));
        _currentPercent = percent;
    }
    float position = percent;
    // Loop types from ANIMATION_LOOP_FRONT on map the percentage through the key frames; the
    // others interpolate straight across the current pair.
    if (_loopType >= ANIMATION_LOOP_FRONT) {
        position = updateFrameData(percent);
    }
    // An easing code of kNoTweenWrite leaves the tween data untouched for this tick.
    if (_frameTweenEasing != kNoTweenWrite) {
        tweenNodeTo(position);
    }
}

void Tween::setBetween(FrameData* from, FrameData* to, bool limit)
{
    // A key without a display (negative index) does not move the bone. The pose starts at the key
    // that has a display, and _between is taken from the key to against itself.
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        _from->copy(to);
        _between->subtract(to, to, limit);
    } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
        _from->copy(from);
        _between->subtract(to, to, limit);
    } else {
        _from->copy(from);
        _between->subtract(from, to, limit);
    }
    // A key not flagged as a tween key is copied whole into the tween data, which is then marked
    // as tweening.
    if (!from->isTween) {
        _tweenData->copy(from);
        _tweenData->isTween = true;
    }
    // The display, z order and blend applied are those of the key being left, from.
    arriveKeyFrame(from);
}

void Tween::arriveKeyFrame(FrameData* keyFrameData)
{
    if (keyFrameData == nullptr) {
        return;
    }
    DisplayManager* displayManager = _bone->getDisplayManager();
    // A display that has been forced is not overridden by key frames.
    if (!displayManager->isForceChangeDisplay()) {
        displayManager->changeDisplayWithIndex(keyFrameData->displayIndex, false);
    }
    _tweenData->zOrder = keyFrameData->zOrder;
    // The z order is stored before updateZOrder so the bone reads the new value.
    _bone->updateZOrder();
    _bone->setBlendFunc(keyFrameData->blendFunc);

    Armature* childArmature = _bone->getChildArmature();
    if (childArmature != nullptr && !keyFrameData->strMovement.empty()) {
        // A key that names a movement starts it on the child armature every time the key is
        // reached.
        childArmature->getAnimation()->play(keyFrameData->strMovement, -1, -1);
    }
}

FrameData* Tween::tweenNodeTo(float percent, FrameData* node)
{
    if (node == nullptr) {
        node = _tweenData;
    }
    // A non-tween start key holds its pose: percent is forced to 0, so the bone stays on _from
    // until the next pair.
    if (!_from->isTween) {
        percent = 0;
    }
    node->x = _from->x + percent * _between->x;
    node->y = _from->y + percent * _between->y;
    node->scaleX = _from->scaleX + percent * _between->scaleX;
    node->scaleY = _from->scaleY + percent * _between->scaleY;
    node->skewX = _from->skewX + percent * _between->skewX;
    node->skewY = _from->skewY + percent * _between->skewY;
    // The bone's transform is marked for recomputation after every write.
    _bone->setTransformDirty(true);
    // Colour is interpolated only when the pair uses colour.
    if (_between->isUseColorInfo) {
        tweenColorTo(percent, node);
    }
    return node;
}

void Tween::tweenColorTo(float percent, FrameData* node)
{
    // Channels are truncated toward zero; for example, 255 plus −100 at 0.5 gives 205.
    node->a = static_cast<int>(static_cast<float>(_from->a) + static_cast<float>(_between->a) * percent);
    node->r = static_cast<int>(static_cast<float>(_from->r) + static_cast<float>(_between->r) * percent);
    node->g = static_cast<int>(static_cast<float>(_from->g) + static_cast<float>(_between->g) * percent);
    node->b = static_cast<int>(static_cast<float>(_from->b) + static_cast<float>(_between->b) * percent);
    _bone->updateColor();
}

float Tween::updateFrameData(float currentPercent)
{
    // With a delay the percentage can exceed 1 (see updateHandler), so it is wrapped back into the
    // pass.
    if (currentPercent > 1 && _movementBoneData->delay != 0) {
        currentPercent = std::fmod(currentPercent, 1.0f);
    }
    // This is track time in frames; for example, _rawDuration 21 at 0.5 gives frame 10.
    const float playedTime = static_cast<float>(_rawDuration - 1) * currentPercent;

    // The pair found last time stays in use while the time lies in [_totalDuration, _totalDuration
    // + _betweenDuration); outside that span the keys are searched again.
    if (playedTime < static_cast<float>(_totalDuration) ||
        playedTime >= static_cast<float>(_totalDuration + _betweenDuration)) {
        const reef::Vector<FrameData*>& frames = _movementBoneData->frameList;
        const int length = static_cast<int>(frames.size());
        if (length == 0) {
            // With no keys, the percentage passes through unchanged.
            return currentPercent;
        }
        FrameData* from = nullptr;
        FrameData* to = nullptr;

        // Before the first key, the bone holds that key's pose, and the current percentage is
        // returned instead of a pair position.
        if (playedTime < static_cast<float>(frames.at(0)->frameID)) {
            from = to = frames.at(0);
            setBetween(from, to);
            return _currentPercent;
        }
        // At or past the last key, the first call runs the search below once more with
        // _passLastFrame set, so the key's event fires and its pair is set. Later calls hold the
        // last key.
        if (playedTime >= static_cast<float>(frames.at(length - 1)->frameID)) {
            if (_passLastFrame) {
                from = to = frames.at(length - 1);
                setBetween(from, to);
                return _currentPercent;
            }
            _passLastFrame = true;
        } else {
            _passLastFrame = false;
        }

        // Keys out of order in a damaged file could leave no pair around the position: stop after a
        // full round.
        for (int step = 0; step <= length; ++step) {
            // The walk starts at the end of the previous pair and wraps to 0, so a looping pass
            // resumes where it left off. Every key passed sends its frame event.
            _fromIndex = _toIndex;
            from = frames.at(_fromIndex);
            _totalDuration = from->frameID;
            _toIndex = _fromIndex + 1;
            if (_toIndex >= length) {
                _toIndex = 0;
            }
            to = frames.at(_toIndex);

            if (!from->strEvent.empty() && _animation != nullptr && !_animation->isIgnoreFrameEvent()) {
                _animation->frameEvent(_bone, from->strEvent, from->frameID, static_cast<int>(playedTime));
            }
            // The walk stops on an exact key, or on the last key once the end has been passed.
            if (playedTime == static_cast<float>(from->frameID) || (_passLastFrame && _fromIndex == length - 1)) {
                break;
            }
            if (playedTime >= static_cast<float>(from->frameID) && playedTime < static_cast<float>(to->frameID)) {
                break;
            }
        }
        // This is the pair's span in frames. Its easing comes from the start key, and this pair is
        // set with limit false.
        _betweenDuration = to->frameID - from->frameID;
        _frameTweenEasing = from->tweenEasing;
        setBetween(from, to, false);
    }

    // This is the position within the pair; for example, frame 10 in a pair starting at 8 and
    // spanning 4 gives 0.5. A zero span gives 0.
    float t = _betweenDuration != 0
                  ? (playedTime - static_cast<float>(_totalDuration)) / static_cast<float>(_betweenDuration)
                  : 0.0f;

    // The key's easing takes precedence over the movement's. None is applied when it is 0 or
    // kNoTweenWrite, or once the last key has been passed.
    const int easing = _frameTweenEasing != 0 ? _frameTweenEasing : _tweenEasing;
    if (easing != 0 && easing != kNoTweenWrite && !_passLastFrame) {
        t = ease(t, easing, _from);
    }
    return t;
}

}  // namespace armature
