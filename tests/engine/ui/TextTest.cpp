// The text widget: a Chinese string laid out with the system font, the label fitted to a text area,
// font switching between a TrueType file and a system font, and cloning.
#include <gtest/gtest.h>

#include <string>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "ui/Text.h"
#include "UiTestSupport.h"

namespace reef {
namespace {

const char* const kLatinFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kChinese = "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C";  // four characters

int inkedPixels(int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Color4B c = test::pixel(x, y);
            count += (c.r > 128 && c.g > 128 && c.b > 128) ? 1 : 0;
        }
    }
    return count;
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::uiDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        scene = Scene::create();
    }
    Scene* scene = nullptr;
};

TEST_F(TextTest, AChineseStringIsLaidOutWithTheSystemFont)
{
    constexpr int kSize = 16;
    ui::Text* text = ui::Text::create(kChinese, "Thonburi", kSize);
    ASSERT_NE(text, nullptr);
    text->setPosition(Vec2(48, 32));
    scene->addChild(text);
    test::drawFrame(scene);
    EXPECT_EQ(text->getType(), ui::Text::Type::SYSTEM);
    EXPECT_EQ(text->getLabelRenderer()->getLabelType(), Label::LabelType::SYSTEM_FONT);
    EXPECT_EQ(text->getString(), kChinese);
    // Four ideographs, each about one em wide, on one line.
    const Size size = text->getContentSize();
    EXPECT_GT(size.width, 3.5f * kSize);
    EXPECT_LT(size.width, 4.5f * kSize);
    EXPECT_LT(size.height, 2.0f * kSize);
    EXPECT_TRUE(text->getVirtualRendererSize().equals(size));
    const int left = static_cast<int>(48 - size.width / 2);
    const int bottom = static_cast<int>(32 - size.height / 2);
    const int ink = inkedPixels(left, bottom, left + static_cast<int>(size.width), bottom + static_cast<int>(size.height));
    EXPECT_GT(ink, 40) << "glyphs drawn, not boxes of a missing font";
    EXPECT_EQ(inkedPixels(0, 0, left - 1, 64), 0);
}

TEST_F(TextTest, TheSameStringTwiceChangesNothing)
{
    // The label is given a larger font behind the widget's back: only a size update would show it.
    ui::Text* text = ui::Text::create("abc", "DejaVu Sans", 12);
    const Size before = text->getContentSize();
    text->getLabelRenderer()->setSystemFontSize(24);
    text->setString("abc");  // equal: no size update
    EXPECT_TRUE(text->getContentSize().equals(before));
    text->setString("abd");  // a new string takes the label's size
    EXPECT_GT(text->getContentSize().height, before.height);
}

TEST_F(TextTest, LeavingATrueTypeFileRebuildsTheSystemFontTexture)
{
    ui::Text* text = ui::Text::create("abc", kLatinFontFile, 12);
    scene->addChild(text);
    test::drawFrame(scene);
    if (text->getType() != ui::Text::Type::TTF) {
        GTEST_SKIP() << "no DejaVu Sans file installed";
    }
    EXPECT_EQ(text->getLabelRenderer()->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(text->getLabelRenderer()->getTTFConfig().fontSize, 12);
    text->setFontSize(20);
    EXPECT_EQ(text->getLabelRenderer()->getTTFConfig().fontSize, 20);

    text->setFontName("DejaVu Sans");
    EXPECT_EQ(text->getType(), ui::Text::Type::SYSTEM);
    test::drawFrame();
    EXPECT_EQ(text->getLabelRenderer()->getLabelType(), Label::LabelType::SYSTEM_FONT);
    ASSERT_NE(text->getLabelRenderer()->getTextSprite(), nullptr);
    Texture2D* first = text->getLabelRenderer()->getTextSprite()->getTexture();
    // Between two system fonts no rebuild is requested beyond the name change itself.
    text->setFontName("DejaVu Sans");
    test::drawFrame();
    EXPECT_EQ(text->getLabelRenderer()->getTextSprite()->getTexture(), first);
}

TEST_F(TextTest, TextAreaFittingAndCloning)
{
    // An empty text in a custom box keeps scale 1 and is not re-centred.
    ui::Text* empty = ui::Text::create("", "DejaVu Sans", 12);
    empty->ignoreContentAdaptWithSize(false);
    empty->setContentSize(Size(40, 20));
    empty->getLabelRenderer()->setPosition(Vec2(3, 4));
    scene->addChild(empty);
    test::drawFrame(scene);
    EXPECT_FLOAT_EQ(empty->getLabelRenderer()->getScaleX(), 1.0f);
    EXPECT_EQ(empty->getLabelRenderer()->getPosition(), Vec2(3, 4));

    ui::Text* model = ui::Text::create("hello", "DejaVu Sans", 14);
    model->setTextHorizontalAlignment(TextHAlignment::RIGHT);
    model->ignoreContentAdaptWithSize(false);
    model->setTextAreaSize(Size(60, 30));
    auto* copy = dynamic_cast<ui::Text*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "hello");
    EXPECT_EQ(copy->getFontSize(), 14);
    EXPECT_EQ(copy->getLabelRenderer()->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_TRUE(copy->getTextAreaSize().equals(Size(60, 30)));
    EXPECT_TRUE(copy->getContentSize().equals(Size(60, 30)));
    EXPECT_EQ(copy->getDescription(), "Label");
}

}  // namespace
}  // namespace reef
