#include "base/Scheduler.h"

#include <uthash.h>
#include <utlist.h>

#include <utility>

#include "base/Log.h"
#include "base/RefCArray.h"

namespace reef {

namespace {
// Room reserved up front: a target rarely has more timers, a frame rarely more queued functions.
constexpr ssize_t kTimersPerTargetCapacity = 10;
constexpr size_t kQueuedFunctionsCapacity = 30;
}  // namespace

// One per-frame update in one of the three priority lists.
struct UpdateListEntry {
    UpdateListEntry* prev = nullptr;
    UpdateListEntry* next = nullptr;
    SchedulerFunc callback;
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    bool markedForDeletion = false;  // set while the lists are walked; purged at the end of the update
};

// The lookup from a target to its per-frame entry and the list that holds it.
struct HashUpdateEntry {
    UpdateListEntry** list = nullptr;
    UpdateListEntry* entry = nullptr;
    void* target = nullptr;  // key
    UT_hash_handle hh;
};

// A target's timers and the state of the walk over them during an update.
struct HashTimerEntry {
    ~HashTimerEntry()
    {
        if (timers) {
            refCArrayFree(&timers);  // releases the remaining timers
        }
    }
    ssize_t timerCount() const { return timers ? timers->count : 0; }
    Timer* timerAt(ssize_t index) const { return static_cast<Timer*>(timers->items[index]); }

    RefCArray* timers = nullptr;  // retained timers, made on the first schedule
    void* target = nullptr;  // key
    int timerIndex = 0;
    Timer* currentTimer = nullptr;
    bool currentTimerSalvaged = false;  // the running timer was removed and holds an extra reference
    bool paused = false;
    UT_hash_handle hh;
};

// --- Timer ---------------------------------------------------------------------------------------

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay)
{
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == REEF_REPEAT_FOREVER;
    _timesExecuted = 0;
}

void Timer::update(float delta)
{
    // The first update after scheduling only starts the clock.
    if (_elapsed == -1.0f) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    _elapsed += delta;

    if (_runForever && !_useDelay) {
        if (_elapsed >= _interval) {
            trigger();
            _elapsed = 0.0f;
        }
        return;
    }

    if (_useDelay) {
        // The surplus past the delay carries over into the first interval.
        if (_elapsed >= _delay) {
            trigger();
            _elapsed -= _delay;
            _timesExecuted += 1;
            _useDelay = false;
        }
    } else if (_elapsed >= _interval) {
        // The surplus past the interval is dropped: at most one firing per update.
        trigger();
        _elapsed = 0.0f;
        _timesExecuted += 1;
    }

    if (!_runForever && _timesExecuted > _repeat) {
        cancel();
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target,
                                           float seconds, unsigned int repeat, float delay)
{
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger()
{
    if (_target && _selector) {
        (_target->*_selector)(_elapsed);
    }
}

void TimerTargetSelector::cancel()
{
    _scheduler->unschedule(_selector, _target);
}

// --- Scheduler -----------------------------------------------------------------------------------

Scheduler::Scheduler()
{
    _functionsToPerform.reserve(kQueuedFunctionsCapacity);
}

Scheduler::~Scheduler()
{
    unscheduleAll();
    // Functions still queued are destroyed with the vector, never called.
}

void Scheduler::removeHashElement(HashTimerEntry* element)
{
    if (element) {
        HASH_DEL(_hashForTimers, element);
        delete element;
    }
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused)
{
    schedule(selector, target, interval, REEF_REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused)
{
    void* key = target;
    HashTimerEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &key, element);
    if (!element) {
        element = new HashTimerEntry();
        element->target = key;
        HASH_ADD_PTR(_hashForTimers, target, element);
        // Only a new record takes the paused flag; an existing one keeps its own.
        element->paused = paused;
    }

    if (!element->timers) {
        element->timers = refCArrayNew(kTimersPerTargetCapacity);
        if (!element->timers) {
            log("Scheduler::schedule: out of memory for the timers of target %p", static_cast<void*>(target));
            return;
        }
    } else {
        for (ssize_t i = 0; i < element->timerCount(); ++i) {
            auto* selectorTimer = dynamic_cast<TimerTargetSelector*>(element->timerAt(i));
            if (selectorTimer && selectorTimer->getSelector() == selector) {
                selectorTimer->setInterval(interval);
                return;
            }
        }
    }

    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    refCArrayAppendObjectWithResize(element->timers, timer);
    timer->release();  // the array holds the only reference
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target)
{
    if (!target || !selector) {
        return;
    }
    void* key = target;
    HashTimerEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &key, element);
    if (!element) {
        return;
    }

    for (ssize_t i = 0; i < element->timerCount(); ++i) {
        auto* timer = dynamic_cast<TimerTargetSelector*>(element->timerAt(i));
        if (!timer || timer->getSelector() != selector) {
            continue;
        }
        // A timer removed during its own update must outlive that call.
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            timer->retain();
            element->currentTimerSalvaged = true;
        }
        refCArrayRemoveObjectAtIndex(element->timers, i);
        // Keep the walk over the array from skipping or repeating a timer.
        if (element->timerIndex >= i) {
            element->timerIndex--;
        }
        if (element->timerCount() == 0) {
            if (_currentTarget == element) {
                _currentTargetSalvaged = true;
            } else {
                removeHashElement(element);
            }
        }
        return;
    }
}

