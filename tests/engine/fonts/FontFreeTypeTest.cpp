// TrueType fonts through FreeType: the shared file bytes, kerning, glyphs rendered into atlas pages on
// demand (rows, pages, blanks, missing glyphs), outlines, distance fields and closing the library.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/FontAtlas.h"
#include "2d/FontFreeType.h"
#include "base/StringUtils.h"
#include "FontsTestSupport.h"
#include "renderer/Texture2D.h"

namespace reef {
namespace {

// Every test is skipped without a director or without a Latin TrueType font.
class FontFreeTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::fontsDirector() == nullptr) {
            GTEST_SKIP() << "no GL context";
        }
        if (test::latinFont().empty()) {
            GTEST_SKIP() << "no Latin TrueType font installed";
        }
    }

    // Builds a DYNAMIC FreeType font at the given size, distance-field flag and outline width, and
    // wraps its atlas in AtlasPtr. When the font cannot be made the pointer stays null, so callers
    // check it first.
    static test::AtlasPtr atlasOf(int size, bool distanceField = false, int outline = 0)
    {
        FontFreeType* font =
            FontFreeType::create(test::latinFont(), size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
        return test::AtlasPtr(font == nullptr ? nullptr : font->createFontAtlas());
    }
};

TEST_F(FontFreeTypeTest, FontsOfOneFileShareItsBytes)
{
    // A missing file gives no font and leaves no reference to its bytes.
    EXPECT_EQ(FontFreeType::create("/no/such/font.ttf", 12, GlyphCollection::DYNAMIC, nullptr), nullptr);
    EXPECT_EQ(FontFreeType::getFontDataReferenceCount("/no/such/font.ttf"), 0);

    FontFreeType* small = FontFreeType::create(test::latinFont(), 12, GlyphCollection::DYNAMIC, nullptr);
    FontFreeType* large = FontFreeType::create(test::latinFont(), 30, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // Two sizes of one file count as two users of one copy of its bytes, and each release takes
    // one away, down to 0.
    EXPECT_EQ(FontFreeType::getFontDataReferenceCount(test::latinFont()), 2);
    // The larger size must report the taller maximum height.
    EXPECT_GT(large->getFontMaxHeight(), small->getFontMaxHeight());
    small->release();
    EXPECT_EQ(FontFreeType::getFontDataReferenceCount(test::latinFont()), 1);
    large->release();
    EXPECT_EQ(FontFreeType::getFontDataReferenceCount(test::latinFont()), 0);
}

TEST_F(FontFreeTypeTest, KerningOfAPairSitsAtItsSecondLetter)
{
    FontFreeType* font = FontFreeType::create(test::latinFont(), 40, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    // FreeType kerning is stored at the second letter of a pair, the opposite of the bitmap-font
    // arrays: for "AV", index 0 is 0 and index 1 holds the (A, V) amount.
    const int pair = font->getHorizontalKerningForChars('A', 'V');
    int count = 0;
    std::unique_ptr<int[]> kernings(font->getHorizontalKerningForTextUTF16(u"AV", count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(kernings[0], 0);
    EXPECT_EQ(kernings[1], pair);
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    // A unit the face does not have kerns by 0.
    EXPECT_EQ(font->getHorizontalKerningForChars('A', 0xFFFF), 0);
    font->release();
}

TEST_F(FontFreeTypeTest, GlyphsAreRenderedOnceWhenATextFirstNeedsThem)
{
    test::AtlasPtr atlas = atlasOf(24);
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(atlas->getTexture(0), nullptr);
    // Plain glyph pages hold one alpha channel and are kPageSize pixels wide.
    EXPECT_EQ(atlas->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::A8);
    EXPECT_EQ(atlas->getTexture(0)->getPixelsWide(), FontAtlas::kPageSize);
    // Empty text succeeds without rendering anything.
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u""));
    EXPECT_EQ(atlas->getLetterCount(), 0u);

    EXPECT_TRUE(atlas->prepareLetterDefinitions(u"A A\uFFFF"));
    EXPECT_EQ(atlas->getLetterCount(), 3u);
    FontLetterDefinition a;
    FontLetterDefinition space;
    FontLetterDefinition missing;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A', a));
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u' ', space));
    // Even the missing unit gets a definition, so a later lookup finds it; it is only marked
    // invalid.
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'\uFFFF', missing));
    EXPECT_TRUE(a.validDefinition);
    EXPECT_GT(a.width, 0.0f);
    EXPECT_GT(a.xAdvance, 0);
    // textureID 0 is the first page.
    EXPECT_EQ(a.textureID, 0);
    // A blank advances with an empty box; a unit the face lacks is not laid out at all.
    EXPECT_TRUE(space.validDefinition);
    EXPECT_FLOAT_EQ(space.width, 0.0f);
    EXPECT_GT(space.xAdvance, 0);
    EXPECT_FALSE(missing.validDefinition);
    EXPECT_EQ(missing.xAdvance, 0);
    // Asked again, nothing is rendered twice.
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u"AA"));
    EXPECT_EQ(atlas->getLetterCount(), 3u);
}

