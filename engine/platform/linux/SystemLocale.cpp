/*
 * Picks the user's locale from the first non-empty variable among LANGUAGE, LC_ALL, LC_MESSAGES
 * and LANG, falling back to "en". It also reduces a locale identifier to its language code.
 */
#include "platform/linux/SystemLocale.h"

#include <cstdlib>

namespace reef {

namespace {
constexpr const char* kDefaultLocale = "en";
}

std::string SystemLocale::preferredLocaleIdentifier()
{
    static const char* const kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string identifier(value);
        // LANGUAGE holds a colon-separated list in order of preference.
        identifier = identifier.substr(0, identifier.find(':'));
        if (identifier.empty()) {
            continue;
        }
        // "C.UTF-8" passes the "C." prefix test, so it also gives "en".
        if (identifier == "C" || identifier == "POSIX" || identifier.rfind("C.", 0) == 0) {
            return kDefaultLocale;
        }
        return identifier;
    }
    return kDefaultLocale;
}

std::string SystemLocale::languageCode(const std::string& localeIdentifier)
{
    // "zh_CN.UTF-8" gives "zh". An identifier with none of these separators is returned whole.
    return localeIdentifier.substr(0, localeIdentifier.find_first_of("_-.@"));
}

}  // namespace reef
