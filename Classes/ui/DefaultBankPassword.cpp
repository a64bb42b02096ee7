#include "ui/DefaultBankPassword.h"

#include <cstring>

#include "base/Log.h"
#include "handle/MD5.h"
#include "handle/SecureZero.h"
#include "handle/TextEncoding.h"
#include "platform/linux/SecureStore.h"

namespace {

bool s_missingLogged = false;

bool sixDigits(const std::string& text)
{
    if (text.size() != DefaultBankPassword::kDigits) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

bool DefaultBankPassword::read(std::string* password)
{
    reef::SecureStore* store = reef::SecureStore::getInstance();
    if (store && store->getString(kKey, password) && sixDigits(*password)) {
        return true;
    }
    secureZero(*password);
    if (!s_missingLogged) {
        s_missingLogged = true;
        reef::log("DefaultBankPassword: the setting is missing from the secure store or not six digits");
    }
    return false;
}

void DefaultBankPassword::digestField(void* field, size_t fieldBytes)
{
    std::memset(field, 0, fieldBytes);
    std::string password;
    if (!read(&password)) {
        return;
    }
    MD5 md5;
    md5.update(password);
    std::string digest = md5.toString();
    utf8ToUtf16Field(digest, digest.size(), field, fieldBytes);
    secureZero(password);
    secureZero(digest);
}
