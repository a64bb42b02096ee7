// Atlas nodes, the atlas label drawing digits from a character map, and the character-map font with
// its property list, refusals and font atlas.
#include <gtest/gtest.h>

#include <string>

#include "2d/AtlasNode.h"
#include "2d/FontAtlas.h"
#include "2d/FontCharMap.h"
#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "TexturesTestSupport.h"

namespace reef {
namespace {

// Colour of digit cell k in digits.png (8 x 12 cells, first character '0').
Color4B digitColour(int k) { return Color4B(uint8_t(25 * k), uint8_t(255 - 25 * k), 100, 255); }

class AtlasTest : public ::testing::Test {
protected:
    // Skips the test when there is no GL context. digits.png is loaded through the shared texture
    // cache, so labels and fonts made from the same path get this same texture.
    void SetUp() override
    {
        if (test::texturesDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_FALSE(test::fixturesDir().empty());
        digits = TextureCache::getInstance()->addImage(test::fixture("digits.png"));
        ASSERT_NE(digits, nullptr);
        scene = Scene::create();
    }

    Texture2D* digits = nullptr;
    Scene* scene = nullptr;
};

TEST_F(AtlasTest, LabelDrawsDigits)
{
    LabelAtlas* label = LabelAtlas::create("0397", test::fixture("digits.png"), 8, 12, '0');
    ASSERT_NE(label, nullptr);
    // The texture is 80 by 12 points, so 8 by 12 cells give 80 / 8 = 10 per row and 12 / 12 = 1
    // per column. Four characters make the label 32 wide.
    EXPECT_EQ(label->getItemsPerRow(), 10);
    EXPECT_EQ(label->getItemsPerColumn(), 1);
    EXPECT_TRUE(label->getContentSize().equals(Size(32, 12)));
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '0397'>");
    label->setPosition(Vec2(10, 10));
    scene->addChild(label);
    test::drawFrame(scene);
    const int shown[] = {0, 3, 9, 7};
    for (int i = 0; i < 4; ++i) {
        // Character i is centred at x = 10 + 8i + 4, and y 16 is the middle of the 12-point row
        // placed at y 10. The digit '9' maps to cell 9.
        EXPECT_EQ(test::pixel(10 + 8 * i + 4, 16), digitColour(shown[i])) << "character " << i;
    }
    // Just past the 32-point label, at x 44, nothing is drawn.
    EXPECT_EQ(test::pixel(10 + 32 + 2, 16), Color4B(0, 0, 0, 0));

    // A longer text grows the atlas; a shorter one draws only its own characters.
    const ssize_t capacity = label->getTextureAtlas()->getCapacity();
    label->setString("123456");
    // The atlas grows to hold at least six quads. Going back to one character does not shrink the
    // capacity.
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 6);
    label->setString("5");
    EXPECT_EQ(label->getQuadsToDraw(), 1);
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), capacity);
    test::drawFrame();
    EXPECT_EQ(test::pixel(14, 16), digitColour(5));
    // x 22 is where the second character was drawn before; it is now empty.
    EXPECT_EQ(test::pixel(22, 16), Color4B(0, 0, 0, 0));
    label->setString("");
    // An empty string gives zero width but keeps the 12-point cell height.
    EXPECT_TRUE(label->getContentSize().equals(Size(0, 12)));
    EXPECT_EQ(LabelAtlas::create("1", test::fixture("missing.png"), 8, 12, '0'), nullptr);

    // The director's statistics build theirs empty and set them up from a texture.
    LabelAtlas* stats = LabelAtlas::create();
    ASSERT_NE(stats, nullptr);
    // This path gives initWithString a texture directly instead of a file name.
    EXPECT_TRUE(stats->initWithString("42", digits, 8, 12, '0'));
    EXPECT_EQ(stats->getString(), "42");
}

TEST_F(AtlasTest, CharactersOutsideTheChartDrawNothing)
{
    // The chart holds '0' to '9': ':' lies past its last cell and '/' below its first.
    LabelAtlas* label = LabelAtlas::create("3:/5", test::fixture("digits.png"), 8, 12, '0');
    ASSERT_NE(label, nullptr);
    label->setPosition(Vec2(10, 10));
    scene->addChild(label);
    test::drawFrame(scene);
    EXPECT_EQ(test::pixel(10 + 4, 16), digitColour(3));
    EXPECT_EQ(test::pixel(10 + 8 + 4, 16), Color4B(0, 0, 0, 0));
    EXPECT_EQ(test::pixel(10 + 16 + 4, 16), Color4B(0, 0, 0, 0));
    EXPECT_EQ(test::pixel(10 + 24 + 4, 16), digitColour(5)) << "the characters keep their places";
}

