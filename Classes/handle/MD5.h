// MD5 message digest (RFC 1321) over bytes fed in pieces, returned as lowercase hexadecimal text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class MD5 {
public:
    MD5() { reset(); }

    // Starts a new message.
    void reset();
    // Feeds the bytes of a string (all of them, NULs included).
    void update(const std::string& text);
    void update(const void* bytes, size_t length);
    // The digest of what was fed since the reset: 32 lowercase hex characters. Feeding more after
    // this is not supported; start the next message with reset().
    std::string toString();

private:
    void transform(const uint8_t block[64]);
    void finish();

    uint32_t _state[4];
    uint32_t _count[2];  // bits fed so far, low word first
    uint8_t _buffer[64];
    uint8_t _digest[16];
    bool _finished;
};
