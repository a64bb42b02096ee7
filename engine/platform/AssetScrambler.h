// The reversible scrambling of assets stored under names containing ".start": the engine's image
// loader undoes it, the asset tool applies it. Both use the constants below, so they stay in step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace reef {

class AssetScrambler {
public:
    // Key state at the first word.
    static constexpr uint32_t kSeed = 0x6C8E9CF5u;
    // Multiply-add applied to each 16-bit half of a stored word to form the next key state.
    static constexpr uint32_t kMultiplier = 0x01000193u;
    static constexpr uint32_t kAddend = 0x2545F491u;
    // XORed into every new key state.
    static constexpr uint32_t kMask = 0x5BD1E995u;
    // Start of the xorshift generator that shuffles the byte substitution table.
    static constexpr uint32_t kTableSeed = 0x5EED1E55u;
    // The word count and the word counter are 16-bit: only (words % 65536) words are XORed.
    static constexpr size_t kWordCountModulus = 65536;
    // The marker that makes a file path scrambled, found anywhere in the path.
    static constexpr const char* kScrambledPathMarker = ".start";

    using Table = std::array<uint8_t, 256>;

    // The byte substitution the loader applies last (scrambled byte -> plain byte).
    static const Table& substitutionTable();
    // Its inverse, which the tool applies first (plain byte -> scrambled byte).
    static const Table& inverseSubstitutionTable();

    // True when the path names a scrambled asset.
    static bool isScrambledPath(const std::string& path);

    // Undoes the scrambling in place: the XOR pass over whole words, then the substitution of every byte.
    static void unscramble(unsigned char* buffer, size_t length);
    // The exact inverse of unscramble, in place.
    static void scramble(unsigned char* buffer, size_t length);

    // The key state that follows a word as it is stored in a scrambled file.
    static uint32_t nextState(uint32_t storedWord);
};

}  // namespace reef
