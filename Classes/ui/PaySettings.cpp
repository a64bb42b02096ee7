#include "ui/PaySettings.h"

#include <cstdlib>

#include "platform/UserDefault.h"
#include "platform/linux/SecureStore.h"

namespace {

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

PaySettings PaySettings::load()
{
    PaySettings settings;
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    if (defaults) {
        settings.baseUrl = defaults->getStringForKey(kBaseUrlKey, "");
        settings.appId = defaults->getStringForKey(kAppIdKey, kDefaultAppId);
        settings.debugReplyBodies = defaults->getStringForKey(kDebugReplyBodiesKey, "") == "true";
    }
    if (const char* url = std::getenv(kBaseUrlEnvironment)) {
        settings.baseUrl = url;
    }
    if (reef::SecureStore* store = reef::SecureStore::getInstance()) {
        store->getString(kSignKeyKey, &settings.signKey);
        store->getString(kRsaPrivateKeyKey, &settings.rsaPrivateKey);
    }
    return settings;
}

bool PaySettings::isAllowedBaseUrl(const std::string& url)
{
    if (startsWith(url, "https://")) {
        return url.size() > 8;
    }
    static const char* const kLoopbackHosts[] = {"http://127.0.0.1", "http://localhost", "http://[::1]"};
    for (const char* host : kLoopbackHosts) {
        if (startsWith(url, host)) {
            // The host must end there: "http://127.0.0.1.example.com" is not the loopback host.
            size_t end = std::char_traits<char>::length(host);
            return url.size() == end || url[end] == ':' || url[end] == '/';
        }
    }
    return false;
}
