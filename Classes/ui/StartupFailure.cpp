/*
 * Keeps the failure in file-level statics shared by all calls: fail() records the status and
 * reason before it calls the handler, so a handler can already read them, and reset() clears both
 * but keeps any installed handler.
 */
#include "ui/StartupFailure.h"

#include "base/Log.h"
#include "director/Director.h"

namespace {

int s_exitStatus = 0;
std::string s_reason;
StartupFailure::Handler s_handler;

}  // namespace

void StartupFailure::fail(const std::string& reason)
{
    reef::log("start-up failed: %s", reason.c_str());
    s_exitStatus = kExitStatus;
    s_reason = reason;
    if (s_handler) {
        s_handler(reason);
    } else {
        reef::Director::getInstance()->end();
    }
}

int StartupFailure::exitStatus() { return s_exitStatus; }

const std::string& StartupFailure::reason() { return s_reason; }

void StartupFailure::setHandler(const Handler& handler) { s_handler = handler; }

void StartupFailure::reset()
{
    s_exitStatus = 0;
    s_reason.clear();
}
