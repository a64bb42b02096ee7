// Test helper: the local world (tools/world) run as a child process on free loopback ports, with its
// message log read back, and a pump that drives a scheduler until a condition holds.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Scheduler.h"

extern char** environ;

namespace handle_test {

inline std::string readTextFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) {
        ++n;
    }
    return n;
}

class WorldProcess {
public:
    static constexpr auto kStartWait = std::chrono::seconds(20);

    // Starts `python3 -m world` with these arguments (plus port, port file and log); false on failure.
    bool start(const std::vector<std::string>& arguments)
    {
        char dirTemplate[] = "/tmp/reef-world-XXXXXX";
        if (!::mkdtemp(dirTemplate)) {
            return false;
        }
        _dir = dirTemplate;
        _portFile = _dir + "/port";
        _logFile = _dir + "/world.log";
        const std::string tools = std::string(REEF_SOURCE_DIR) + "/tools";
        std::vector<std::string> args = {"/usr/bin/python3", "-m", "world", "--port", "0", "--port-file", _portFile,
                                         "--log", _logFile};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env = {"PYTHONPATH=" + tools, "PYTHONDONTWRITEBYTECODE=1"};
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "PYTHON", 6) != 0 && std::strncmp(*e, "LD_PRELOAD", 10) != 0) {
                env.emplace_back(*e);
            }
        }
        std::vector<char*> argv, envp;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        for (auto& e : env) {
            envp.push_back(e.data());
        }
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        if (::posix_spawn(&_pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
            _pid = -1;
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + kStartWait;
        while (_port == 0 && std::chrono::steady_clock::now() < deadline) {
            const std::string text = readTextFile(_portFile);
            if (!text.empty()) {
                _port = static_cast<uint16_t>(std::stoi(text));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return _port != 0;
    }

    // Stops the world (once) and returns its message log.
    std::string stop()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            int status = 0;
            ::waitpid(_pid, &status, 0);
            _pid = -1;
            _finalLog = readTextFile(_logFile);
            std::remove(_portFile.c_str());
            std::remove(_logFile.c_str());
            ::rmdir(_dir.c_str());
        }
        return _finalLog;
    }

    ~WorldProcess() { stop(); }

    std::string log() const { return _pid > 0 ? readTextFile(_logFile) : _finalLog; }
    uint16_t port() const { return _port; }

private:
    pid_t _pid = -1;
    uint16_t _port = 0;
    std::string _dir, _portFile, _logFile, _finalLog;
};

// Steps the scheduler by `step` seconds of game time per round, with a short real pause for the
// network, until `done` holds or `budget` rounds have passed. Returns whether `done` held.
inline bool pump(reef::Scheduler& scheduler, const std::function<bool()>& done, float step = 0.02f,
                 int budget = 2000)
{
    for (int round = 0; round < budget; ++round) {
        if (done()) {
            return true;
        }
        scheduler.update(step);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

}  // namespace handle_test
