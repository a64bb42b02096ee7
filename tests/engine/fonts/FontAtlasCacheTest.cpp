// The atlas cache: keys, sharing between holders, release of the last holder, and which atlases
// announce a purge.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "2d/EventDispatcher.h"
#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontCharMap.h"
#include "2d/FontFNT.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"
#include "FontsTestSupport.h"
#include "director/Director.h"

namespace reef {
namespace {

// Every test is skipped without a director, or without one of the Latin TrueType fonts that
// test::latinFont() looks for.
class FontAtlasCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::fontsDirector() == nullptr) {
            GTEST_SKIP() << "no GL context";
        }
        if (test::latinFont().empty()) {
            GTEST_SKIP() << "no Latin TrueType font installed";
        }
        ASSERT_FALSE(test::fixturesDir().empty());
    }
};

TEST_F(FontAtlasCacheTest, KeysNameFileSizeDistanceFieldAndOutline)
{
    // Keys are the file name, the glyph collection and the size joined by underscores, with "df"
    // before the size when the distance field is on.
    EXPECT_EQ(FontAtlasCache::generateFontName("fonts/title.ttf", 24, GlyphCollection::DYNAMIC, false),
              "fonts/title.ttf_DYNAMIC_24");
    EXPECT_EQ(FontAtlasCache::generateFontName("a.fnt", 0, GlyphCollection::CUSTOM, false), "a.fnt_CUSTOM_0");
    EXPECT_EQ(FontAtlasCache::generateFontName("b.ttf", 7, GlyphCollection::NEHE, true), "b.ttf_NEHE_df7");

    const std::string& file = test::latinFont();
    struct Case {
        TTFConfig config;
        std::string key;
    };
    const Case cases[] = {
        {TTFConfig(file, 24), file + "_DYNAMIC_24_outline_0"},
        {TTFConfig(file, 24, GlyphCollection::DYNAMIC, nullptr, false, 1), file + "_DYNAMIC_24_outline_1"},
        // An outline turns the distance field off; a distance field renders at one size whatever is asked.
        {TTFConfig(file, 24, GlyphCollection::DYNAMIC, nullptr, true, 2), file + "_DYNAMIC_24_outline_2"},
        {TTFConfig(file, 24, GlyphCollection::DYNAMIC, nullptr, true, 0), file + "_DYNAMIC_df50_outline_0"},
    };
    // While held, each configuration's atlas must be found under exactly its key. Being the only
    // holder, one release empties that entry.
    for (const Case& c : cases) {
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(c.config);
        ASSERT_NE(atlas, nullptr) << c.key;
        EXPECT_EQ(FontAtlasCache::findFontAtlas(c.key), atlas) << c.key;
        EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
        EXPECT_EQ(FontAtlasCache::findFontAtlas(c.key), nullptr) << c.key;
    }
}

TEST_F(FontAtlasCacheTest, HoldersShareOneAtlasAndTheLastReleaseRemovesIt)
{
    const TTFConfig config(test::latinFont(), 18);
    const std::string key = test::latinFont() + "_DYNAMIC_18_outline_0";
    // The first holder creates the atlas under the DYNAMIC key.
    FontAtlas* first = FontAtlasCache::getFontAtlasTTF(config);
    ASSERT_NE(first, nullptr);
    // Configurations differing only in the glyph collection share the atlas.
    FontAtlas* second = FontAtlasCache::getFontAtlasTTF(TTFConfig(test::latinFont(), 18, GlyphCollection::ASCII));
    EXPECT_EQ(second, first);
    // Two getFontAtlasTTF calls give two references on the one atlas.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    // Releasing one of two holders returns true but keeps the entry, and the key still names
    // DYNAMIC although the second request asked for ASCII.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(second));
    EXPECT_EQ(FontAtlasCache::findFontAtlas(key), first);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first));
    EXPECT_EQ(FontAtlasCache::findFontAtlas(key), nullptr);

    // A null atlas is refused, and a font file that cannot be opened gives no atlas and leaves no
    // key behind.
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig("/no/such.ttf", 18)), nullptr);
    EXPECT_EQ(FontAtlasCache::findFontAtlas("/no/such.ttf_DYNAMIC_18_outline_0"), nullptr);
}

TEST_F(FontAtlasCacheTest, AnUnknownAtlasIsNotReleased)
{
    FontFNT* font = FontFNT::create(test::fixture("grid.fnt"));
    ASSERT_NE(font, nullptr);
    // An atlas made straight from the font never entered the cache, so releaseFontAtlas refuses it
    // and leaves its single reference for the test to drop.
    FontAtlas* stranger = font->createFontAtlas();
    ASSERT_NE(stranger, nullptr);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(stranger));
    EXPECT_EQ(stranger->getReferenceCount(), 1u);
    stranger->release();

    // Bitmap-font atlases are keyed by the file path followed by _CUSTOM_0.
    FontAtlas* bitmap = FontAtlasCache::getFontAtlasFNT(test::fixture("grid.fnt"));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(FontAtlasCache::findFontAtlas(test::fixture("grid.fnt") + "_CUSTOM_0"), bitmap);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(bitmap));
}

