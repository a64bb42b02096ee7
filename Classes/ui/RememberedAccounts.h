// The login screen's ten remembered accounts: slot names and the account count in the user
// defaults, slot passwords in the platform's secure store only. Passwords that an earlier version
// left in the user defaults are moved into the secure store and removed (the login screen does so
// whenever it opens).
#pragma once

#include <string>

class RememberedAccounts {
public:
    static constexpr int kSlotCount = 10;
    // Key formats (with the slot number) and the count's key, as earlier versions wrote them.
    static constexpr const char* kNameKeyFormat = "List_name_%d";
    static constexpr const char* kPasswordKeyFormat = "List_pwd_%d";
    static constexpr const char* kCountKey = "Number";

    // Brings the count in line with the slots.
    RememberedAccounts();

    // The slot's account name; empty for a free slot or a slot outside 0..9.
    std::string nameAt(int slot) const;
    // The slot's password into *password; false (password emptied) when none is kept.
    bool passwordAt(int slot, std::string* password) const;
    // The first slot whose name equals the account byte for byte; -1 when none does.
    int findSlot(const std::string& account) const;
    // Keeps the account and its password: in its own slot when it is already remembered, else in
    // the first free slot, else in the last slot. Returns the slot used; -1 for an empty account.
    int remember(const std::string& account, const std::string& password);
    // Forgets the account's slot (name and password); false when no slot holds it.
    bool forget(const std::string& account);
    // Accounts kept (the non-empty slots); also what the count key holds.
    int count() const;

    // Moves every password still in the user defaults into the secure store (one already there is
    // kept) and deletes the user-defaults entries.
    static void migrateLegacyPasswords();

    static std::string nameKey(int slot);
    static std::string passwordKey(int slot);

private:
    static bool validSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
    void storeCount() const;
};
