// Delivers one assets manager's events to a callback; register it with the event dispatcher.
#pragma once

#include <functional>

#include "base/EventListenerCustom.h"

namespace reef {
namespace extension {

class AssetsManagerEx;
class EventAssetsManagerEx;

class EventListenerAssetsManagerEx : public EventListenerCustom {
public:
    // Autoreleased; null when initialisation fails.
    static EventListenerAssetsManagerEx* create(AssetsManagerEx* manager,
                                                const std::function<void(EventAssetsManagerEx*)>& callback);
    ~EventListenerAssetsManagerEx() override;

    bool checkAvailable() override;
    EventListenerAssetsManagerEx* clone() override;

protected:
    EventListenerAssetsManagerEx();
    bool init(const AssetsManagerEx* manager, const std::function<void(EventAssetsManagerEx*)>& callback);

    std::function<void(EventAssetsManagerEx*)> _onAssetsManagerExEvent;
    const AssetsManagerEx* _manager = nullptr;  // not owned
};

}  // namespace extension
}  // namespace reef
