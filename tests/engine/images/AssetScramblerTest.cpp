/*
 * Checks the asset scrambler against fixed known answers and against its own inverse, then checks
 * the rule that picks scrambled paths and Image loading through that rule. The expected values
 * here show how unscrambling works. The count of whole 4-byte words, taken modulo 65536, decides
 * which leading words are XORed, and the first of them uses kSeed. After that, every byte goes
 * through substitutionTable. The helpers substituted and patterned build inputs and expected
 * outputs without using the scrambler's word step.
 */
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "platform/AssetScrambler.h"
#include "platform/Image.h"

namespace reef::test {
namespace {

// Applies only the byte-by-byte substitution step, to build expected results for unscramble.
Bytes substituted(Bytes b)
{
    for (unsigned char& c : b) {
        c = AssetScrambler::substitutionTable()[c];
    }
    return b;
}

// Each byte is i*7 plus i/251, taken modulo 256, which breaks the plain 256-byte period. For
// example, i = 251 gives 1757 + 1 = 1758, and 1758 mod 256 = 222.
Bytes patterned(size_t length)
{
    Bytes b(length);
    for (size_t i = 0; i < length; ++i) {
        b[i] = static_cast<unsigned char>(i * 7 + i / 251);
    }
    return b;
}

// Fixed vectors pin down the start of the table and the full scramble of a 10-byte input, and
// unscramble must return exactly the original bytes.
TEST(AssetScrambler, ReproducesTheKnownAnswers)
{
    const Bytes firstEight(AssetScrambler::substitutionTable().begin(),
                           AssetScrambler::substitutionTable().begin() + 8);
    EXPECT_EQ(firstEight, (Bytes{0x61, 0x1e, 0xca, 0x02, 0x64, 0x7e, 0xe4, 0x84}));

    const Bytes plain = {'P', 'N', 'G', 'D', 'A', 'T', 'A', '!', '1', '2'};
    const Bytes scrambled = {0x8f, 0x84, 0x9c, 0xa2, 0x49, 0xdd, 0x5e, 0xc2, 0xe1, 0x7d};
    Bytes b = plain;
    AssetScrambler::scramble(b.data(), b.size());
    EXPECT_EQ(b, scrambled);
    AssetScrambler::unscramble(b.data(), b.size());
    EXPECT_EQ(b, plain);
}

TEST(AssetScrambler, XorsOnlyWholeWordsAndCountsThemModulo65536)
{
    // Three bytes form no word: substitution only.
    const Bytes three = {0x00, 0x80, 0xFF};
    Bytes b = three;
    AssetScrambler::unscramble(b.data(), b.size());
    EXPECT_EQ(b, substituted(three));

    // 65536 words: the 16-bit count is 0, so no word is XORed and every byte is substituted.
    const Bytes full = patterned(65536 * 4);
    b = full;
    AssetScrambler::unscramble(b.data(), b.size());
    EXPECT_EQ(b, substituted(full));

    // 65537 words: only the first is XORed (with the seed), then everything substituted.
    const Bytes longer = patterned(65537 * 4 + 2);
    b = longer;
    AssetScrambler::unscramble(b.data(), b.size());
    Bytes expected = longer;
    for (int i = 0; i < 4; ++i) {
        // The seed is applied low byte first, so the first word is XORed as a little-endian 32-bit
        // value.
        expected[i] ^= static_cast<unsigned char>(AssetScrambler::kSeed >> (8 * i));
    }
    EXPECT_EQ(b, substituted(expected));
}

TEST(AssetScrambler, ScrambleIsTheExactInverseAtEveryLength)
{
    // The lengths cover empty input, inputs shorter than one word, and lengths at and past the
    // 16-bit word-count wrap.
    for (size_t length : {0u, 1u, 3u, 4u, 5u, 10u, 1001u, 65536u * 4u, 65536u * 4u + 13u}) {
        const Bytes plain = patterned(length);
        Bytes b = plain;
        AssetScrambler::scramble(b.data(), b.size());
        // Input shorter than one word gets only substitution, and empty input cannot change, so
        // inequality is asserted from 4 bytes up.
        if (length >= 4) {
            EXPECT_NE(b, plain) << length;
        }
        AssetScrambler::unscramble(b.data(), b.size());
        EXPECT_EQ(b, plain) << length;
    }
}

TEST(AssetScrambler, PathRuleIsASubstringSearch)
{
    // Per these cases, ".start" matches anywhere in the path, including inside a directory name,
    // but "start.png" with no dot before "start" does not match.
    EXPECT_TRUE(AssetScrambler::isScrambledPath("scene/bg3.start"));
    EXPECT_TRUE(AssetScrambler::isScrambledPath("/assets/x.start/a.png"));
    EXPECT_FALSE(AssetScrambler::isScrambledPath("scene/bg3.png"));
    EXPECT_FALSE(AssetScrambler::isScrambledPath("scene/start.png"));
}

// The same scrambled PNG loads under a matching path but fails under plain/a.png, while the
// untouched PNG under plain/ still loads.
TEST(AssetScrambler, ImageFilesAreUnscrambledOnlyWhenThePathSaysSo)
{
    ASSERT_FALSE(pillowFixturesDir().empty());
    const Bytes png = readBytes(pillowFixturesDir() + "rgb.png");
    Bytes scrambled = png;
    AssetScrambler::scramble(scrambled.data(), scrambled.size());

    const std::string root = imagesTempDir() + "paths/";
    writeBytes(root + "scene/bg3.start", scrambled);
    writeBytes(root + "x.start/a.png", scrambled);
    writeBytes(root + "plain/a.png", scrambled);
    writeBytes(root + "plain/b.png", png);

    struct Case {
        const char* file;
        bool loads;
    };
    for (const Case& c : {Case{"scene/bg3.start", true}, Case{"x.start/a.png", true}, Case{"plain/a.png", false},
                          Case{"plain/b.png", true}}) {
        Image* image = new Image();
        EXPECT_EQ(image->initWithImageFile(root + c.file), c.loads) << c.file;
        // The file path is recorded whether or not decoding succeeds.
        EXPECT_EQ(image->getFilePath(), root + c.file);
        if (c.loads) {
            EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
            EXPECT_EQ(image->getWidth(), 3);
        }
        image->release();

        image = new Image();
        // The thread-safe loader follows the same path rule and gives the same result for every
        // case.
        EXPECT_EQ(image->initWithImageFileThreadSafe(root + c.file), c.loads) << c.file;
        image->release();
    }

    Image* missing = new Image();
    // A missing file under a matching path just fails to load.
    EXPECT_FALSE(missing->initWithImageFile(root + "nothing.start"));
    missing->release();
}

}  // namespace
}  // namespace reef::test
