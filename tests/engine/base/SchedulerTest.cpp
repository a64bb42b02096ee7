#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/Scheduler.h"

namespace {

using reef::REEF_REPEAT_FOREVER;
using reef::Scheduler;

// A target that records what the scheduler calls on it, in one log shared by all probes of a test.
class RecordingTarget : public reef::Ref {
public:
    RecordingTarget(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}

    void update(float delta)
    {
        deltas.push_back(delta);
        log->push_back(name);
        if (onUpdate) {
            onUpdate();
        }
    }
    void tickA(float elapsed) { fire("A", elapsed, onA); }
    void tickB(float elapsed) { fire("B", elapsed, onB); }
    void tickC(float elapsed) { fire("C", elapsed, nullptr); }

    std::string name;
    std::vector<std::string>* log;
    std::vector<float> deltas;  // what update() received
    std::vector<float> fired;   // what the timers received, all selectors together
    std::function<void()> onUpdate, onA, onB;

private:
    void fire(const char* which, float elapsed, const std::function<void()>& then)
    {
        fired.push_back(elapsed);
        log->push_back(name + "." + which);
        if (then) {
            then();
        }
    }
};

// Wraps a callback so that it acts on its first call only (a callback may not reset itself while running).
std::function<void()> once(std::function<void()> f)
{
    return [f = std::move(f), done = false]() mutable {
        if (!done) {
            done = true;
            f();
        }
    };
}

class SchedulerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        scheduler->release();
        for (RecordingTarget* p : probes) {
            p->release();
        }
    }
    RecordingTarget* probe(const std::string& name)
    {
        probes.push_back(new RecordingTarget(name, &log));
        return probes.back();
    }
    // Runs one update per delta and returns the log lines written by them.
    std::vector<std::string> frames(std::initializer_list<float> deltas)
    {
        log.clear();
        for (float d : deltas) {
            scheduler->update(d);
        }
        return log;
    }

    Scheduler* scheduler = new Scheduler();
    std::vector<RecordingTarget*> probes;
    std::vector<std::string> log;
};

const auto kTickA = REEF_SCHEDULE_SELECTOR(RecordingTarget::tickA);
const auto kTickB = REEF_SCHEDULE_SELECTOR(RecordingTarget::tickB);
const auto kTickC = REEF_SCHEDULE_SELECTOR(RecordingTarget::tickC);

