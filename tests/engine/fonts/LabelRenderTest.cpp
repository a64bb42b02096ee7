// Labels drawn headless: TrueType coverage and alignment, bitmap-font letters, the shadow pass, the
// outline, glow and distance-field settings, the system-font path, atlas purges and the label node
// over a system font.
#include <gtest/gtest.h>

#include <string>

#include "2d/FontAtlasCache.h"
#include "2d/Label.h"
#include "2d/LabelTTF.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "FontsTestSupport.h"
#include "director/Director.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace reef {
namespace {

// Opaque black: the colour of the background layer and of every pixel no glyph or shadow covers,
// so a pixel equal to it counts as uninked.
const Color4B kBlack(0, 0, 0, 255);

// Each test builds a fresh scene with a black full-screen layer, adds labels to it and draws
// through the shared headless director; pixels are then read back in view points, one per pixel.
class LabelRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a GL context every test is skipped, and the bitmap fixtures must exist because
        // several tests load grid.fnt.
        if (test::fontsDirector() == nullptr) {
            GTEST_SKIP() << "no GL context";
        }
        ASSERT_FALSE(test::fixturesDir().empty());
        scene = Scene::create();
        // The black layer sits under every label, so inkedPixels and the exact kBlack checks see
        // only what the labels draw.
        scene->addChild(LayerColor::createWithColor(kBlack));
    }

    // Draws one frame of this test's scene through the main loop; pixel() and inkedPixels() read
    // the result of the last call.
    void draw() { test::drawFrame(scene); }

    // A label that fails to load stays out of the scene and comes back as nullptr, so callers
    // assert on it before use.
    Label* addTTF(const std::string& text, float size, const Size& dimensions = Size::ZERO,
                  TextHAlignment h = TextHAlignment::LEFT)
    {
        Label* label = Label::createWithTTF(text, test::latinFont(), size, dimensions, h);
        if (label != nullptr) {
            scene->addChild(label);
        }
        return label;
    }

    static bool usesProgram(const Label* label, const char* name)
    {
        // Compares pointers, so this holds only when the label uses the very program the cache
        // stores under that name.
        return label->getGLProgram() == GLProgramCache::getInstance()->getGLProgram(name);
    }

    Scene* scene = nullptr;
};

TEST_F(LabelRenderTest, TrueTypeTextInksWhereItIsPlacedAndAligned)
{
    if (test::latinFont().empty()) {
        GTEST_SKIP() << "no Latin TrueType font installed";
    }
    Label* centred = addTTF("H", 40);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->getLabelType(), Label::LabelType::TTF);
    EXPECT_TRUE(usesProgram(centred, "ShaderLabelNormal"));
    centred->setPosition(48, 32);
    draw();
    const Size size = centred->getContentSize();
    EXPECT_GT(size.width, 10.0f);
    // The label's default anchor centres it on (48, 32), so this box is its content size laid out
    // around that point; integer halving trims at most one pixel on each side.
    const int inside = test::inkedPixels(48 - static_cast<int>(size.width / 2), 32 - static_cast<int>(size.height / 2),
                                         48 + static_cast<int>(size.width / 2), 32 + static_cast<int>(size.height / 2));
    EXPECT_GT(inside, 40);
    // Every inked pixel in the view must fall inside the label's box: nothing is drawn outside it.
    EXPECT_EQ(test::inkedPixels(0, 0, 96, 64), inside);

    // A 96-wide box: right alignment inks only the right end, left only the left end.
    centred->removeFromParent();
    // With a 96-wide box, right alignment pushes the two letters to the right end, so ink is
    // expected in x 72..95 and none in the left half.
    Label* right = addTTF("ii", 20, Size(96, 0), TextHAlignment::RIGHT);
    ASSERT_NE(right, nullptr);
    right->setAnchorPoint(Vec2::ZERO);
    right->setPosition(0, 20);
    draw();
    EXPECT_GT(test::inkedPixels(72, 0, 96, 64), 10);
    EXPECT_EQ(test::inkedPixels(0, 0, 48, 64), 0);

    // Realigning the same label, with no new string, must move the glyphs to the left end on the
    // next frame.
    right->setAlignment(TextHAlignment::LEFT, TextVAlignment::TOP);
    draw();
    EXPECT_GT(test::inkedPixels(0, 0, 24, 64), 10);
    EXPECT_EQ(test::inkedPixels(48, 0, 96, 64), 0);

    // The text colour tints TrueType glyphs.
    right->setTextColor(Color4B(0, 0, 255, 255));
    draw();
    bool sawBlue = false;
    // The scan covers the left 24 columns from the label's baseline at y 20 upward; one strongly
    // blue pixel is enough, since edge pixels blend with the black layer.
    for (int x = 0; x < 24 && !sawBlue; ++x) {
        for (int y = 20; y < 45 && !sawBlue; ++y) {
            const Color4B p = test::pixel(x, y);
            sawBlue = p.b > 200 && p.r < 30 && p.g < 30;
        }
    }
    EXPECT_TRUE(sawBlue);
}

