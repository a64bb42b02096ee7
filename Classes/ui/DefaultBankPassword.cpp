/*
 * Reads the six-digit default bank password from the platform's secure store and turns it into the
 * fixed-size digest field. read checks the stored text, and digestField relies on that check
 * before hashing. Anything that fails is wiped, and the failure is logged only once per process.
 */
#include "ui/DefaultBankPassword.h"

#include <cstring>

#include "base/Log.h"
#include "handle/SecureZero.h"
#include "platform/linux/SecureStore.h"
#include "ui/BankPasswordDigest.h"

namespace {

// Shared by every call to read, so repeated failures log a single line.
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
    // The store may have filled the string with a value that failed the digit check, so it is
    // wiped too.
    secureZero(*password);
    if (!s_missingLogged) {
        s_missingLogged = true;
        reef::log("DefaultBankPassword: the setting is missing from the secure store or not six digits");
    }
    return false;
}

void DefaultBankPassword::digestField(uint8_t (&field)[kPasswordBytes])
{
    // Zeroed first, so a missing or malformed setting leaves the whole field zero.
    std::memset(field, 0, sizeof(field));
    std::string password;
    if (read(&password)) {
        const BankPasswordDigest digest(password);
        std::memcpy(field, digest.data(), sizeof(field));
        // The plain digits are wiped once the digest is built from them.
        secureZero(password);
    }
}
