/*
 * Manages a Python HTTP host child process for the tests. The constructor makes a private
 * temporary folder, and addFile and setRules fill it. start writes the rules file and spawns the
 * host; stop or the destructor ends it. The host's root, rules and log all live under that one
 * folder, which the destructor deletes after stopping the child. Files and rules must be set
 * before start, because the rules file is written only there. Before a successful start, url names
 * port 0.
 */
#include "WorldHttpHost.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ChildWithPort.h"

namespace {

// How long the host may take to report its port before the tests give up on it.
constexpr int kStartTimeoutMs = 15000;
// The host ends itself after these, so a crashed test run never leaves it behind for long.
constexpr const char* kIdleSeconds = "120";
constexpr const char* kMaxSeconds = "600";

}  // namespace

WorldHttpHost::WorldHttpHost()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the buffer must be writable; on failure
    // _folder stays empty and start returns false.
    char pattern[] = "/tmp/reef_http_host_XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
        _folder = pattern;
    }
}

WorldHttpHost::~WorldHttpHost()
{
    // The child is stopped before its folder, log included, is removed; the error_code overload
    // keeps remove_all from throwing inside a destructor.
    stop();
    if (!_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }
}

void WorldHttpHost::addFile(const std::string& relativePath, const std::string& contents)
{
    // Every file goes under "root", the folder passed to the host as --root.
    std::filesystem::path path = std::filesystem::path(_folder) / "root" / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

bool WorldHttpHost::start()
{
    if (_folder.empty()) {
        return false;
    }
    std::filesystem::create_directories(_folder + "/root");
    // The rules are rewritten at each start, and default to the empty list "[]".
    std::ofstream(_folder + "/rules.json") << _rules;

    // Port 0 lets the host choose a free port; spawnReportingPort waits up to kStartTimeoutMs for
    // it and stores the child's pid in _pid.
    std::string script = std::string(REEF_SOURCE_DIR) + "/tools/world/http_host.py";
    std::string root = _folder + "/root";
    std::string rules = _folder + "/rules.json";
    std::string log = _folder + "/host.log";
    // First line: "http_host listening on 127.0.0.1:<port>".
    _port = test_support::spawnReportingPort({"/usr/bin/python3", script, "--port", "0", "--root", root, "--script",
                                              rules, "--log", log, "--idle", kIdleSeconds, "--max-time", kMaxSeconds},
                                             kStartTimeoutMs, &_pid);
    // Zero or less from spawnReportingPort counts as a failed start.
    return _port > 0;
}

void WorldHttpHost::stop()
{
    // _pid is -1 when no child runs, so calling stop before start or twice does nothing.
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        // waitpid reaps the child so no zombie is left behind.
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }
}

std::string WorldHttpHost::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

int WorldHttpHost::closedPort()
{
    // Binding to port 0 makes the kernel choose a free loopback port and getsockname reads it
    // back; the socket closes without ever listening, so nothing accepts on that port.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}
