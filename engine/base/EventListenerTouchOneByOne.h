// A touch listener served touch by touch: it claims a touch in its began callback and may swallow it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/EventListener.h"

namespace reef {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccTouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using ccTouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();

    // Whether a touch this listener claims is withheld from the listeners after it.
    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    ccTouchBeganCallback onTouchBegan;
    ccTouchCallback onTouchMoved;
    ccTouchCallback onTouchEnded;
    ccTouchCallback onTouchCancelled;

    // Touches whose began this listener accepted and whose end it has not yet seen; kept by the dispatcher.
    std::vector<Touch*>& getClaimedTouches() { return _claimedTouches; }

protected:
    EventListenerTouchOneByOne() = default;
    bool init();

    std::vector<Touch*> _claimedTouches;  // not owned
    bool _needSwallow = false;
};

}  // namespace reef