void Scheduler::appendIn(UpdateListEntry** list, const SchedulerFunc& callback, void* target, bool paused)
{
    auto* entry = new UpdateListEntry();
    entry->callback = callback;
    entry->target = target;
    entry->paused = paused;
    DL_APPEND(*list, entry);

    auto* record = new HashUpdateEntry();
    record->target = target;
    record->list = list;
    record->entry = entry;
    HASH_ADD_PTR(_hashForUpdates, target, record);
}

void Scheduler::priorityIn(UpdateListEntry** list, const SchedulerFunc& callback, void* target, int priority,
                           bool paused)
{
    auto* entry = new UpdateListEntry();
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    // Before the first entry of strictly greater priority: equal priorities keep their order of arrival.
    UpdateListEntry* element = nullptr;
    DL_FOREACH(*list, element)
    {
        if (priority < element->priority) {
            break;
        }
    }
    if (element) {
        DL_PREPEND_ELEM(*list, element, entry);
    } else {
        DL_APPEND(*list, entry);
    }

    auto* record = new HashUpdateEntry();
    record->target = target;
    record->list = list;
    record->entry = entry;
    HASH_ADD_PTR(_hashForUpdates, target, record);
}

void Scheduler::schedulePerFrame(const SchedulerFunc& callback, void* target, int priority, bool paused)
{
    HashUpdateEntry* record = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, record);
    if (record) {
        // Compared with the head of the list that holds the entry, not with the entry itself.
        if ((*record->list)->priority == priority || _updateHashLocked) {
            record->entry->markedForDeletion = false;
            record->entry->paused = paused;
            return;
        }
        unscheduleUpdate(target);
    }

    if (priority == 0) {
        appendIn(&_updates0List, callback, target, paused);
    } else if (priority < 0) {
        priorityIn(&_updatesNegList, callback, target, priority, paused);
    } else {
        priorityIn(&_updatesPosList, callback, target, priority, paused);
    }
}

void Scheduler::removeUpdateFromHash(UpdateListEntry* entry)
{
    HashUpdateEntry* record = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &entry->target, record);
    if (record) {
        DL_DELETE(*record->list, record->entry);
        delete record->entry;
        HASH_DEL(_hashForUpdates, record);
        delete record;
    }
}

void Scheduler::unscheduleUpdate(void* target)
{
    if (!target) {
        return;
    }
    HashUpdateEntry* record = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, record);
    if (!record) {
        return;
    }
    if (_updateHashLocked) {
        record->entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(record->entry);
    }
}

