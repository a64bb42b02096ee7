// A named event: the name routes it to the listeners registered under the same name.
#pragma once

#include <string>

#include "base/Event.h"

namespace reef {

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);

    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    const std::string& getEventName() const { return _eventName; }

protected:
    void* _userData = nullptr;  // not owned
    std::string _eventName;
};

}  // namespace reef
