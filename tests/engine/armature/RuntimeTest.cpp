// The armature runtime on data registered in code: transforms and differences of bone states, tween
// values at chosen frames, the animation controller under fixed time steps, bone hierarchies and
// displays.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "2d/SpriteFrameCache.h"
#include "ArmatureTestSupport.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "armature/ArmatureDisplayData.h"
#include "armature/ColliderDetector.h"
#include "armature/DisplayManager.h"
#include "armature/Skin.h"
#include "armature/SpriteDisplayData.h"
#include "armature/TransformUtils.h"
#include "armature/Tween.h"
#include "base/AutoreleasePool.h"
#include "base/Value.h"

using namespace armature;

namespace {

// step() advances the clock by this amount, so 60 calls make one second and the frame counts in
// the tests below map directly to animation frames.
constexpr float kStep = 1.0f / 60.0f;  // one frame of the animation clock

// Builds one key that sets only its frame, x and display index; the tests below pass -1 as the
// display index to make a hidden key.
FrameData* key(int frameID, float x, int displayIndex = 0)
{
    auto* frame = FrameData::create();
    frame->frameID = frameID;
    frame->x = x;
    frame->displayIndex = displayIndex;
    return frame;
}

// Adds the keys to the track in the order given, and every caller here lists them by rising frame;
// duration is the track's length in frames.
MovementBoneData* track(const std::string& bone, std::vector<FrameData*> keys, float duration)
{
    auto* data = MovementBoneData::create();
    data->name = bone;
    data->duration = duration;
    for (FrameData* k : keys) {
        data->addFrameData(k);
    }
    return data;
}

// Wraps bone tracks into a named movement of `duration` frames, with `loop` marking whether it
// repeats by itself.
MovementData* movement(const std::string& name, int duration, bool loop, std::vector<MovementBoneData*> tracks)
{
    auto* data = MovementData::create();
    data->name = name;
    data->duration = duration;
    data->loop = loop;
    for (MovementBoneData* t : tracks) {
        data->addMovementBoneData(t);
    }
    return data;
}

// An empty parent name leaves the bone at the top of the hierarchy, which the hierarchy test
// relies on when it counts one top bone.
BoneData* boneData(const std::string& name, const std::string& parent = "")
{
    auto* data = BoneData::create();
    data->name = name;
    data->parentName = parent;
    return data;
}

// Registers armature `name` with the bones and movements given.
void registerArmature(const std::string& name, std::vector<BoneData*> bones, std::vector<MovementData*> movements,
                      float dataVersion = 0.1f)
{
    // The armature data and the animation data are registered under the same name, and
    // Armature::create looks both up by that name. dataVersion matters: the hierarchy test shows
    // that from 0.3 a bone combines its set-up and tween data, while below 0.3 it uses the tween
    // data alone.
    auto* armatureData = ArmatureData::create();
    armatureData->name = name;
    armatureData->dataVersion = dataVersion;
    for (BoneData* b : bones) {
        armatureData->addBoneData(b);
    }
    auto* animationData = AnimationData::create();
    animationData->name = name;
    for (MovementData* m : movements) {
        animationData->addMovement(m);
    }
    // The manager is a single shared instance, so names stay registered across tests unless the
    // fixture's resetRegistry clears them.
    auto* manager = ArmatureDataManager::getInstance();
    manager->addArmatureData(name, armatureData);
    manager->addAnimationData(name, animationData);
}

// One bone "b" whose x runs 0 -> 100 between keys at frames 0 and 10; movements "once" and "loop".
void registerRunner()
{
    // "other" holds x at 7 for 5 frames, so in the event logs its events can be told apart from
    // "once" only by name.
    registerArmature("runner", {boneData("b")},
                     {movement("once", 10, false, {track("b", {key(0, 0), key(10, 100)}, 10)}),
                      movement("loop", 10, true, {track("b", {key(0, 0), key(10, 100)}, 10)}),
                      movement("other", 5, false, {track("b", {key(0, 7), key(5, 7)}, 5)})});
}

// Each test starts and ends with an empty registry. TearDown first clears the current autorelease
// pool, which releases the armatures and data made by create() during the test, and only then
// resets the registry.
class ArmatureRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetRegistry(); }
    void TearDown() override
    {
        reef::PoolManager::getInstance()->getCurrentPool()->clear();
        test::resetRegistry();
    }

    // Fixed steps make the frame counts exact: step(a, 5) plays five frames at normal speed.
    static void step(Armature* armature, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            armature->update(kStep);
        }
    }
    // Reads the composed world x after the last update, not the raw tween value; for the
    // parentless bone "b" the two agree.
    static float boneX(Armature* armature, const std::string& bone = "b")
    {
        return armature->getBone(bone)->getWorldInfo()->x;
    }
};

