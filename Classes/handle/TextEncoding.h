// Conversions between the game's encodings over the system's iconv: GBK (the game's own texts),
// UTF-8 (what labels show) and UTF-16 little-endian units (what the servers exchange).
#pragma once

#include <cstddef>
#include <string>

// Bytes of the fixed UTF-16LE text fields on the wire: names (16 units read) and message texts.
constexpr size_t kNameTextBytes = 32;
constexpr size_t kMessageTextBytes = 128;

// Converts `inputLeft` bytes at `input` from one encoding to another into `output`, which is
// zero-filled over `outputRoom` bytes first. Both counters are left at what was not used.
// 0 on success (an incomplete sequence at the end of the input counts as success), -1 on failure.
int convertCharset(const char* from, const char* to, const char* input, size_t& inputLeft, char* output,
                   size_t& outputRoom);
// The same with the target "utf-8//IGNORE".
int convertCharset(const char* from, const char* input, size_t& inputLeft, char* output, size_t& outputRoom);

// A NUL-terminated GBK text as UTF-8; empty on failure.
std::string a2u(const char* gbk);

// The first `fieldBytes` bytes of a UTF-16LE field as UTF-8, up to its first NUL; empty on failure.
std::string wa2u(const void* utf16, size_t fieldBytes = kNameTextBytes);

// At most `count` bytes of a GBK text (never past its NUL) as UTF-16LE units into `output`, a
// field of `outputBytes` bytes: zero-filled over 2 x count + 2 bytes, never past the field's end.
// What converted before a failure stays in the field.
void u2waex(const char* gbk, size_t count, void* output, size_t outputBytes);

// `length` bytes of UTF-8 as UTF-16LE units into `output` (`outputBytes` bytes), with an output
// room of length + 1 bytes; nothing happens when the field is smaller than that.
void utf2wa(const char* utf8, size_t length, void* output, size_t outputBytes);

// At most `maxTextBytes` bytes of a UTF-8 text (cut before a character that does not fit, never
// inside one) as UTF-16LE units into `output`, a field of `outputBytes` bytes that is zero-filled
// first and always keeps a NUL unit at its end. False when the text was cut or could not be converted
// (what converted stays); characters past the basic plane are left out.
bool utf8ToUtf16Field(const std::string& utf8, size_t maxTextBytes, void* output, size_t outputBytes);
