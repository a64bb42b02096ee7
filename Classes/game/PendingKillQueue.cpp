/*
 * Keeps waiting kills in arrival order, and push evicts the oldest when the queue is full. flush,
 * called once a frame, splits the queue into entries whose fish is found and the rest. It swaps
 * the rest back in, then shows the found ones.
 */
#include "game/PendingKillQueue.h"

#include <utility>
#include <vector>

void PendingKillQueue::push(const PendingKill& kill)
{
    if (_kills.size() >= kCapacity) {
        _kills.pop_front();
    }
    _kills.push_back(kill);
}

void PendingKillQueue::flush(const FindFish& find, const ShowKill& show)
{
    if (_kills.empty()) {
        // An empty frame resets the count, so drops need consecutive non-empty frames.
        _framesWaiting = 0;
        return;
    }
    std::deque<PendingKill> waiting;
    std::vector<std::pair<PendingKill, BaseFish*>> found;
    for (const PendingKill& kill : _kills) {
        // With no find callback nothing is ever found, so every entry keeps waiting.
        BaseFish* fish = find ? find(kill.fishId) : nullptr;
        if (fish != nullptr) {
            found.emplace_back(kill, fish);
        } else {
            waiting.push_back(kill);
        }
    }
    _kills.swap(waiting);
    // Shown after the queue is settled, so that showing may queue new kills safely.
    for (const auto& [kill, fish] : found) {
        if (show) {
            show(kill, fish);
        }
    }
    ++_framesWaiting;
    if (_framesWaiting >= kFramesBeforeDropping && !_kills.empty()) {
        _kills.pop_front();
    }
}
