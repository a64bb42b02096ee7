// The process-wide notification centre through which the audio classes tell each other of events
// by name ("kAudioNotice_BadAlContext", application state changes). Observers are called on the
// thread that posts.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace audio {
namespace standin {

class NotificationCenter {
public:
    using Handler = std::function<void()>;

    static NotificationCenter* defaultCenter();

    // Calls the handler for every later post of the name, until the observer is removed.
    void addObserver(const void* observer, const std::string& name, const Handler& handler);
    // Forgets every registration of the observer.
    void removeObserver(const void* observer);
    // Calls the observers of the name in order of registration, on the calling thread. Observers
    // added or removed by a handler take effect from the next post.
    void postNotification(const std::string& name);

private:
    struct Registration {
        const void* observer;
        std::string name;
        Handler handler;
    };

    std::mutex _mutex;
    std::vector<Registration> _registrations;
};

}  // namespace standin
}  // namespace audio
