// The base of every event handed to the event dispatcher: its kind, the stop flag and the node being served.
#pragma once

#include "base/Ref.h"

namespace reef {

class Node;

class Event : public Ref {
public:
    enum class Type {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type);
    ~Event() override;

    Type getType() const { return _type; }

    // A listener that stops the event ends the dispatch after its own call.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }
    // Cleared by producers that send one event object again and again (the director's frame events).
    void setStopped(bool stopped) { _isStopped = stopped; }

    // The node of the listener being called; written by the dispatcher before each call.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

protected:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

}  // namespace reef