TEST_F(LabelRenderTest, BitmapFontLettersDrawTheirPageBoxes)
{
    Label* label = Label::create();
    ASSERT_TRUE(label->setBMFontFilePath(test::fixture("grid.fnt")));
    label->setString("AVB");
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(10, 10);
    scene->addChild(label);
    // Bitmap-font labels draw with the plain textured program, not the label shader that TrueType
    // labels use.
    EXPECT_TRUE(usesProgram(label, "ShaderPositionTextureColor"));
    draw();
    // Boxes 8 x 10 with tops at y 18 in the label: A from x -1, V from 9, B from 19.
    EXPECT_TRUE(test::near(test::pixel(10 - 1 + 4, 10 + 13), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(test::near(test::pixel(10 + 9 + 4, 10 + 13), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(test::near(test::pixel(10 + 19 + 4, 10 + 13), Color4B(0, 0, 255, 255)));
    EXPECT_EQ(test::pixel(60, 40), kBlack);

    // Glow is for TrueType only; the text colour does not tint bitmap fonts.
    label->enableGlow(Color4B(255, 255, 0, 255));
    label->setTextColor(Color4B(0, 0, 255, 255));
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_TRUE(usesProgram(label, "ShaderPositionTextureColor"));
    draw();
    // After glow and a blue text colour, A still shows the page's own red.
    EXPECT_TRUE(test::near(test::pixel(10 - 1 + 4, 10 + 13), Color4B(255, 0, 0, 255)));

    // The node colour does.
    label->setColor(Color3B(0, 0, 0));
    draw();
    EXPECT_EQ(test::inkedPixels(0, 0, 96, 64), 0);
}

TEST_F(LabelRenderTest, HardShadowDrawsTheQuadsAgainOffset)
{
    Label* label = Label::create();
    ASSERT_TRUE(label->setBMFontFilePath(test::fixture("grid.fnt")));
    label->setString("o");
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(10, 10);
    scene->addChild(label);
    // A blur radius is accepted and ignored: the shadow stays hard.
    label->enableShadow(Color4B(255, 255, 0, 255), Size(20, -5), 5);
    draw();
    // The glyph box covers x 11..18, y 18..27; its shadow x 31..38, y 13..22.
    EXPECT_TRUE(test::near(test::pixel(14, 25), Color4B(255, 255, 255, 255)));
    // The glyph itself stays white while its copy shows the shadow colour, and the gap at x 24
    // between them stays black.
    EXPECT_TRUE(test::near(test::pixel(34, 15), Color4B(255, 255, 0, 255)));
    EXPECT_EQ(test::pixel(24, 15), kBlack);

    // Disabling the effect removes the second pass; the glyph is still drawn in the same place.
    label->disableEffect();
    draw();
    EXPECT_EQ(test::pixel(34, 15), kBlack);
    EXPECT_TRUE(test::near(test::pixel(14, 25), Color4B(255, 255, 255, 255)));
}

TEST_F(LabelRenderTest, OutlineSwitchesAtlasAndProgramAndBack)
{
    if (test::latinFont().empty()) {
        GTEST_SKIP() << "no Latin TrueType font installed";
    }
    Label* label = addTTF("H", 36);
    ASSERT_NE(label, nullptr);
    label->setPosition(48, 32);
    // Outline width 2 on size 36 selects a separate atlas keyed by the font path, the glyph set,
    // the size and the outline width.
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_TRUE(usesProgram(label, "ShaderLabelOutline"));
    EXPECT_EQ(label->getFontAtlas(), FontAtlasCache::findFontAtlas(test::latinFont() + "_DYNAMIC_36_outline_2"));
    // The outline atlas's first page is a two-channel AI88 texture.
    EXPECT_EQ(label->getFontAtlas()->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::AI88);
    draw();
    int red = 0;
    int white = 0;
    // Counts red pixels for the outline and white ones for the glyph face.
    for (int x = 0; x < 96; ++x) {
        for (int y = 0; y < 64; ++y) {
            const Color4B p = test::pixel(x, y);
            red += p.r > 200 && p.g < 60 ? 1 : 0;
            white += p.r > 200 && p.g > 200 && p.b > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(white, 20);

    label->disableEffect();
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_TRUE(usesProgram(label, "ShaderLabelNormal"));
    // Disabling moves the label to the atlas with outline width 0 at the same size, and the next
    // frame must show no red.
    EXPECT_EQ(label->getFontAtlas(), FontAtlasCache::findFontAtlas(test::latinFont() + "_DYNAMIC_36_outline_0"));
    draw();
    red = 0;
    for (int x = 0; x < 96; ++x) {
        for (int y = 0; y < 64; ++y) {
            const Color4B p = test::pixel(x, y);
            red += p.r > 200 && p.g < 60 ? 1 : 0;
        }
    }
    EXPECT_EQ(red, 0);
}

TEST_F(LabelRenderTest, DistanceFieldLabelsScaleFromOneRenderedSize)
{
    if (test::latinFont().empty()) {
        GTEST_SKIP() << "no Latin TrueType font installed";
    }
    Label* label = addTTF("H", 25);
    ASSERT_NE(label, nullptr);
    // Enabling the distance field keeps the requested size 25 but renders glyphs at a fixed size:
    // a font scale of 0.5 means 25 / 0.5 = 50, which matches the df50 key below.
    ASSERT_TRUE(label->setTTFConfig(TTFConfig(test::latinFont(), 25, GlyphCollection::DYNAMIC, nullptr, true)));
    EXPECT_TRUE(usesProgram(label, "ShaderLabelDFNormal"));
    EXPECT_FLOAT_EQ(label->getFontScale(), 0.5f);
    EXPECT_FLOAT_EQ(label->getScale(), 0.5f);  // the node's own value
    label->setScaleX(1.5f);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.5f);
    // getScaleX reports the 1.5 as set, while getScale gives 1.5 × 0.5 = 0.75, the node scale
    // times the font scale.
    EXPECT_FLOAT_EQ(label->getScale(), 0.75f);

    // On a distance-field label, glow switches to the distance-field glow program.
    label->enableGlow(Color4B(255, 255, 0, 255));
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::GLOW);
    EXPECT_TRUE(usesProgram(label, "ShaderLabelDFGlow"));
    label->setPosition(48, 32);
    draw();
    EXPECT_GT(test::inkedPixels(0, 0, 96, 64), 20);

    // Glow on a plain TrueType label switches it to the distance-field atlas.
    Label* plain = addTTF("H", 20);
    ASSERT_NE(plain, nullptr);
    plain->enableGlow(Color4B(255, 0, 0, 255));
    // Glow turns on the distance field in the label's TrueType config, and the atlas key then
    // carries df50 in place of the size.
    EXPECT_TRUE(plain->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(plain->getFontAtlas(), FontAtlasCache::findFontAtlas(test::latinFont() + "_DYNAMIC_df50_outline_0"));
}

TEST_F(LabelRenderTest, SystemFontTextAndItsShadowSprite)
{
    Label* label = Label::createWithSystemFont("Hi", "DejaVu Sans", 24);
    ASSERT_NE(label, nullptr);
    scene->addChild(label);
    label->setPosition(48, 32);
    label->enableShadow(Color4B(255, 0, 0, 255), Size(3, -3));
    draw();
    // A system-font label draws its text through one sprite, whose content size becomes the
    // label's; it has no letter sprites, so getLetter(0) is nullptr.
    ASSERT_NE(label->getTextSprite(), nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::SYSTEM_FONT);
    EXPECT_EQ(label->getContentSize(), label->getTextSprite()->getContentSize());
    ASSERT_NE(label->getShadowNode(), nullptr);
    // The shadow is a separate node placed at the shadow offset and tinted with the shadow colour.
    EXPECT_EQ(label->getShadowNode()->getPosition(), Vec2(3, -3));
    EXPECT_EQ(label->getShadowNode()->getColor(), Color3B(255, 0, 0));
    EXPECT_GT(test::inkedPixels(0, 0, 96, 64), 20);
    EXPECT_EQ(label->getLetter(0), nullptr);

    // An empty label draws nothing.
    label->setString("");
    draw();
    EXPECT_EQ(test::inkedPixels(0, 0, 96, 64), 0);
}

TEST_F(LabelRenderTest, ASystemFontChangeDropsTheAtlas)
{
    if (test::latinFont().empty()) {
        GTEST_SKIP() << "no Latin TrueType font installed";
    }
    Label* label = addTTF("Hi", 20);
    ASSERT_NE(label, nullptr);
    label->setPosition(48, 32);
    draw();
    // Key of the atlas the label used for size 20 with no outline; it must exist after the first
    // frame.
    const std::string key = test::latinFont() + "_DYNAMIC_20_outline_0";
    ASSERT_NE(FontAtlasCache::findFontAtlas(key), nullptr);
    // Setting a system-font size turns the label into a system-font label, releasing its atlas;
    // because no other label holds that atlas, the cache no longer finds it.
    label->setSystemFontSize(18);
    draw();
    EXPECT_EQ(label->getLabelType(), Label::LabelType::SYSTEM_FONT);
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_EQ(FontAtlasCache::findFontAtlas(key), nullptr);
    EXPECT_GT(test::inkedPixels(0, 0, 96, 64), 10);
}

TEST_F(LabelRenderTest, PagesGetBatchesAndAPurgeRebuildsSharedAtlases)
{
    if (test::latinFont().empty()) {
        GTEST_SKIP() << "no Latin TrueType font installed";
    }
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // At size 120 the 26 capital letters overflow the first atlas page; both labels ask for the
    // same font and size, so they share one atlas.
    Label* first = addTTF(text, 120);
    Label* second = addTTF(text, 120);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    draw();
    FontAtlas* grown = first->getFontAtlas();
    ASSERT_EQ(second->getFontAtlas(), grown);
    ASSERT_GE(grown->getPageCount(), 2);
    ASSERT_EQ(first->getBatchNodes().size(), static_cast<size_t>(grown->getPageCount()));
    // Page 0 is batched by the label itself and each further page by a child batch node, so the
    // batch list matches the atlas's page count.
    EXPECT_EQ(first->getBatchNodes()[0], first);
    // The first page's quad capacity is 30 and the second page's is 29.
    EXPECT_EQ(first->getTextureAtlas()->getCapacity(), 30);
    EXPECT_EQ(first->getBatchNodes()[1]->getTextureAtlas()->getCapacity(), 29);
    EXPECT_EQ(first->getBatchNodes()[1]->getParent(), first);

    // A low-memory purge: both labels let the grown atlas go (destroying it) and share a fresh one, which
    // holds only what they draw next.
    Director::getInstance()->purgeCachedData();
    FontAtlas* fresh = first->getFontAtlas();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(second->getFontAtlas(), fresh);
    EXPECT_EQ(FontAtlasCache::findFontAtlas(test::latinFont() + "_DYNAMIC_120_outline_0"), fresh);
    EXPECT_EQ(fresh->getPageCount(), 1);
    draw();
    // Redrawing rebuilds the batch list to match the fresh atlas's page count.
    EXPECT_EQ(first->getBatchNodes().size(), static_cast<size_t>(fresh->getPageCount()));
    EXPECT_GT(test::inkedPixels(0, 0, 96, 64), 0);
}

TEST_F(LabelRenderTest, SystemFontLabelNodeMirrorsItsInnerLabel)
{
    LabelTTF* node = LabelTTF::create("Hello", "DejaVu Sans", 20, Size::ZERO, TextHAlignment::LEFT,
                                      TextVAlignment::BOTTOM);
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    node->setPosition(48, 32);
    draw();
    // The node wraps an inner label and copies its content size after a draw.
    const Size inner = node->getRenderLabel()->getContentSize();
    EXPECT_GT(inner.width, 20.0f);
    EXPECT_EQ(node->getContentSize(), inner);
    EXPECT_GT(test::inkedPixels(0, 0, 96, 64), 20);

    node->setHorizontalAlignment(TextHAlignment::RIGHT);
    // Setting the horizontal alignment on the node reaches the inner label and leaves the vertical
    // alignment BOTTOM given at creation.
    EXPECT_EQ(node->getRenderLabel()->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(node->getRenderLabel()->getVerticalAlignment(), TextVAlignment::BOTTOM);

    node->setFlippedX(true);
    draw();
    // Flipping is done with a scale of -1 on the inner label; the node's content size stays the
    // unflipped size.
    EXPECT_FLOAT_EQ(node->getRenderLabel()->getScaleX(), -1.0f);
    EXPECT_EQ(node->getContentSize(), inner);

    // Colour set on the node reaches the text.
    node->setColor(Color3B(0, 0, 0));
    draw();
    EXPECT_EQ(test::inkedPixels(0, 0, 96, 64), 0);
    EXPECT_EQ(node->getDescription(), "<LabelTTF | FontName = DejaVu Sans, FontSize = 20.000000, Label = 'Hello'>");
}

}  // namespace
}  // namespace reef
