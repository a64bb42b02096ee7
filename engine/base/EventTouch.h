// A batch of touches that share one phase (began, moved, ended or cancelled).
#pragma once

#include <vector>

#include "base/Event.h"

namespace reef {

class Touch;

class EventTouch : public Event {
public:
    // The most fingers the platform reports at once.
    static constexpr int MAX_TOUCHES = 15;

    enum class EventCode {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch();

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }
    // The touches are not owned; the producer keeps them alive for the dispatch.
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

}  // namespace reef
