// The engine's clock-driven dispatcher: per-frame updates by priority, timers, and the queue of
// functions that other threads hand to the main thread.
#pragma once

#include <climits>
#include <functional>
#include <mutex>
#include <vector>

#include "base/Macros.h"
#include "base/Ref.h"

namespace reef {

class Scheduler;

// Callback of a per-frame update: receives the frame's (scaled) delta in seconds.
using SchedulerFunc = std::function<void(float)>;

// A timer's repeat count meaning "until unscheduled" (one less than the largest 32-bit value).
constexpr unsigned int REEF_REPEAT_FOREVER = 0xFFFFFFFEu;

// A countdown that fires its trigger at an interval, after an optional delay, a set number of times.
class Timer : public Ref {
public:
    // Restarts the timer: the next update only starts the clock.
    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);

    // Advances the clock by the delta and fires at most once.
    void update(float delta);

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }

    // Calls whatever the timer stands for, with the accumulated elapsed time.
    virtual void trigger() = 0;
    // Removes the timer from its scheduler after its last firing.
    virtual void cancel() = 0;

protected:
    Timer() = default;

    Scheduler* _scheduler = nullptr;  // not retained: the scheduler owns its timers
    float _elapsed = -1.0f;           // seconds; -1 until the first update starts the clock
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.0f;     // seconds
    float _interval = 0.0f;  // seconds
};

// A timer that calls a member function of its target.
class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector() = default;

    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                          unsigned int repeat, float delay);

    SEL_SCHEDULE getSelector() const { return _selector; }

    void trigger() override;
    void cancel() override;

private:
    Ref* _target = nullptr;  // not retained: targets unschedule themselves in their cleanup
    SEL_SCHEDULE _selector = nullptr;
};

// Records kept by the scheduler; defined in Scheduler.cpp so that the hash-table macros stay private.
struct UpdateListEntry;
struct HashUpdateEntry;
struct HashTimerEntry;

class Scheduler : public Ref {
public:
    // Priority of the action manager's update, which runs before every other per-frame update.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    REEF_DISALLOW_COPY_AND_ASSIGN(Scheduler)

    // 1.0 by default; any other value multiplies every delta handed to updates and timers.
    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // Adds a timer for the target's selector. When that selector is already scheduled for the target,
    // only its interval changes. A new target's timers start paused when asked.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    // Same, repeating forever with no delay.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    // Removes that timer; nothing when target or selector is null or not scheduled. Safe inside the
    // timer's own callback, which completes.
    void unschedule(SEL_SCHEDULE selector, Ref* target);

    // Registers target->update(delta) as the target's per-frame update.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused)
    {
        schedulePerFrame([target](float delta) { target->update(delta); }, target, priority, paused);
    }
    // Registers a per-frame update; a target has at most one.
    void schedulePerFrame(const SchedulerFunc& callback, void* target, int priority, bool paused);
    // Removes the target's per-frame update (only marks it while an update runs).
    void unscheduleUpdate(void* target);

    // Removes all the target's timers, then its per-frame update.
    void unscheduleAllForTarget(void* target);
    // Removes every timer, and the per-frame updates with a priority of at least the minimum.
    void unscheduleAllWithMinPriority(int minPriority);
    void unscheduleAll();

    // Pauses or resumes both the target's timers and its per-frame update.
    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // Queues a function to run on the main thread at the end of the next update. Any thread may call it.
    void performFunctionInMainThread(const std::function<void()>& function);

    // One step: per-frame updates by priority, then timers, then the queued functions. Main thread only.
    void update(float delta);

private:
    void appendIn(UpdateListEntry** list, const SchedulerFunc& callback, void* target, bool paused);
    void priorityIn(UpdateListEntry** list, const SchedulerFunc& callback, void* target, int priority,
                    bool paused);
    void removeUpdateFromHash(UpdateListEntry* entry);
    void removeHashElement(HashTimerEntry* element);

    float _timeScale = 1.0f;

    UpdateListEntry* _updatesNegList = nullptr;   // priority < 0, ascending
    UpdateListEntry* _updates0List = nullptr;     // priority 0, order of registration
    UpdateListEntry* _updatesPosList = nullptr;   // priority > 0, ascending
    HashUpdateEntry* _hashForUpdates = nullptr;   // target -> per-frame record
    HashTimerEntry* _hashForTimers = nullptr;     // target -> timers, iterated in insertion order
    HashTimerEntry* _currentTarget = nullptr;     // the record whose timers are running
    bool _currentTargetSalvaged = false;          // the running record lost all its timers
    bool _updateHashLocked = false;               // lists are walked: removals only mark

    std::vector<std::function<void()>> _functionsToPerform;
    std::mutex _performMutex;  // guards _functionsToPerform
};

}  // namespace reef
