/*
 * Tests gzip inflation and unpacking of the RFZ container through ZipUtils' public entry points.
 * The helpers wrap each entry point, turn the output into a string or "<fail>", and check that the
 * out-pointer is nulled on failure. Gzip inputs are made by the real gzip tool, while RFZ inputs
 * come from fixture files. sameBytes reports only the sizes and the first differing offset. The
 * output cap is process-wide state, so the fixture restores it after every test.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FilesTestSupport.h"
#include "base/ZipUtils.h"

using reef::ZipUtils;
using namespace reef::test;

namespace {

const unsigned char* bytesOf(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Inflates through the public entry point and returns the result as a string; "<fail>" on failure.
std::string inflated(const std::string& in, ssize_t hint = ZipUtils::kDefaultInflateHintBytes)
{
    // The out-pointer starts as a non-null sentinel, so the check below proves the function itself
    // writes nullptr on failure.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    const ssize_t n = ZipUtils::inflateMemoryWithHint(bytesOf(in), static_cast<ssize_t>(in.size()), &out, hint);
    // This entry point signals failure with a length of 0, whereas the RFZ one uses a negative
    // length.
    if (n == 0) {
        EXPECT_EQ(out, nullptr);
        return "<fail>";
    }
    // The caller owns the output and releases it with free.
    std::string result(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    free(out);
    return result;
}

std::string unpackedRFZ(std::string in)
{
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    // The function takes a mutable buffer, so it is handed this by-value copy and the caller's
    // bytes stay untouched.
    const ssize_t n = ZipUtils::inflateRFZBuffer(reinterpret_cast<unsigned char*>(&in[0]),
                                                 static_cast<ssize_t>(in.size()), &out);
    if (n < 0) {
        EXPECT_EQ(out, nullptr);
        return "<fail>";
    }
    std::string result(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    free(out);
    return result;
}

// A gzip file made by the gzip tool from the given bytes.
std::string gzipped(const std::string& name, const std::string& bytes)
{
    const std::string path = tempRoot() + name;
    writeFile(path, bytes);
    // -n leaves out the name and timestamp, so equal input gives equal output. -k keeps the input
    // and -f overwrites an earlier .gz.
    EXPECT_TRUE(run("gzip -9 -n -f -k '" + path + "'"));
    return readFile(path + ".gz");
}

// Builds a 16-byte header: 4 signature bytes, a big-endian 16-bit type, a big-endian 16-bit
// version and 8 zero bytes. For example, type 1 becomes the bytes 0x00 0x01.
std::string rfzHeader(const char* signature, unsigned type, unsigned version)
{
    std::string h(signature, 4);
    h += static_cast<char>(type >> 8);
    h += static_cast<char>(type);
    h += static_cast<char>(version >> 8);
    h += static_cast<char>(version);
    h += std::string(8, '\0');
    return h;
}

// Compares long byte strings without dumping them: sizes and the first differing offset.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    size_t at = 0;
    // Stops at the first mismatch or at the end of the shorter string. For "abc" against "abd", it
    // stops at 2.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    return ::testing::AssertionFailure() << "got " << actual.size() << " bytes"
                                         << (actual == "<fail>" ? " (failed)" : "") << ", expected "
                                         << expected.size() << ", first difference at " << at;
}

class ZipUtilsTest : public ::testing::Test {
protected:
    // Restoring the cap keeps a limit set in one test from failing the next.
    void TearDown() override { ZipUtils::setMaxOutputSize(ZipUtils::kDefaultMaxOutputBytes); }
};

}  // namespace

TEST_F(ZipUtilsTest, RecognisesContainersByTheirFirstBytes)
{
    const std::string rfz16 = "RFZ!" + std::string(12, '\0');
    const std::string rfzp16 = "RFZp" + std::string(12, '\0');
    // A header needs 16 bytes, so 15 bytes are rejected even with the right signature.
    EXPECT_FALSE(ZipUtils::isRFZBuffer(bytesOf(rfz16), 15));
    EXPECT_TRUE(ZipUtils::isRFZBuffer(bytesOf(rfz16), 16));
    EXPECT_TRUE(ZipUtils::isRFZBuffer(bytesOf(rfzp16), 16));
    EXPECT_FALSE(ZipUtils::isRFZBuffer(bytesOf("RFZx" + std::string(12, '\0')), 16));
    // Only the RFZ signatures are accepted.
    EXPECT_FALSE(ZipUtils::isRFZBuffer(bytesOf("CCZ!" + std::string(12, '\0')), 16));

    const unsigned char gzip[] = {0x1F, 0x8B};
    // Both gzip magic bytes must be present.
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gzip, 1));
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gzip, 2));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(bytesOf("PK"), 2));
}

TEST_F(ZipUtilsTest, InflatesGzipFilesMadeByTheGzipTool)
{
    std::string big(1 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        // Mixing i * 31 with i / 977 gives an output that is not a short repeat, so the compressed
        // data is not trivially small.
        big[i] = static_cast<char>((i * 31 + i / 977) & 0xFF);
    }
    const std::string small(100, 'x');
    EXPECT_TRUE(sameBytes(inflated(gzipped("big", big)), big));  // grows past the first 256 KB buffer
    EXPECT_EQ(inflated(gzipped("small", small)), small);
    EXPECT_TRUE(sameBytes(inflated(gzipped("big", big), 1), big));  // a one-byte hint still doubles up to size
}

TEST_F(ZipUtilsTest, TruncatedOrCorruptedGzipFails)
{
    std::string data(200000, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        // Random bytes in 0..63 compress only partly, which keeps the .gz file large enough to cut
        // in several places.
        data[i] = static_cast<char>(rand() & 0x3F);
    }
    const std::string gz = gzipped("rand", data);
    ASSERT_TRUE(sameBytes(inflated(gz), data));

    EXPECT_TRUE(sameBytes(inflated(gz.substr(0, gz.size() / 2)), "<fail>"));
    EXPECT_TRUE(sameBytes(inflated(gz.substr(0, gz.size() - 4)), "<fail>"));  // trailer cut
    EXPECT_TRUE(sameBytes(inflated(gz.substr(0, 10)), "<fail>"));  // header only
    std::string corrupt = gz;
    // The byte 6 from the end falls inside the CRC-32 that comes before gzip's 4-byte length
    // trailer.
    corrupt[corrupt.size() - 6] ^= 0x55;  // checksum no longer matches
    EXPECT_TRUE(sameBytes(inflated(corrupt), "<fail>"));
    corrupt = gz;
    corrupt[10] = static_cast<char>(0xFF);  // invalid block type in the first block header
    EXPECT_TRUE(sameBytes(inflated(corrupt), "<fail>"));
    // The two magic bytes alone carry no stream.
    EXPECT_TRUE(sameBytes(inflated(std::string("\x1F\x8B", 2)), "<fail>"));
}

TEST_F(ZipUtilsTest, OutputAboveTheCapFails)
{
    const std::string data(300000, 'z');
    const std::string gz = gzipped("cap", data);
    // An output one byte over the cap fails as a whole, with no partial result.
    ZipUtils::setMaxOutputSize(data.size() - 1);
    EXPECT_TRUE(sameBytes(inflated(gz), "<fail>"));
    ZipUtils::setMaxOutputSize(data.size());  // exactly at the cap still fits
    EXPECT_TRUE(sameBytes(inflated(gz), data));

    const std::string plain = readFile(fixturesDir() + "plain.rfz");
    ZipUtils::setMaxOutputSize(1000);
    // The cap also applies to RFZ unpacking, whose payload is 160 KB, far above 1000 bytes.
    EXPECT_TRUE(sameBytes(unpackedRFZ(plain), "<fail>"));
}

TEST_F(ZipUtilsTest, UnpacksRFZFilesAgainstAnIndependentKeystream)
{
    const std::string payload = readFile(fixturesDir() + "rfz_payload.bin");
    ASSERT_EQ(payload.size(), 160u * 1024u);
    EXPECT_TRUE(sameBytes(unpackedRFZ(readFile(fixturesDir() + "plain.rfz")), payload));
    // The masked file runs past the fully masked words and wraps the keystream.
    EXPECT_TRUE(sameBytes(unpackedRFZ(readFile(fixturesDir() + "masked.rfz")), payload));
}

TEST_F(ZipUtilsTest, LoaderThreadsMeetingTheirFirstMaskedFileAgree)
{
    // Each ctest entry is a fresh process, so the keystream is first built here, by several threads.
    const std::string masked = readFile(fixturesDir() + "masked.rfz");
    const std::string payload = readFile(fixturesDir() + "rfz_payload.bin");
    constexpr int kThreads = 4;
    std::vector<std::string> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Each thread writes only its own slot, and i is captured by value, so the threads share
        // only the read-only input.
        threads.emplace_back([&, i] { results[i] = unpackedRFZ(masked); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const auto& result : results) {
        EXPECT_TRUE(sameBytes(result, payload));
    }
}

TEST_F(ZipUtilsTest, RejectsBadHeadersAndBodies)
{
    // The body follows the 16-byte header, and bytes 12..15 hold the length field.
    const std::string body = readFile(fixturesDir() + "plain.rfz").substr(16);
    const std::string lengthField = readFile(fixturesDir() + "plain.rfz").substr(12, 4);
    auto withHeader = [&](const char* sig, unsigned type, unsigned version) {
        std::string h = rfzHeader(sig, type, version);
        // The real length is kept, so only the signature, type and version differ between cases.
        h.replace(12, 4, lengthField);
        return h + body;
    };
    const std::string payload = readFile(fixturesDir() + "rfz_payload.bin");
    struct Case {
        const char* signature;
        unsigned type;
        unsigned version;
        bool accepted;
    };
    // With this unmasked body, "RFZ!" with type 0 is accepted at versions 0 and 2 but not at 3.
    // Type 1 fails, and so does every "RFZp" header.
    const Case cases[] = {
        {"RFZ!", 0, 2, true}, {"RFZ!", 0, 0, true}, {"RFZ!", 0, 3, false},
        {"RFZ!", 1, 0, false}, {"RFZp", 0, 1, false}, {"RFZp", 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.signature) + " type " + std::to_string(c.type) + " version " +
                     std::to_string(c.version));
        const std::string expected = c.accepted ? payload : "<fail>";
        EXPECT_TRUE(sameBytes(unpackedRFZ(withHeader(c.signature, c.type, c.version)), expected));
    }

    // A body that unpacks to fewer bytes than the header says, or to more.
    EXPECT_TRUE(sameBytes(unpackedRFZ(readFile(fixturesDir() + "short_body.rfz")), "<fail>"));
    EXPECT_TRUE(sameBytes(unpackedRFZ(readFile(fixturesDir() + "long_body.rfz")), "<fail>"));

    const std::string plain = readFile(fixturesDir() + "plain.rfz");
    EXPECT_TRUE(sameBytes(unpackedRFZ(plain.substr(0, plain.size() / 2)), "<fail>"));
    // A header with no body fails.
    EXPECT_TRUE(sameBytes(unpackedRFZ(plain.substr(0, 16)), "<fail>"));
    EXPECT_TRUE(sameBytes(unpackedRFZ(plain.substr(0, 12)), "<fail>"));  // shorter than a header
    std::string corrupt = plain;
    // A flipped bit inside the compressed body must be caught.
    corrupt[1000] ^= 0x40;
    EXPECT_TRUE(sameBytes(unpackedRFZ(corrupt), "<fail>"));
    std::string masked = readFile(fixturesDir() + "masked.rfz");
    // A flipped bit in the masked body makes unpacking fail, not return wrong bytes.
    masked[20] ^= 0x01;
    EXPECT_TRUE(sameBytes(unpackedRFZ(masked), "<fail>"));
}
