// Opening a URL on Linux without a shell: every accepted URL is recorded, and only when launching is
// enabled it is handed to "xdg-open" as one argument of an argument vector. Accepted are http, https
// and the application's own scheme.
#pragma once

#include <string>
#include <vector>

namespace reef {

class UrlOpener {
public:
    // Records the URL and, when enabled, starts the desktop's opener. False for a refused scheme or a
    // launch that could not start.
    static bool open(const std::string& url);

    // Off by default: tests and headless runs only record.
    static void setLaunchEnabled(bool enabled);
    // The application's own scheme, such as the one payment results come back through; empty: none.
    static void setAppScheme(const std::string& scheme);
    // Whether the URL's scheme (compared without case) is one that may be opened.
    static bool isAllowed(const std::string& url);

    static const std::vector<std::string>& getOpenedURLs();
    static void clearOpenedURLs();
};

}  // namespace reef