// At 120 points the alphabet overflows the first page. The loop walks the letters in text order
// and checks how each box follows the one before.
TEST_F(FontFreeTypeTest, FullRowsWrapAndAFullPageStartsTheNext)
{
    test::AtlasPtr atlas = atlasOf(120);
    ASSERT_NE(atlas, nullptr);
    const std::u16string text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    ASSERT_GE(atlas->getPageCount(), 2);
    ASSERT_NE(atlas->getTexture(1), nullptr);

    const float lineHeight = atlas->getCommonLineHeight();
    int previousPage = 0;
    float previousV = 0.0f;
    bool sawNewRow = false;
    bool sawNewPage = false;
    for (char16_t unit : text) {
        FontLetterDefinition def;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(unit, def));
        // Every box lies inside its page, rows a line height apart.
        EXPECT_LE(def.U + def.width, FontAtlas::kPageSize);
        EXPECT_LT(def.V + lineHeight, FontAtlas::kPageSize);
        // A letter on a new page starts at the page's corner, (0, 0).
        if (def.textureID != previousPage) {
            EXPECT_FLOAT_EQ(def.U, 0.0f);
            EXPECT_FLOAT_EQ(def.V, 0.0f);
            sawNewPage = true;
        } else if (def.V != previousV) {
            // A letter on a new row of the same page starts at U 0, exactly one line height below
            // the previous row.
            EXPECT_FLOAT_EQ(def.U, 0.0f);
            EXPECT_FLOAT_EQ(def.V, previousV + lineHeight);
            sawNewRow = true;
        }
        previousPage = def.textureID;
        previousV = def.V;
    }
    EXPECT_TRUE(sawNewRow);
    EXPECT_TRUE(sawNewPage);
}

// probe is a second font with the same settings; its getGlyphBitmap gives the glyph's own
// rectangle and advance for comparison.
TEST_F(FontFreeTypeTest, DistanceFieldBoxesCarryTheSpreadOnEverySide)
{
    test::AtlasPtr atlas = atlasOf(50, true);
    ASSERT_NE(atlas, nullptr);
    FontFreeType* probe = FontFreeType::create(test::latinFont(), 50, GlyphCollection::DYNAMIC, nullptr, true);
    ASSERT_NE(probe, nullptr);
    long width = 0;
    long height = 0;
    Rect rect;
    int advance = 0;
    ASSERT_NE(probe->getGlyphBitmap('H', width, height, rect, advance), nullptr);

    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"H"));
    FontLetterDefinition h;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'H', h));
    // The distance-field box grows by 3 on each side, so a 30 by 36 glyph rectangle becomes 36 by
    // 42. offsetX gains 3, offsetY is the ascender plus the rectangle's y origin less 3, and the
    // advance is unchanged.
    EXPECT_FLOAT_EQ(h.width, rect.size.width + 6.0f);
    EXPECT_FLOAT_EQ(h.height, rect.size.height + 6.0f);
    EXPECT_FLOAT_EQ(h.offsetX, rect.origin.x + 3.0f);
    EXPECT_FLOAT_EQ(h.offsetY, static_cast<float>(probe->getFontAscender()) + rect.origin.y - 3.0f);
    EXPECT_EQ(h.xAdvance, advance);
    probe->release();
}

TEST_F(FontFreeTypeTest, DistanceMapOfASquareAndOfNothing)
{
    const int w = 10;
    const int h = 12;
    std::vector<unsigned char> square(static_cast<size_t>(w * h), 255);
    // The map is 6 columns and 6 rows larger than the input: 10 by 12 gives 16 by 18, or 288
    // bytes, which at() reads row-major with a stride of 16.
    const std::vector<unsigned char> map = FontFreeType::buildDistanceMap(square.data(), w, h);
    const int mw = w + 6;
    ASSERT_EQ(map.size(), static_cast<size_t>(mw * (h + 6)));
    auto at = [&](int x, int y) { return static_cast<int>(map[static_cast<size_t>(y * mw + x)]); };
    // The glyph sits 3 columns in and at the top; the 6 spare rows lie below it.
    EXPECT_GT(at(3 + w / 2, h / 2), 128);   // deep inside
    EXPECT_GT(at(3, 0), 100);               // on the edge
    EXPECT_LT(at(3 + w / 2, h + 5), 128);   // below the glyph
    EXPECT_LT(at(0, h / 2), 128);           // left of it
    // A point 2 rows under the glyph must score above one 5 rows under it.
    EXPECT_GT(at(3 + w / 2, h + 2), at(3 + w / 2, h + 5));  // fading with distance

    std::vector<unsigned char> blank(static_cast<size_t>(w * h), 0);
    // An input with no ink maps to all zeros.
    for (unsigned char value : FontFreeType::buildDistanceMap(blank.data(), w, h)) {
        ASSERT_EQ(value, 0);
    }
}

