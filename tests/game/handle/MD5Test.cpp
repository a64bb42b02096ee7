/*
 * Checks the MD5 class against known digests and against input fed in pieces. The digest helper
 * hashes a whole string in one update, while the second test splits input across several updates,
 * reads the digest twice and resets the object between runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "handle/MD5.h"

namespace {

std::string digest(const std::string& message)
{
    MD5 md5;
    md5.update(message);
    return md5.toString();
}

TEST(MD5, RfcTestSuite)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Padding that fits the last block, spills into another, and a message that fills one exactly.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    };
    for (const auto& [message, expected] : cases) {
        EXPECT_EQ(digest(message), expected) << message.size() << " bytes";
    }
}

TEST(MD5, PiecesResetAndRepeatedDigest)
{
    MD5 md5;
    md5.update("a");
    md5.update(std::string("bc"));
    const std::string first = md5.toString();
    EXPECT_EQ(first, "900150983cd24fb0d6963f7d28e17f72");
    // Reading the digest a second time gives the same text, so reading it leaves the running state
    // as it was.
    EXPECT_EQ(md5.toString(), first);

    md5.reset();
    EXPECT_EQ(md5.toString(), "d41d8cd98f00b204e9800998ecf8427e");

    // Pieces that straddle block boundaries give the digest of the whole.
    const std::string whole(200, 'x');
    md5.reset();
    // Steps of 37 over 200 bytes give five pieces of 37 and a last one of 15, so the pieces cross
    // the 64-byte block edges at varying offsets.
    for (size_t pos = 0; pos < whole.size(); pos += 37) {
        md5.update(whole.data() + pos, std::min<size_t>(37, whole.size() - pos));
    }
    EXPECT_EQ(md5.toString(), "30a83621ce5422fbdfdd539777458c78");
}

}  // namespace
