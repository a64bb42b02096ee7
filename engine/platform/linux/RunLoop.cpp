/*
 * Runs the main thread's loop. Each pass pumps input, then fires the registered frame pacers that
 * are due, judged against one `now` taken for that pass. run repeats passes until stopped or a
 * tick limit is reached, sleeping between them. In virtual time the clock jumps to the earliest
 * pacer tick instead, and the sleep is skipped.
 */
#include "platform/linux/RunLoop.h"

#include <algorithm>
#include <thread>

#include "platform/linux/FramePacer.h"
#include "platform/linux/InputTranslator.h"

namespace reef {

namespace {
// Longest sleep between two input pumps.
constexpr int kMaxWaitMilliseconds = 10;
}  // namespace

RunLoop& RunLoop::main()
{
    static RunLoop loop;
    return loop;
}

void RunLoop::add(FramePacer* pacer)
{
    // Null pacers and pacers already listed are ignored, so each pacer fires at most once per
    // pass.
    if (pacer != nullptr && !contains(pacer)) {
        _pacers.push_back(pacer);
    }
}

void RunLoop::remove(FramePacer* pacer) { _pacers.erase(std::remove(_pacers.begin(), _pacers.end(), pacer), _pacers.end()); }

bool RunLoop::contains(const FramePacer* pacer) const
{
    return std::find(_pacers.begin(), _pacers.end(), pacer) != _pacers.end();
}

void RunLoop::setVirtualTime(bool on)
{
    // The virtual clock starts from real time only when switching on. Turning it on again while
    // already on keeps its current value.
    if (on && !_virtualTime) {
        _virtualNow = std::chrono::steady_clock::now();
    }
    _virtualTime = on;
}

std::chrono::steady_clock::time_point RunLoop::now() const
{
    return _virtualTime ? _virtualNow : std::chrono::steady_clock::now();
}

unsigned RunLoop::runOnce()
{
    InputTranslator::pumpEvents();

    unsigned fired = 0;
    if (_virtualTime && !_pacers.empty()) {
        auto next = _pacers.front()->nextTick();
        for (const FramePacer* pacer : _pacers) {
            next = std::min(next, pacer->nextTick());
        }
        // The clock jumps to the earliest due tick but never moves backwards. For example, if the
        // clock is at 100 ms and the earliest tick is at 116 ms, it becomes 116 ms, and a tick
        // already past leaves it at 100 ms.
        _virtualNow = std::max(_virtualNow, next);
    }
    const auto now = this->now();
    // A tick may add, remove or destroy pacers: walk a copy and check each one is still scheduled.
    const std::vector<FramePacer*> pacers = _pacers;
    for (FramePacer* pacer : pacers) {
        if (contains(pacer) && pacer->isDue(now)) {
            pacer->fire(now);
            ++fired;
        }
    }
    return fired;
}

unsigned RunLoop::run(unsigned maxTicks)
{
    // Clearing the flag both before and after means a stop() called outside run() has no effect on
    // the next run.
    _stopRequested = false;
    unsigned ticks = 0;
    while (!_stopRequested && (maxTicks == 0 || ticks < maxTicks)) {
        ticks += runOnce();
        // The limit counts fired ticks, not passes. No sleep follows the pass that reaches the
        // limit or asks to stop.
        if (!_stopRequested && (maxTicks == 0 || ticks < maxTicks)) {
            waitForNextTick();
        }
    }
    _stopRequested = false;
    return ticks;
}

void RunLoop::waitForNextTick() const
{
    if (_virtualTime) {
        return;
    }
    // A pacer already past due makes sleep_until return at once.
    auto until = FramePacer::Clock::now() + std::chrono::milliseconds(kMaxWaitMilliseconds);
    for (const FramePacer* pacer : _pacers) {
        until = std::min(until, pacer->nextTick());
    }
    std::this_thread::sleep_until(until);
}

}  // namespace reef
