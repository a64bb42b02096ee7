// The setting "DefaultBankPassword": the bank password the client assumes an account has until the
// player changes it, six decimal digits, kept in the platform's secure store (never in the source
// or a log). Its MD5 is what the login stores as the second password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "handle/LogonMessages.h"

class DefaultBankPassword {
public:
    static constexpr const char* kKey = "DefaultBankPassword";
    static constexpr size_t kDigits = 6;

    // The setting into *password; false (password emptied, a line logged once) when it is missing
    // or not six decimal digits.
    static bool read(std::string* password);
    // The setting's digest field (its MD5 hex as UTF-16LE); zeros when the setting is missing.
    static void digestField(uint8_t (&field)[kPasswordBytes]);
};
