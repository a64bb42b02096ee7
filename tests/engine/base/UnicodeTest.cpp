/*
 * Exercises the UTF-8, UTF-16 and UTF-32 converters and the string helpers built on them, mostly
 * through tables of input, expected success and expected output. The StringUtils calls take whole
 * strings and return a flag. The utfConvert functions instead take pointers to source and target
 * cursors, advance them as they go and return a UTFConversionResult, so the tests measure how far
 * each cursor moved. Ill-formed input is built as raw bytes by bytes(), and u8() hands those bytes
 * to the pointer-based calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/StringUtils.h"
#include "base/UTFConversion.h"

namespace {

using reef::UTFConversionMode;
using reef::UTFConversionResult;

// Each int is narrowed to char, so values above 127 become single raw bytes that a plain string
// literal would not spell out.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) {
        s.push_back(static_cast<char>(v));
    }
    return s;
}

// The pointer is valid only while s lives; a temporary such as u8(bytes(...)) stays usable until
// the end of its full expression, which is enough for the single calls that use it.
const uint8_t* u8(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

TEST(UnicodeTest, UTF8ToUTF16AcceptsWellFormedTextAndRejectsIllFormed)
{
    struct Case {
        const char* name;
        std::string utf8;
        bool ok;
        std::u16string expected;
    } cases[] = {
        {"empty", "", true, u""},
        {"ascii", "Ab", true, u"Ab"},
        {"two-byte", bytes({0xC3, 0xA9}), true, {0x00E9}},
        {"three-byte", bytes({0xE4, 0xB8, 0xAD}), true, {0x4E2D}},
        {"last before surrogates", bytes({0xED, 0x9F, 0xBF}), true, {0xD7FF}},
        {"U+FFFF", bytes({0xEF, 0xBF, 0xBF}), true, {0xFFFF}},
        {"astral", bytes({0xF0, 0x9F, 0x98, 0x80}), true, {0xD83D, 0xDE00}},
        {"U+10FFFF", bytes({0xF4, 0x8F, 0xBF, 0xBF}), true, {0xDBFF, 0xDFFF}},
        // A UTF-8 byte-order mark is an ordinary character here: it stays as U+FEFF.
        {"utf8 bom", bytes({0xEF, 0xBB, 0xBF, 'A'}), true, {0xFEFF, 0x0041}},
        {"nul ends the text", std::string("a\0b", 3), true, u"a"},
        {"truncated two-byte", bytes({0xC3}), false, {}},
        {"truncated four-byte", bytes({'a', 0xF0, 0x9F, 0x98}), false, {}},
        {"over-long C0", bytes({0xC0, 0xAF}), false, {}},
        {"over-long C1", bytes({0xC1, 0xBF}), false, {}},
        {"over-long E0", bytes({0xE0, 0x80, 0xAF}), false, {}},
        {"over-long F0", bytes({0xF0, 0x80, 0x80, 0xAF}), false, {}},
        {"high surrogate", bytes({0xED, 0xA0, 0x80}), false, {}},
        {"low surrogate", bytes({0xED, 0xBF, 0xBF}), false, {}},
        {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), false, {}},
        {"lead F5", bytes({0xF5, 0x80, 0x80, 0x80}), false, {}},
        {"five-byte form", bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), false, {}},
        {"six-byte form", bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}), false, {}},
        {"lone continuation", bytes({0x80}), false, {}},
        {"bad continuation", bytes({0xE2, 0x28, 0xA1}), false, {}},
        {"byte FF", bytes({'a', 0xFF}), false, {}},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty value lets the check below tell a failed call that left out
        // untouched from one that wrote an empty result.
        std::u16string out = u"keep";
        EXPECT_EQ(reef::StringUtils::UTF8ToUTF16(c.utf8, out), c.ok) << c.name;
        // A failure leaves the previous value alone.
        EXPECT_EQ(out, c.ok ? c.expected : u"keep") << c.name;
    }
}

TEST(UnicodeTest, UTF16ToUTF8HandlesPairsByteOrderMarksAndUnpairedSurrogates)
{
    // Besides pairs, the table pins the byte-order-mark rules: a leading U+FEFF is dropped, a
    // leading 0xFFFE makes every later unit be read byte-swapped, and a mark anywhere else is
    // encoded like any other character.
    struct Case {
        const char* name;
        std::u16string utf16;
        bool ok;
        std::string expected;
    } cases[] = {
        {"empty", u"", true, ""},
        {"ascii", u"Ab", true, "Ab"},
        {"two-byte bounds", {0x0080, 0x07FF}, true, bytes({0xC2, 0x80, 0xDF, 0xBF})},
        {"three-byte bounds", {0x0800, 0xFFFF}, true, bytes({0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF})},
        {"pair", {0xD83D, 0xDE00}, true, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"highest pair", {0xDBFF, 0xDFFF}, true, bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {"bom skipped", {0xFEFF, 0x0041}, true, "A"},
        {"bom alone", {0xFEFF}, true, ""},
        {"swapped bom swaps every unit", {0xFFFE, 0x4100, 0xE900}, true, bytes({'A', 0xC3, 0xA9})},
        {"only a leading bom is skipped", {0x0041, 0xFEFF}, true, bytes({'A', 0xEF, 0xBB, 0xBF})},
        {"lone high", {0xD800}, false, ""},
        {"lone low", {0xDC00}, false, ""},
        {"high then letter", {0xD800, 0x0041}, false, ""},
        {"high at the end", {0x0041, 0xDBFF}, false, ""},
        {"reversed pair", {0xDE00, 0xD83D}, false, ""},
        {"swapped lone high", {0xFFFE, 0x00D8}, false, ""},
    };
    for (const Case& c : cases) {
        // Unlike the UTF-8 to UTF-16 direction, every failing case here expects an empty string,
        // so the seed value shows whether out was reset.
        std::string out = "keep";
        EXPECT_EQ(reef::StringUtils::UTF16ToUTF8(c.utf16, out), c.ok) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;  // a failure clears out
    }
}

TEST(UnicodeTest, ConvertersStopAtTheOffendingSequenceWithTheirResult)
{
    // UTF-8 to UTF-16: the source cursor stays at the start of the bad or truncated sequence.
    struct Case {
        std::string utf8;
        size_t targetUnits;
        UTFConversionResult result;
        // consumed and written count units from the start of source and target; for "AB" plus a
        // lone lead byte with room for 8, the call returns SOURCE_EXHAUSTED having read and
        // written 2, leaving the unfinished byte unread.
        size_t consumed;
        size_t written;
    } cases[] = {
        {"AB" + bytes({0xC3}), 8, UTFConversionResult::SOURCE_EXHAUSTED, 2, 2},
        {"A" + bytes({0xC0, 0xAF}), 8, UTFConversionResult::SOURCE_ILLEGAL, 1, 1},
        {"A" + bytes({0xED, 0xA0, 0x80}), 8, UTFConversionResult::SOURCE_ILLEGAL, 1, 1},
        {"ABC", 2, UTFConversionResult::TARGET_EXHAUSTED, 2, 2},
        // A pair needs two units: with one left nothing of it is written.
        {"A" + bytes({0xF0, 0x9F, 0x98, 0x80}), 2, UTFConversionResult::TARGET_EXHAUSTED, 1, 1},
    };
    for (const Case& c : cases) {
        // The target size is part of each case: with room for 2 units, "ABC" stops with
        // TARGET_EXHAUSTED after 2, and a pair needing 2 units is refused when only 1 is left
        // after "A".
        std::vector<char16_t> target(c.targetUnits);
        const uint8_t* source = u8(c.utf8);
        char16_t* cursor = target.data();
        // Both cursors are passed by address and moved in place, so the pointer differences below
        // give how far the call got before returning.
        EXPECT_EQ(reef::utfConvert8To16(&source, source + c.utf8.size(), &cursor, cursor + target.size(),
                                        UTFConversionMode::STRICT),
                  c.result)
            << c.utf8;
        EXPECT_EQ(static_cast<size_t>(source - u8(c.utf8)), c.consumed) << c.utf8;
        EXPECT_EQ(static_cast<size_t>(cursor - target.data()), c.written) << c.utf8;
    }

    // UTF-16 to UTF-8: a sequence that does not fit whole is not started.
    std::u16string text = {0x0041, 0x00E9};
    // Two bytes fit "A" but not the second character, which the first table shows takes two bytes
    // in UTF-8, so the call stops after one unit with one byte written.
    uint8_t room[2];
    const char16_t* source = text.data();
    uint8_t* cursor = room;
    EXPECT_EQ(reef::utfConvert16To8(&source, source + text.size(), &cursor, room + sizeof room,
                                    UTFConversionMode::STRICT),
              UTFConversionResult::TARGET_EXHAUSTED);
    EXPECT_EQ(source, text.data() + 1);
    EXPECT_EQ(cursor, room + 1);

    // LENIENT passes a lone surrogate through where STRICT stops.
    std::u16string lone = {0x0041, 0xD800, 0x0042};
    uint8_t out[16];
    source = lone.data();
    cursor = out;
    // STRICT refuses the lone high surrogate with SOURCE_ILLEGAL and leaves source on it, at index
    // 1.
    EXPECT_EQ(reef::utfConvert16To8(&source, source + lone.size(), &cursor, out + sizeof out, UTFConversionMode::STRICT),
              UTFConversionResult::SOURCE_ILLEGAL);
    EXPECT_EQ(source, lone.data() + 1);
    source = lone.data();
    cursor = out;
    // LENIENT encodes the same unit as a three-byte sequence, as if it were an ordinary character,
    // and carries on to "B".
    EXPECT_EQ(reef::utfConvert16To8(&source, source + lone.size(), &cursor, out + sizeof out, UTFConversionMode::LENIENT),
              UTFConversionResult::OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(cursor - out)),
              bytes({'A', 0xED, 0xA0, 0x80, 'B'}));
}

TEST(UnicodeTest, UTF8To32DecodesCodePointsAndRejectsSurrogates)
{
    const std::string good = "a" + bytes({0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80});
    std::vector<char32_t> target(good.size());
    const uint8_t* source = u8(good);
    char32_t* cursor = target.data();
    ASSERT_EQ(reef::utfConvert8To32(&source, source + good.size(), &cursor, cursor + target.size(),
                                    UTFConversionMode::STRICT),
              UTFConversionResult::OK);
    // Only the range up to the cursor holds output; three code points came from seven bytes.
    EXPECT_EQ(std::vector<char32_t>(target.data(), cursor), (std::vector<char32_t>{0x61, 0xE9, 0x1F600}));

    const std::string surrogate = bytes({0xED, 0xB0, 0x80});
    source = u8(surrogate);
    cursor = target.data();
    EXPECT_EQ(reef::utfConvert8To32(&source, source + surrogate.size(), &cursor, cursor + target.size(),
                                    UTFConversionMode::STRICT),
              UTFConversionResult::SOURCE_ILLEGAL);
    // On SOURCE_ILLEGAL the source cursor is not advanced, so it still points at the first byte of
    // the rejected sequence.
    EXPECT_EQ(source, u8(surrogate));
}

TEST(UnicodeTest, LegalStringCheckStopsAtTheFirstBadSequence)
{
    const std::string text = "ab" + bytes({0xC3, 0xA9, 0xE0, 0x80, 0x80, 'z'});
    const uint8_t* cursor = u8(text);
    // The check advances sequence by sequence and stops at the first ill-formed one, which begins
    // at offset 4 after "ab" and a two-byte character.
    EXPECT_FALSE(reef::utfIsLegalString8(&cursor, u8(text) + text.size()));
    EXPECT_EQ(cursor, u8(text) + 4);

    cursor = u8(text);
    EXPECT_TRUE(reef::utfIsLegalString8(&cursor, u8(text) + 4));
    EXPECT_EQ(cursor, u8(text) + 4);

    EXPECT_TRUE(reef::utfIsLegalSequence8(u8(bytes({0xF0, 0x90, 0x80, 0x80})), 4));
    EXPECT_FALSE(reef::utfIsLegalSequence8(u8(bytes({0xF8, 0x88, 0x80, 0x80, 0x80})), 5));
}

TEST(UnicodeTest, CharacterCountIsZeroForAnyIllFormedText)
{
    // A count of 0 stands both for empty text and for any ill-formed text, so the result alone
    // does not tell them apart; "abc" plus one two-byte character counts 4.
    struct Case {
        std::string utf8;
        int count;
    } cases[] = {
        {"abc" + bytes({0xC3, 0xA9}), 4},
        {bytes({0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}), 2},
        {"", 0},
        {"ab" + bytes({0xC3}), 0},
        {"ab" + bytes({0xC0, 0xAF}), 0},
        {"ab" + bytes({0xED, 0xA0, 0x80}), 0},
        {std::string("ab\0cd", 5), 2},  // the text ends at its NUL
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reef::StringUtils::getCharacterCountInUTF8String(c.utf8), c.count) << c.utf8;
    }
}

TEST(UnicodeTest, ConvertToWideWritesUnitsOfTheRequestedWidth)
{
    const std::string text = "a" + bytes({0xC3, 0xA9});
    // alignas(4) lets the same buffer be read back as char16_t or char32_t units; it is zeroed so
    // unwritten bytes hold no leftovers.
    alignas(4) char buffer[64] = {};
    const uint8_t* error = nullptr;

    char* cursor = buffer;
    ASSERT_TRUE(reef::utfConvert8ToWide(1, text, cursor, error));
    EXPECT_EQ(cursor, buffer + 3);
    EXPECT_EQ(std::string(buffer, 3), text);

    cursor = buffer;
    ASSERT_TRUE(reef::utfConvert8ToWide(2, text, cursor, error));
    EXPECT_EQ(cursor, buffer + 2 * sizeof(char16_t));
    const auto* units = reinterpret_cast<const char16_t*>(buffer);
    EXPECT_EQ(units[0], u'a');
    EXPECT_EQ(units[1], 0x00E9);

    cursor = buffer;
    // Width 4 writes one char32_t per code point: 2 code points, so the cursor moves by two
    // char32_t.
    ASSERT_TRUE(reef::utfConvert8ToWide(4, text, cursor, error));
    EXPECT_EQ(cursor, buffer + 2 * sizeof(char32_t));
    EXPECT_EQ(reinterpret_cast<const char32_t*>(buffer)[1], 0x00E9u);

    cursor = buffer;
    // Width 3 still returns true but writes nothing, leaving the cursor where it was.
    EXPECT_TRUE(reef::utfConvert8ToWide(3, text, cursor, error));
    EXPECT_EQ(cursor, buffer);

    const std::string bad = "ab" + bytes({0xC0, 0xAF});
    for (unsigned width : {1u, 2u, 4u}) {
        cursor = buffer;
        error = nullptr;
        // For every width, including 1, the ill-formed input is rejected before anything is
        // written: error points at the offending sequence at offset 2 and the cursor stays at
        // buffer.
        EXPECT_FALSE(reef::utfConvert8ToWide(width, bad, cursor, error)) << width;
        EXPECT_EQ(error, u8(bad) + 2) << width;
        EXPECT_EQ(cursor, buffer) << width;
    }
}

TEST(UnicodeTest, SpaceAndCJKTests)
{
    // Accepted and rejected units sit next to each other at range edges, such as 0x200A accepted
    // and 0x200B rejected, so a shifted bound fails one of the loops.
    for (char16_t unit : {0x0009, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029,
                          0x202F, 0x205F, 0x3000}) {
        EXPECT_TRUE(reef::StringUtils::isUnicodeSpace(unit)) << std::hex << unit;
    }
    for (char16_t unit : {0x0008, 0x000E, 0x0041, 0x200B, 0xFEFF, 0x3001}) {
        EXPECT_FALSE(reef::StringUtils::isUnicodeSpace(unit)) << std::hex << unit;
    }
    // Many accepted values are range ends whose neighbours appear in the rejected list below, for
    // example 0x2E80 against 0x2E7F and 0xD7AF against 0xD7B0.
    for (char16_t unit : {0x3042, 0xAC00, 0xD7AF, 0x4E2D, 0x2E80, 0x2FDF, 0x2FF0, 0x30FF, 0x3100, 0x31BF, 0x31C0,
                          0x4DFF, 0x9FBF, 0xF900, 0xFAFF, 0xFE30, 0xFE4F}) {
        EXPECT_TRUE(reef::StringUtils::isCJKUnicode(unit)) << std::hex << unit;
    }
    for (char16_t unit : {0x00E9, 0xFF01, 0x1100, 0x2E7F, 0x2FE0, 0x9FC0, 0xD7B0, 0xFE50, 0x0041}) {
        EXPECT_FALSE(reef::StringUtils::isCJKUnicode(unit)) << std::hex << unit;
    }
}

TEST(UnicodeTest, TrimAndLastNotChar)
{
    std::vector<char16_t> units = {u'a', u'b', u' ', 0x3000, u'\t'};
    // Trimming removes trailing whitespace only: the inner case keeps its leading space and all 4
    // units, while an all-space vector becomes empty.
    reef::StringUtils::trimUTF16Vector(units);
    EXPECT_EQ(units, (std::vector<char16_t>{u'a', u'b'}));

    std::vector<char16_t> spaces = {u' ', u'\n'};
    reef::StringUtils::trimUTF16Vector(spaces);
    EXPECT_TRUE(spaces.empty());

    std::vector<char16_t> inner = {u' ', u'a', u' ', u'b'};
    reef::StringUtils::trimUTF16Vector(inner);
    EXPECT_EQ(inner.size(), 4u);

    std::vector<char16_t> empty;
    reef::StringUtils::trimUTF16Vector(empty);
    EXPECT_TRUE(empty.empty());

    // Returns the index of the last unit differing from the given one, or -1 when every unit
    // matches or the vector is empty.
    EXPECT_EQ(reef::StringUtils::getIndexOfLastNotChar16({u'a', u' ', u' '}, u' '), 0);
    EXPECT_EQ(reef::StringUtils::getIndexOfLastNotChar16({u' ', u'a'}, u' '), 1);
    EXPECT_EQ(reef::StringUtils::getIndexOfLastNotChar16({u' ', u' '}, u' '), -1);
    EXPECT_EQ(reef::StringUtils::getIndexOfLastNotChar16({}, u' '), -1);
}

}  // namespace
