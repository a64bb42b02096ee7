/*
 * Converts text between UTF-8, UTF-16 and UTF-32, and checks UTF-8 for well-formedness. The UTF-8
 * readers handle one code point per pass: trailingBytes gives the sequence length from the lead
 * byte, utfIsLegalSequence8 vets the bytes, and decodeSequence rebuilds the code point.
 * utfConvert16To8 joins surrogate pairs and writes each UTF-8 sequence back to front. Each
 * converter writes its cursors back when it stops, so a caller can resume after a buffer fills or
 * report where input went bad. The string-level helpers further down size the buffers and pick
 * STRICT mode around these routines.
 */
#include "base/UTFConversion.h"

#include <cstring>

namespace reef {

namespace {

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char32_t kMaxBmp = 0xFFFF;
constexpr char32_t kMaxLegalCodePoint = 0x10FFFF;
constexpr char32_t kHighSurrogateStart = 0xD800;
constexpr char32_t kHighSurrogateEnd = 0xDBFF;
constexpr char32_t kLowSurrogateStart = 0xDC00;
constexpr char32_t kLowSurrogateEnd = 0xDFFF;
// A supplementary code point minus 0x10000 fits in 20 bits: the high 10 bits ride in the high
// surrogate and the low 10 bits (kSurrogateMask) in the low one.
constexpr int kSurrogateShift = 10;
constexpr char32_t kSurrogateBase = 0x10000;
constexpr char32_t kSurrogateMask = 0x3FF;

// A leading kByteOrderMark is skipped; kSwappedByteOrderMark is the same mark read in the other
// byte order.
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kSwappedByteOrderMark = 0xFFFE;

// Longest sequence the lead-byte table can announce; only lengths up to 4 are ever legal.
constexpr int kMaxLegalSequenceLength = 4;

// Number of bytes that follow a lead byte. Continuation bytes (0x80-0xBF) count as a one-byte
// sequence here; the legality check rejects them as lead bytes.
int trailingBytes(uint8_t lead)
{
    // Example: 0x41 gives 0 and 0xE2 gives 2, a three-byte sequence. Leads from 0xF8 up give 4 or
    // 5, and utfIsLegalSequence8 rejects those lengths outright.
    if (lead < 0xC0) {
        return 0;
    }
    if (lead < 0xE0) {
        return 1;
    }
    if (lead < 0xF0) {
        return 2;
    }
    if (lead < 0xF8) {
        return 3;
    }
    if (lead < 0xFC) {
        return 4;
    }
    return 5;
}

// What the accumulated bits of a sequence exceed its code point by, indexed by trailing bytes.
constexpr char32_t kOffsetsFromUTF8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                          0x03C82080UL, 0xFA082080UL, 0x82082080UL};

// Lead-byte marks of sequences of one to four bytes, indexed by the sequence length.
constexpr uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

// A continuation byte looks like 10xxxxxx: kContinuationMark sets the top bit, and
// kContinuationMask keeps the six payload bits.
constexpr uint8_t kContinuationMark = 0x80;
constexpr uint8_t kContinuationMask = 0x3F;
constexpr int kBitsPerContinuation = 6;

// Decodes a sequence already known to be well-formed and of 1 + extra bytes.
char32_t decodeSequence(const uint8_t* bytes, int extra)
{
    // Each byte is added whole, marker bits included, and the total is shifted six places before
    // the next byte. The markers of every byte pile up into one fixed amount per sequence length,
    // which the table entry removes in a single subtraction.
    char32_t ch = 0;
    for (int i = 0; i <= extra; ++i) {
        ch += bytes[i];
        if (i < extra) {
            ch <<= kBitsPerContinuation;
        }
    }
    return ch - kOffsetsFromUTF8[extra];
}

}  // namespace

