#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Log.h"
#include "handle/GameAssetConstants.h"
#include "handle/TextEncoding.h"

namespace {

std::vector<std::string> g_lines;

// Captures the log lines of one test.
class TextEncoding : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_lines.clear();
        reef::setLogSink([](const char* line) {
            std::string text(line);
            while (!text.empty() && text.back() == '\n') {
                text.pop_back();
            }
            g_lines.push_back(text);
        });
    }
    void TearDown() override { reef::setLogSink(nullptr); }
    static std::string logged()
    {
        std::string all;
        for (const auto& line : g_lines) {
            all += line + "|";
        }
        return all;
    }
};

// UTF-16LE bytes of a text given as UTF-16 units.
std::string units(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

TEST_F(TextEncoding, GbkToUtf8)
{
    const struct {
        const char* gbk;
        const char* utf8;
        const char* log;
    } cases[] = {
        {"\xcc\xe1\xca\xbe", u8"提示", ""},
        {"\xc8\xb7\xb6\xa8", u8"确定", ""},
        {"\xc8\xa1\xcf\xfb", u8"取消", ""},
        {"\xc8\xb7\xb6\xa8\xd2\xaa\xcd\xcb\xb3\xf6\xd3\xce\xcf\xb7\xc2\xf0", u8"确定要退出游戏吗", ""},
        {"%d\xbd\xf0\xb1\xd2", u8"%d金币", ""},
        {"", "", ""},
        {"ab\xcc", "ab", "EINVAL|"},  // half a character at the end is left out
        // A byte that is no character is skipped; the rest of the text still comes through.
        {"a\xff" "b\xcc\xe1\xca\xbe", u8"ab提示", ""},
    };
    for (const auto& c : cases) {
        g_lines.clear();
        EXPECT_EQ(a2u(c.gbk), c.utf8) << c.utf8;
        EXPECT_EQ(logged(), c.log) << c.utf8;
    }
    EXPECT_EQ(a2u(kFontName), u8"宋体");
}

TEST_F(TextEncoding, Utf16ToUtf8)
{
    // A 64-byte name field with 20 characters: a name read takes its first 32 bytes, 16 characters.
    std::string field = units(u"ABCDEFGHIJKLMNOPQRST");
    field.resize(64, '\0');
    EXPECT_EQ(wa2u(field.data()), "ABCDEFGHIJKLMNOP");

    std::string message = units(u"确定要退出游戏吗");
    message.resize(kMessageTextBytes, '\0');
    EXPECT_EQ(wa2u(message.data(), kMessageTextBytes), u8"确定要退出游戏吗");

    std::string lone = units(u"a") + std::string("\x00\xd8", 2) + units(u"b");  // an unpaired surrogate
    lone.resize(kNameTextBytes, '\0');
    EXPECT_EQ(wa2u(lone.data()), "ab");
    EXPECT_EQ(logged(), "");
}

TEST_F(TextEncoding, GbkToUtf16StaysInsideItsField)
{
    const struct {
        const char* gbk;
        size_t count;
        size_t field;
        std::string expected;  // the whole field afterwards, guard bytes excluded
    } cases[] = {
        {"\xcc\xe1\xca\xbe", 4, 10, units(u"提示") + std::string(6, '\0')},
        {"player01", 32, 64, units(u"player01") + std::string(48, '\0')},
        // 32 bytes into a 64-byte field: 2 x 32 + 2 would be 66 bytes.
        {"abcdefghijklmnopqrstuvwxyz012345", 32, 64, units(u"abcdefghijklmnopqrstuvwxyz012345")},
        {"password-of-32-characters-long!!", 32, 66, units(u"password-of-32-characters-long!!") + std::string(2, '\0')},
    };
    for (const auto& c : cases) {
        std::vector<char> buffer(c.field + 8, '\x5a');
        u2waex(c.gbk, c.count, buffer.data(), c.field);
        EXPECT_EQ(std::string(buffer.data(), c.field), c.expected) << c.gbk;
        EXPECT_EQ(std::string(buffer.data() + c.field, 8), std::string(8, '\x5a')) << c.gbk;
    }
    EXPECT_EQ(logged(), "");
}

TEST_F(TextEncoding, Utf8ToUtf16)
{
    const std::string text = u8"取消";  // 6 bytes of UTF-8, room 7: both units fit
    std::vector<char> buffer(16, '\x5a');
    utf2wa(text.data(), text.size(), buffer.data(), buffer.size());
    EXPECT_EQ(std::string(buffer.data(), 7), units(u"取消") + std::string(3, '\0'));
    EXPECT_EQ(std::string(buffer.data() + 7, 9), std::string(9, '\x5a'));

    // A buffer of exactly n bytes has no room for the terminator: it stays untouched.
    std::vector<char> exact(text.size(), '\x5a');
    utf2wa(text.data(), text.size(), exact.data(), exact.size());
    EXPECT_EQ(std::string(exact.begin(), exact.end()), std::string(text.size(), '\x5a'));
    EXPECT_EQ(logged(), "");
}

TEST_F(TextEncoding, OverflowLogsTheCoreAndTheHelperLine)
{
    const std::string ascii = "abcdef";  // 12 bytes of UTF-16 into a room of 7
    std::vector<char> buffer(16, '\x5a');
    utf2wa(ascii.data(), ascii.size(), buffer.data(), buffer.size());
    EXPECT_EQ(logged(), "E2BiG|utf2wa error!|");
    EXPECT_EQ(std::string(buffer.data(), 6), units(u"abc"));  // what fitted stays

    g_lines.clear();
    std::vector<char> field(8, '\x5a');
    u2waex("abcdef", 6, field.data(), field.size());
    EXPECT_EQ(logged(), "E2BiG|u2waex error!|");
    EXPECT_EQ(std::string(field.data(), 8), units(u"abcd"));
}

}  // namespace

namespace {

// Typed UTF-8 into the fixed UTF-16LE fields of the bank messages: whole characters, the field's last
// unit kept for the terminator.
TEST(Utf8ToUtf16Field, WholeCharactersUpToTheLimitAndATerminatorAlwaysKept)
{
    struct Case {
        std::string text;
        size_t maxTextBytes;
        size_t fieldBytes;
        std::u16string expected;
        bool whole;
    };
    const std::string hex32 = "0123456789abcdef0123456789abcdef";
    const Case cases[] = {
        {"12345", 32, 64, u"12345", true},
        {hex32, 32, 66, u"0123456789abcdef0123456789abcdef", true},  // a digest: 64 bytes and the NUL
        {hex32, 32, 64, u"0123456789abcdef0123456789abcde", false},  // one unit short of room
        {u8"好友", 32, 64, u"好友", true},
        {u8"好友", 4, 64, u"好", false},  // the second character would be cut: left out whole
        {std::string(40, 'a'), 32, 66, std::u16string(32, u'a'), false},
        {"", 32, 64, u"", true},
    };
    for (const Case& c : cases) {
        std::vector<char> field(c.fieldBytes, '\x5a');
        EXPECT_EQ(utf8ToUtf16Field(c.text, c.maxTextBytes, field.data(), field.size()), c.whole) << c.text;
        std::u16string got;
        for (size_t i = 0; i + 1 < field.size(); i += 2) {
            const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(field[i]) |
                                                        (static_cast<unsigned char>(field[i + 1]) << 8));
            if (unit == 0) {
                break;
            }
            got += unit;
        }
        EXPECT_EQ(got, c.expected) << c.text;
        EXPECT_EQ(field[field.size() - 1], 0) << c.text;
        EXPECT_EQ(field[field.size() - 2], 0) << c.text;
    }
}

}  // namespace