// Converts each state to a matrix and back, then checks that all six values return within
// tolerance.
TEST(ArmatureTransformTest, StatesAndMatricesConvertBothWays)
{
    // In every case the skews stay between -1.4 and 1.4 and the scales stay positive.
    const struct {
        float x, y, skewX, skewY, scaleX, scaleY;
    } states[] = {
        {0, 0, 0, 0, 1, 1}, {3, -4, 0.5f, -0.5f, 2, 0.5f}, {-7, 9, 1.2f, 0.3f, 1.5f, 3}, {1, 1, -1.4f, 1.4f, 0.2f, 4},
    };
    for (const auto& s : states) {
        BaseData in;
        in.x = s.x;
        in.y = s.y;
        in.skewX = s.skewX;
        in.skewY = s.skewY;
        in.scaleX = s.scaleX;
        in.scaleY = s.scaleY;
        reef::AffineTransform m;
        TransformUtils::nodeToMatrix(in, m);
        BaseData out;
        TransformUtils::matrixToNode(m, out);
        EXPECT_NEAR(out.x, s.x, test::kTolerance);
        EXPECT_NEAR(out.y, s.y, test::kTolerance);
        EXPECT_NEAR(out.skewX, s.skewX, test::kTolerance);
        EXPECT_NEAR(out.skewY, s.skewY, test::kTolerance);
        EXPECT_NEAR(out.scaleX, s.scaleX, test::kTolerance);
        EXPECT_NEAR(out.scaleY, s.scaleY, test::kTolerance);

        // The Mat4 overload fills the same numbers as the affine matrix: index 0 holds a, index 5
        // holds d and index 13 holds ty.
        reef::Mat4 m4;
        TransformUtils::nodeToMatrix(in, m4);
        EXPECT_FLOAT_EQ(m4.m[0], m.a);
        EXPECT_FLOAT_EQ(m4.m[5], m.d);
        EXPECT_FLOAT_EQ(m4.m[13], m.ty);

        // A default BaseData used as the parent must leave the child's state unchanged.
        BaseData relative;
        relative.copy(&in);
        TransformUtils::transformFromParent(relative, BaseData());
        EXPECT_NEAR(relative.x, s.x, test::kTolerance);
        EXPECT_NEAR(relative.skewY, s.skewY, test::kTolerance);
    }
}

