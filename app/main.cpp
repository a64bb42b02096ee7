// The process entry of the client: the one application object, the command line, the hand-over of
// a URL to a client that already runs, and the platform's application main.
#include <cstdio>
#include <string>

#include "AppController.h"
#include "AppDelegate.h"
#include "AppOptions.h"
#include "base/Log.h"
#include "platform/linux/LinuxPaths.h"
#include "platform/linux/SettingsFolderLock.h"
#include "platform/linux/UrlHandoff.h"

namespace {

// Constructed while the program loads; its base registers it as the shared application.
AppDelegate s_sharedApplication;

constexpr int kUsageStatus = 64;
// No view could be made, or another client runs with the same settings folder.
constexpr int kLaunchFailedStatus = 1;

// The platform's application main: the delegate launches, a launch URL is opened as the platform
// opens it after launch, and the run loop runs until the app ends.
int ApplicationMain(const AppOptions& options)
{
    AppController controller(options);
    if (!controller.didFinishLaunching()) {
        // Nothing ran: the status says whether the view or the run's options failed.
        const int status = controller.runMainLoop();
        return status != 0 ? status : kLaunchFailedStatus;
    }
    if (!options.url.empty()) {
        controller.openURL(options.url);
    }
    return controller.runMainLoop();
}

}  // namespace

int main(int argc, char** argv)
{
    AppOptions options;
    std::string error;
    if (!AppOptions::parse(argc, argv, options, error)) {
        std::fprintf(stderr, "fishclient: %s\n%s", error.c_str(), AppOptions::usage());
        return kUsageStatus;
    }
    if (options.showHelp) {
        std::fputs(AppOptions::usage(), stdout);
        return 0;
    }
    const std::string settings = reef::LinuxPaths::configDirectory();
    // The client that already runs with this settings folder takes the URL, as a desktop URL-scheme
    // handler would hand it over; a client of another folder never does.
    if (!options.url.empty()) {
        const std::string socket = reef::UrlHandoff::socketPath(settings);
        if (!socket.empty() && reef::UrlHandoff::send(socket, options.url)) {
            reef::log("fishclient: URL handed to the running client");
            return 0;
        }
    }
    // One client per settings folder: each reads the user defaults and the secure store once and
    // writes them back whole, so a second one would lose the first one's settings and pay alongside
    // it. Another client runs with a settings folder of its own (and so with a hand-off socket of its
    // own).
    reef::SettingsFolderLock lock;
    if (!lock.acquire(settings)) {
        if (lock.heldElsewhere()) {
            std::fprintf(stderr,
                         "fishclient: another client runs with the settings folder %s; one client per settings "
                         "folder. To run another, give it folders of its own, e.g. "
                         "XDG_CONFIG_HOME=/tmp/second/config XDG_DATA_HOME=/tmp/second/data fishclient "
                         "(its URL hand-off socket follows its settings folder unless %s names one)\n",
                         settings.c_str(), reef::UrlHandoff::kSocketVariable);
        } else if (lock.foundLink()) {
            std::fprintf(stderr,
                         "fishclient: %s%s in the settings folder is a link, not a file; the client never locks "
                         "through a link (remove it and start again)\n",
                         settings.c_str(), reef::SettingsFolderLock::kFileName);
        } else {
            std::fprintf(stderr, "fishclient: the settings folder %s cannot hold its lock file %s\n",
                         settings.c_str(), reef::SettingsFolderLock::kFileName);
        }
        return kLaunchFailedStatus;
    }
    return ApplicationMain(options);
}
