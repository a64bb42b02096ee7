/*
 * Gathers the payment client's settings from the user defaults, the environment and the secure
 * store, and judges whether a base URL may be used. load takes the stored values first, lets an
 * environment variable replace the base URL, and reads the signing keys from the secure store
 * only. The two *From helpers pass stored timeouts through shared range rules. isAllowedBaseUrl
 * parses the scheme, authority, host and port by hand, and refusalOf supplies the wording when a
 * URL is turned down.
 */
#include "ui/PaySettings.h"

#include <algorithm>
#include <cstdlib>

#include "platform/UserDefault.h"
#include "platform/linux/SecureStore.h"
#include "handle/RangedSetting.h"

namespace {

bool startsWith(const std::string& text, const char* prefix)
{
    // A prefix longer than the text compares unequal, so short texts give false.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool isLoopbackHost(const std::string& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

bool allDigits(const std::string& text)
{
    // An empty text passes, so a URL with no port or an empty port is accepted.
    return text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

PaySettings PaySettings::load()
{
    PaySettings settings;
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    // Without defaults, the struct's own initial values stay.
    if (defaults) {
        settings.baseUrl = defaults->getStringForKey(kBaseUrlKey, "");
        settings.appId = defaults->getStringForKey(kAppIdKey, kDefaultAppId);
        // Only the exact text "true" turns reply-body logging on.
        settings.debugReplyBodies = defaults->getStringForKey(kDebugReplyBodiesKey, "") == "true";
        const int maxChannels = defaults->getIntegerForKey(kMaxChannelsKey, kDefaultMaxChannels);
        // Zero or a negative stored cap falls back to the default.
        settings.maxChannels = maxChannels > 0 ? maxChannels : kDefaultMaxChannels;
        const float sdkSeconds = defaults->getFloatForKey(kSdkResultTimeoutKey, kDefaultSdkResultSeconds);
        settings.sdkResultSeconds = sdkResultSecondsFrom(sdkSeconds);
        settings.unpaidGiveUpSeconds = unpaidGiveUpSecondsFrom(
            defaults->getFloatForKey(kUnpaidGiveUpKey, static_cast<float>(kDefaultUnpaidGiveUpSeconds)));
    }
    // When the environment variable is set, it wins over the stored base URL.
    if (const char* url = std::getenv(kBaseUrlEnvironment)) {
        settings.baseUrl = url;
    }
    if (reef::SecureStore* store = reef::SecureStore::getInstance()) {
        store->getString(kSignKeyKey, &settings.signKey);
        store->getString(kRsaPrivateKeyKey, &settings.rsaPrivateKey);
    }
    return settings;
}

float PaySettings::sdkResultSecondsFrom(float stored)
{
    // The check ties the two defaults together at compile time; awaitSecondsFrom then applies the
    // record's rule to the stored value.
    static_assert(kDefaultSdkResultSeconds == static_cast<float>(MoneyInFlight::kDefaultAwaitSeconds),
                  "the SDK result bound and the record's await bound are read alike");
    // The record clamps what it is given the same way: one rule for both.
    return static_cast<float>(MoneyInFlight::awaitSecondsFrom(stored));
}

double PaySettings::unpaidGiveUpSecondsFrom(double stored)
{
    // The stored value is passed with its default and bounds to RangedSetting::from.
    return RangedSetting::from(stored, kDefaultUnpaidGiveUpSeconds, kMinUnpaidGiveUpSeconds, kMaxUnpaidGiveUpSeconds);
}

bool PaySettings::isAllowedBaseUrl(const std::string& url)
{
    const bool secure = startsWith(url, "https://");
    if (!secure && !startsWith(url, "http://")) {
        return false;
    }
    // The prefix test above guarantees that "://" is found.
    const size_t authorityStart = url.find("://") + 3;
    const size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
    const std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // Whatever stands before the last "@" is a user name, never the host.
    const size_t at = authority.rfind('@');
    const std::string hostAndPort = at == std::string::npos ? authority : authority.substr(at + 1);
    // An IPv6 host is bracketed; the port follows the closing bracket.
    const size_t portColon =
        hostAndPort.compare(0, 1, "[") == 0 ? hostAndPort.find(':', hostAndPort.find(']')) : hostAndPort.find(':');
    const std::string host = hostAndPort.substr(0, portColon);
    const std::string port = portColon == std::string::npos ? std::string() : hostAndPort.substr(portColon + 1);
    if (host.empty() || !allDigits(port)) {
        return false;
    }
    return secure || (at == std::string::npos && isLoopbackHost(host));
}

const char* PaySettings::refusalOf(const std::string& url)
{
    // An empty URL is reported as unset; any other refused URL gets the https rule.
    return url.empty() ? "is not set" : "must be https (plain http only to this host)";
}