TEST_F(AtlasTest, AtlasNodeGridAndPremultipliedColour)
{
    LabelAtlas* node = LabelAtlas::create();
    ASSERT_TRUE(node->initWithString("", digits, 16, 6, '0'));
    // Cells of 16 by 6 points on the 80 by 12 texture give 5 per row and 2 per column.
    EXPECT_EQ(node->getItemsPerRow(), 5);  // 80 x 12 points of 16 x 6 cells
    EXPECT_EQ(node->getItemsPerColumn(), 2);
    EXPECT_TRUE(node->isOpacityModifyRGB());

    node->setOpacity(128);
    node->setColor(Color3B(200, 100, 50));
    EXPECT_EQ(node->getColor(), Color3B(200, 100, 50));
    // With premultiplied colour, opacity 128 scales each channel by 128 / 255: 200 becomes 100,
    // 100 becomes 50 and 50 becomes 25.
    EXPECT_EQ(node->getDisplayedColor(), Color3B(100, 50, 25));
    node->setOpacityModifyRGB(false);
    EXPECT_EQ(node->getColor(), Color3B(200, 100, 50));
    EXPECT_EQ(node->getDisplayedColor(), Color3B(200, 100, 50));
}

TEST_F(AtlasTest, CharacterMapFontFromAPropertyList)
{
    FontCharMap* font = FontCharMap::create(test::fixture("digits.plist"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getItemWidth(), 8);
    EXPECT_EQ(font->getItemHeight(), 12);
    // 48 is the code of '0'. The font's texture is the same cache entry as digits.
    EXPECT_EQ(font->getMapStartChar(), 48);
    EXPECT_EQ(font->getTexture(), digits);

    // Images outside the list's folder and cells below one point are refused.
    EXPECT_EQ(FontCharMap::create(test::fixture("escape.plist")), nullptr);
    EXPECT_EQ(FontCharMap::create(test::fixture("subdir.plist")), nullptr);
    EXPECT_EQ(FontCharMap::create(test::fixture("zero_cell.plist")), nullptr);
    // A cell width of 0 is refused even with a valid texture.
    EXPECT_EQ(FontCharMap::create(digits, 0, 12, 48), nullptr);
    EXPECT_EQ(FontCharMap::create(test::fixture("missing.png"), 8, 12, 48), nullptr);

    int letters = -1;
    // letters starts at -1 to show that empty text sets it to 0 and returns no array.
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", letters), nullptr);
    EXPECT_EQ(letters, 0);
    int* kernings = font->getHorizontalKerningForTextUTF16(u"123", letters);
    ASSERT_NE(kernings, nullptr);
    EXPECT_EQ(letters, 3);
    EXPECT_EQ(kernings[0] + kernings[1] + kernings[2], 0);
    // The caller owns the returned array and frees it with delete[].
    delete[] kernings;

    // The font holds its own image: the cache may drop it and the atlas still builds.
    font->retain();
    TextureCache::getInstance()->removeTextureForKey(test::fixture("digits.png"));
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    // Ten cells give ten letters, and the line height is the 12-point cell height.
    EXPECT_EQ(atlas->getLetterCount(), 10u);
    EXPECT_FLOAT_EQ(atlas->getCommonLineHeight(), 12.0f);
    FontLetterDefinition seven;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'7', seven));
    // '7' is cell 7 in a single row, so U is 7 * 8 = 56 and V is 0.
    EXPECT_FLOAT_EQ(seven.U, 56.0f);
    EXPECT_FLOAT_EQ(seven.V, 0.0f);
    EXPECT_EQ(seven.xAdvance, 8);
    EXPECT_NE(atlas->getTexture(0)->getName(), 0u);
    // 'A' lies outside the chart, so there is no letter for it.
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'A', seven));
    font->release();
    atlas->release();
}

TEST_F(AtlasTest, TwoRowsOfCellsNumberRowByRow)
{
    FontCharMap* font = FontCharMap::create(digits, 16, 6, 48);
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    EXPECT_EQ(atlas->getLetterCount(), 10u);
    FontLetterDefinition letter;
    // With 5 cells per row, cell 5 starts the second row: U is 0 and V is one cell height, 6.
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'5', letter));  // first cell of row 1
    EXPECT_FLOAT_EQ(letter.U, 0.0f);
    EXPECT_FLOAT_EQ(letter.V, 6.0f);
    atlas->release();
}

}  // namespace
}  // namespace reef
