// Test helpers: screens that record what the mission tells them, the wire texts they pass, and a
// capture of the client's log lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/Log.h"
#include "handle/CMDCallback.h"
#include "handle/CMDCallbackEx.h"
#include "handle/ChoseTableInterface.h"
#include "handle/MD5.h"
#include "handle/SocketCallback.h"

namespace handle_test {

// UTF-8 of a NUL-terminated UTF-16 text.
inline std::string utf8Of(const char16_t* text)
{
    // A null pointer gives an empty string.
    std::string out;
    for (; text && *text; ++text) {
        char32_t c = *text;
        // A high surrogate followed by a low one is combined into one code point. For example,
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate without a low
        // one after it is encoded as a 3-byte sequence. Reading text[1] stops at the terminator,
        // because 0 fails the range test.
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
            ++text;
        }
        // The UTF-8 length depends on the code point: 1 byte below 0x80, 2 below 0x800, 3 below
        // 0x10000 and 4 above that.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A fixed UTF-16LE wire field of `bytes` bytes holding an ASCII or UTF-16 text.
inline std::vector<uint8_t> field(const std::u16string& text, size_t bytes)
{
    std::vector<uint8_t> out(bytes, 0);
    // Each code unit is written low byte first. Text that does not fit is cut off: a 66-byte field
    // holds at most 33 units. Bytes after the text stay zero, so there is a terminator only if the
    // text is shorter than the field.
    for (size_t i = 0; i < text.size() && 2 * i + 1 < bytes; ++i) {
        out[2 * i] = static_cast<uint8_t>(text[i]);
        out[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    return out;
}

inline std::u16string widen(const std::string& ascii)
{
    // Each char becomes one code unit, so only ASCII text keeps its value.
    return std::u16string(ascii.begin(), ascii.end());
}

// The 66-byte digest field of a password, as the login screens make it.
inline std::vector<uint8_t> digestField(const std::string& password)
{
    MD5 md5;
    md5.update(password);
    // The digest text is turned into a 66-byte UTF-16LE field, padded with zeros.
    return field(widen(md5.toString()), 66);
}

inline std::string md5Hex(const std::string& password)
{
    MD5 md5;
    md5.update(password);
    return md5.toString();
}

// Records "ok" or "error:" followed by the text as UTF-8, in call order, and always reports the
// call as handled.
class RecordingScreen : public CMDCallback {
public:
    bool Callback() override
    {
        events.push_back("ok");
        return true;
    }
    bool Error(const char16_t* text) override
    {
        events.push_back("error:" + utf8Of(text));
        return true;
    }
    std::vector<std::string> events;
};

class RecordingLookup : public CMDCallbackEx {
public:
    // Keeps a copy of each record's bytes, because data is only valid during the call.
    bool Callback(const void* data, size_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        records.emplace_back(bytes, bytes + size);
        return true;
    }
    bool Error(const char16_t* text) override
    {
        errors.push_back(utf8Of(text));
        return true;
    }
    std::vector<std::vector<uint8_t>> records;
    std::vector<std::string> errors;
};

class RecordingChooser : public CChoseTableInterface {
public:
    void SetTableCount(int count) override { counts.push_back(count); }
    void UpdateChairUser(uint32_t table, uint32_t chair, bool occupied, const char16_t* nickname) override
    {
        // Each chair update is stored as "table/chair busy|free nickname" so that one string
        // comparison checks all of it.
        chairs.push_back(std::to_string(table) + "/" + std::to_string(chair) + (occupied ? " busy " : " free ") +
                         utf8Of(nickname));
    }
    void RequestFailure(const char16_t* text) override { failures.push_back(utf8Of(text)); }
    std::vector<int> counts;
    std::vector<std::string> chairs;
    std::vector<std::string> failures;
};

class RecordingGame : public SocketCallback {
public:
    // Only main, sub and the size are kept, not the payload.
    bool Callback(uint16_t main, uint16_t sub, const void* data, int size) override
    {
        (void)data;
        messages.push_back(std::to_string(main) + "," + std::to_string(sub) + ":" + std::to_string(size));
        return true;
    }
    std::vector<std::string> messages;
};

// Collects the client's log lines while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The line store is cleared when capture starts, not when it ends, so the lines can still
        // be read after the capture object is gone.
        lines().clear();
        // The sink lambda captures nothing, so it reaches the store through the function-local
        // static.
        reef::setLogSink([](const char* line) { lines().emplace_back(line); });
    }
    ~LogCapture() { reef::setLogSink(nullptr); }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> all;
        return all;
    }
    static size_t count(const std::string& what)
    {
        size_t n = 0;
        for (const auto& line : lines()) {
            // This counts lines that contain what, not matches: a line holding it twice counts
            // once.
            n += line.find(what) != std::string::npos;
        }
        return n;
    }
    static std::string all()
    {
        std::string text;
        for (const auto& line : lines()) {
            // Lines are joined without any separator.
            text += line;
        }
        return text;
    }
};

}  // namespace handle_test