// With the limit on, a skew difference above π loses 2π, so 3.5 becomes about -2.783, and one
// below -π gains 2π; exactly π is kept. With the limit off, or with tweenRotate set to 1, the raw
// 3.5 survives.
TEST(ArmatureDataTest, SubtractLimitsSkewsAndTakesColourWhenEitherSideHasIt)
{
    const struct {
        float fromSkew, toSkew, tweenRotate;
        bool limit;
        double expected;
    } cases[] = {
        {0, 3.5f, 0, true, 3.5 - 6.2831855},
        {0, 3.5f, 0, false, 3.5},
        {0, static_cast<float>(M_PI), 0, true, M_PI},
        {0, -3.5f, 0, true, -3.5 + 6.2831855},
        {0, 3.5f, 1, true, 3.5},  // a whole turn survives the limit
    };
    for (const auto& c : cases) {
        BaseData from;
        BaseData to;
        from.skewX = c.fromSkew;
        to.skewX = c.toSkew;
        to.tweenRotate = c.tweenRotate;
        BaseData difference;
        difference.subtract(&from, &to, c.limit);
        EXPECT_NEAR(difference.skewX, c.expected, 1e-5) << c.toSkew << " " << c.limit;
    }

    // Colour follows either side. With neither side using colour, the difference has none and a
    // stays 0. Once the target uses colour, r becomes 55 minus the default r of 255, that is -200.
    BaseData plainFrom;
    BaseData plainTo;
    BaseData difference;
    difference.subtract(&plainFrom, &plainTo, false);
    EXPECT_FALSE(difference.isUseColorInfo);
    EXPECT_EQ(difference.a, 0);
    plainTo.isUseColorInfo = true;
    plainTo.r = 55;
    difference.subtract(&plainFrom, &plainTo, false);
    EXPECT_TRUE(difference.isUseColorInfo);
    EXPECT_EQ(difference.r, 55 - 255);

    // copy() keeps the target's own frameID, which stays 4, and gives it a separate easing array
    // holding the same values.
    FrameData* source = FrameData::create();
    source->frameID = 9;
    source->easingParamNumber = 2;
    source->easingParams = new float[2]{0.25f, 0.75f};
    FrameData* copy = FrameData::create();
    copy->frameID = 4;
    copy->copy(source);
    EXPECT_EQ(copy->frameID, 4);
    ASSERT_EQ(copy->easingParamNumber, 2);
    EXPECT_NE(copy->easingParams, source->easingParams);
    EXPECT_FLOAT_EQ(copy->easingParams[1], 0.75f);
    // Only the count is set to 0 here, yet the copy ends with a null array, so copy() decides by
    // easingParamNumber and not by the source pointer.
    source->easingParamNumber = 0;
    copy->copy(source);
    EXPECT_EQ(copy->easingParams, nullptr);
}

TEST_F(ArmatureRuntimeTest, TweenValuesAtChosenFrames)
{
    registerRunner();
    // The pass spans rawDuration - 1 frames of the track: frame k of 10 plays key time 0.9 k.
    const struct {
        float speed;
        int frames;
        float expectedX;
    } cases[] = {
        {1, 0, 0}, {1, 1, 9}, {1, 5, 45}, {1, 9, 81}, {2, 1, 18}, {2, 4, 72}, {0.5f, 2, 9},
    };
    // Each case builds a new armature, so no time carries over from one case to the next.
    for (const auto& c : cases) {
        Armature* armature = Armature::create("runner");
        ASSERT_NE(armature, nullptr);
        // The speed is set before play; the blend argument of 0 makes the first update tween
        // straight from the keys.
        armature->getAnimation()->setSpeedScale(c.speed);
        armature->getAnimation()->play("once", 0, 0);
        step(armature, c.frames);
        EXPECT_NEAR(boneX(armature), c.expectedX, 1e-3) << c.speed << " x " << c.frames;
    }

    // Steps longer than a second are dropped.
    Armature* armature = Armature::create("runner");
    armature->getAnimation()->play("once", 0, 0);
    // Because the 1.5 s step is dropped, the bone stays on the first key's x of 0.
    armature->update(1.5f);
    EXPECT_FLOAT_EQ(boneX(armature), 0.0f);
}

