/*
 * Builds listeners for the custom events sent under a name derived from one assets manager,
 * passing each to a callback as an EventAssetsManagerEx. create() allocates and initialises a
 * listener and autoreleases it on success; clone() calls create() again with the same manager and
 * callback.
 */
#include "extension/EventListenerAssetsManagerEx.h"

#include <new>

#include "extension/AssetsManagerEx.h"
#include "extension/EventAssetsManagerEx.h"

namespace reef {
namespace extension {

EventListenerAssetsManagerEx::EventListenerAssetsManagerEx() = default;

EventListenerAssetsManagerEx::~EventListenerAssetsManagerEx() = default;

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::create(
    AssetsManagerEx* manager, const std::function<void(EventAssetsManagerEx*)>& callback)
{
    auto* listener = new (std::nothrow) EventListenerAssetsManagerEx();
    if (listener && listener->init(manager, callback)) {
        listener->autorelease();
        return listener;
    }
    // Reached when allocation gave null or init failed; the unfinished listener is deleted and
    // null returned.
    delete listener;
    return nullptr;
}

bool EventListenerAssetsManagerEx::init(const AssetsManagerEx* manager,
                                        const std::function<void(EventAssetsManagerEx*)>& callback)
{
    _manager = manager;
    _onAssetsManagerExEvent = callback;
    // Captures this, so the callback stored at call time is used; the cast assumes every event
    // under this name is an EventAssetsManagerEx.
    auto handler = [this](EventCustom* event) {
        if (_onAssetsManagerExEvent) {
            _onAssetsManagerExEvent(static_cast<EventAssetsManagerEx*>(event));
        }
    };
    return EventListenerCustom::init(AssetsManagerEx::eventNameFor(manager), handler);
}

bool EventListenerAssetsManagerEx::checkAvailable()
{
    // Without a manager or a callback the listener counts as unavailable.
    return EventListenerCustom::checkAvailable() && _manager != nullptr && _onAssetsManagerExEvent != nullptr;
}

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::clone()
{
    return create(const_cast<AssetsManagerEx*>(_manager), _onAssetsManagerExEvent);
}

}  // namespace extension
}  // namespace reef
