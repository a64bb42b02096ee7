/*
 * Resolves a host to IPv4 text without blocking the caller. start answers empty and numeric hosts
 * at once; otherwise it runs the current look-up on a detached thread that writes into a shared
 * Job. poll, called again and again, copies the Job's answer once done is set and then drops the
 * Job. cancel only drops the resolver's reference, so a worker still running finishes into a Job
 * that nobody reads.
 */
#include "handle/HostResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <mutex>
#include <system_error>
#include <thread>

#include "base/Log.h"

namespace reef {

namespace {

// Only the first result entry is used; the hints limit results to IPv4 stream addresses, so
// ai_addr is a sockaddr_in.
bool systemLookup(const std::string& host, std::string& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        return false;
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* entry = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &entry->sin_addr, text, sizeof(text)) != nullptr;
    freeaddrinfo(found);
    if (ok) {
        address = text;
    }
    return ok;
}

std::mutex s_lookupMutex;
HostResolver::Lookup s_lookup;

HostResolver::Lookup currentLookup()
{
    std::lock_guard<std::mutex> lock(s_lookupMutex);
    // Copied under the lock so that setLookup on another thread cannot change it mid-copy; an
    // empty function means systemLookup.
    return s_lookup ? s_lookup : HostResolver::Lookup(systemLookup);
}

bool isDottedQuad(const std::string& text)
{
    in_addr parsed{};
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

}  // namespace

// Shared by the main thread and the worker; the worker only ever writes its answer here.
struct HostResolver::Job {
    std::mutex mutex;
    bool done = false;
    bool ok = false;
    std::string address;
};

void HostResolver::setLookup(Lookup lookup)
{
    std::lock_guard<std::mutex> lock(s_lookupMutex);
    s_lookup = std::move(lookup);
}

HostResolver::~HostResolver()
{
    cancel();
}

void HostResolver::start(const std::string& host)
{
    // Clearing status and address first means a failed start leaves no stale Resolved answer.
    cancel();
    _host = host;
    if (host.empty()) {
        _status = Status::Failed;
        return;
    }
    if (isDottedQuad(host)) {
        _address = host;
        _status = Status::Resolved;
        return;
    }
    auto job = std::make_shared<Job>();
    try {
        // The Job and the host are captured by value, so the detached thread never touches the
        // resolver, which may be destroyed first.
        std::thread([job, host, lookup = currentLookup()] {
            std::string address;
            const bool ok = lookup(host, address);
            std::lock_guard<std::mutex> lock(job->mutex);
            job->ok = ok;
            job->address = address;
            job->done = true;
        }).detach();
    } catch (const std::system_error& error) {
        log("HostResolver: no thread to look up '%s': %s", host.c_str(), error.what());
        _status = Status::Failed;
        return;
    }
    _job = job;
    _status = Status::Pending;
}

void HostResolver::cancel()
{
    _job.reset();
    _status = Status::Idle;
    _address.clear();
}

HostResolver::Status HostResolver::poll(std::string* address)
{
    if (_status == Status::Pending && _job) {
        std::lock_guard<std::mutex> lock(_job->mutex);
        if (_job->done) {
            _status = _job->ok ? Status::Resolved : Status::Failed;
            _address = _job->address;
        }
    }
    // Once the answer is collected, the Job is dropped; Resolved or Failed stays until the next
    // start or cancel.
    if (_status != Status::Pending) {
        _job.reset();
    }
    if (_status == Status::Resolved && address) {
        *address = _address;
    }
    return _status;
}

}  // namespace reef