TEST_F(ArmatureRuntimeTest, KeyEasingShapesTheTween)
{
    // Frame 5 of 10 plays key time 4.5 of 10: t = 0.45 before easing.
    const struct {
        int easing;
        int paramCount;
        float expectedX;
    } cases[] = {
        {0, 0, 45.0f},
        {1, 0, static_cast<float>(100.0 * (1.0 - std::cos(0.45 * M_PI / 2)))},  // sine in
        {-1, 2, 45.0f},      // a custom curve short of its four control points eases linearly
        {10000, 0, 0.0f},    // the tween leaves its data alone
    };
    for (const auto& c : cases) {
        // Clearing the registry before each case means "eased" is rebuilt from this case's keys
        // and not from a previous registration.
        test::resetRegistry();
        FrameData* first = key(0, 0);
        first->tweenEasing = c.easing;
        if (c.paramCount > 0) {
            first->easingParamNumber = c.paramCount;
            // The array holds c.paramCount slots and gets two values; only the case with two
            // parameters reaches this line.
            first->easingParams = new float[static_cast<size_t>(c.paramCount)]{0.9f, 0.9f};
        }
        registerArmature("eased", {boneData("b")}, {movement("m", 10, false, {track("b", {first, key(10, 100)}, 10)})});
        Armature* armature = Armature::create("eased");
        armature->getAnimation()->play("m", 0, 0);
        step(armature, 5);
        EXPECT_NEAR(armature->getBone("b")->getTweenData()->x, c.expectedX, 1e-3) << c.easing;
    }
}

TEST_F(ArmatureRuntimeTest, KeysThatDoNotTweenJumpAndHiddenKeysShowWithoutBlending)
{
    // The jump key has isTween false, and the hidden key has display index -1 while its x is 50.
    FrameData* jump = key(0, 0);
    jump->isTween = false;
    FrameData* hidden = key(0, 50, -1);
    registerArmature("keys", {boneData("b")},
                     {movement("jump", 10, false, {track("b", {jump, key(10, 100)}, 10)}),
                      movement("appear", 10, false, {track("b", {hidden, key(10, 100)}, 10)})});
    Armature* armature = Armature::create("keys");
    armature->getAnimation()->play("jump", 0, 0);
    step(armature, 5);
    EXPECT_FLOAT_EQ(boneX(armature), 0.0f) << "a key that does not tween holds until the next key";

    // The same armature switches to the second movement; play replaces the running movement, and
    // the five frames counted below start from that call.
    armature->getAnimation()->play("appear", 0, 0);
    step(armature, 5);
    EXPECT_FLOAT_EQ(boneX(armature), 100.0f) << "leaving a hidden key shows the next key's state at once";
    // The tween data keeps the hidden key's display index of -1 even though x already holds the
    // next key's value.
    EXPECT_EQ(armature->getBone("b")->getTweenData()->displayIndex, -1);
}

