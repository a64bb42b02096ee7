// Bitmap-font files in both forms: the character and kerning tables, the atlas they make, kerning
// arrays, the configuration cache, and broken or hostile files that must be refused or read safely.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "2d/BMFontConfiguration.h"
#include "2d/FontAtlas.h"
#include "2d/FontFNT.h"
#include "FontsTestSupport.h"
#include "renderer/Texture2D.h"

namespace reef {
namespace {

// Every test in this suite is skipped when test::fontsDirector() gives no director. TearDown
// purges the bitmap-font caches, so each test parses its files anew instead of seeing
// configurations left behind by another test.
class BMFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::fontsDirector() == nullptr) {
            GTEST_SKIP() << "no GL context";
        }
        // fixturesDir() is empty when the temporary directory or its generator script failed;
        // test::fixture() would then hand back bare file names, so the suite stops here.
        ASSERT_FALSE(test::fixturesDir().empty());
    }
    void TearDown() override { FontFNT::purgeCachedData(); }
};

TEST_F(BMFontTest, TextFileTables)
{
    // grid.fnt is the text form. Its padding is read in the order top, right, bottom, left (1, 2,
    // 3, 4 here), and the page file name comes back joined to the directory of the .fnt file.
    BMFontConfiguration* config = loadBMFontConfiguration(test::fixture("grid.fnt"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getCommonHeight(), 20);
    EXPECT_EQ(config->getPadding().top, 1);
    EXPECT_EQ(config->getPadding().right, 2);
    EXPECT_EQ(config->getPadding().bottom, 3);
    EXPECT_EQ(config->getPadding().left, 4);
    EXPECT_EQ(config->getAtlasName(), test::fixture("grid.png"));
    EXPECT_EQ(config->getFontDefCount(), 14u);
    // The character set keeps ids past ASCII, such as 0x4E8C.
    EXPECT_EQ(config->getCharacterSet().count(0x4E8C), 1u);
    // The last kerning line has no final line break and is lost.
    EXPECT_EQ(config->getKerningCount(), 1u);
    EXPECT_EQ(config->getKerningAmount('A', 'V'), -2);
    // A pair the file does not list answers 0, not an error.
    EXPECT_EQ(config->getKerningAmount('B', 'A'), 0);
    // The cache answers the same configuration for the same name.
    EXPECT_EQ(loadBMFontConfiguration(test::fixture("grid.fnt")), config);
}

TEST_F(BMFontTest, BinaryFileTables)
{
    // binary.fnt carries the same header values as grid.fnt but only three letters and three
    // kerning pairs. Kerning is directional, so (A, V) and (V, A) hold different amounts.
    BMFontConfiguration* config = loadBMFontConfiguration(test::fixture("binary.fnt"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getCommonHeight(), 20);
    EXPECT_EQ(config->getPadding().top, 1);
    EXPECT_EQ(config->getPadding().left, 4);
    EXPECT_EQ(config->getAtlasName(), test::fixture("grid.png"));
    EXPECT_EQ(config->getFontDefCount(), 3u);
    EXPECT_EQ(config->getKerningCount(), 3u);
    EXPECT_EQ(config->getKerningAmount('A', 'V'), -2);
    EXPECT_EQ(config->getKerningAmount('V', 'A'), -1);
    EXPECT_EQ(config->getKerningAmount('B', 'A'), 3);

    FontFNT* font = FontFNT::create(test::fixture("binary.fnt"));
    ASSERT_NE(font, nullptr);
    // AtlasPtr releases the atlas when the test ends; the letter fields checked below come
    // straight from the binary record for V.
    test::AtlasPtr atlas(font->createFontAtlas());
    ASSERT_NE(atlas, nullptr);
    FontLetterDefinition v;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'V', v));
    EXPECT_FLOAT_EQ(v.U, 10.0f);
    EXPECT_FLOAT_EQ(v.width, 8.0f);
    EXPECT_FLOAT_EQ(v.offsetY, 2.0f);
    EXPECT_EQ(v.xAdvance, 10);
}

TEST_F(BMFontTest, AtlasLettersKerningAndImageOffset)
{
    // The Vec2 is an image offset added to every letter's texture position: B, stored at (20, 0),
    // lands at (22, 4).
    FontFNT* font = FontFNT::create(test::fixture("grid.fnt"), Vec2(2, 4));
    ASSERT_NE(font, nullptr);
    test::AtlasPtr atlas(font->createFontAtlas());
    ASSERT_NE(atlas, nullptr);
    EXPECT_FLOAT_EQ(atlas->getCommonLineHeight(), 20.0f);
    ASSERT_NE(atlas->getTexture(0), nullptr);
    EXPECT_EQ(atlas->getTexture(0)->getPixelsWide(), 128);

    FontLetterDefinition b;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'B', b));
    EXPECT_FLOAT_EQ(b.U, 20.0f + 2.0f);
    EXPECT_FLOAT_EQ(b.V, 0.0f + 4.0f);
    EXPECT_FLOAT_EQ(b.offsetX, 1.0f);
    EXPECT_TRUE(b.validDefinition);
    FontLetterDefinition none;
    // Preset to true so the test can prove that a failed lookup writes false back.
    none.validDefinition = true;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'Q', none));
    EXPECT_FALSE(none.validDefinition);

    // The kerning of a pair sits at its first letter; the last element is always 0.
    int count = -1;
    // The array comes back for the caller to free, hence unique_ptr<int[]>. For "AVA", where
    // grid.fnt only lists (A, V), index 0 gets -2, index 1 gets the unlisted (V, A) and so 0, and
    // index 2 closes the array.
    std::unique_ptr<int[]> kernings(font->getHorizontalKerningForTextUTF16(u"AVA", count));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(kernings[0], -2);
    EXPECT_EQ(kernings[1], 0);
    EXPECT_EQ(kernings[2], 0);
    // Empty text gives no array at all; count was preset to -1 above only so that the first call's
    // write of 3 is seen.
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);

    // Bitmap-font atlases are complete from the start and never purge.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u"AV"));
}