// Each pass consumes one unit or one surrogate pair and emits one to four bytes. Any stop rewinds
// source to sequenceStart, so a half-read pair is never counted as consumed.
UTFConversionResult utfConvert16To8(const char16_t** sourceStart, const char16_t* sourceEnd,
                                    uint8_t** targetStart, uint8_t* targetEnd, UTFConversionMode mode)
{
    UTFConversionResult result = UTFConversionResult::OK;
    const char16_t* source = *sourceStart;
    uint8_t* target = *targetStart;
    while (source < sourceEnd) {
        const char16_t* sequenceStart = source;
        char32_t ch = *source++;
        if (ch >= kHighSurrogateStart && ch <= kHighSurrogateEnd) {
            // A high surrogate as the very last unit could still be completed by more input, so
            // this is SOURCE_EXHAUSTED and not SOURCE_ILLEGAL.
            if (source >= sourceEnd) {
                source = sequenceStart;
                result = UTFConversionResult::SOURCE_EXHAUSTED;
                break;
            }
            char32_t low = *source;
            if (low >= kLowSurrogateStart && low <= kLowSurrogateEnd) {
                // Example: 0xD83D followed by 0xDE00 gives (0x3D << 10) + 0x200 + 0x10000 =
                // 0x1F600.
                ch = ((ch - kHighSurrogateStart) << kSurrogateShift) + (low - kLowSurrogateStart) + kSurrogateBase;
                ++source;
            } else if (mode == UTFConversionMode::STRICT) {
                source = sequenceStart;
                result = UTFConversionResult::SOURCE_ILLEGAL;
                break;
            }
        } else if (mode == UTFConversionMode::STRICT && ch >= kLowSurrogateStart && ch <= kLowSurrogateEnd) {
            source = sequenceStart;
            result = UTFConversionResult::SOURCE_ILLEGAL;
            break;
        }

        int length;
        // The byte count depends on the code point's range; for example, 0x1F600 needs 4 bytes.
        if (ch < 0x80) {
            length = 1;
        } else if (ch < 0x800) {
            length = 2;
        } else if (ch < 0x10000) {
            length = 3;
        } else if (ch <= kMaxLegalCodePoint) {
            length = 4;
        } else {
            length = 3;
            ch = kReplacementChar;
        }

        // Room is checked before any byte is written, so a code point is never split across two
        // target buffers.
        if (targetEnd - target < length) {
            source = sequenceStart;
            result = UTFConversionResult::TARGET_EXHAUSTED;
            break;
        }
        // Continuation bytes are written last to first, then the lead byte.
        for (int i = length - 1; i > 0; --i) {
            // Worked through for 0x1F600: the bytes come out as 0x80, then 0x98, then 0x9F,
            // shifting six bits each time. That leaves 0x00 for the lead, which becomes 0xF0
            // below.
            target[i] = static_cast<uint8_t>((ch | kContinuationMark) & (kContinuationMark | kContinuationMask));
            ch >>= kBitsPerContinuation;
        }
        // For length 1 the mark is 0x00, so an ASCII byte is written unchanged.
        target[0] = static_cast<uint8_t>(ch | kFirstByteMark[length]);
        target += length;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// This relies on the caller to pass 1 + trailingBytes(bytes[0]) as the length; every caller in
// this file does. The lead byte's length is not checked against `length` here.
bool utfIsLegalSequence8(const uint8_t* bytes, int length)
{
    if (length < 1 || length > kMaxLegalSequenceLength) {
        return false;
    }
    // Every continuation byte is 0x80-0xBF; the second byte has tighter bounds after some leads.
    for (int i = length - 1; i >= 1; --i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) {
            return false;
        }
    }
    const uint8_t lead = bytes[0];
    // Examples: E0 80 80 (over-long), ED A0 80 (would be U+D800) and F4 90 80 80 (beyond U+10FFFF)
    // are all rejected on their second byte.
    if (length >= 2) {
        const uint8_t second = bytes[1];
        switch (lead) {
        case 0xE0:  // over-long three-byte forms
            if (second < 0xA0) {
                return false;
            }
            break;
        case 0xED:  // UTF-16 surrogates
            if (second > 0x9F) {
                return false;
            }
            break;
        case 0xF0:  // over-long four-byte forms
            if (second < 0x90) {
                return false;
            }
            break;
        case 0xF4:  // above U+10FFFF
            if (second > 0x8F) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    // A continuation byte or an over-long two-byte lead cannot start a sequence; nor can a lead
    // beyond U+10FFFF.
    if (lead >= 0x80 && lead < 0xC2) {
        return false;
    }
    return lead <= 0xF4;
}

bool utfIsLegalString8(const uint8_t** cursor, const uint8_t* end)
{
    while (*cursor != end) {
        // A sequence whose announced length runs past `end` fails at its start, and the cursor is
        // left pointing there.
        const int length = trailingBytes(**cursor) + 1;
        if (length > end - *cursor || !utfIsLegalSequence8(*cursor, length)) {
            return false;
        }
        *cursor += length;
    }
    return true;
}

// Each pass checks the sequence in a fixed order: truncation, then legality, then room. source
// moves only after a successful write, so every break leaves it at the start of the failing
// sequence.
UTFConversionResult utfConvert8To16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd, UTFConversionMode mode)
{
    UTFConversionResult result = UTFConversionResult::OK;
    const uint8_t* source = *sourceStart;
    char16_t* target = *targetStart;
    while (source < sourceEnd) {
        const int extra = trailingBytes(*source);
        // extra must be less than the bytes left. For example, with 2 bytes left, a lead that
        // announces 2 extra bytes needs 3.
        if (extra >= sourceEnd - source) {
            result = UTFConversionResult::SOURCE_EXHAUSTED;
            break;
        }
        if (!utfIsLegalSequence8(source, extra + 1)) {
            result = UTFConversionResult::SOURCE_ILLEGAL;
            break;
        }
        const char32_t ch = decodeSequence(source, extra);
        if (target >= targetEnd) {
            result = UTFConversionResult::TARGET_EXHAUSTED;
            break;
        }
        if (ch <= kMaxBmp) {
            if (ch >= kHighSurrogateStart && ch <= kLowSurrogateEnd) {
                if (mode == UTFConversionMode::STRICT) {
                    result = UTFConversionResult::SOURCE_ILLEGAL;
                    break;
                }
                *target++ = static_cast<char16_t>(kReplacementChar);
            } else {
                *target++ = static_cast<char16_t>(ch);
            }
        } else if (ch > kMaxLegalCodePoint) {
            if (mode == UTFConversionMode::STRICT) {
                result = UTFConversionResult::SOURCE_ILLEGAL;
                break;
            }
            *target++ = static_cast<char16_t>(kReplacementChar);
        } else {
            // The first room check covers only one unit. A supplementary code point needs two, so
            // room is checked again before either unit is written.
            if (targetEnd - target < 2) {
                result = UTFConversionResult::TARGET_EXHAUSTED;
                break;
            }
            // Example: 0x1F600 - 0x10000 = 0xF600, which gives the units 0xD83D (high 10 bits) and
            // 0xDE00 (low 10 bits).
            const char32_t value = ch - kSurrogateBase;
            *target++ = static_cast<char16_t>((value >> kSurrogateShift) + kHighSurrogateStart);
            *target++ = static_cast<char16_t>((value & kSurrogateMask) + kLowSurrogateStart);
        }
        source += extra + 1;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// Works the same way as utfConvert8To16, except that every code point takes exactly one 32-bit
// unit, so one room check is enough.
UTFConversionResult utfConvert8To32(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd, UTFConversionMode mode)
{
    UTFConversionResult result = UTFConversionResult::OK;
    const uint8_t* source = *sourceStart;
    char32_t* target = *targetStart;
    while (source < sourceEnd) {
        const int extra = trailingBytes(*source);
        if (extra >= sourceEnd - source) {
            result = UTFConversionResult::SOURCE_EXHAUSTED;
            break;
        }
        if (!utfIsLegalSequence8(source, extra + 1)) {
            result = UTFConversionResult::SOURCE_ILLEGAL;
            break;
        }
        const char32_t ch = decodeSequence(source, extra);
        if (target >= targetEnd) {
            result = UTFConversionResult::TARGET_EXHAUSTED;
            break;
        }
        if (ch > kMaxLegalCodePoint) {
            // Recorded but not fatal: the code point is replaced and conversion goes on.
            *target++ = kReplacementChar;
            result = UTFConversionResult::SOURCE_ILLEGAL;
        } else if (ch >= kHighSurrogateStart && ch <= kLowSurrogateEnd) {
            if (mode == UTFConversionMode::STRICT) {
                result = UTFConversionResult::SOURCE_ILLEGAL;
                break;
            }
            *target++ = kReplacementChar;
        } else {
            *target++ = ch;
        }
        source += extra + 1;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// Counts code points, not bytes: the three bytes 'h', 0xC3, 0xA9 count as 2. Reading stops at the
// first NUL. A failure returns 0, the same as an empty text.
int utfLength8(const char* text)
{
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = cursor + strlen(text);
    int count = 0;
    while (cursor != end) {
        const int length = trailingBytes(*cursor) + 1;
        if (length > end - cursor || !utfIsLegalSequence8(cursor, length)) {
            return 0;
        }
        cursor += length;
        ++count;
    }
    return count;
}

// One unit per input byte is always enough, because no code point takes fewer UTF-8 bytes than
// UTF-16 or UTF-32 units.
bool utfConvert8ToWide(unsigned unitWidth, const std::string& utf8, char*& resultPtr,
                       const uint8_t*& errorPtr)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(utf8.data());
    const uint8_t* sourceEnd = source + utf8.size();
    UTFConversionResult result = UTFConversionResult::OK;
    switch (unitWidth) {
    case 1: {
        // Width 1 only checks the bytes and then copies them unchanged. On failure, errorPtr is
        // where utfIsLegalString8 stopped.
        const uint8_t* cursor = source;
        if (!utfIsLegalString8(&cursor, sourceEnd)) {
            errorPtr = cursor;
            return false;
        }
        memcpy(resultPtr, utf8.data(), utf8.size());
        resultPtr += utf8.size();
        return true;
    }
    case 2: {
        char16_t* target = reinterpret_cast<char16_t*>(resultPtr);
        // The end bound is utf8.size() units, which matches the room the caller provides. On
        // failure resultPtr keeps its old value, although some units may already have been
        // written.
        result = utfConvert8To16(&source, sourceEnd, &target, target + utf8.size(), UTFConversionMode::STRICT);
        if (result == UTFConversionResult::OK) {
            resultPtr = reinterpret_cast<char*>(target);
        }
        break;
    }
    case 4: {
        char32_t* target = reinterpret_cast<char32_t*>(resultPtr);
        result = utfConvert8To32(&source, sourceEnd, &target, target + utf8.size(), UTFConversionMode::STRICT);
        if (result == UTFConversionResult::OK) {
            resultPtr = reinterpret_cast<char*>(target);
        }
        break;
    }
    default:
        return true;
    }
    if (result != UTFConversionResult::OK) {
        errorPtr = source;
        return false;
    }
    return true;
}

bool utfConvert16To8String(const std::u16string& utf16, std::string& out)
{
    if (utf16.empty()) {
        return true;
    }
    const char16_t* source = utf16.data();
    const char16_t* sourceEnd = source + utf16.size();

    // A byte-swapped mark says the text came in the other byte order: convert a swapped copy.
    std::u16string swapped;
    // Swapping the bytes of every unit turns 0xFFFE into 0xFEFF, so the mark is then skipped like
    // a normal one. The copy must stay alive while source points into it.
    if (utf16[0] == kSwappedByteOrderMark) {
        swapped = utf16;
        for (char16_t& unit : swapped) {
            unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
        }
        source = swapped.data();
        sourceEnd = source + swapped.size();
    }
    if (*source == kByteOrderMark) {
        ++source;
    }

    // Four bytes per unit is the most any unit (or surrogate pair) needs.
    out.resize(utf16.size() * 4 + 1);
    // The conversion writes directly into the string's storage; the resize above has already made
    // the buffer large enough.
    uint8_t* targetBegin = reinterpret_cast<uint8_t*>(&out[0]);
    uint8_t* target = targetBegin;
    const UTFConversionResult result =
        utfConvert16To8(&source, sourceEnd, &target, targetBegin + out.size(), UTFConversionMode::STRICT);
    // On failure, partial output is thrown away, so out is never left half-converted.
    if (result != UTFConversionResult::OK) {
        out.clear();
        return false;
    }
    // The string is trimmed to the bytes actually written.
    out.resize(static_cast<size_t>(target - targetBegin));
    return true;
}

}  // namespace reef