TEST_F(ArmatureRuntimeTest, PlayOnceReportsStartThenCompleteAfterItsFrames)
{
    registerRunner();
    Armature* armature = Armature::create("runner");
    // Events are logged in arrival order together with the movement name, so the order of START
    // and COMPLETE can be checked.
    std::vector<std::pair<MovementEventType, std::string>> events;
    armature->getAnimation()->setMovementEventCallback(
        [&](Armature*, MovementEventType type, const std::string& name) { events.emplace_back(type, name); });
    armature->getAnimation()->play("once", 0, 0);
    ASSERT_EQ(events.size(), 1u) << "with no blend-in the start is reported inside play";
    EXPECT_EQ(events[0].first, MovementEventType::START);

    // Nine frames are not enough, and the tenth completes the 10-frame movement. After completion,
    // further updates send no events.
    step(armature, 9);
    EXPECT_EQ(events.size(), 1u);
    step(armature, 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, MovementEventType::COMPLETE);
    EXPECT_TRUE(armature->getAnimation()->isComplete());
    step(armature, 20);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(ArmatureRuntimeTest, LoopingPauseResumeAndStop)
{
    registerRunner();
    Armature* armature = Armature::create("runner");
    ArmatureAnimation* animation = armature->getAnimation();
    std::vector<MovementEventType> events;
    animation->setMovementEventCallback(
        [&](Armature*, MovementEventType type, const std::string&) { events.push_back(type); });
    // Twenty-five frames of the 10-frame loop pass frames 10 and 20, which gives exactly two
    // LOOP_COMPLETE events after START.
    animation->play("loop", 0, -1);
    step(armature, 25);
    EXPECT_EQ(events, (std::vector<MovementEventType>{MovementEventType::START, MovementEventType::LOOP_COMPLETE,
                                                     MovementEventType::LOOP_COMPLETE}));
    const float x = boneX(armature);

    // While paused, updates leave the pose unchanged and isPlaying reports false; after resume, a
    // single frame moves the bone again.
    animation->pause();
    step(armature, 3);
    EXPECT_FLOAT_EQ(boneX(armature), x);
    EXPECT_FALSE(animation->isPlaying());
    animation->resume();
    step(armature, 1);
    EXPECT_NE(boneX(armature), x);

    // stop() marks the animation complete and empties its tween list, so later updates neither
    // move the bone nor send events.
    animation->stop();
    EXPECT_TRUE(animation->isComplete());
    EXPECT_TRUE(animation->getTweenList().empty());
    const float stopped = boneX(armature);
    const size_t count = events.size();
    step(armature, 30);
    EXPECT_EQ(events.size(), count);
    EXPECT_FLOAT_EQ(boneX(armature), stopped);
}

TEST_F(ArmatureRuntimeTest, ListsSpeedsJumpsAndListenersThatPlayAgain)
{
    registerRunner();
    Armature* armature = Armature::create("runner");
    ArmatureAnimation* animation = armature->getAnimation();
    std::vector<std::string> log;
    // Each event is logged as the name plus a mark: "+" for start, "." for complete and "~" for
    // any other type.
    animation->setMovementEventCallback([&](Armature*, MovementEventType type, const std::string& name) {
        log.push_back(name + (type == MovementEventType::START ? "+" : type == MovementEventType::COMPLETE ? "." : "~"));
    });

    // A non-looping list plays each movement once in turn; 40 frames is more than enough for 10 +
    // 5 frames.
    animation->playWithNames({"once", "other"}, 0, false);
    step(armature, 40);
    EXPECT_EQ(log, (std::vector<std::string>{"once+", "once.", "other+", "other."}));

    log.clear();
    // A looping list restarts from its first entry: 5 frames of "other" plus 10 of "once" make 15,
    // so the 16th frame starts "other" again.
    animation->playWithNames({"other", "once"}, 0, true);
    step(armature, 16);
    EXPECT_EQ(log, (std::vector<std::string>{"other+", "other.", "once+", "once.", "other+"}));

    // A listener that starts another movement on completion gets that movement's events in order.
    log.clear();
    // play() is called from inside the COMPLETE dispatch; the log shows the new movement's START
    // arriving after that COMPLETE, not before it.
    animation->setMovementEventCallback([&](Armature*, MovementEventType type, const std::string& name) {
        log.push_back(name + (type == MovementEventType::START ? "+" : "."));
        if (type == MovementEventType::COMPLETE && name == "other") {
            animation->play("once", 0, 0);
        }
    });
    animation->play("other", 0, 0);
    step(armature, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"other+", "other.", "once+"}));

    // Speed set before play multiplies with the movement's scale.
    Armature* slow = Armature::create("runner");
    slow->getAnimation()->setSpeedScale(0.6f);
    // The processing scale is 0.6 × 2 = 1.2. This line changes the registered "once" data, which
    // every armature made later in this test shares; "jumper" below plays "loop", whose scale is
    // left alone.
    ArmatureDataManager::getInstance()->getAnimationData("runner")->getMovement("once")->scale = 2;
    slow->getAnimation()->play("once");
    EXPECT_FLOAT_EQ(slow->getAnimation()->getProcessScale(), 1.2f);

    // Jumps outside the movement are ignored; a jump inside lands on that frame.
    Armature* jumper = Armature::create("runner");
    jumper->getAnimation()->play("loop", 0, 1);
    // Frame 10 lies outside a 10-frame movement, and so does -1, so both jumps are ignored and x
    // stays 0.
    jumper->getAnimation()->gotoAndPlay(10);
    jumper->getAnimation()->gotoAndPlay(-1);
    EXPECT_FLOAT_EQ(boneX(jumper), 0.0f);
    // gotoAndPause(3) lands on key time 3, giving x = 30, and the pause then keeps that pose
    // through the later updates.
    jumper->getAnimation()->gotoAndPause(3);
    EXPECT_NEAR(boneX(jumper), 30.0f, 1e-3);
    step(jumper, 5);
    EXPECT_NEAR(boneX(jumper), 30.0f, 1e-3);
}

