// How a start-up that cannot go on ends: the reason is logged, the process exit status becomes
// kExitStatus (never 0, so that a launcher or a test sees the failure) and the engine is ended; the
// application's loop then leaves with that status.
#pragma once

#include <functional>
#include <string>

class StartupFailure {
public:
    // The exit status of a failed start-up.
    static constexpr int kExitStatus = 1;

    // Called after the reason is logged and the status recorded; by default it ends the director.
    using Handler = std::function<void(const std::string& reason)>;

    // Logs "start-up failed: <reason>", records kExitStatus and calls the handler.
    static void fail(const std::string& reason);
    // 0 until a start-up failed, then kExitStatus.
    static int exitStatus();
    // The reason of the last failure; empty when none.
    static const std::string& reason();

    // Tests replace the handler; an empty function restores the default. reset() forgets the failure.
    static void setHandler(const Handler& handler);
    static void reset();
};
