/*
 * Wraps OpenSSL's EVP calls for SHA-1 RSA signing and verifying. Each key, key context and digest
 * context is owned by a unique_ptr whose deleter frees it on every return path. Both sign and
 * verify first turn the key text into DER through the strict base64Decode, then parse it and
 * accept only RSA keys. Sign also runs the key check and wipes its DER copy.
 */
#include "ui/RsaSha1.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

#include "base/Log.h"
#include "handle/SecureZero.h"

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// Keys are small; anything longer than this is not a key of ours.
constexpr size_t kMaxKeyTextBytes = 16 * 1024;

}  // namespace

std::string RsaSha1::base64Encode(const std::string& bytes)
{
    // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
    // writes. For example, 5 bytes give 4*((5+2)/3)+1 = 9, and the resize keeps the 8 written.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

bool RsaSha1::base64Decode(const std::string& text, std::string* bytes)
{
    bytes->clear();
    // Only whole four-character groups are taken, up to twice the key text limit (32768
    // characters).
    if (text.size() % 4 != 0 || text.size() > kMaxKeyTextBytes * 2) {
        return false;
    }
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool inAlphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                          c == '/';
        // A '=' counts as padding only in the last two places. A '=' elsewhere, a character
        // outside the alphabet, or any non-'=' after a '=' fails. For 8 characters, only places 6
        // and 7 may hold '='.
        if (c == '=' && i + 2 >= text.size()) {
            ++padding;
        } else if (!inAlphabet || padding > 0) {
            return false;
        }
    }
    // Three bytes per group, the most EVP_DecodeBlock can write.
    std::string out(text.size() / 4 * 3, '\0');
    int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0 || static_cast<size_t>(written) < padding) {
        return false;
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    out.resize(static_cast<size_t>(written) - padding);
    *bytes = std::move(out);
    return true;
}

bool RsaSha1::sign(const std::string& privateKeyBase64, const std::string& data, std::string* signature)
{
    signature->clear();
    std::string der;
    if (privateKeyBase64.empty() || privateKeyBase64.size() > kMaxKeyTextBytes ||
        !base64Decode(privateKeyBase64, &der)) {
        reef::log("RsaSha1: the private key setting is empty or not base64");
        return false;
    }
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
    PkeyPtr key(d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(der.size())));
    // The parsed DER copy of the private key is wiped before any later early return.
    secureZero(&der[0], der.size());
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA")) {
        reef::log("RsaSha1: the private key setting is not an RSA private key");
        return false;
    }
    PkeyCtxPtr check(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!check || EVP_PKEY_check(check.get()) != 1) {
        reef::log("RsaSha1: the private key fails the RSA key check");
        return false;
    }
    MdCtxPtr context(EVP_MD_CTX_new());
    // The first call, with a null buffer, only reports the largest signature length; the second
    // call signs and may shorten it.
    size_t length = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1) {
        reef::log("RsaSha1: signing could not start");
        return false;
    }
    std::string out(length, '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(&out[0]), &length,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
        reef::log("RsaSha1: signing failed");
        return false;
    }
    out.resize(length);
    *signature = std::move(out);
    return true;
}

bool RsaSha1::verify(const std::string& publicKeyBase64, const std::string& data, const std::string& signature)
{
    std::string der;
    if (publicKeyBase64.size() > kMaxKeyTextBytes || !base64Decode(publicKeyBase64, &der)) {
        return false;
    }
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
    // Only SubjectPublicKeyInfo DER parses here, and a public key goes through no key check.
    PkeyPtr key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der.size())));
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA")) {
        return false;
    }
    MdCtxPtr context(EVP_MD_CTX_new());
    // A signature of the wrong length or content makes EVP_DigestVerify return something other
    // than 1, so the result is false.
    return context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}
