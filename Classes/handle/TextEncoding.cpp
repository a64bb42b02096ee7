/*
 * Converts text between GBK, UTF-8 and UTF-16LE through convertCharset, which runs the system's
 * iconv and which every wrapper here calls with its own encoding names and output room. Because
 * convertCharset zero-fills the room first, output that leaves room to spare ends in NUL. The
 * string wrappers read up to that NUL, and the field writers keep whatever converted even when the
 * conversion fails.
 */
#include "handle/TextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/Log.h"

namespace {

const char kUtf8Ignore[] = "utf-8//IGNORE";
const char kIgnoreSuffix[] = "//IGNORE";

bool skipsInvalidInput(const char* target)
{
    return std::strstr(target, kIgnoreSuffix) != nullptr;
}

}  // namespace

int convertCharset(const char* from, const char* to, const char* input, size_t& inputLeft, char* output,
                   size_t& outputRoom)
{
    // Zero-filling before converting leaves NUL bytes after the last output byte whenever the room
    // is not used up.
    std::memset(output, 0, outputRoom);
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return -1;
    }
    char* in = const_cast<char*>(input);
    char* out = output;
    size_t result = iconv(converter, &in, &inputLeft, &out, &outputRoom);
    int error = errno;
    // glibc's //IGNORE skips what it cannot convert, goes on, and still reports EILSEQ at the end;
    // the text it did convert is the wanted result, so carry on over any input it stopped at.
    while (result == static_cast<size_t>(-1) && error == EILSEQ && skipsInvalidInput(to) && inputLeft > 0) {
        // Stops when a pass makes no headway, so input that iconv refuses even with //IGNORE
        // cannot loop forever.
        const size_t before = inputLeft;
        result = iconv(converter, &in, &inputLeft, &out, &outputRoom);
        error = errno;
        if (inputLeft == before) {
            break;
        }
    }
    iconv_close(converter);
    if (result != static_cast<size_t>(-1)) {
        return 0;
    }
    switch (error) {
    case EILSEQ:
        // With //IGNORE and all input consumed, the EILSEQ only reports skipped characters, so it
        // counts as success.
        if (skipsInvalidInput(to) && inputLeft == 0) {
            return 0;
        }
        reef::log("EILSEQ");
        return -1;
    case EINVAL:
        reef::log("EINVAL");
        return 0;
    case E2BIG:
        reef::log("E2BiG");
        return -1;
    default:
        return -1;
    }
}

int convertCharset(const char* from, const char* input, size_t& inputLeft, char* output, size_t& outputRoom)
{
    return convertCharset(from, kUtf8Ignore, input, inputLeft, output, outputRoom);
}

std::string a2u(const char* gbk)
{
    if (!gbk) {
        return std::string();
    }
    size_t inputLeft = std::strlen(gbk);
    // GBK needs at most three UTF-8 bytes per two input bytes, so 2 x n + 2 keeps a zero tail: two
    // ASCII letters and one double-byte character are 4 bytes in, 5 out, in a room of 10.
    size_t room = 2 * inputLeft + 2;
    std::vector<char> buffer(room);
    if (convertCharset("gb2312", gbk, inputLeft, buffer.data(), room) != 0) {
        reef::log("a2u error!");
        return std::string();
    }
    return std::string(buffer.data());
}

std::string wa2u(const void* utf16, size_t fieldBytes)
{
    if (!utf16) {
        return std::string();
    }
    size_t inputLeft = fieldBytes;
    // Each two-byte unit becomes at most three UTF-8 bytes, so the room ends in zeros; a NUL unit
    // converts to a NUL byte, where the string stops.
    size_t room = 2 * fieldBytes + 2;
    std::vector<char> buffer(room);
    if (convertCharset("UCS-2LE", static_cast<const char*>(utf16), inputLeft, buffer.data(), room) != 0) {
        reef::log("wa2u error!");
        return std::string();
    }
    return std::string(buffer.data());
}

void u2waex(const char* gbk, size_t count, void* output, size_t outputBytes)
{
    if (!gbk || !output) {
        return;
    }
    size_t inputLeft = strnlen(gbk, count);
    // The fixed name fields are exactly 2 x count bytes: the room must stop at the field's end.
    size_t room = std::min(2 * count + 2, outputBytes);
    if (convertCharset("gbk", "UCS-2LE//IGNORE", gbk, inputLeft, static_cast<char*>(output), room) != 0) {
        reef::log("u2waex error!");
    }
}

void utf2wa(const char* utf8, size_t length, void* output, size_t outputBytes)
{
    if (!utf8 || !output || outputBytes < length + 1) {
        return;
    }
    size_t inputLeft = length;
    size_t room = length + 1;
    if (convertCharset("utf-8", "UCS-2LE//IGNORE", utf8, inputLeft, static_cast<char*>(output), room) != 0) {
        reef::log("utf2wa error!");
    }
}

bool utf8ToUtf16Field(const std::string& utf8, size_t maxTextBytes, void* output, size_t outputBytes)
{
    if (output == nullptr || outputBytes < sizeof(char16_t)) {
        return false;
    }
    std::memset(output, 0, outputBytes);
    // Example: "é" is C3 A9; with maxTextBytes 1, length starts at 1, meets A9 as a continuation
    // byte and backs off to 0, so nothing converts and false is returned.
    size_t length = std::min(utf8.size(), maxTextBytes);
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    while (length > 0 && length < utf8.size() && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) {
        --length;
    }
    size_t inputLeft = length;
    // Whole units only, one kept for the terminator.
    size_t room = (outputBytes / sizeof(char16_t) - 1) * sizeof(char16_t);
    // Example: a 32-byte field gives 15 units, or 30 bytes of room, so the sixteenth unit keeps
    // the memset's zero.
    const int result =
        convertCharset("utf-8", "UCS-2LE//IGNORE", utf8.data(), inputLeft, static_cast<char*>(output), room);
    return result == 0 && inputLeft == 0 && length == utf8.size();
}
