/*
 * Tests reef's two base64 decoders: base64Decode, which allocates its own output, and
 * base64DecodeToBuffer, which writes into a caller's buffer of a given capacity. Expected results
 * come from standard vectors and from a small reference encoder. The cases cover missing padding,
 * skipped noise bytes, errors printed to both output streams, and buffer limits, so that any
 * overrun shows up under the address sanitizer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/Base64.h"

namespace {

// The buffer handed back by base64Decode is released with free, matching how these tests own it.
struct FreeDeleter {
    void operator()(unsigned char* p) const { free(p); }
};

struct Decoded {
    unsigned int length;
    std::unique_ptr<unsigned char, FreeDeleter> buffer;
    // Builds the string from the pointer and the length, so embedded NUL bytes are kept; a null
    // buffer must have length 0.
    std::string text() const { return std::string(reinterpret_cast<const char*>(buffer.get()), length); }
};

Decoded decode(const std::string& input)
{
    unsigned char* out = nullptr;
    // On failure out stays null, and Decoded then holds a null buffer.
    const unsigned int length = reef::base64Decode(reinterpret_cast<const unsigned char*>(input.data()),
                                                   static_cast<unsigned int>(input.size()), &out);
    return Decoded{length, std::unique_ptr<unsigned char, FreeDeleter>(out)};
}

// Reference encoder for the round trips below (standard alphabet, "=" padding).
std::string encode(const std::string& data)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Packs each three bytes into 24 bits and emits four 6-bit symbols. For "Man" that is
    // 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
    for (; i + 3 <= data.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(data[i]) << 16 | static_cast<unsigned char>(data[i + 1]) << 8 |
                           static_cast<unsigned char>(data[i + 2]);
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], alphabet[v & 63]};
    }
    // One byte left over yields two symbols and "=="; two bytes yield three symbols and "=".
    if (data.size() - i == 1) {
        const unsigned v = static_cast<unsigned char>(data[i]) << 16;
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
    } else if (data.size() - i == 2) {
        const unsigned v = static_cast<unsigned char>(data[i]) << 16 | static_cast<unsigned char>(data[i + 1]) << 8;
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
    }
    return out;
}

// A trailing group without padding is dropped whatever its size, so inputs of length 5, 6 and 7
// all give "foo". One "=" is enough to end the input, and anything after it is ignored. Bytes
// outside the alphabet, including NUL, are skipped.
TEST(Base64Test, DecodesTheStandardVectorsOddLengthsAndNoise)
{
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"empty", "", ""},
        {"f", "Zg==", "f"},
        {"fo", "Zm8=", "fo"},
        {"foo", "Zm9v", "foo"},
        {"foob", "Zm9vYg==", "foob"},
        {"fooba", "Zm9vYmE=", "fooba"},
        {"foobar", "Zm9vYmFy", "foobar"},
        {"Man", "TWFu", "Man"},
        {"Ma", "TWE=", "Ma"},
        {"M", "TQ==", "M"},
        {"partial group without padding is dropped", "TWE", ""},
        {"length 5", "Zm9vY", "foo"},
        {"length 6", "Zm9vYg", "foo"},
        {"length 7", "Zm9vYmE", "foo"},
        {"one pad is enough", "Zg=", "f"},
        {"data after the pad is ignored", "TQ==TWFu", "M"},
        {"line breaks", "Zm9v\nYmFy\r\n", "foobar"},
        {"other bytes and NUL skipped", std::string("Zm9v*Ym\0F y!", 12), "foobar"},
        {"only noise", "!!\n\t", ""},
        {"all byte values", "AP8A/w==", std::string("\x00\xff\x00\xff", 4)},
    };
    for (const Case& c : cases) {
        Decoded d = decode(c.input);
        ASSERT_NE(d.buffer, nullptr) << c.name;
        EXPECT_EQ(d.text(), c.expected) << c.name;
    }
}

// A single symbol carries 6 bits, too few for a byte, so decoding fails. It prints one message to
// stderr and another to stdout and returns length 0 with a null buffer.
TEST(Base64Test, LoneSymbolBeforePaddingFailsWithBothMessages)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Decoded d = decode("T===");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(d.length, 0u);
    EXPECT_EQ(d.buffer, nullptr);
    EXPECT_EQ(err, "base64Decode: encoding incomplete: at least 2 bits missing");
    EXPECT_EQ(out, "Base64Utils: error decoding\n");

    // The same after whole groups: nothing of the good part is handed out.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Even after a whole good group, such a failure hands out no buffer at all.
    d = decode("TWFuT=");
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(d.buffer, nullptr);
}

TEST(Base64Test, DecoderNeverWritesPastTheBufferItIsGiven)
{
    const std::string input = "Zm9vYmFy";  // six bytes
    unsigned int length = 99;

    // An exactly sized heap buffer lets the address sanitizer see a write one past the end.
    std::vector<unsigned char> exact(6);
    // Returns 0 on success and sets length to the 6 bytes written into the 6-byte buffer.
    EXPECT_EQ(reef::base64DecodeToBuffer(reinterpret_cast<const unsigned char*>(input.data()), 8, exact.data(),
                                         static_cast<unsigned int>(exact.size()), &length),
              0);
    EXPECT_EQ(length, 6u);

    // Each buffer that is too small makes the call return 1, with length equal to the capacity: it
    // fills what fits and stops.
    for (unsigned int capacity : {0u, 1u, 5u}) {
        std::unique_ptr<unsigned char[]> small(new unsigned char[capacity]);
        EXPECT_EQ(reef::base64DecodeToBuffer(reinterpret_cast<const unsigned char*>(input.data()), 8, small.get(),
                                             capacity, &length),
                  1)
            << capacity;
        EXPECT_EQ(length, capacity);
    }

    // Padding that needs more room than is left fails as well.
    std::vector<unsigned char> one(1);
    // "TWE=" decodes to 2 bytes, so a 1-byte buffer fails after writing one.
    EXPECT_EQ(reef::base64DecodeToBuffer(reinterpret_cast<const unsigned char*>("TWE="), 4, one.data(), 1, &length),
              1);
    EXPECT_EQ(length, 1u);
}

TEST(Base64Test, EveryInputLengthRoundTripsWithinItsAllocation)
{
    // Data of every length up to a few groups, as clean text, wrapped text and truncated text; the
    // public decoder sizes its own buffer, so any overrun shows up under the address sanitizer.
    std::string data;
    // At the start of each pass data holds n bytes. Each length is checked clean, wrapped with
    // CRLF after every fifth symbol, and cut at every prefix.
    for (int n = 0; n <= 40; ++n) {
        const std::string encoded = encode(data);
        EXPECT_EQ(decode(encoded).text(), data) << n;

        std::string wrapped;
        for (size_t i = 0; i < encoded.size(); ++i) {
            wrapped += encoded[i];
            if (i % 5 == 4) {
                wrapped += "\r\n";
            }
        }
        EXPECT_EQ(decode(wrapped).text(), data) << n;

        for (size_t cut = 0; cut <= encoded.size(); ++cut) {
            // Some cuts leave a lone symbol and print error messages; capturing keeps them out of
            // the test log.
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            Decoded d = decode(encoded.substr(0, cut));
            testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
            // A cut that decodes must give a prefix of the data; a cut that fails must only hand
            // out no buffer.
            if (d.buffer) {
                EXPECT_EQ(d.text(), data.substr(0, d.length)) << n << " cut " << cut;
            }
        }
        // Appends a byte that varies with n, so successive lengths cover a spread of byte values.
        data.push_back(static_cast<char>(n * 37 + 11));
    }
}

}  // namespace