void Scheduler::unscheduleAllForTarget(void* target)
{
    if (!target) {
        return;
    }
    HashTimerEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (element) {
        if (element->currentTimer && !element->currentTimerSalvaged &&
            refCArrayContainsObject(element->timers, element->currentTimer)) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        if (element->timers) {
            refCArrayRemoveAllObjects(element->timers);
        }
        if (_currentTarget == element) {
            _currentTargetSalvaged = true;
        } else {
            removeHashElement(element);
        }
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority)
{
    HashTimerEntry* element = _hashForTimers;
    while (element) {
        // Read the successor first: the record may be freed below.
        auto* next = static_cast<HashTimerEntry*>(element->hh.next);
        unscheduleAllForTarget(element->target);
        element = next;
    }

    UpdateListEntry* entry = nullptr;
    UpdateListEntry* tmp = nullptr;
    if (minPriority < 0) {
        DL_FOREACH_SAFE(_updatesNegList, entry, tmp)
        {
            if (entry->priority >= minPriority) {
                unscheduleUpdate(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(_updates0List, entry, tmp)
        {
            unscheduleUpdate(entry->target);
        }
    }
    DL_FOREACH_SAFE(_updatesPosList, entry, tmp)
    {
        if (entry->priority >= minPriority) {
            unscheduleUpdate(entry->target);
        }
    }
}

void Scheduler::unscheduleAll()
{
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
}

void Scheduler::pauseTarget(void* target)
{
    HashTimerEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (element) {
        element->paused = true;
    }
    HashUpdateEntry* record = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, record);
    if (record) {
        record->entry->paused = true;
    }
}

void Scheduler::resumeTarget(void* target)
{
    HashTimerEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (element) {
        element->paused = false;
    }
    HashUpdateEntry* record = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, record);
    if (record) {
        record->entry->paused = false;
    }
}

void Scheduler::performFunctionInMainThread(const std::function<void()>& function)
{
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(function);
}

void Scheduler::update(float delta)
{
    _updateHashLocked = true;

    if (_timeScale != 1.0f) {
        delta *= _timeScale;
    }

    // Per-frame updates, lowest priority first. Removals only mark entries, so the saved successor
    // stays valid.
    UpdateListEntry* entry = nullptr;
    UpdateListEntry* tmp = nullptr;
    for (UpdateListEntry** list : {&_updatesNegList, &_updates0List, &_updatesPosList}) {
        DL_FOREACH_SAFE(*list, entry, tmp)
        {
            if (!entry->paused && !entry->markedForDeletion) {
                entry->callback(delta);
            }
        }
    }

    // Timers, target by target in the order the targets were first scheduled.
    for (HashTimerEntry* element = _hashForTimers; element != nullptr;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;

        if (!element->paused) {
            for (element->timerIndex = 0; element->timerIndex < element->timerCount(); ++element->timerIndex) {
                element->currentTimer = element->timerAt(element->timerIndex);
                element->currentTimerSalvaged = false;

                element->currentTimer->update(delta);

                if (element->currentTimerSalvaged) {
                    // Unscheduled during its own update: drop the reference that kept it alive.
                    element->currentTimer->release();
                }
                element->currentTimer = nullptr;
            }
        }

        // The successor is read only now: the timers may have removed other records.
        auto* next = static_cast<HashTimerEntry*>(element->hh.next);
        if (_currentTargetSalvaged && element->timerCount() == 0) {
            removeHashElement(element);
        }
        element = next;
    }

    // Purge the per-frame entries removed during this update.
    for (UpdateListEntry** list : {&_updatesNegList, &_updates0List, &_updatesPosList}) {
        DL_FOREACH_SAFE(*list, entry, tmp)
        {
            if (entry->markedForDeletion) {
                removeUpdateFromHash(entry);
            }
        }
    }

    _updateHashLocked = false;
    _currentTarget = nullptr;

    // Functions from other threads: swap the queue out under the lock, run them without it, so that
    // they may queue more (those wait for the next update).
    std::vector<std::function<void()>> functions;
    functions.reserve(kQueuedFunctionsCapacity);  // becomes the queue's storage after the swap
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        functions.swap(_functionsToPerform);
    }
    for (const auto& function : functions) {
        function();
    }
}

}  // namespace reef
