// Conversion between UTF-8, UTF-16 and UTF-32 by the Unicode Standard's definitions of the three
// encodings and its table of well-formed UTF-8 byte sequences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace reef {

// Outcome of one conversion routine.
enum class UTFConversionResult {
    OK = 0,                // all input consumed
    SOURCE_EXHAUSTED = 1,  // the input ends inside a sequence
    TARGET_EXHAUSTED = 2,  // no room for the next code point
    SOURCE_ILLEGAL = 3,    // an ill-formed sequence
};

// STRICT stops at ill-formed input; LENIENT writes U+FFFD (or passes lone surrogates through).
enum class UTFConversionMode {
    STRICT = 0,
    LENIENT = 1,
};

// The routines below advance *sourceStart and *targetStart past what they converted. On an error
// the source cursor is left at the start of the offending sequence.

// UTF-16 units to UTF-8 bytes.
UTFConversionResult utfConvert16To8(const char16_t** sourceStart, const char16_t* sourceEnd,
                                    uint8_t** targetStart, uint8_t* targetEnd, UTFConversionMode mode);

// UTF-8 bytes to UTF-16 units.
UTFConversionResult utfConvert8To16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd, UTFConversionMode mode);

// UTF-8 bytes to 32-bit code points.
UTFConversionResult utfConvert8To32(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd, UTFConversionMode mode);

// True when the one UTF-8 sequence of `length` bytes at `bytes` is well-formed.
bool utfIsLegalSequence8(const uint8_t* bytes, int length);

// True when every sequence up to `end` is complete and well-formed. *cursor is advanced past each
// good sequence and stops at the first bad one.
bool utfIsLegalString8(const uint8_t** cursor, const uint8_t* end);

// Number of code points of a NUL-terminated UTF-8 text; 0 when the text is empty or any sequence is
// truncated or ill-formed.
int utfLength8(const char* text);

// Converts `utf8` into units of `unitWidth` bytes (1, 2 or 4) at resultPtr, in STRICT mode. The caller
// provides room for one unit per input byte, aligned for the unit width. On success resultPtr is
// advanced past the written units; on failure errorPtr points at the offending input byte and the
// result is false. Any other width writes nothing and gives true.
bool utfConvert8ToWide(unsigned unitWidth, const std::string& utf8, char*& resultPtr,
                       const uint8_t*& errorPtr);

// Converts a whole UTF-16 text to UTF-8 in STRICT mode, honouring a leading byte-order mark (a
// byte-swapped one swaps every unit). An empty input gives true and leaves out untouched; a failure
// clears out and gives false.
bool utfConvert16To8String(const std::u16string& utf16, std::string& out);

}  // namespace reef