// 65601 is 65536 + 65, so its low sixteen bits are 'A'. The character set keeps the full id, while
// the atlas, keyed by UTF-16 unit, holds the later of the two records, whose U is 20.
TEST_F(BMFontTest, IdsBeyondSixteenBitsCollideAndTheLaterRecordWins)
{
    BMFontConfiguration* config = loadBMFontConfiguration(test::fixture("collide.fnt"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getCharacterSet().count(65601), 1u);
    FontFNT* font = FontFNT::create(test::fixture("collide.fnt"));
    ASSERT_NE(font, nullptr);
    test::AtlasPtr atlas(font->createFontAtlas());
    FontLetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A', a));
    EXPECT_FLOAT_EQ(a.U, 20.0f);
}

TEST_F(BMFontTest, BrokenFilesAreRefusedOrReadSafely)
{
    // parses says whether a configuration comes back, and makesFont whether FontFNT::create does.
    // The first six files fail at parsing, the next five parse but give no font, and the last two
    // give both.
    struct Case {
        const char* file;
        bool parses;
        bool makesFont;
    };
    const Case cases[] = {
        {"missing.fnt", false, false},   {"empty.fnt", false, false},     {"zero.fnt", false, false},
        {"truncated.fnt", false, false}, {"shortblock.fnt", false, false}, {"hugeblock.fnt", false, false},
        {"headeronly.fnt", true, false}, {"escape.fnt", true, false},      {"absolute.fnt", true, false},
        {"noquote.fnt", true, false},    {"noimage.fnt", true, false},     {"brokenlines.fnt", true, true},
        {"noheight.fnt", true, true},
    };
    for (const Case& c : cases) {
        // Each failure is reported with the file name of its case.
        SCOPED_TRACE(c.file);
        BMFontConfiguration* config = loadBMFontConfiguration(test::fixture(c.file));
        EXPECT_EQ(config != nullptr, c.parses);
        FontFNT* font = FontFNT::create(test::fixture(c.file));
        EXPECT_EQ(font != nullptr, c.makesFont);
        if (config != nullptr && !c.makesFont) {
            // Files that parse yet make no font must be left with no atlas name, except
            // noimage.fnt. The std::string comparison compares text, where two const char* would
            // compare addresses.
            EXPECT_TRUE(config->getAtlasName().empty() || c.file == std::string("noimage.fnt"));
        }
    }

    // Lines missing a key, with keys out of order, negative or endless sizes, or cut by the line length
    // limit are skipped; the rest of the file stands.
    BMFontConfiguration* broken = loadBMFontConfiguration(test::fixture("brokenlines.fnt"));
    ASSERT_NE(broken, nullptr);
    // Ids 200 to 203 and 66000 are those of the broken lines, so none of them may appear.
    for (uint32_t id : {200u, 201u, 202u, 203u, 66000u}) {
        EXPECT_EQ(broken->getCharacterSet().count(id), 0u) << id;
    }
    EXPECT_EQ(broken->getFontDefCount(), 14u);
    EXPECT_EQ(broken->getKerningCount(), 1u);
    EXPECT_EQ(broken->getPadding().top, 1);
    EXPECT_EQ(broken->getCommonHeight(), 20);

    // A line height of 0 cannot lay anything out.
    FontFNT* flat = FontFNT::create(test::fixture("noheight.fnt"));
    ASSERT_NE(flat, nullptr);
    // The font exists, but its atlas is refused.
    EXPECT_EQ(flat->createFontAtlas(), nullptr);
}

// The extra retain keeps the first configuration alive through the purge, so the count shows the
// purge dropped exactly the cache's one reference. Because first is still alive, the reloaded
// configuration cannot share its address, and the final release returns the test's own reference.
TEST_F(BMFontTest, PurgeForgetsParsedFiles)
{
    BMFontConfiguration* first = loadBMFontConfiguration(test::fixture("grid.fnt"));
    ASSERT_NE(first, nullptr);
    first->retain();
    const unsigned held = first->getReferenceCount();
    FontFNT::purgeCachedData();
    EXPECT_EQ(first->getReferenceCount(), held - 1);
    BMFontConfiguration* again = loadBMFontConfiguration(test::fixture("grid.fnt"));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    first->release();
}

}  // namespace
}  // namespace reef
