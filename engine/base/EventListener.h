// The receiving end of events: callbacks plus the bookkeeping the dispatcher orders, pauses and removes by.
#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"

namespace reef {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        CUSTOM = 8,
    };

    using ListenerID = std::string;

    ~EventListener() override;

    // Whether the listener has what it needs to be registered; the base answers whether onEvent is set.
    virtual bool checkAvailable() = 0;
    // A new autoreleased, unregistered listener of the same kind with copies of the callbacks.
    virtual EventListener* clone() = 0;

    // The one switch meant for users: a disabled listener is skipped.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // The rest is the dispatcher's bookkeeping.
    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    bool isRegistered() const { return _isRegistered; }
    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }
    // 0 orders the listener by its node in the scene graph; any other value is a fixed priority.
    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    int getFixedPriority() const { return _fixedPriority; }
    void setAssociatedNode(Node* node) { _node = node; }
    Node* getAssociatedNode() const { return _node; }

    // What the general dispatch path calls; empty for the two touch kinds.
    const std::function<void(Event*)>& getOnEvent() const { return _onEvent; }

protected:
    EventListener();

    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    std::function<void(Event*)> _onEvent;
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;  // not owned
    bool _paused = true;
    bool _isEnabled = true;
};

}  // namespace reef
