// Runs the local world's HTTP host as a child process on an ephemeral loopback port for the tests,
// with a folder of static files and a script of replies and faults.
#pragma once

#include <string>
#include <sys/types.h>

class WorldHttpHost {
public:
    // Static files and rules are given before start().
    WorldHttpHost();
    ~WorldHttpHost();

    // Writes a file under the host's root folder (relative path, folders created).
    void addFile(const std::string& relativePath, const std::string& contents);
    // The JSON list of rules handed to the host's --script option.
    void setRules(const std::string& json) { _rules = json; }

    // Starts the host and waits, bounded, for it to report its port. False when it does not start.
    bool start();
    void stop();

    int port() const { return _port; }
    // A port on loopback with nothing listening on it, for connection failures.
    static int closedPort();
    std::string url(const std::string& path) const;

private:
    std::string _folder;
    std::string _rules = "[]";
    pid_t _pid = -1;
    int _port = 0;
};
