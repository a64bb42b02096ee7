/*
 * Gives game time in milliseconds from a replaceable function, or from the steady clock when no
 * function is set.
 */
#include "game/GameClock.h"

#include <chrono>
#include <utility>

namespace {

GameClock::Source& source()
{
    static GameClock::Source current;
    return current;
}

}  // namespace

int64_t GameClock::nowMs()
{
    // An empty std::function tests false, so an empty source means the steady clock is used.
    if (source()) {
        return source()();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void GameClock::setSource(Source next)
{
    source() = std::move(next);
}
