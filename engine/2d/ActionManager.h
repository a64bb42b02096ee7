// Keeps the running actions of every node, steps them once per frame, and stops and drops finished ones.
// Safe against actions that add or remove actions (of any node) while they are being stepped.
#pragma once

#include <sys/types.h>

#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace reef {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Appends the action to the target's list and starts it on the target. A target without an entry
    // gets one with the given paused flag; an existing entry keeps its own. An action already in the
    // target's list is not added again.
    void addAction(Action* action, Node* target, bool paused);
    // Removes every action of the target without stopping them.
    void removeAllActionsFromTarget(Node* target);
    // Removes one action (its first occurrence) without stopping it.
    void removeAction(Action* action);
    void removeAllActions();

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // The per-frame step, dt in seconds.
    void update(float dt);

private:
    struct TargetEntry {
        std::vector<Action*> actions;  // one reference held on each
        Node* target = nullptr;        // retained while the entry exists
        ssize_t actionIndex = 0;
        Action* currentAction = nullptr;
        bool currentActionSalvaged = false;
        bool paused = false;
        TargetEntry* previous = nullptr;  // order of insertion, which is the order of stepping
        TargetEntry* next = nullptr;
    };

    TargetEntry* findEntry(Node* target) const;
    void removeActionAtIndex(ssize_t index, TargetEntry* entry);
    void deleteHashElement(TargetEntry* entry);

    std::unordered_map<Node*, TargetEntry*> _targets;
    TargetEntry* _first = nullptr;
    TargetEntry* _last = nullptr;
    TargetEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

}  // namespace reef
