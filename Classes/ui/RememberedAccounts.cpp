/*
 * Keeps up to ten account-and-password pairs. Each slot's name lives in the user defaults under a
 * numbered key, and its password lives in the secure store under another. A count key is rewritten
 * after every change. A slot is free when its name is empty. Every lookup scans the stored keys,
 * so the class holds no state of its own. migrateLegacyPasswords empties the user-defaults
 * password keys.
 */
#include "ui/RememberedAccounts.h"

#include <cstdio>

#include "base/Log.h"
#include "handle/SecureZero.h"
#include "platform/UserDefault.h"
#include "platform/linux/SecureStore.h"

namespace {

}  // namespace

std::string RememberedAccounts::nameKey(int slot)
{
    // Thirty-two bytes hold either format with any int slot; slot 3 gives "List_name_3".
    char key[32];
    std::snprintf(key, sizeof(key), kNameKeyFormat, slot);
    return key;
}

std::string RememberedAccounts::passwordKey(int slot)
{
    char key[32];
    std::snprintf(key, sizeof(key), kPasswordKeyFormat, slot);
    return key;
}

void RememberedAccounts::migrateLegacyPasswords()
{
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    reef::SecureStore* store = reef::SecureStore::getInstance();
    if (!defaults || !store) {
        return;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string key = passwordKey(slot);
        std::string legacy = defaults->getStringForKey(key.c_str(), "");
        if (!legacy.empty()) {
            std::string kept;
            // A password already in the secure store is the newer one.
            if (!store->getString(key, &kept) && !store->setString(key, legacy)) {
                reef::log("RememberedAccounts: slot %d's password could not be moved to the secure store", slot);
            }
            // kept may hold the store's password from the lookup, so it is wiped along with the
            // old copy.
            secureZero(kept);
            secureZero(legacy);
        }
        // Removed whether or not it held anything: no password stays in the user defaults.
        defaults->deleteValueForKey(key.c_str());
    }
}

RememberedAccounts::RememberedAccounts()
{
    if (reef::UserDefault* defaults = reef::UserDefault::getInstance()) {
        // The count is written only when the stored one differs from the number of non-empty
        // slots.
        if (defaults->getIntegerForKey(kCountKey, 0) != count()) {
            storeCount();
        }
    }
}

std::string RememberedAccounts::nameAt(int slot) const
{
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    if (!validSlot(slot) || !defaults) {
        return std::string();
    }
    return defaults->getStringForKey(nameKey(slot).c_str(), "");
}

bool RememberedAccounts::passwordAt(int slot, std::string* password) const
{
    // Cleared first, so a false return always leaves an empty string.
    password->clear();
    reef::SecureStore* store = reef::SecureStore::getInstance();
    return validSlot(slot) && store && store->getString(passwordKey(slot), password);
}

int RememberedAccounts::findSlot(const std::string& account) const
{
    // An empty account would match every free slot, so it never matches.
    if (account.empty()) {
        return -1;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (nameAt(slot) == account) {
            return slot;
        }
    }
    return -1;
}

int RememberedAccounts::count() const
{
    int kept = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        kept += nameAt(slot).empty() ? 0 : 1;
    }
    return kept;
}

void RememberedAccounts::storeCount() const
{
    if (reef::UserDefault* defaults = reef::UserDefault::getInstance()) {
        defaults->setIntegerForKey(kCountKey, count());
    }
}

int RememberedAccounts::remember(const std::string& account, const std::string& password)
{
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    reef::SecureStore* store = reef::SecureStore::getInstance();
    if (account.empty() || !defaults || !store) {
        return -1;
    }
    int slot = findSlot(account);
    if (slot < 0) {
        // The first free slot wins; with all ten taken, slot 9 is reused and its name and password
        // are replaced.
        for (int free = 0; free < kSlotCount && slot < 0; ++free) {
            if (nameAt(free).empty()) {
                slot = free;
            }
        }
        if (slot < 0) {
            slot = kSlotCount - 1;
        }
        // The name is written only for a newly taken slot; an account already remembered keeps its
        // slot and only its password is replaced.
        defaults->setStringForKey(nameKey(slot).c_str(), account);
    }
    // A failed store is only logged; the slot, whose name may already be written, is still
    // returned.
    if (!store->setString(passwordKey(slot), password)) {
        reef::log("RememberedAccounts: slot %d's password could not be stored", slot);
    }
    storeCount();
    return slot;
}

bool RememberedAccounts::forget(const std::string& account)
{
    const int slot = findSlot(account);
    if (slot < 0) {
        return false;
    }
    if (reef::UserDefault* defaults = reef::UserDefault::getInstance()) {
        // The name is set empty rather than deleted, which makes nameAt and count treat the slot
        // as free.
        defaults->setStringForKey(nameKey(slot).c_str(), "");
    }
    if (reef::SecureStore* store = reef::SecureStore::getInstance()) {
        store->deleteString(passwordKey(slot));
    }
    storeCount();
    return true;
}
