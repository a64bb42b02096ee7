// Text helpers: strict UTF-8 <-> UTF-16 conversion of whole strings and the Unicode tests that line
// breaking uses (white space, CJK), on UTF-16 units.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace reef {
namespace StringUtils {

// Converts UTF-8 to UTF-16. An empty input clears out and gives true. Ill-formed input gives false
// and leaves out unchanged. A NUL byte ends the text.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& out);

// Converts UTF-8 to UTF-16, leaving out every byte that does not start a well-formed sequence (a
// truncated or ill-formed one drops its first byte, and the rest is read again). A NUL byte ends the
// text. Returns the number of bytes dropped.
size_t UTF8ToUTF16DroppingInvalid(const std::string& utf8, std::u16string& out);

// Converts UTF-16 to UTF-8, honouring a leading byte-order mark. An empty input clears out and gives
// true; ill-formed input (an unpaired surrogate) clears out and gives false.
bool UTF16ToUTF8(const std::u16string& utf16, std::string& out);

// Number of code points in the text; 0 for an empty text and for a text that is not entirely
// well-formed UTF-8.
int getCharacterCountInUTF8String(const std::string& utf8);

// True for the Unicode white-space units (tab to carriage return, space, NEL, NBSP, the
// typographic spaces, line and paragraph separators, ideographic space).
bool isUnicodeSpace(char16_t unit);

// True for a unit in the CJK ranges that line breaking may break between.
bool isCJKUnicode(char16_t unit);

// Removes the run of trailing white-space units.
void trimUTF16Vector(std::vector<char16_t>& units);

// Index of the last element that differs from unit; -1 when there is none.
int getIndexOfLastNotChar16(const std::vector<char16_t>& units, char16_t unit);

}  // namespace StringUtils
}  // namespace reef
