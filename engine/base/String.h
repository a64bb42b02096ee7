// The reference-counted legacy string, used above all to format numbers and texts, and the
// engine's printf-style formatter into a string value.
#pragma once

#include <cstdarg>
#include <string>

#include "base/Macros.h"
#include "base/Ref.h"

namespace reef {

class DataVisitor;

// Size of the scratch buffer a formatted text is built in; longer output is cut to one byte less.
constexpr size_t kMaxStringFormatLength = 100 * 1024;

class __String : public Ref, public Clonable {
public:
    // A new autoreleased string holding a copy of text.
    static __String* create(const std::string& text);
    // A new autoreleased string holding the formatted text; it stays empty when formatting fails.
    static __String* createWithFormat(const char* format, ...) REEF_FORMAT_PRINTF(1, 2);

    __String() = default;
    explicit __String(const std::string& text) : _string(text) {}
    ~__String() override;

    // Replaces the text with the formatted one (cut at kMaxStringFormatLength - 1 characters);
    // false, with the text unchanged, when the scratch buffer cannot be had.
    bool initWithFormatAndValist(const char* format, va_list args) REEF_FORMAT_PRINTF(2, 0);

    // Valid until the text changes or the object dies.
    const char* getCString() const { return _string.c_str(); }

    // True for another __String with the same bytes.
    virtual bool isEqual(const Ref* object);
    virtual void acceptVisitor(DataVisitor& visitor);
    // A new autoreleased string with the same text.
    __String* clone() const override;

    std::string _string;
};

namespace StringUtils {

// printf-style formatting into a string (cut at kMaxStringFormatLength - 1 characters);
// empty when the scratch buffer cannot be had.
std::string format(const char* format, ...) REEF_FORMAT_PRINTF(1, 2);
std::string formatWithArgs(const char* format, va_list args) REEF_FORMAT_PRINTF(1, 0);

// The value of one hexadecimal digit (either case), or -1 for any other character.
int hexDigitValue(char c);

}  // namespace StringUtils

}  // namespace reef