TEST_F(SchedulerTest, TimerFiringTable)
{
    // Deltas are exact binary fractions so that the expected elapsed values compare exactly. The
    // first delta of each row is the update that only starts the clock.
    struct Case {
        const char* what;
        float interval;
        unsigned int repeat;
        float delay;
        std::vector<float> deltas;
        std::vector<float> fired;  // the elapsed time each firing receives
    };
    const std::vector<Case> cases = {
        {"first update only starts the clock", 1.0f, REEF_REPEAT_FOREVER, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f}, {1.0f}},
        {"a long frame fires once and drops the surplus", 0.1f, REEF_REPEAT_FOREVER, 0.0f,
         {0.0f, 1.0f, 0.0625f, 0.0625f}, {1.0f, 0.125f}},
        {"interval 0 fires on every update after the first", 0.0f, REEF_REPEAT_FOREVER, 0.0f,
         {0.5f, 0.125f, 0.25f}, {0.125f, 0.25f}},
        {"repeat 0 fires once, then is gone", 0.25f, 0, 0.0f, {0.0f, 0.25f, 0.25f, 4.0f}, {0.25f}},
        {"repeat 2 fires three times", 0.25f, 2, 0.0f, {0.0f, 0.25f, 0.25f, 0.25f, 0.25f, 4.0f},
         {0.25f, 0.25f, 0.25f}},
        {"repeat 3 at a fixed delta of half the interval fires exactly four times", 0.25f, 3, 0.0f,
         {0.0f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f},
         {0.25f, 0.25f, 0.25f, 0.25f}},
        {"the surplus past the delay carries into the interval", 1.0f, 1, 2.0f,
         {0.0f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f}, {3.0f, 2.5f}},
        {"forever after a delay keeps firing", 0.5f, REEF_REPEAT_FOREVER, 1.0f,
         {0.0f, 0.75f, 0.75f, 0.25f, 0.5f}, {1.5f, 0.75f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = new Scheduler();
        RecordingTarget target("t", &log);
        s->schedule(kTickA, &target, c.interval, c.repeat, c.delay, false);
        for (float d : c.deltas) {
            s->update(d);
        }
        EXPECT_EQ(target.fired, c.fired);
        s->release();
    }
}

TEST_F(SchedulerTest, SchedulingTheSameSelectorAgainOnlyChangesTheInterval)
{
    RecordingTarget* t = probe("t");
    scheduler->schedule(kTickA, t, 1.0f, REEF_REPEAT_FOREVER, 0.0f, false);
    // Repeat and delay of the second call are ignored: the timer stays a forever timer.
    scheduler->schedule(kTickA, t, 0.25f, 0, 5.0f, false);
    EXPECT_EQ(frames({0.0f, 0.25f, 0.25f, 0.25f}), (std::vector<std::string>{"t.A", "t.A", "t.A"}));
}

TEST_F(SchedulerTest, TimerCallbacksMayUnscheduleDuringTheWalk)
{
    // Three timers A, B, C on one target, every frame; one callback removes something.
    struct Case {
        const char* what;
        std::function<void(Scheduler*, RecordingTarget*)> onA, onB;
        std::vector<std::vector<std::string>> frames;  // logs of the frame that acts and the ones after
    };
    const std::vector<Case> cases = {
        {"A removes itself: it completes, B and C still run",
         [](Scheduler* s, RecordingTarget* t) { s->unschedule(kTickA, t); }, nullptr,
         {{"t.A", "t.B", "t.C"}, {"t.B", "t.C"}}},
        {"B removes the earlier A: C is neither skipped nor B repeated", nullptr,
         [](Scheduler* s, RecordingTarget* t) { s->unschedule(kTickA, t); },
         {{"t.A", "t.B", "t.C"}, {"t.B", "t.C"}}},
        {"A removes the later B", [](Scheduler* s, RecordingTarget* t) { s->unschedule(kTickB, t); }, nullptr,
         {{"t.A", "t.C"}, {"t.A", "t.C"}}},
        {"A removes everything of its target", [](Scheduler* s, RecordingTarget* t) { s->unscheduleAllForTarget(t); },
         nullptr, {{"t.A"}, {}}},
        {"A removes everything and schedules C again: the record survives, C's clock starts next frame",
         [](Scheduler* s, RecordingTarget* t) {
             s->unscheduleAllForTarget(t);
             s->schedule(kTickC, t, 0.0f, false);
         },
         nullptr, {{"t.A"}, {}, {"t.C"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = new Scheduler();
        RecordingTarget target("t", &log);
        for (auto sel : {kTickA, kTickB, kTickC}) {
            s->schedule(sel, &target, 0.0f, false);
        }
        s->update(0.0f);  // starts the clocks
        if (c.onA) {
            target.onA = once([&] { c.onA(s, &target); });
        }
        if (c.onB) {
            target.onB = once([&] { c.onB(s, &target); });
        }
        for (size_t i = 0; i < c.frames.size(); ++i) {
            log.clear();
            s->update(0.5f);
            EXPECT_EQ(log, c.frames[i]) << "frame " << i;
        }
        s->release();
    }
}

TEST_F(SchedulerTest, PerFrameUpdatesRunByPriorityThenTimers)
{
    RecordingTarget* timer = probe("timer");
    scheduler->schedule(kTickA, timer, 0.0f, false);
    const std::vector<std::pair<const char*, int>> registrations = {
        {"p3a", 3}, {"z1", 0}, {"m1", -1}, {"m5", -5}, {"z2", 0}, {"p3b", 3}, {"actions", Scheduler::PRIORITY_SYSTEM},
    };
    for (const auto& [name, priority] : registrations) {
        scheduler->scheduleUpdate(probe(name), priority, false);
    }
    const std::vector<std::string> order = {"actions", "m5", "m1", "z1", "z2", "p3a", "p3b"};
    EXPECT_EQ(frames({0.0f}), order);
    std::vector<std::string> withTimer = order;
    withTimer.push_back("timer.A");
    EXPECT_EQ(frames({0.0f}), withTimer);
}

TEST_F(SchedulerTest, RegisteringAgainComparesWithTheHeadOfTheList)
{
    RecordingTarget* one = probe("one");
    RecordingTarget* a = probe("a");
    RecordingTarget* b = probe("b");
    scheduler->scheduleUpdate(one, 1, false);
    scheduler->scheduleUpdate(a, 5, false);
    scheduler->scheduleUpdate(b, 5, false);
    // The head of the positive list has priority 1, so a's entry is replaced behind b.
    scheduler->scheduleUpdate(a, 5, false);
    // Same priority as the head: the entry stays, nothing is added.
    scheduler->scheduleUpdate(one, 1, false);
    EXPECT_EQ(frames({0.0f}), (std::vector<std::string>{"one", "b", "a"}));

    // During an update the entry keeps its place whatever the priority asked.
    b->onUpdate = once([&] { scheduler->scheduleUpdate(b, 9, false); });
    frames({0.0f});
    EXPECT_EQ(frames({0.0f}), (std::vector<std::string>{"one", "b", "a"}));
}

TEST_F(SchedulerTest, PerFrameCallbackUnschedulingItsOwnTarget)
{
    RecordingTarget* x = probe("x");
    RecordingTarget* y = probe("y");
    scheduler->scheduleUpdate(x, 0, false);
    scheduler->scheduleUpdate(y, 0, false);

    x->onUpdate = [&] { scheduler->unscheduleUpdate(x); };
    EXPECT_EQ(frames({0.0f}), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(frames({0.0f}), (std::vector<std::string>{"y"}));

    // Removed and registered again within one update: the entry survives in its old place.
    scheduler->scheduleUpdate(x, 0, false);  // now behind y
    x->onUpdate = nullptr;
    y->onUpdate = once([&] {
        scheduler->unscheduleUpdate(y);
        scheduler->scheduleUpdate(y, 7, false);
    });
    EXPECT_EQ(frames({0.0f}), (std::vector<std::string>{"y", "x"}));
    EXPECT_EQ(frames({0.0f}), (std::vector<std::string>{"y", "x"}));
}

TEST_F(SchedulerTest, PauseAndResumeCoverUpdatesAndTimers)
{
    RecordingTarget* t = probe("t");
    RecordingTarget* other = probe("other");
    scheduler->scheduleUpdate(t, 0, false);
    scheduler->schedule(kTickA, t, 1.0f, false);
    scheduler->scheduleUpdate(other, 0, false);
    scheduler->update(0.0f);  // starts the timer's clock
    scheduler->update(0.5f);

    scheduler->pauseTarget(t);
    EXPECT_EQ(frames({0.5f, 5.0f}), (std::vector<std::string>{"other", "other"}));

    scheduler->resumeTarget(t);
    // The timer's clock stood still while paused: half a second was on it, another half is needed.
    EXPECT_EQ(frames({0.25f, 0.25f}), (std::vector<std::string>{"t", "other", "t", "other", "t.A"}));
    EXPECT_EQ(t->fired, std::vector<float>{1.0f});

    // A target first scheduled paused stays so; later calls do not change an existing record's flag.
    RecordingTarget* late = probe("late");
    scheduler->schedule(kTickA, late, 0.0f, true);
    scheduler->schedule(kTickB, late, 0.0f, false);
    scheduler->unscheduleUpdate(t);
    scheduler->unscheduleUpdate(other);
    scheduler->unschedule(kTickA, t);
    EXPECT_TRUE(frames({0.0f, 1.0f}).empty());
    scheduler->resumeTarget(late);
    EXPECT_EQ(frames({0.0f, 1.0f}), (std::vector<std::string>{"late.A", "late.B"}));
}

TEST_F(SchedulerTest, TimeScaleMultipliesEveryDelta)
{
    RecordingTarget* t = probe("t");
    scheduler->scheduleUpdate(t, 0, false);
    scheduler->schedule(kTickA, t, 0.0f, false);
    scheduler->setTimeScale(2.0f);
    frames({0.1f, 0.1f});
    EXPECT_EQ(t->deltas, (std::vector<float>{0.1f * 2.0f, 0.1f * 2.0f}));
    EXPECT_EQ(t->fired, std::vector<float>{0.1f * 2.0f});
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsLowerUpdatesWithoutTimers)
{
    RecordingTarget* neg = probe("neg");
    RecordingTarget* zero = probe("zero");
    RecordingTarget* pos = probe("pos");
    RecordingTarget* zeroWithTimer = probe("zeroWithTimer");
    scheduler->scheduleUpdate(neg, -3, false);
    scheduler->scheduleUpdate(zero, 0, false);
    scheduler->scheduleUpdate(pos, 1, false);
    scheduler->scheduleUpdate(zeroWithTimer, 0, false);
    scheduler->schedule(kTickA, zeroWithTimer, 0.0f, false);

    scheduler->unscheduleAllWithMinPriority(1);
    EXPECT_EQ(frames({0.0f, 0.0f}), (std::vector<std::string>{"neg", "zero", "neg", "zero"}));

    // Everything, from inside an update.
    neg->onUpdate = [&] { scheduler->unscheduleAll(); };
    scheduler->schedule(kTickA, pos, 0.0f, false);
    EXPECT_EQ(frames({0.0f}), (std::vector<std::string>{"neg"}));
    EXPECT_TRUE(frames({0.0f}).empty());
}

TEST_F(SchedulerTest, FunctionsFromFourThreadsRunOnceEachAfterTheFramesWork)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;

    // Only the main thread writes the log; the workers only queue.
    std::vector<std::pair<int, int>> ran;  // (thread, sequence) or (-1, frame) for the frame's own work
    int frame = 0;
    RecordingTarget* t = probe("t");
    t->onUpdate = [&] { ran.emplace_back(-1, frame); };
    scheduler->scheduleUpdate(t, 0, false);

    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int id = 0; id < kThreads; ++id) {
        workers.emplace_back([&, id] {
            for (int seq = 0; seq < kPerThread; ++seq) {
                scheduler->performFunctionInMainThread([&ran, id, seq] { ran.emplace_back(id, seq); });
            }
            finished.fetch_add(1);
        });
    }
    // Frames run while the workers queue; one more frame after they are all done drains the rest.
    while (finished.load() < kThreads) {
        ++frame;
        scheduler->update(0.0f);
    }
    for (auto& w : workers) {
        w.join();
    }
    ++frame;
    scheduler->update(0.0f);

    std::vector<int> next(kThreads, 0);  // the sequence number each thread's next function must carry
    bool frameWorkSeen = false;
    int lastFrame = 0;
    for (const auto& [who, value] : ran) {
        if (who == -1) {
            EXPECT_EQ(value, lastFrame + 1) << "every frame's update runs once, before its functions";
            lastFrame = value;
            frameWorkSeen = true;
            continue;
        }
        ASSERT_TRUE(frameWorkSeen) << "a queued function ran before the frame's per-frame update";
        ASSERT_EQ(value, next[who]) << "thread " << who << " out of order or run twice";
        ++next[who];
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread)) << "every function ran";
    EXPECT_EQ(lastFrame, frame);
}

TEST_F(SchedulerTest, QueuedFunctionsRunAfterTimersAndRequeueingWaitsAFrame)
{
    RecordingTarget* t = probe("t");
    scheduler->schedule(kTickA, t, 0.0f, false);
    scheduler->update(0.0f);
    scheduler->performFunctionInMainThread([&] {
        log.push_back("first");
        scheduler->performFunctionInMainThread([&] { log.push_back("second"); });
    });
    EXPECT_EQ(frames({0.0f}), (std::vector<std::string>{"t.A", "first"}));
    EXPECT_EQ(frames({0.0f}), (std::vector<std::string>{"t.A", "second"}));
}

TEST(SchedulerLifetime, DestructionDropsQueuedFunctionsUncalled)
{
    bool called = false;
    auto token = std::make_shared<int>(0);
    auto* s = new Scheduler();
    s->performFunctionInMainThread([&called, token] { called = true; });
    EXPECT_EQ(token.use_count(), 2);
    s->release();
    EXPECT_FALSE(called);
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
