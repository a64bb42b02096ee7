// A bank password as the bank messages carry it: its MD5 digest in 32 lower-case hex characters as
// UTF-16LE in a zero-filled field. The field is cleared when the digest goes out of scope.
#pragma once

#include <cstdint>
#include <string>

#include "handle/LogonMessages.h"

class BankPasswordDigest {
public:
    explicit BankPasswordDigest(const std::string& password);
    ~BankPasswordDigest();
    BankPasswordDigest(const BankPasswordDigest&) = delete;
    BankPasswordDigest& operator=(const BankPasswordDigest&) = delete;

    const uint8_t* data() const { return _field; }

private:
    uint8_t _field[kPasswordBytes] = {};
};