TEST_F(ArmatureRuntimeTest, ArmatureRemovedInsideItsListenerLivesUntilTheDispatchEnds)
{
    registerRunner();
    reef::Node* parent = reef::Node::create();
    // The parent is retained by hand so that it outlives the pool clear below; after that clear,
    // the parent's child list is the only owner of the armature.
    parent->retain();
    Armature* armature = Armature::create("runner");
    parent->addChild(armature);
    armature->getAnimation()->play("once", 0, 0);
    reef::PoolManager::getInstance()->getCurrentPool()->clear();  // only the parent holds it now

    int completions = 0;
    // Inside the COMPLETE dispatch the listener removes the armature from its parent and then
    // calls into it. The test expects the armature to stay usable until the dispatch returns.
    armature->getAnimation()->setMovementEventCallback([&](Armature* a, MovementEventType type, const std::string&) {
        if (type == MovementEventType::COMPLETE) {
            a->removeFromParent();
            a->getAnimation()->stop();  // the armature must still be alive here
            ++completions;
        }
    });
    step(armature, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    // Clearing the pool and then releasing the parent undoes the manual retain, so nothing made
    // here outlives the test.
    reef::PoolManager::getInstance()->getCurrentPool()->clear();
    parent->release();
}

TEST_F(ArmatureRuntimeTest, BoneTransformsComposeThroughTheHierarchy)
{
    BoneData* root = boneData("root");
    root->x = 10;
    root->skewX = static_cast<float>(M_PI / 2);  // a quarter turn
    root->skewY = static_cast<float>(-M_PI / 2);
    BoneData* arm = boneData("arm", "root");
    arm->x = 5;
    arm->scaleX = 2;
    // The child is registered before its parent, and the parent link is still resolved, as the
    // checks below confirm.
    registerArmature("tree", {arm, root}, {}, 0.3f);

    Armature* armature = Armature::create("tree");
    Bone* rootBone = armature->getBone("root");
    Bone* armBone = armature->getBone("arm");
    ASSERT_NE(armBone, nullptr);
    EXPECT_EQ(armBone->getParentBone(), rootBone);
    EXPECT_EQ(armature->getTopBoneList().size(), 1);

    // The arm's offset (5, 0) turned a quarter by the root, plus the root's position.
    EXPECT_NEAR(armBone->getWorldInfo()->x, 10.0f, test::kTolerance);
    EXPECT_NEAR(armBone->getWorldInfo()->y, -5.0f, test::kTolerance);
    EXPECT_NEAR(armBone->getWorldInfo()->skewX, M_PI / 2, test::kTolerance);
    EXPECT_NEAR(armBone->getNodeToArmatureTransform().m[12], 10.0f, test::kTolerance);

    // From 0.3 the set-up scale and the tween scale add (less one).
    armBone->getTweenData()->scaleX = 1.5f;
    armBone->setTransformDirty(true);
    armature->update(0);
    EXPECT_NEAR(armBone->getWorldInfo()->scaleX, 2.5f, test::kTolerance);

    // A clean child follows its dirty parent.
    rootBone->getTweenData()->x = 20;
    rootBone->setTransformDirty(true);
    armature->update(0);
    EXPECT_NEAR(rootBone->getWorldInfo()->x, 30.0f, test::kTolerance);
    EXPECT_NEAR(armBone->getWorldInfo()->x, 30.0f, test::kTolerance);

    // Turning the bone node adds to skew x and takes from skew y.
    rootBone->setRotation(90);
    rootBone->setTransformDirty(true);
    armature->update(0);
    EXPECT_NEAR(rootBone->getWorldInfo()->skewX, M_PI, test::kTolerance);
    EXPECT_NEAR(rootBone->getWorldInfo()->skewY, -M_PI, test::kTolerance);

    // Below 0.3 the tween data alone poses a bone.
    registerArmature("old", {boneData("b")}, {}, 0.1f);
    Armature* old = Armature::create("old");
    Bone* bone = old->getBone("b");
    // Under version 0.1 the set-up scale of 2 is ignored, and the world scale equals the tween
    // scale of 1.5.
    bone->getBoneData()->scaleX = 2;
    bone->getTweenData()->scaleX = 1.5f;
    bone->setTransformDirty(true);
    old->update(0);
    EXPECT_FLOAT_EQ(bone->getWorldInfo()->scaleX, 1.5f);
}

TEST_F(ArmatureRuntimeTest, MovingTheArmatureMarksItsTransformForTheBonesOnTheNextVisit)
{
    registerArmature("moved", {boneData("b")}, {}, 0.3f);
    Armature* armature = Armature::create("moved");
    // An update clears the armature's transform flag, so the checks below start from a clean flag.
    armature->update(0);
    EXPECT_FALSE(armature->getArmatureTransformDirty());

    // The visit makes the moved armature's transform, which tells the bones' next update to carry
    // the move to their displays.
    armature->setPosition(40, 25);
    // The visit is given no renderer and an identity parent transform, so the model-view
    // translation is just the armature's own position of 40.
    armature->visit(nullptr, reef::Mat4::IDENTITY, 0);
    EXPECT_TRUE(armature->getArmatureTransformDirty());
    EXPECT_EQ(armature->getModelViewTransform().m[12], 40.0f);
    armature->update(0);
    EXPECT_FALSE(armature->getArmatureTransformDirty());
}

TEST_F(ArmatureRuntimeTest, ArmatureBuildsFromRegisteredDataAndSurvivesLoops)
{
    // An empty name builds a bone-less armature named "new_armature" and registers data under that
    // name.
    Armature* empty = Armature::create("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getName(), "new_armature");
    EXPECT_TRUE(empty->getBoneDic().empty());
    EXPECT_NE(ArmatureDataManager::getInstance()->getArmatureData("new_armature"), nullptr);

    // An unknown name still yields an armature, only one without bones.
    Armature* unknown = Armature::create("nobody");
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->getBoneDic().empty());

    // Bones that are each other's parents, a bone that is its own parent, a parent that does not exist.
    registerArmature("loops", {boneData("a", "b"), boneData("b", "a"), boneData("self", "self"), boneData("lost", "x")},
                     {});
    // Every bone from the cyclic, self-parented and orphaned parent links is still built, so the
    // armature holds all four.
    Armature* loops = Armature::create("loops");
    EXPECT_EQ(loops->getBoneDic().size(), 4);

    // An armature that shows itself on one of its bones.
    BoneData* holder = boneData("holder");
    auto* display = ArmatureDisplayData::create();
    display->displayName = "mirror";
    holder->addDisplayData(display);
    registerArmature("mirror", {holder}, {});
    Armature* mirror = Armature::create("mirror");
    ASSERT_NE(mirror, nullptr);
    // Switching the bone to a display that names its own armature leaves it with no child
    // armature.
    mirror->getBone("holder")->changeDisplayWithIndex(0, false);
    EXPECT_EQ(mirror->getBone("holder")->getChildArmature(), nullptr);

    // The first key of the first movement poses the bones; a bone without a track stays hidden.
    registerArmature("posed", {boneData("b"), boneData("c")},
                     {movement("first", 10, true, {track("b", {key(0, 33)}, 10)}),
                      movement("second", 10, true, {track("c", {key(0, 44)}, 10)})});
    Armature* posed = Armature::create("posed");
    // The first key of "first" sets b's x to 33. Bone c has a track only in "second", so it stays
    // at display index -1.
    EXPECT_FLOAT_EQ(posed->getBone("b")->getTweenData()->x, 33.0f);
    EXPECT_EQ(posed->getBone("c")->getDisplayManager()->getCurrentDisplayIndex(), -1);

    // Moving a top bone to the top list again lists it twice.
    Bone* b = posed->getBone("b");
    // b is already a top bone, so moving it to the top again lists b, c and b, which makes three
    // entries.
    posed->changeBoneParent(b, "");
    EXPECT_EQ(posed->getTopBoneList().size(), 3);
    posed->removeBone(posed->getBone("c"), true);
    EXPECT_EQ(posed->getBone("c"), nullptr);
}

TEST_F(ArmatureRuntimeTest, DisplaysSwitchAndMissingFramesKeepTheirPlace)
{
    BoneData* bone = boneData("b");
    for (const char* name : {"hero/missing.png", "hero/other.png"}) {
        auto* display = SpriteDisplayData::create();
        display->displayName = name;
        bone->addDisplayData(display);
    }
    registerArmature("shown", {bone}, {});
    Armature* armature = Armature::create("shown");
    DisplayManager* displays = armature->getBone("b")->getDisplayManager();
    // Each display data added to the bone gives one decorative display; the tests expect no
    // display object for index 0.
    ASSERT_EQ(displays->getDecorativeDisplayList().size(), 2);
    EXPECT_EQ(displays->getDecorativeDisplayByIndex(0)->getDisplay(), nullptr);

    displays->changeDisplayWithIndex(1, false);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 1);
    EXPECT_EQ(displays->getDisplayRenderNode(), nullptr);
    // An index past the two displays is stored as the current index, but no render node is created
    // for it.
    displays->changeDisplayWithIndex(5, false);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 5) << "an index past the list is recorded but shows nothing new";
    // The second argument forces the change, and the forced flag is what the playback check below
    // depends on.
    displays->changeDisplayWithIndex(-1, true);
    EXPECT_TRUE(displays->isForceChangeDisplay());

    // A forced display ignores the keys.
    registerArmature("forced", {boneData("f")}, {movement("m", 10, true, {track("f", {key(0, 0, 0), key(10, 1, 0)}, 10)})});
    Armature* forced = Armature::create("forced");
    // A forced -1 survives play, so the first key's display index of 0 is not applied.
    forced->getBone("f")->changeDisplayWithIndex(-1, true);
    forced->getAnimation()->play("m");
    EXPECT_EQ(forced->getBone("f")->getDisplayManager()->getCurrentDisplayIndex(), -1);
}