TEST_F(FontFreeTypeTest, OutlineGrowsLinesAndAdvancesAndUsesTwoChannels)
{
    test::AtlasPtr plain = atlasOf(30);
    test::AtlasPtr outlined = atlasOf(30, false, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    // An outline of 2 adds 2 pixels on each side: 4 to the line height and, below, 4 to the
    // advance. Its pages use two channels, AI88.
    EXPECT_FLOAT_EQ(outlined->getCommonLineHeight(), plain->getCommonLineHeight() + 4.0f);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::AI88);
    ASSERT_TRUE(plain->prepareLetterDefinitions(u"H "));
    ASSERT_TRUE(outlined->prepareLetterDefinitions(u"H "));
    FontLetterDefinition p;
    FontLetterDefinition o;
    ASSERT_TRUE(plain->getLetterDefinitionForChar(u'H', p));
    ASSERT_TRUE(outlined->getLetterDefinitionForChar(u'H', o));
    EXPECT_EQ(o.xAdvance, p.xAdvance + 4);
    EXPECT_GT(o.width, p.width);
    // A space still advances with an outline.
    ASSERT_TRUE(outlined->getLetterDefinitionForChar(u' ', o));
    EXPECT_TRUE(o.validDefinition);
    EXPECT_GT(o.xAdvance, 0);
}

// shutdownFreeType while a font is alive must not pull the library from under it: the font can
// still render H afterwards.
TEST_F(FontFreeTypeTest, ClosingTheLibraryWaitsForLiveFonts)
{
    FontFreeType* font = FontFreeType::create(test::latinFont(), 20, GlyphCollection::DYNAMIC, nullptr, false, 1);
    ASSERT_NE(font, nullptr);
    FontFreeType::shutdownFreeType();
    long width = 0;
    long height = 0;
    Rect rect;
    int advance = 0;
    EXPECT_NE(font->getGlyphBitmap('H', width, height, rect, advance), nullptr);
    font->release();
    // The library opens again for the next font.
    FontFreeType* next = FontFreeType::create(test::latinFont(), 20, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(next, nullptr);
    // A positive height shows the reopened library works.
    EXPECT_GT(next->getFontMaxHeight(), 0);
    next->release();
}

TEST_F(FontFreeTypeTest, FixedGlyphSetsAreRenderedUpFront)
{
    std::u16string ascii;
    // Font::GLYPHS_ASCII decodes to 189 UTF-16 units, running from '"' through U+00FE and ending
    // with a space.
    ASSERT_TRUE(StringUtils::UTF8ToUTF16(Font::GLYPHS_ASCII, ascii));
    ASSERT_EQ(ascii.size(), 189u);
    EXPECT_EQ(ascii[0], u'"');
    EXPECT_EQ(ascii[187], u'\u00FE');
    EXPECT_EQ(ascii[188], u' ');

    struct Case {
        GlyphCollection glyphs;
        const char* custom;
        size_t letters;
    };
    // Fixed collections are rendered when the atlas is made: 95 letters for NEHE, all 189 for
    // ASCII, and one per character of the custom "xyz". DYNAMIC renders nothing until a text asks.
    const Case cases[] = {
        {GlyphCollection::NEHE, nullptr, 95},
        {GlyphCollection::ASCII, nullptr, 189},
        {GlyphCollection::CUSTOM, "xyz", 3},
        {GlyphCollection::DYNAMIC, nullptr, 0},
    };
    for (const Case& c : cases) {
        FontFreeType* font = FontFreeType::create(test::latinFont(), 14, c.glyphs, c.custom);
        ASSERT_NE(font, nullptr);
        // AtlasPtr releases each pass's atlas at the end of that pass.
        test::AtlasPtr atlas(font->createFontAtlas());
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getLetterCount(), c.letters) << static_cast<int>(c.glyphs);
    }
}

}  // namespace
}  // namespace reef
