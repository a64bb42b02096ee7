// The desktop's stand-in for reopening a running app through its URL scheme: the running client
// listens on a local socket of the user's own and of its settings folder; a later launch with a URL
// and the same settings folder hands the URL over and exits. Only connections from the same user
// are taken, and a URL longer than kMaxUrlBytes is dropped.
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
    // A sender's bytes are read as they come, never waited for: a connection that has not ended
    // within this many polls (frames; 10 s at 30 per second) is dropped, and at most this many
    // connections are read at once (the oldest goes for a new one).
    static constexpr unsigned kMaxPendingPolls = 300;
    static constexpr size_t kMaxPendingSenders = 8;
    // The longest path a local socket can have (its address holds 108 bytes, the ending zero
    // included).
    static constexpr size_t kMaxSocketPathBytes = 107;

    // The socket of the clients of one settings folder: the variable's value when set (and not
    // longer than kMaxSocketPathBytes; a longer one is logged and not used), else
    // "reef2d-handoff-<16 hex digits>.sock", the digits a hash of the settings folder's path with
    // its links resolved, so that each folder has its own. It lies in $XDG_RUNTIME_DIR, or, when that
    // is no private folder of this user or the path would be too long there, in an owner-only
    // folder "/tmp/reef2d-<uid>". Empty when no safe folder exists.
    static std::string socketPath(const std::string& settingsFolder);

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
    // The URLs whose senders have finished since the last call; never waits for a sender.
    std::vector<std::string> poll();
    // Connections accepted whose URL has not ended yet.
    size_t pendingSenders() const { return _pending.size(); }
    // Stops listening and removes the socket file.
    void close();

private:
    struct Sender {
        int fd;
        std::string bytes;
        unsigned polls;
    };
    // Reads what the sender has sent so far; true once it is done with (ended, failed or too long),
    // with `url` set when it ended well.
    static bool readSender(Sender& sender, std::string& url);
    void dropSender(size_t index);

    int _fd = -1;
    std::vector<Sender> _pending;
    std::string _path;
};

}  // namespace reef
