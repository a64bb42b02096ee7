// The interval timing core and the combinators: frame times, first frames, sequences, spawns,
// repeats, time reversal and their reverses, all stepped through the director's scheduler.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdarg>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ActionMove.h"
#include "2d/ScaleTo.h"
#include "ActionTestSupport.h"

namespace reef {
namespace {

using Trace = std::vector<std::string>;

// The argument-list forms, as a variadic caller reaches them.
Sequence* sequenceFromList(FiniteTimeAction* first, ...)
{
    // Forwards the caller's arguments to the list factory; they must be FiniteTimeAction pointers
    // ending with nullptr, since that is the type the factory reads back.
    va_list further;
    va_start(further, first);
    Sequence* sequence = Sequence::createWithVariableList(first, further);
    va_end(further);
    return sequence;
}
Spawn* spawnFromList(FiniteTimeAction* first, ...)
{
    va_list further;
    va_start(further, first);
    Spawn* spawn = Spawn::createWithVariableList(first, further);
    va_end(further);
    return spawn;
}

class IntervalTest : public test::ActionFixture {
protected:
    // TraceAction writes labelled start, update and stop lines into the fixture's trace, and keeps
    // each applied time in its times member.
    test::TraceAction* traced(const std::string& label, float duration)
    {
        return test::TraceAction::create(label, duration, &trace);
    }
    CallFunc* call(const std::string& label)
    {
        return CallFunc::create([this, label] { trace.push_back(label + " called"); });
    }
};

TEST_F(IntervalTest, FirstStepAppliesTimeZeroAndFrameTimesAddUpToTheDuration)
{
    test::TraceAction* action = run(traced("a", 1.0f));
    action->retain();
    // The first tick applies time zero whatever its delta, so the ten seconds are discarded and
    // the three quarter-second ticks reach 0.75.
    tick(10.0f);  // the first frame's time is not counted
    for (int i = 0; i < 3; ++i) {
        tick(0.25f);
    }
    EXPECT_FALSE(action->isDone());
    tick(0.25f);
    EXPECT_TRUE(action->isDone());
    // Five applied times: zero from the first frame, then one per quarter-second tick up to 1.0.
    EXPECT_EQ(action->times, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(trace.back(), "a stop") << "stopped in the frame of its last step";
    // Stopping clears the target but the original target is kept.
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), node);
    action->release();
}

TEST_F(IntervalTest, StoredDurations)
{
    const struct {
        float given;
        float stored;
    } cases[] = {{0.0f, FLT_EPSILON}, {2.5f, 2.5f}, {-1.0f, -1.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(DelayTime::create(c.given)->getDuration(), c.stored) << c.given;
    }
    EXPECT_EQ(ExtraAction::create()->getDuration(), 0.0f);
}

TEST_F(IntervalTest, ZeroDurationIsDoneAfterItsSecondStep)
{
    // Following the first-frame rule, the first step applies time zero and leaves the action
    // unfinished; the second step completes it.
    DelayTime* delay = run(DelayTime::create(0.0f));
    delay->retain();
    tick(0.016f);
    EXPECT_FALSE(delay->isDone());
    tick(0.016f);
    EXPECT_TRUE(delay->isDone());
    EXPECT_EQ(delay->getTarget(), nullptr) << "stopped by the manager";
    delay->release();
}

TEST_F(IntervalTest, NormalisedTimeIsClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float dt;
        float applied;
    } cases[] = {{-0.5f, 0.0f}, {0.5f, 0.5f}, {2.0f, 1.0f}, {nan, 1.0f}};
    for (const auto& c : cases) {
        test::TraceAction* action = traced("a", 1.0f);
        action->startWithTarget(node);
        // The first step only applies time zero, so the second step's delta is the whole elapsed
        // time.
        action->step(0.0f);
        action->step(c.dt);
        EXPECT_EQ(action->times.back(), c.applied) << c.dt;
    }
}

TEST_F(IntervalTest, SequenceRunsOneAfterTheOther)
{
    run(Sequence::create(traced("a", 1.0f), traced("b", 1.0f), nullptr));
    // Half-second ticks over two one-second parts: the third tick reaches the split, finishing a
    // at 1.00 and starting b at 0.00 in the same frame, and the fifth tick finishes b.
    for (int i = 0; i < 5; ++i) {
        tick(0.5f);
    }
    EXPECT_EQ(trace, (Trace{"a start", "a update 0.00", "a update 0.50", "a update 1.00", "a stop", "b start",
                            "b update 0.00", "b update 0.50", "b update 1.00", "b stop"}));
}

TEST_F(IntervalTest, SequenceJumpingOverTheSplitEndsTheFirstActionFirst)
{
    run(Sequence::createWithTwoActions(traced("a", 1.0f), traced("b", 1.0f)));
    // This first tick applies time zero; the next tick of 1.5 seconds crosses the split, so a is
    // finished and stopped before b starts and receives 0.50.
    tick(0.1f);
    trace.clear();
    tick(1.5f);
    EXPECT_EQ(trace, (Trace{"a update 1.00", "a stop", "b start", "b update 0.50"}));
}

TEST_F(IntervalTest, SequenceOfTwoInstantActionsRunsBothOnItsFirstStep)
{
    Sequence* sequence = run(Sequence::create(call("one"), call("two"), nullptr));
    // Two zero-length parts give zero, which is stored as FLT_EPSILON.
    EXPECT_EQ(sequence->getDuration(), FLT_EPSILON);
    tick(0.016f);
    EXPECT_EQ(trace, (Trace{"one called", "two called"}));
    tick(0.016f);
    EXPECT_EQ(trace, (Trace{"one called", "two called"})) << "an instant action runs once in a sequence";
}

TEST_F(IntervalTest, SequenceFactories)
{
    test::TraceAction* a = traced("a", 1.0f);
    Sequence* single = Sequence::create(a, nullptr);
    ASSERT_NE(single, nullptr);
    // A single action is paired with an empty one, so the duration stays the action's own.
    EXPECT_EQ(single->getDuration(), 1.0f) << "paired with an empty action";

    Sequence* three = Sequence::create(traced("a", 1.0f), traced("b", 2.0f), traced("c", 0.5f), nullptr);
    ASSERT_NE(three, nullptr);
    // The durations add up: 1 + 2 + 0.5 = 3.5.
    EXPECT_EQ(three->getDuration(), 3.5f);
    run(three);
    tick(0.0f);
    // One tick to the end: a already had time zero from the first frame, while b and c each start
    // and receive only 1.00.
    tick(3.5f);
    EXPECT_EQ(trace, (Trace{"a start", "a update 0.00", "a update 1.00", "a stop", "b start", "b update 1.00",
                            "b stop", "c start", "c update 1.00", "c stop"}));

    // Passed through "..." as the type they are read back as.
    FiniteTimeAction* first = a;
    // Declared as FiniteTimeAction pointers because that is the type read back through the
    // argument list.
    FiniteTimeAction* b = traced("b", 2.0f);
    FiniteTimeAction* c = traced("c", 0.5f);
    EXPECT_EQ(sequenceFromList(first, b, c, nullptr)->getDuration(), 3.5f);
    EXPECT_EQ(sequenceFromList(first, nullptr)->getDuration(), 1.0f);
    // A spawn lasts as long as its longest part, here 2.
    EXPECT_EQ(spawnFromList(first, b, c, nullptr)->getDuration(), 2.0f);
    // A null first action yields no sequence.
    EXPECT_EQ(sequenceFromList(nullptr, nullptr), nullptr);

    EXPECT_EQ(Sequence::create(nullptr), nullptr);
    EXPECT_EQ(Sequence::createWithTwoActions(a, nullptr), nullptr);
    // A part without a reverse leaves the whole without one (rather than a broken sequence).
    EXPECT_EQ(Sequence::create(a, ScaleTo::create(1.0f, 2.0f), nullptr)->reverse(), nullptr);
}

TEST_F(IntervalTest, SpawnPadsTheShorterActionWithADelay)
{
    // The spawn lasts as long as its longer part; at a quarter second long is at 0.25 and short at
    // 0.50, and short stops at half time while long runs on to 1.00.
    Spawn* spawn = run(Spawn::create(traced("long", 1.0f), traced("short", 0.5f), nullptr));
    EXPECT_EQ(spawn->getDuration(), 1.0f);
    for (int i = 0; i < 5; ++i) {
        tick(0.25f);
    }
    EXPECT_EQ(trace, (Trace{"long start", "long update 0.00", "short start", "short update 0.00",
                            "long update 0.25", "short update 0.50", "long update 0.50", "short update 1.00",
                            "short stop", "long update 0.75", "long update 1.00", "long stop"}));
    EXPECT_EQ(Spawn::create(traced("a", 1.0f), ScaleTo::create(1.0f, 2.0f), nullptr)->reverse(), nullptr);
}

TEST_F(IntervalTest, RepeatRunsItsActionTheGivenNumberOfTimes)
{
    Repeat* repeat = run(Repeat::create(traced("a", 1.0f), 3));
    EXPECT_EQ(repeat->getDuration(), 3.0f);
    for (int i = 0; i < 5; ++i) {
        // Three seconds in total with ticks of 0.75 give elapsed times of 0, 0.75, 1.5, 2.25 and
        // 3.
        tick(0.75f);  // normalised 0, 0.25, 0.5, 0.75, 1
    }
    // Within a repetition the inner action gets its own time, also on the frame a repetition begins.
    EXPECT_EQ(trace, (Trace{"a start", "a update 0.00", "a update 0.75",                         //
                            "a update 1.00", "a stop", "a start", "a update 0.50",              //
                            "a update 1.00", "a stop", "a start", "a update 0.25",              //
                            "a update 1.00", "a stop", "a stop"}));
}

// Each repetition restarts the sequence from its first action, so relative moves add up exactly,
// also when a repetition's first frame already lies past the sequence's split.
TEST_F(IntervalTest, RepeatedSequenceOfRelativeMovesEndsAtTheirSum)
{
    // With a frame of 1.75 a single tick crosses a sequence's split and a repetition boundary
    // together. The loop runs 8 ticks in the first case and 4 in the second, reaching 6 and 7
    // seconds, both past the repeat's end.
    for (float frame : {0.75f, 1.75f}) {
        SCOPED_TRACE(frame);
        // The previous iteration's repeat is already done, so resetting the position gives each
        // case a clean start.
        node->setPosition(0.0f, 0.0f);
        auto* steps = Sequence::create(MoveBy::create(1.0f, Vec2(10.0f, 0.0f)), MoveBy::create(1.0f, Vec2(0.0f, 5.0f)), nullptr);
        Repeat* repeat = run(Repeat::create(steps, 3));
        tick(0.0f);
        for (float t = 0.0f; t < 6.0f; t += frame) {
            tick(frame);
        }
        EXPECT_TRUE(repeat->isDone());
        // Three repetitions of (10, 0) and then (0, 5) add up to (30, 15).
        EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
        EXPECT_FLOAT_EQ(node->getPositionY(), 15.0f);
    }
}

TEST_F(IntervalTest, RepeatCompletesEveryRemainingRepetitionWhenTimeEnds)
{
    run(Repeat::create(traced("a", 1.0f), 3));
    tick(0.0f);
    trace.clear();
    // A single three-second tick after the first frame is expected to finish all three repetitions
    // in that one frame.
    tick(3.0f);
    EXPECT_EQ(trace, (Trace{"a update 1.00", "a stop", "a start", "a update 1.00", "a stop", "a start",
                            "a update 1.00", "a stop", "a stop"}));
}

TEST_F(IntervalTest, RepeatOfAnInstantActionRunsItThatManyTimes)
{
    const unsigned int counts[] = {0, 1, 3};
    for (unsigned int count : counts) {
        trace.clear();
        Repeat* repeat = run(Repeat::create(call("c"), count));
        repeat->retain();
        tick(0.016f);
        tick(0.016f);
        // A count of 0 fires nothing, yet the repeat is still done after two ticks; its clone must
        // fire the same number of times.
        EXPECT_EQ(trace, Trace(count, "c called")) << count;
        EXPECT_TRUE(repeat->isDone()) << count;
        trace.clear();
        run(repeat->clone());
        tick(0.016f);
        tick(0.016f);
        EXPECT_EQ(trace, Trace(count, "c called")) << "clone of " << count;
        repeat->release();
    }
}

TEST_F(IntervalTest, RepeatForeverCarriesTheOvershootModuloTheDuration)
{
    RepeatForever* forever = run(RepeatForever::create(traced("a", 1.0f)));
    tick(0.0f);
    trace.clear();
    tick(2.5f);
    // 2.5 seconds finishes the current run and restarts the inner action, which receives 0.00 on
    // starting and then the 0.5 left over after removing whole durations.
    EXPECT_EQ(trace, (Trace{"a update 1.00", "a start", "a update 0.00", "a update 0.50"}));
    for (int i = 0; i < 10; ++i) {
        tick(0.3f);
    }
    EXPECT_FALSE(forever->isDone());
    // Ten more ticks later the repeat has not finished and is still attached to the node.
    EXPECT_EQ(forever->getTarget(), node) << "still running";
}

TEST_F(IntervalTest, ReverseTimePlaysAMoveFromItsEndBackToItsStart)
{
    node->setPosition(Vec2(10, 20));
    MoveBy* move = MoveBy::create(1.0f, Vec2(100, 0));
    // A copy of the move runs, so the given move never gets a target.
    run(ReverseTime::create(move));
    EXPECT_EQ(move->getTarget(), nullptr) << "a copy runs, not the given action";
    // Starting from x 10, the first frame maps time zero to the move's end at 110, half time gives
    // 60, and the end is back at 10.
    const float expectedX[] = {110, 60, 10};
    for (float x : expectedX) {
        tick(0.5f);
        EXPECT_FLOAT_EQ(node->getPositionX(), x);
    }
}

TEST_F(IntervalTest, ReversesOfTheCombinators)
{
    // Each reverse runs the reverses of its parts; a reversed time reversal is a copy of the original.
    const struct {
        const char* name;
        FiniteTimeAction* reversed;
        Trace starts;
    } cases[] = {
        {"sequence", Sequence::create(traced("a", 1), traced("b", 1), nullptr)->reverse(), {"b' start", "a' start"}},
        {"spawn", Spawn::create(traced("a", 1), traced("b", 1), nullptr)->reverse(), {"a' start", "b' start"}},
        {"repeat", Repeat::create(traced("a", 1), 2)->reverse(), {"a' start", "a' start"}},
        {"forever", RepeatForever::create(traced("a", 1))->reverse(), {"a' start", "a' start", "a' start"}},
        {"reverse time", ReverseTime::create(traced("a", 1))->reverse(), {"a start"}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.reversed, nullptr) << c.name;
        trace.clear();
        // The forever case never ends, so the previous case's action is removed before the next
        // one runs.
        node->stopAllActions();
        run(c.reversed);
        for (int i = 0; i < 4; ++i) {
            tick(0.75f);
        }
        Trace starts;
        for (const std::string& line : trace) {
            // Only start lines are compared, so the order in which parts begin is checked
            // independently of update timing.
            if (line.find(" start") != std::string::npos) {
                starts.push_back(line);
            }
        }
        EXPECT_EQ(starts, c.starts) << c.name;
    }
    // A delay's reverse keeps its duration, and ExtraAction's reverse keeps its class.
    EXPECT_EQ(DelayTime::create(2.0f)->reverse()->getDuration(), 2.0f);
    EXPECT_NE(dynamic_cast<ExtraAction*>(ExtraAction::create()->reverse()), nullptr);
}

TEST_F(IntervalTest, ClonesAreIndependent)
{
    Sequence* original = Sequence::create(traced("a", 1), traced("b", 1), nullptr);
    Sequence* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->getDuration(), original->getDuration());
    run(copy);
    tick(0.0f);
    // Running the copy leaves the original without a target.
    EXPECT_EQ(original->getTarget(), nullptr);
    EXPECT_EQ(copy->getTarget(), node);
}

}  // namespace
}  // namespace reef
