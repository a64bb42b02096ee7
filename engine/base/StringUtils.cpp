#include "base/StringUtils.h"

#include <cstdint>

#include "base/UTFConversion.h"

namespace reef {
namespace StringUtils {

bool UTF8ToUTF16(const std::string& utf8, std::u16string& out)
{
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    // One unit per input byte is the most UTF-8 can need; the extra zeroed unit ends the text.
    std::vector<char16_t> units(utf8.size() + 1, 0);
    const uint8_t* source = reinterpret_cast<const uint8_t*>(utf8.data());
    char16_t* target = units.data();
    const UTFConversionResult result = utfConvert8To16(&source, source + utf8.size(), &target,
                                                       units.data() + units.size(), UTFConversionMode::STRICT);
    if (result != UTFConversionResult::OK) {
        return false;
    }
    // Callers treat the text as NUL-terminated: an embedded NUL ends it.
    out.assign(units.data());
    return true;
}

size_t UTF8ToUTF16DroppingInvalid(const std::string& utf8, std::u16string& out)
{
    std::vector<char16_t> units(utf8.size() + 1, 0);
    const uint8_t* source = reinterpret_cast<const uint8_t*>(utf8.data());
    const uint8_t* const end = source + utf8.size();
    char16_t* target = units.data();
    size_t dropped = 0;
    while (source < end) {
        const UTFConversionResult result =
            utfConvert8To16(&source, end, &target, units.data() + units.size(), UTFConversionMode::STRICT);
        if (result == UTFConversionResult::OK) {
            break;
        }
        // The cursor rests on the first byte of the bad sequence: skip that byte and go on.
        ++source;
        ++dropped;
    }
    *target = 0;
    out.assign(units.data());
    return dropped;
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& out)
{
    if (utf16.empty()) {
        out.clear();
        return true;
    }
    return utfConvert16To8String(utf16, out);
}

int getCharacterCountInUTF8String(const std::string& utf8)
{
    return utfLength8(utf8.c_str());
}

bool isUnicodeSpace(char16_t unit)
{
    return (unit >= 0x0009 && unit <= 0x000D) || unit == 0x0020 || unit == 0x0085 || unit == 0x00A0 ||
           unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
           unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

bool isCJKUnicode(char16_t unit)
{
    return (unit >= 0xFE30 && unit <= 0xFE4F)     // CJK compatibility forms
           || (unit >= 0xF900 && unit <= 0xFAFF)  // CJK compatibility ideographs
           || (unit >= 0xAC00 && unit <= 0xD7AF)  // Hangul syllables
           || (unit >= 0x3100 && unit <= 0x31BF)  // Bopomofo, Hangul compatibility jamo, Kanbun
           || (unit >= 0x2FF0 && unit <= 0x30FF)  // ideographic description, CJK punctuation, kana
           || (unit >= 0x4E00 && unit <= 0x9FBF)  // CJK unified ideographs
           || (unit >= 0x2E80 && unit <= 0x2FDF)  // CJK radicals and Kangxi radicals
           || (unit >= 0x31C0 && unit <= 0x4DFF);  // strokes, enclosed letters, extension A
}

void trimUTF16Vector(std::vector<char16_t>& units)
{
    size_t kept = units.size();
    while (kept > 0 && isUnicodeSpace(units[kept - 1])) {
        --kept;
    }
    units.resize(kept);
}

int getIndexOfLastNotChar16(const std::vector<char16_t>& units, char16_t unit)
{
    for (int i = static_cast<int>(units.size()) - 1; i >= 0; --i) {
        if (units[static_cast<size_t>(i)] != unit) {
            return i;
        }
    }
    return -1;
}

}  // namespace StringUtils
}  // namespace reef
