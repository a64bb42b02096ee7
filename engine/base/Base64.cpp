#include "base/Base64.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/Log.h"

namespace reef {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kAlphabetSize = 64;
constexpr uint8_t kNotASymbol = 0xFF;
constexpr unsigned char kPadding = '=';
constexpr int kSymbolsPerGroup = 4;
constexpr int kBytesPerGroup = 3;
constexpr int kBitsPerSymbol = 6;

// Symbol value of every byte, kNotASymbol for bytes outside the alphabet. Built at compile time so
// that decoding shares nothing mutable between threads.
constexpr std::array<uint8_t, 256> makeDecodeTable()
{
    std::array<uint8_t, 256> table{};
    for (auto& entry : table) {
        entry = kNotASymbol;
    }
    for (int i = 0; i < kAlphabetSize; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
    }
    return table;
}

constexpr std::array<uint8_t, 256> kDecodeTable = makeDecodeTable();

}  // namespace

int base64DecodeToBuffer(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                         unsigned int outputCapacity, unsigned int* outputLength)
{
    unsigned int written = 0;
    uint32_t accumulator = 0;
    int pending = 0;

    // Every write checks the room left, whatever the caller sized the buffer for.
    auto put = [&](uint32_t byte) {
        if (written >= outputCapacity) {
            return false;
        }
        output[written++] = static_cast<unsigned char>(byte);
        return true;
    };

    for (unsigned int i = 0; i < inputLength; ++i) {
        const unsigned char c = input[i];
        if (c == kPadding) {
            bool fits = true;
            switch (pending) {
            case 3:  // 18 bits pending: two whole bytes
                fits = put(accumulator >> 10) && put(accumulator >> 2);
                break;
            case 2:  // 12 bits pending: one whole byte
                fits = put(accumulator >> 4);
                break;
            case 1:
                fputs("base64Decode: encoding incomplete: at least 2 bits missing", stderr);
                *outputLength = written;
                return 1;
            default:
                break;
            }
            *outputLength = written;
            return fits ? 0 : 1;
        }
        const uint8_t value = kDecodeTable[c];
        if (value == kNotASymbol) {
            continue;  // white space, line breaks and any other byte
        }
        accumulator = (accumulator << kBitsPerSymbol) | value;
        if (++pending == kSymbolsPerGroup) {
            if (!(put(accumulator >> 16) && put(accumulator >> 8) && put(accumulator))) {
                *outputLength = written;
                return 1;
            }
            accumulator = 0;
            pending = 0;
        }
    }
    // Without "=", an incomplete last group is dropped.
    *outputLength = written;
    return 0;
}

unsigned int base64Decode(const unsigned char* input, unsigned int inputLength, unsigned char** out)
{
    // Three bytes per four input bytes at most, plus one; computed in size_t so that no input
    // length can wrap the size around.
    const size_t length = inputLength;
    const size_t capacity = length / kSymbolsPerGroup * kBytesPerGroup +
                            length % kSymbolsPerGroup * kBytesPerGroup / kSymbolsPerGroup + 1;
    *out = static_cast<unsigned char*>(malloc(capacity));
    if (!*out) {
        return 0;
    }
    // The capacity is at most 3/4 of a 32-bit length plus one, so it fits the decoder's counter.
    unsigned int decodedLength = 0;
    if (base64DecodeToBuffer(input, inputLength, *out, static_cast<unsigned int>(capacity), &decodedLength) != 0) {
        log("Base64Utils: error decoding");
        free(*out);
        *out = nullptr;
        return 0;
    }
    return decodedLength;
}

}  // namespace reef
