#include "2d/ActionManager.h"

#include <algorithm>

#include "2d/Action.h"
#include "2d/Node.h"
#include "base/Log.h"

namespace reef {

namespace {

// First room of a target's action list; it doubles when full.
constexpr size_t kInitialActionCapacity = 4;

}  // namespace

ActionManager::ActionManager() { _targets.max_load_factor(1.0f); }

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::TargetEntry* ActionManager::findEntry(Node* target) const
{
    auto found = _targets.find(target);
    return found == _targets.end() ? nullptr : found->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (action == nullptr || target == nullptr) {
        return;
    }
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        entry = new TargetEntry();
        entry->paused = paused;
        entry->target = target;
        target->retain();
        _targets.emplace(target, entry);
        entry->previous = _last;
        if (_last != nullptr) {
            _last->next = entry;
        } else {
            _first = entry;
        }
        _last = entry;
    }
    // Running one action twice on one target would step it twice per frame and start it over.
    if (std::find(entry->actions.begin(), entry->actions.end(), action) != entry->actions.end()) {
        log("ActionManager: the action is already running on this target; not added again");
        return;
    }
    if (entry->actions.capacity() == 0) {
        entry->actions.reserve(kInitialActionCapacity);
    }
    entry->actions.push_back(action);
    action->retain();
    action->startWithTarget(target);
}

void ActionManager::removeAllActions()
{
    for (TargetEntry* entry = _first; entry != nullptr;) {
        TargetEntry* next = entry->next;
        removeAllActionsFromTarget(entry->target);
        entry = next;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    if (target == nullptr) {
        return;
    }
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        return;
    }
    auto& actions = entry->actions;
    if (entry->currentAction != nullptr && !entry->currentActionSalvaged &&
        std::find(actions.begin(), actions.end(), entry->currentAction) != actions.end()) {
        // The action being stepped must outlive its own step.
        entry->currentAction->retain();
        entry->currentActionSalvaged = true;
    }
    // Taken out first, then released from the last to the first, so that a destructor sees a clean list.
    std::vector<Action*> removed;
    removed.swap(actions);
    for (auto position = removed.rbegin(); position != removed.rend(); ++position) {
        (*position)->release();
    }

    if (_currentTarget == entry) {
        _currentTargetSalvaged = true;
    } else {
        deleteHashElement(entry);
    }
}

void ActionManager::removeAction(Action* action)
{
    if (action == nullptr) {
        return;
    }
    TargetEntry* entry = findEntry(action->getOriginalTarget());
    if (entry == nullptr) {
        return;
    }
    auto position = std::find(entry->actions.begin(), entry->actions.end(), action);
    if (position != entry->actions.end()) {
        removeActionAtIndex(position - entry->actions.begin(), entry);
    }
}

void ActionManager::removeActionAtIndex(ssize_t index, TargetEntry* entry)
{
    Action* action = entry->actions[static_cast<size_t>(index)];
    if (action == entry->currentAction && !entry->currentActionSalvaged) {
        entry->currentAction->retain();
        entry->currentActionSalvaged = true;
    }
    entry->actions.erase(entry->actions.begin() + index);
    action->release();

    // Keeps the stepping loop on the action that moved into the freed place.
    if (entry->actionIndex >= index) {
        --entry->actionIndex;
    }

    if (entry->actions.empty()) {
        if (_currentTarget == entry) {
            _currentTargetSalvaged = true;
        } else {
            deleteHashElement(entry);
        }
    }
}

void ActionManager::deleteHashElement(TargetEntry* entry)
{
    // Unlinked before anything is released, so that destructors never reach a dying entry.
    _targets.erase(entry->target);
    if (entry->previous != nullptr) {
        entry->previous->next = entry->next;
    } else {
        _first = entry->next;
    }
    if (entry->next != nullptr) {
        entry->next->previous = entry->previous;
    } else {
        _last = entry->previous;
    }
    std::vector<Action*> remaining;
    remaining.swap(entry->actions);
    Node* target = entry->target;
    delete entry;
    for (Action* action : remaining) {
        action->release();
    }
    target->release();
}

void ActionManager::pauseTarget(Node* target)
{
    TargetEntry* entry = findEntry(target);
    if (entry != nullptr) {
        entry->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target)
{
    TargetEntry* entry = findEntry(target);
    if (entry != nullptr) {
        entry->paused = false;
    }
}

void ActionManager::update(float dt)
{
    for (TargetEntry* entry = _first; entry != nullptr;) {
        _currentTarget = entry;
        _currentTargetSalvaged = false;

        if (!entry->paused) {
            // The count is read again before every action: steps may add or remove actions.
            for (entry->actionIndex = 0; entry->actionIndex < static_cast<ssize_t>(entry->actions.size());
                 ++entry->actionIndex) {
                entry->currentAction = entry->actions[static_cast<size_t>(entry->actionIndex)];
                if (entry->currentAction == nullptr) {
                    continue;
                }
                entry->currentActionSalvaged = false;
                entry->currentAction->step(dt);

                if (entry->currentActionSalvaged) {
                    // Removed during its own step: drop the reference taken to keep it alive.
                    entry->currentAction->release();
                } else if (entry->currentAction->isDone()) {
                    // Held across stop(), which may itself remove actions of this target.
                    Action* finished = entry->currentAction;
                    finished->retain();
                    entry->currentAction = nullptr;
                    finished->stop();
                    removeAction(finished);
                    finished->release();
                }
                entry->currentAction = nullptr;
            }
        }

        // Read after the stepping, so that entries removed meanwhile are not visited.
        TargetEntry* next = entry->next;
        if (_currentTargetSalvaged && entry->actions.empty()) {
            deleteHashElement(entry);
        }
        entry = next;
    }
    _currentTarget = nullptr;
}

}  // namespace reef
