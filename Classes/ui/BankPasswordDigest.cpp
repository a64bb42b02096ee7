/*
 * Hashes the password with MD5 and writes the digest's hex text into the field as UTF-16.
 */
#include "ui/BankPasswordDigest.h"

#include "handle/MD5.h"
#include "handle/SecureZero.h"
#include "handle/TextEncoding.h"

BankPasswordDigest::BankPasswordDigest(const std::string& password)
{
    MD5 md5;
    md5.update(password);
    std::string hex = md5.toString();
    utf8ToUtf16Field(hex, hex.size(), _field, sizeof(_field));
    // The plain hex copy is wiped once it has been converted.
    secureZero(hex.data(), hex.size());
}

BankPasswordDigest::~BankPasswordDigest() { secureZero(_field, sizeof(_field)); }