TEST_F(FontAtlasCacheTest, OnlyGrownTrueTypeAtlasesAnnounceAPurge)
{
    int announced = 0;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The lambda holds announced by reference, so the listener is removed before the test returns.
    auto* listener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom*) { ++announced; });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    FontAtlas* bitmap = FontAtlasCache::getFontAtlasFNT(test::fixture("grid.fnt"));
    FontAtlas* small = FontAtlasCache::getFontAtlasTTF(TTFConfig(test::latinFont(), 16));
    // At 120 points the 52 letters below need at least two pages, which ASSERT_GE checks; at 16
    // points three letters stay on one page.
    FontAtlas* grown = FontAtlasCache::getFontAtlasTTF(TTFConfig(test::latinFont(), 120));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(grown, nullptr);
    small->prepareLetterDefinitions(u"abc");
    grown->prepareLetterDefinitions(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    ASSERT_GE(grown->getPageCount(), 2);

    // Purging the bitmap atlas or the one-page TrueType atlas announces nothing, while the
    // cache-wide purge that follows announces exactly once.
    bitmap->purgeTexturesAtlas();
    small->purgeTexturesAtlas();
    EXPECT_EQ(announced, 0);
    FontAtlasCache::purgeCachedData();
    EXPECT_EQ(announced, 1);

    dispatcher->removeEventListener(listener);
    for (FontAtlas* atlas : {bitmap, small, grown}) {
        EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
    }
}

TEST_F(FontAtlasCacheTest, CharacterMapKeysHoldTheWholeFileName)
{
    // Two names alike for their first few hundred characters are still two fonts.
    const std::string longPrefix = test::fixturesDir() + std::string(300, '/');
    // On POSIX a run of slashes counts as one, so both names reach real files in the fixtures
    // directory while sharing their first 300-odd characters.
    const std::string first = longPrefix + "grid.png";
    const std::string second = longPrefix + "grid.png.copy";
    {
        // The copy lives in its own block so that both streams close, and the copy is flushed,
        // before the atlas loads it.
        std::ifstream in(test::fixture("grid.png"), std::ios::binary);
        std::ofstream out(test::fixture("grid.png.copy"), std::ios::binary);
        out << in.rdbuf();
    }
    FontAtlas* a = FontAtlasCache::getFontAtlasCharMap(first, 8, 8, 'a');
    FontAtlas* b = FontAtlasCache::getFontAtlasCharMap(second, 8, 8, 'a');
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // A character-map key is "name:", the file name, the cell width, the cell height, the first
    // unit as a number (97 for 'a') and _CUSTOM_0.
    EXPECT_EQ(FontAtlasCache::findFontAtlas("name:" + second + "_8_8_97_CUSTOM_0"), b);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(a));
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(b));
}

TEST_F(FontAtlasCacheTest, CharacterMapLettersStopAtTheLastUnit)
{
    // 128 x 64 one-pixel cells from U+FFF0: sixteen letters, none wrapping round to U+0000.
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(test::fixture("grid.png"), 1, 1, 0xFFF0);
    ASSERT_NE(atlas, nullptr);
    // Counting from 0xFFF0, the sixteenth letter is 0xFFF0 + 15 = 0xFFFF. The seventeenth would be
    // 0x10000, which wraps to 0x0000 in a sixteen-bit unit.
    EXPECT_EQ(atlas->getLetterCount(), 16u);
    FontLetterDefinition letter;
    EXPECT_TRUE(atlas->getLetterDefinitionForChar(0xFFFF, letter));
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(0x0000, letter));
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
}

TEST_F(FontAtlasCacheTest, AFullAtlasStopsGrowingAndIsPurgedAfterTheFrame)
{
    int purged = 0;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    auto* listener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom*) { ++purged; });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // The page limit is shared by every atlas, so it is set back to kDefaultMaxPageCount at the
    // end. At 150 points, two pages cannot hold all 62 letters.
    FontAtlas::setMaxPageCount(2);

    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(test::latinFont(), 150));
    ASSERT_NE(atlas, nullptr);
    const std::u16string text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    EXPECT_TRUE(atlas->prepareLetterDefinitions(text));
    // prepareLetterDefinitions still answered true although the page limit stopped it early; the
    // letters that did not fit are left out of getLetterCount.
    EXPECT_EQ(atlas->getPageCount(), 2);
    EXPECT_LT(atlas->getLetterCount(), text.size()) << "the glyphs left over wait for the fresh atlas";
    EXPECT_EQ(purged, 0) << "never in the middle of a layout";
    // A second pass over the same text adds no third page.
    atlas->prepareLetterDefinitions(text);
    EXPECT_EQ(atlas->getPageCount(), 2);

    // The purge is announced when the scheduler runs after the frame, and the second update shows
    // it is not asked for again.
    Director::getInstance()->getScheduler()->update(0.0f);
    EXPECT_EQ(purged, 1);
    Director::getInstance()->getScheduler()->update(0.0f);
    EXPECT_EQ(purged, 1) << "asked once";

    FontAtlas::setMaxPageCount(FontAtlas::kDefaultMaxPageCount);
    dispatcher->removeEventListener(listener);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
}

}  // namespace
}  // namespace reef
