/*
 * Keeps a list of observer, name and handler registrations under a mutex. Posting copies the
 * matching handlers while holding the lock and runs them after releasing it.
 */
#include "audio/linux/NotificationCenter.h"

#include <algorithm>

namespace audio {
namespace standin {

NotificationCenter* NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return &center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, const Handler& handler)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Registrations are not checked for duplicates, so an observer added twice under one name is
    // called twice per post.
    _registrations.push_back({observer, name, handler});
}

void NotificationCenter::removeObserver(const void* observer)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Drops the observer's registrations for every name at once.
    _registrations.erase(std::remove_if(_registrations.begin(), _registrations.end(),
                                        [observer](const Registration& r) { return r.observer == observer; }),
                         _registrations.end());
}

void NotificationCenter::postNotification(const std::string& name)
{
    std::vector<Handler> handlers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const Registration& r : _registrations) {
            if (r.name == name) {
                handlers.push_back(r.handler);
            }
        }
    }
    // Called outside the lock so that a handler may post or change registrations.
    for (const Handler& handler : handlers) {
        handler();
    }
}

}  // namespace standin
}  // namespace audio
