// RSA signatures over SHA-1 in the PKCS #1 v1.5 form (OpenSSL), with keys given as base64 text of
// their DER encoding, and the standard base64 that carries keys and signatures.
#pragma once

#include <string>

class RsaSha1 {
public:
    // Signs the bytes with a private key (PKCS #8 DER, base64 on one line). False when the key
    // cannot be read, is not RSA or fails the RSA key check, or signing fails; *signature is then
    // left empty. Never logs the key.
    static bool sign(const std::string& privateKeyBase64, const std::string& data, std::string* signature);

    // True when the signature verifies over the bytes with a public key (SubjectPublicKeyInfo DER,
    // base64). Any unreadable key or signature is false.
    static bool verify(const std::string& publicKeyBase64, const std::string& data, const std::string& signature);

    // Standard alphabet, "=" padding, no line breaks.
    static std::string base64Encode(const std::string& bytes);
    // Strict decoding of standard base64 (whitespace not allowed); false on any other text.
    static bool base64Decode(const std::string& text, std::string* bytes);
};
