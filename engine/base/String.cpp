/*
 * Builds the legacy reference-counted string and the printf-style formatters on one helper that
 * formats into a heap scratch buffer of kMaxStringFormatLength bytes and copies the result out.
 * Created objects are autoreleased; createWithFormat starts from an empty string and then fills
 * it, so a failed format leaves it empty. hexDigitValue maps one character to 0 through 15.
 */
#include "base/String.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/DataVisitor.h"

namespace reef {

namespace {

// Formats into a freshly allocated scratch buffer; false when the buffer cannot be allocated.
bool formatIntoScratch(const char* format, va_list args, std::string& out) REEF_FORMAT_PRINTF(1, 0);

bool formatIntoScratch(const char* format, va_list args, std::string& out)
{
    // Heap rather than stack, as the buffer is 100 KiB; vsnprintf cuts longer output to one byte
    // less and still ends it with a NUL.
    auto* buffer = static_cast<char*>(std::malloc(kMaxStringFormatLength));
    if (!buffer) {
        return false;
    }
    int written = std::vsnprintf(buffer, kMaxStringFormatLength, format, args);
    if (written < 0) {
        buffer[0] = '\0';  // an encoding error leaves the buffer's contents undefined
    }
    out = buffer;
    std::free(buffer);
    return true;
}

}  // namespace

__String* __String::create(const std::string& text)
{
    auto* object = new (std::nothrow) __String(text);
    if (object) {
        object->autorelease();
    }
    return object;
}

__String* __String::createWithFormat(const char* format, ...)
{
    __String* object = create("");
    if (object) {
        va_list args;
        va_start(args, format);
        // Its result is dropped: when the scratch buffer cannot be allocated, the object is still
        // returned with its empty text.
        object->initWithFormatAndValist(format, args);
        va_end(args);
    }
    return object;
}

__String::~__String()
{
    _string.clear();
}

bool __String::initWithFormatAndValist(const char* format, va_list args)
{
    return formatIntoScratch(format, args, _string);
}

bool __String::isEqual(const Ref* object)
{
    auto* other = dynamic_cast<const __String*>(object);
    return other && other->_string == _string;
}

void __String::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__String* __String::clone() const
{
    return create(_string);
}

namespace StringUtils {

std::string format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatWithArgs(format, args);
    va_end(args);
    return text;
}

std::string formatWithArgs(const char* format, va_list args)
{
    std::string text;
    formatIntoScratch(format, args, text);
    return text;
}

int hexDigitValue(char c)
{
    // Example: 'b' gives 1 + 10 = 11, '7' gives 7, and 'g' falls through to -1.
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace StringUtils

}  // namespace reef
