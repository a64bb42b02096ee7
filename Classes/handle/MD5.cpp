/*
 * Computes an MD5 digest of bytes fed in any number of pieces, shown as lowercase hexadecimal.
 * update() fills a 64-byte buffer and hands each full block to transform(), which mixes it into
 * four state words; a 64-bit bit count is kept across calls. toString() runs finish() once: it
 * appends the padding and the bit count through update(), writes the state out as the digest and
 * caches it until more bytes are fed.
 */
#include "handle/MD5.h"

#include <cstring>

namespace {

constexpr size_t kBlockSize = 64;
constexpr size_t kLengthOffset = 56;  // where the bit count goes in the last block

// Per-round shift amounts of RFC 1321.
constexpr uint32_t kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The sine-derived additive constants T[1..64] of RFC 1321.
constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n is always one of the kShift amounts, between 4 and 23, so neither shift reaches 32.
uint32_t rotateLeft(uint32_t x, uint32_t n)
{
    return (x << n) | (x >> (32 - n));
}

// Writes each word low byte first, four bytes per word, as the digest and the length field need.
void encodeLe32(uint8_t* out, const uint32_t* in, size_t words)
{
    for (size_t i = 0; i < words; ++i) {
        for (size_t b = 0; b < 4; ++b) {
            out[4 * i + b] = static_cast<uint8_t>(in[i] >> (8 * b));
        }
    }
}

}  // namespace

// Only the state and the count restart; the buffer's old bytes are not cleared, since the count of
// zero marks them as unused.
void MD5::reset()
{
    _finished = false;
    _count[0] = _count[1] = 0;
    _state[0] = 0x67452301;
    _state[1] = 0xefcdab89;
    _state[2] = 0x98badcfe;
    _state[3] = 0x10325476;
}

void MD5::update(const std::string& text)
{
    update(text.data(), text.size());
}

void MD5::update(const void* bytes, size_t length)
{
    _finished = false;
    const auto* input = static_cast<const uint8_t*>(bytes);
    // The bytes already waiting in the buffer: the bit count turned to bytes, modulo the block
    // size.
    size_t index = (_count[0] >> 3) % kBlockSize;
    // The count is in bits across two words, low word first.
    const uint64_t bits = (uint64_t(_count[1]) << 32 | _count[0]) + (uint64_t(length) << 3);
    _count[0] = static_cast<uint32_t>(bits);
    _count[1] = static_cast<uint32_t>(bits >> 32);

    size_t done = 0;
    const size_t room = kBlockSize - index;
    // Example: 10 bytes buffered and 100 fed gives a room of 54. Those 54 complete the buffer and
    // go to transform(); 54 + 64 exceeds 100, so no whole block follows, and the last 46 bytes
    // start a new buffer at index 0.
    if (length >= room) {
        std::memcpy(_buffer + index, input, room);
        transform(_buffer);
        // Whole blocks are hashed straight from the caller's bytes without passing through the
        // buffer.
        for (done = room; done + kBlockSize <= length; done += kBlockSize) {
            transform(input + done);
        }
        index = 0;
    }
    if (length > done) {
        std::memcpy(_buffer + index, input + done, length - done);
    }
}

void MD5::finish()
{
    uint32_t savedState[4];
    uint32_t savedCount[2];
    std::memcpy(savedState, _state, sizeof(_state));
    std::memcpy(savedCount, _count, sizeof(_count));

    // The count is encoded before the padding goes in, so it holds the message's length and not
    // the padding's.
    uint8_t bitCount[8];
    encodeLe32(bitCount, _count, 2);
    const size_t index = (_count[0] >> 3) % kBlockSize;
    // The padding leaves the buffer at byte 56 so the 8 length bytes close a block. Index 0 pads
    // 56 bytes, index 56 pads 64, and index 60 pads 60.
    const size_t padLength = index < kLengthOffset ? kLengthOffset - index : kBlockSize + kLengthOffset - index;
    static const uint8_t kPadding[kBlockSize] = {0x80};
    update(kPadding, padLength);
    update(bitCount, sizeof(bitCount));
    encodeLe32(_digest, _state, 4);

    // State and count go back to their values before the padding; the digest already holds the
    // result.
    std::memcpy(_state, savedState, sizeof(_state));
    std::memcpy(_count, savedCount, sizeof(_count));
}

std::string MD5::toString()
{
    // finish() runs only once per message; later calls reuse the cached digest until update()
    // clears the flag.
    if (!_finished) {
        finish();
        _finished = true;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string text(2 * sizeof(_digest), '0');
    for (size_t i = 0; i < sizeof(_digest); ++i) {
        // High nibble first, so each byte gives two characters.
        text[2 * i] = kHex[_digest[i] >> 4];
        text[2 * i + 1] = kHex[_digest[i] & 0x0F];
    }
    return text;
}

void MD5::transform(const uint8_t block[64])
{
    uint32_t x[16];
    for (size_t i = 0; i < 16; ++i) {
        // Each block is read as 16 little-endian words.
        x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;
    }
    uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3];
    for (uint32_t i = 0; i < 64; ++i) {
        // Each 16 steps form a round with its own mixing function, word order and shift amounts.
        const uint32_t round = i / 16;
        uint32_t f;
        uint32_t k;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            k = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            k = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            k = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            k = (7 * i) % 16;
            break;
        }
        const uint32_t rotated = rotateLeft(a + f + x[k] + kT[i], kShift[round][i % 4]);
        // The four registers rotate by one each step, and only b takes the new value.
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // The block's result is added to the state rather than replacing it.
    _state[0] += a;
    _state[1] += b;
    _state[2] += c;
    _state[3] += d;
}
