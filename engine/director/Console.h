// The debug console: a table of named text commands that inspect and steer the running engine and
// answer over a socket descriptor, and a hook that keeps copies of log lines for forwarding. Nothing
// in this system listens for connections; commands reach it only through its table.
#pragma once

#include <sys/select.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Macros.h"
#include "base/Ref.h"

namespace reef {

class Node;

class Console : public Ref {
public:
    struct Command {
        std::string name;
        std::string help;
        // The client's descriptor and the argument text that followed the command name.
        std::function<void(int fd, const std::string& args)> callback;
    };

    // Uploads land in this sub-folder of the writable folder, and nowhere else.
    static constexpr const char* kUploadFolder = "console-uploads/";
    // The largest file an upload may write by default, in bytes.
    static constexpr size_t kDefaultMaxUploadBytes = 16 * 1024 * 1024;
    // The longest file name an upload reads, in bytes.
    static constexpr size_t kMaxUploadNameBytes = 511;
    // The longest swipe, in pixels along its major axis (one simulated move per pixel).
    static constexpr float kMaxSwipeDistance = 16384.0f;

    // Builds the command table, takes the writable folder and starts keeping log lines when asked to.
    Console();
    ~Console() override;

    // Keeps a copy of the text when debug strings are being forwarded. Any thread may call it.
    void queueDebugString(const std::string& text);
    std::vector<std::string> getDebugStrings() const;
    bool isSendDebugStrings() const { return _sendDebugStrings; }

    const std::map<std::string, Command>& getCommands() const { return _commands; }
    // Runs the named command for the client; false when there is no such command.
    bool runCommand(int fd, const std::string& name, const std::string& args);

    const std::string& getWritablePath() const { return _writablePath; }
    // The size cap of uploads, in bytes; a larger upload is dropped and its partial file removed.
    void setMaxUploadBytes(size_t bytes) { _maxUploadBytes = bytes; }
    size_t getMaxUploadBytes() const { return _maxUploadBytes; }

private:
    void addCommand(const std::string& name, const std::string& help,
                    const std::function<void(int, const std::string&)>& callback);
    void commandExit(int fd);
    void commandTouch(int fd, const std::string& args);
    void commandUpload(int fd);
    void commandResolution(int fd, const std::string& args);

    // Stays -1: no listening socket is opened on this platform.
    [[maybe_unused]] int _listenfd = -1;
    std::vector<int> _fds;
    std::thread _thread;
    fd_set _readSet;
    bool _running = false;
    bool _endThread = false;
    std::string _writablePath;
    std::map<std::string, Command> _commands;
    std::atomic<bool> _sendDebugStrings{false};
    mutable std::mutex _debugStringsMutex;
    std::vector<std::string> _debugStrings;
    intptr_t _touchId = 0;
    size_t _maxUploadBytes = kDefaultMaxUploadBytes;
};

// Formats an answer (at most 16385 characters) and sends it without its terminator.
void consoleSendFormatted(int fd, const char* format, ...) REEF_FORMAT_PRINTF(2, 3);
// The text cut at every space; consecutive spaces give empty pieces, a trailing one none.
std::vector<std::string> splitBySpace(const std::string& text);
// True when the whole text reads as a float without leading white space.
bool isWholeFloat(const std::string& text);
// Reads byte by byte up to a newline (stored, not counted, more = false), a closed connection (0), a
// failure (-1), or count bytes (more = true).
ssize_t readSocketBytes(int fd, void* buffer, size_t count, bool* more);
void sendSceneGraphReport(int fd);
// Sends one line per node, indented by depth; returns the number of nodes sent.
int sendNodeTree(int fd, Node* node, int depth);
void sendFileUtilsReport(int fd);

}  // namespace reef
