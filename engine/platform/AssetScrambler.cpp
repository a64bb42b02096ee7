/*
 * Applies and undoes a reversible in-place transform of asset bytes. The transform is an XOR pass
 * over the leading 32-bit little-endian words, chained so that each word's key follows from the
 * previous word as stored, plus a byte-for-byte substitution through a fixed permutation of
 * 0..255. unscramble runs the XOR pass and then the substitution. scramble runs the inverse
 * substitution and then the XOR pass, so each undoes the other. Both tables are built on first use
 * and kept for the life of the process.
 */
#include "platform/AssetScrambler.h"

namespace reef {

namespace {

uint32_t readLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void writeLE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// A Fisher-Yates shuffle of 0..255 driven by a 13/17/5 xorshift generator.
AssetScrambler::Table makeSubstitutionTable()
{
    AssetScrambler::Table t{};
    for (size_t i = 0; i < t.size(); ++i) {
        t[i] = static_cast<uint8_t>(i);
    }
    uint32_t x = AssetScrambler::kTableSeed;
    // Counting down from 255 and swapping slot i with a slot in 0..i keeps t a permutation, so
    // every byte has exactly one inverse. The loop stops after i = 1, before the unsigned counter
    // could wrap.
    for (uint32_t i = 255; i >= 1; --i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const uint32_t j = x % (i + 1);
        const uint8_t tmp = t[i];
        t[i] = t[j];
        t[j] = tmp;
    }
    return t;
}

size_t wordsToProcess(size_t length)
{
    // Example: 10 bytes give 2 words, so the last 2 bytes are only substituted. 262148 bytes give
    // 65537 words, of which only 1 is XORed.
    return (length / 4) % AssetScrambler::kWordCountModulus;
}

}  // namespace

const AssetScrambler::Table& AssetScrambler::substitutionTable()
{
    // The language initialises a function-local static once, even when the first calls come from
    // several threads.
    static const Table table = makeSubstitutionTable();
    return table;
}

const AssetScrambler::Table& AssetScrambler::inverseSubstitutionTable()
{
    static const Table inverse = [] {
        const Table& forward = substitutionTable();
        Table t{};
        for (size_t i = 0; i < forward.size(); ++i) {
            t[forward[i]] = static_cast<uint8_t>(i);
        }
        return t;
    }();
    return inverse;
}

bool AssetScrambler::isScrambledPath(const std::string& path)
{
    return path.find(kScrambledPathMarker) != std::string::npos;
}

uint32_t AssetScrambler::nextState(uint32_t storedWord)
{
    const uint32_t low = (storedWord & 0xFFFFu) * kMultiplier + kAddend;
    const uint32_t high = (storedWord >> 16) * kMultiplier + kAddend;
    // Both products wrap at 32 bits; the new state takes the top half of each product, with the
    // low product's top half moved into the lower 16 bits.
    return ((low >> 16) | (high & 0xFFFF0000u)) ^ kMask;
}

void AssetScrambler::unscramble(unsigned char* buffer, size_t length)
{
    if (!buffer) {
        return;
    }
    uint32_t state = kSeed;
    const size_t words = wordsToProcess(length);
    for (size_t i = 0; i < words; ++i) {
        unsigned char* p = buffer + i * 4;
        const uint32_t stored = readLE32(p);
        writeLE32(p, stored ^ state);
        // The chain runs on the word as read before the XOR, which is the value scramble wrote, so
        // both directions produce the same key sequence.
        state = nextState(stored);
    }
    const Table& sub = substitutionTable();
    for (size_t i = 0; i < length; ++i) {
        buffer[i] = sub[buffer[i]];
    }
}

void AssetScrambler::scramble(unsigned char* buffer, size_t length)
{
    if (!buffer) {
        return;
    }
    const Table& inverse = inverseSubstitutionTable();
    for (size_t i = 0; i < length; ++i) {
        buffer[i] = inverse[buffer[i]];
    }
    uint32_t state = kSeed;
    const size_t words = wordsToProcess(length);
    for (size_t i = 0; i < words; ++i) {
        unsigned char* p = buffer + i * 4;
        const uint32_t stored = readLE32(p) ^ state;
        writeLE32(p, stored);
        state = nextState(stored);
    }
}

}  // namespace reef