TEST(ArmatureColliderTest, InactiveDetectorsKeepTheirLastVertices)
{
    // One body is built from a contour with two vertices; the checks look at the second vertex,
    // (3, 4), moved by a shift of 10 in x.
    auto* contour = ContourData::create();
    contour->addVertex(reef::Vec2(1, 2));
    contour->addVertex(reef::Vec2(3, 4));
    ColliderDetector* detector = ColliderDetector::create();
    detector->addContourData(contour);
    reef::Mat4 shift = reef::Mat4::IDENTITY;
    shift.m[12] = 10;
    detector->updateTransform(shift);
    // While the detector is inactive, updateTransform leaves the calculated vertices at (0, 0).
    EXPECT_EQ(detector->getColliderBodyList().at(0)->getCalculatedVertexList()[1], reef::Vec2(0, 0));
    detector->setActive(true);
    // Once active, the shift is applied: (3 + 10, 4) gives (13, 4).
    detector->updateTransform(shift);
    EXPECT_EQ(detector->getColliderBodyList().at(0)->getCalculatedVertexList()[1], reef::Vec2(13, 4));
    detector->setActive(false);
    // After the detector goes inactive again, a new shift of 50 is ignored and the last calculated
    // vertices are kept.
    shift.m[12] = 50;
    detector->updateTransform(shift);
    EXPECT_EQ(detector->getColliderBodyList().at(0)->getCalculatedVertexList()[1], reef::Vec2(13, 4));
    // This test uses no fixture, so it clears the pool itself instead of relying on TearDown.
    reef::PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
