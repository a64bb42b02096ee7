// The user's preferred language on Linux, read from the environment the way the C library does:
// LANGUAGE (its first entry), then LC_ALL, LC_MESSAGES and LANG.
#pragma once

#include <string>

namespace reef {

class SystemLocale {
public:
    // The first preferred locale identifier, such as "zh_CN.UTF-8"; "en" when none is set or the
    // locale is the C library's default ("C" or "POSIX").
    static std::string preferredLocaleIdentifier();
    // The language part of a locale identifier: everything before the first '_', '-', '.' or '@'.
    static std::string languageCode(const std::string& localeIdentifier);
};

}  // namespace reef
