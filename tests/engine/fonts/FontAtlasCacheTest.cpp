// The atlas cache: keys, sharing between holders, release of the last holder, and which atlases
// announce a purge.
#include <gtest/gtest.h>

#include <string>

#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontCharMap.h"
#include "2d/FontFNT.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "FontsTestSupport.h"

namespace reef {
namespace {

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
    FontAtlas* first = FontAtlasCache::getFontAtlasTTF(config);
    ASSERT_NE(first, nullptr);
    // Configurations differing only in the glyph collection share the atlas.
    FontAtlas* second = FontAtlasCache::getFontAtlasTTF(TTFConfig(test::latinFont(), 18, GlyphCollection::ASCII));
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(second));
    EXPECT_EQ(FontAtlasCache::findFontAtlas(key), first);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first));
    EXPECT_EQ(FontAtlasCache::findFontAtlas(key), nullptr);

    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig("/no/such.ttf", 18)), nullptr);
    EXPECT_EQ(FontAtlasCache::findFontAtlas("/no/such.ttf_DYNAMIC_18_outline_0"), nullptr);
}

TEST_F(FontAtlasCacheTest, AnUnknownAtlasIsNotReleased)
{
    FontFNT* font = FontFNT::create(test::fixture("grid.fnt"));
    ASSERT_NE(font, nullptr);
    FontAtlas* stranger = font->createFontAtlas();
    ASSERT_NE(stranger, nullptr);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(stranger));
    EXPECT_EQ(stranger->getReferenceCount(), 1u);
    stranger->release();

    FontAtlas* bitmap = FontAtlasCache::getFontAtlasFNT(test::fixture("grid.fnt"));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(FontAtlasCache::findFontAtlas(test::fixture("grid.fnt") + "_CUSTOM_0"), bitmap);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(bitmap));
}

TEST_F(FontAtlasCacheTest, OnlyGrownTrueTypeAtlasesAnnounceAPurge)
{
    int announced = 0;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    auto* listener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom*) { ++announced; });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    FontAtlas* bitmap = FontAtlasCache::getFontAtlasFNT(test::fixture("grid.fnt"));
    FontAtlas* small = FontAtlasCache::getFontAtlasTTF(TTFConfig(test::latinFont(), 16));
    FontAtlas* grown = FontAtlasCache::getFontAtlasTTF(TTFConfig(test::latinFont(), 120));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(grown, nullptr);
    small->prepareLetterDefinitions(u"abc");
    grown->prepareLetterDefinitions(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    ASSERT_GE(grown->getPageCount(), 2);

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

}  // namespace
}  // namespace reef
