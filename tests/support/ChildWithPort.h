// Test helper: starts a local service (a world tool) as a child process whose first line on standard
// output ends in ":<port>", and reads that port, waiting a bounded time.
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

// Starts argv[0] with the arguments; on success *pid is the child and the result its port (> 0).
// On failure the result is 0 and no child is left running.
inline int spawnReportingPort(const std::vector<std::string>& arguments, int timeoutMs, pid_t* pid)
{
    *pid = -1;
    int fds[2];
    if (arguments.empty() || pipe(fds) != 0) {
        return 0;
    }
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    int spawned = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        *pid = -1;
        close(fds[0]);
        return 0;
    }
    std::string line;
    pollfd watch{fds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&watch, 1, timeoutMs) > 0) {
        char buffer[256];
        ssize_t got = read(fds[0], buffer, sizeof(buffer));
        if (got <= 0) {
            break;
        }
        line.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    size_t colon = line.rfind(':');
    int port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    if (port <= 0) {
        kill(*pid, SIGTERM);
        waitpid(*pid, nullptr, 0);
        *pid = -1;
        return 0;
    }
    return port;
}

}  // namespace test_support
