// The desktop's stand-in for reopening a running app through its URL scheme: the running client
// listens on a per-user local socket; a later launch with a URL hands the URL over and exits. Only
// connections from the same user are taken, and a URL longer than kMaxUrlBytes is dropped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace reef {

class UrlHandoff {
public:
    // Overrides the socket's path (tests, several clients side by side).
    static constexpr const char* kSocketVariable = "REEF_HANDOFF_SOCKET";
    static constexpr size_t kMaxUrlBytes = 64 * 1024;
    // How long the receiver waits for a connected sender's bytes, in milliseconds.
    static constexpr int kReceiveTimeoutMs = 500;

    // The socket's path: the variable's value, else "reef2d-handoff.sock" in $XDG_RUNTIME_DIR, else
    // in an owner-only folder "/tmp/reef2d-<uid>". Empty when no safe folder exists.
    static std::string socketPath();

    // Hands the URL to the client listening at the path; false when none listens there.
    static bool send(const std::string& path, const std::string& url);

    UrlHandoff() = default;
    ~UrlHandoff();
    UrlHandoff(const UrlHandoff&) = delete;
    UrlHandoff& operator=(const UrlHandoff&) = delete;

    // Listens at the path, replacing a socket no one listens at any more. False when another
    // client listens there or the socket cannot be made (both logged).
    bool listen(const std::string& path);
    bool isListening() const { return _fd >= 0; }
    // The URLs handed over since the last call; returns at once when none waits.
    std::vector<std::string> poll();
    // Stops listening and removes the socket file.
    void close();

private:
    int _fd = -1;
    std::string _path;
};

}  // namespace reef
