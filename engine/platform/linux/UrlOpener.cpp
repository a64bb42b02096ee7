/*
 * Holds module-wide state for opening URLs: a launch switch, the application's scheme and a record
 * of every accepted URL. open checks the scheme with isAllowed, records the URL and, when
 * launching is enabled, starts the opener through posix_spawnp. A detached thread then reaps the
 * child.
 */
#include "platform/linux/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "base/Log.h"

extern char** environ;

namespace reef {

namespace {

bool s_launchEnabled = false;
std::string s_appScheme;
std::vector<std::string> s_openedURLs;

constexpr const char* kOpenerProgram = "xdg-open";

std::string lowercase(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool launch(const std::string& url)
{
    std::string program = kOpenerProgram;
    std::string argument = url;
    // posix_spawnp takes non-const strings, so mutable copies are made. The URL stays a single
    // argument and no shell parses it.
    char* argv[] = {&program[0], &argument[0], nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, kOpenerProgram, nullptr, nullptr, argv, environ) != 0) {
        log("UrlOpener: cannot start %s", kOpenerProgram);
        return false;
    }
    // The opener returns quickly; reap it without holding up the main thread.
    std::thread([pid]() {
        int status = 0;
        // Waiting for the child keeps it from lingering as a zombie.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

bool UrlOpener::isAllowed(const std::string& url)
{
    const size_t colon = url.find(':');
    // A URL with no colon or with an empty scheme, such as ":x", is refused.
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    const std::string scheme = lowercase(url.substr(0, colon));
    if (scheme == "http" || scheme == "https") {
        return true;
    }
    return !s_appScheme.empty() && scheme == lowercase(s_appScheme);
}

bool UrlOpener::open(const std::string& url)
{
    if (!isAllowed(url)) {
        log("UrlOpener: refused to open a URL of another scheme");
        return false;
    }
    // Recorded before launching, so a URL whose launch fails stays in the list.
    s_openedURLs.push_back(url);
    return s_launchEnabled ? launch(url) : true;
}

void UrlOpener::setLaunchEnabled(bool enabled) { s_launchEnabled = enabled; }

void UrlOpener::setAppScheme(const std::string& scheme) { s_appScheme = scheme; }

const std::vector<std::string>& UrlOpener::getOpenedURLs() { return s_openedURLs; }

void UrlOpener::clearOpenedURLs() { s_openedURLs.clear(); }

}  // namespace reef
