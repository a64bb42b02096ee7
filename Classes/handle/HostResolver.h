// Turns a server's host text into a numeric IPv4 address without holding up a frame: a dotted-quad
// text is answered at once, a host name is looked up on a worker thread and its answer collected
// by polling from the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace reef {

class HostResolver {
public:
    enum class Status {
        Idle,      // nothing asked, or the last answer was collected or cancelled
        Pending,   // a look-up is running
        Resolved,  // the address is ready
        Failed,    // the host has no IPv4 address
    };

    // The blocking look-up that runs on the worker: the host's first IPv4 address as dotted-quad
    // text, or false. The system's resolver unless a test installs another (null restores it).
    using Lookup = std::function<bool(const std::string& host, std::string& address)>;
    static void setLookup(Lookup lookup);

    HostResolver() = default;
    ~HostResolver();
    HostResolver(const HostResolver&) = delete;
    HostResolver& operator=(const HostResolver&) = delete;

    // Starts resolving `host`, forgetting any look-up still running. A numeric IPv4 text is Resolved
    // at once and an empty text Failed at once; anything else is Pending until the worker answers.
    void start(const std::string& host);
    // Forgets the running look-up; its answer, when it comes, is dropped.
    void cancel();
    // Where the look-up stands; `address` is set once it is Resolved.
    Status poll(std::string* address = nullptr);
    const std::string& host() const { return _host; }

private:
    struct Job;

    std::shared_ptr<Job> _job;
    std::string _host;
    Status _status = Status::Idle;
    std::string _address;
};

}  // namespace reef
