// Label layout on the fixture bitmap font (8 x 10 boxes at (+1, +2) from the pen, advance 10, line 20,
// A V kerning -2): letter positions, line counts, word wrapping, height cuts and alignment.
#include <gtest/gtest.h>

#include <string>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/StringUtils.h"
#include "FontsTestSupport.h"
#include "renderer/TextureAtlas.h"

namespace reef {
namespace {

class LabelLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::fontsDirector() == nullptr) {
            GTEST_SKIP() << "no GL context";
        }
        ASSERT_FALSE(test::fixturesDir().empty());
    }

    static Label* gridLabel(const std::string& text, float width = 0, float height = 0,
                            TextHAlignment h = TextHAlignment::LEFT, TextVAlignment v = TextVAlignment::TOP)
    {
        Label* label = Label::create();
        EXPECT_TRUE(label->setBMFontFilePath(test::fixture("grid.fnt")));
        label->setDimensions(width, height);
        label->setAlignment(h, v);
        label->setString(text);
        label->getContentSize();
        return label;
    }

    static std::string laidOut(const Label* label)
    {
        std::string utf8;
        StringUtils::UTF16ToUTF8(label->getCurrentUTF16String(), utf8);
        return utf8;
    }
};

TEST_F(LabelLayoutTest, LettersSitAtPenPlusOffsetWithKerning)
{
    Label* label = gridLabel("AVB");
    EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
    ASSERT_EQ(label->getLetterCount(), 3);
    const auto& letters = label->getLettersInfo();
    // The pair's kerning (-2) is stored at A: it shifts A and the pen after it.
    EXPECT_EQ(letters[0].position, Vec2(-1, 18));
    EXPECT_EQ(letters[1].position, Vec2(9, 18));
    EXPECT_EQ(letters[2].position, Vec2(19, 18));
    EXPECT_EQ(label->getContentSize(), Size(28, 20));
    // One quad per drawn letter, all on the label's own page batch.
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 3);
    EXPECT_EQ(label->getDescription(), "<Label | Tag = -1, Label = 'AVB'>");
}

TEST_F(LabelLayoutTest, LineCounts)
{
    const std::pair<const char*, int> cases[] = {{"", 0}, {"one", 1}, {"one\n", 1}, {"one\ntwo", 2}, {"\n\n", 2}};
    for (const auto& c : cases) {
        Label* label = gridLabel(c.first);
        EXPECT_EQ(label->getStringNumLines(), c.second) << c.first;
    }
    // Units the font lacks are skipped without moving the pen.
    Label* gaps = gridLabel("oQo");
    EXPECT_EQ(gaps->getLettersInfo()[2].position.x, 11.0f);
}

TEST_F(LabelLayoutTest, WordWrapping)
{
    struct Case {
        const char* text;
        float width;
        const char* wrapped;
    };
    const Case cases[] = {
        // The space ending a line stays out of the next one.
        {"one two", 35, "one\ntwo"},
        // Leading spaces before a word that does not fit are dropped.
        {"   one", 30, "one"},
        // CJK characters break between each other ...
        {"\xE4\xB8\x80\xE4\xBA\x8C", 15, "\xE4\xB8\x80\n\xE4\xBA\x8C"},
        // ... and a Latin letter after one starts a new word.
        {"\xE4\xB8\x80xy", 25, "\xE4\xB8\x80\nxy"},
        // A word wider than the line stays whole.
        {"oxyzo", 25, "oxyzo"},
        // A line break inside the text keeps its line.
        {"one \ntwo tw", 45, "one \ntwo\ntw"},
        // Text narrower than the width is left alone.
        {"one two", 200, "one two"},
        // The line runs from the first box's left edge (1) to the last one's right edge (61 + 8):
        // a width of exactly 68 keeps it whole, one pixel less wraps.
        {"one two", 68, "one two"},
        {"one two", 67, "one\ntwo"},
    };
    for (const Case& c : cases) {
        Label* label = gridLabel(c.text, c.width);
        EXPECT_EQ(laidOut(label), c.wrapped) << c.text;
        EXPECT_EQ(label->getString(), c.text);
    }
    Label* wrapped = gridLabel("one two", 35);
    EXPECT_EQ(wrapped->getStringNumLines(), 2);
    EXPECT_EQ(wrapped->getLettersInfo()[4].position, Vec2(1, -2 + 20));  // 't' on the second line
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height, 40.0f);
}

TEST_F(LabelLayoutTest, AShortBoxKeepsTheWholeLinesThatFit)
{
    // Three lines of 20 in a box of 50: two lines stay.
    Label* bottom = gridLabel("o\nn\ne", 0, 50, TextHAlignment::LEFT, TextVAlignment::BOTTOM);
    EXPECT_EQ(bottom->getLetterCount(), 4);  // o, break, n, break: the rest is cut
    EXPECT_FLOAT_EQ(bottom->getLettersInfo()[0].position.y, 38.0f);
    EXPECT_FLOAT_EQ(bottom->getLettersInfo()[2].position.y, 18.0f);
    EXPECT_FLOAT_EQ(bottom->getContentSize().height, 50.0f);

    Label* top = gridLabel("o\nn\ne", 0, 50, TextHAlignment::LEFT, TextVAlignment::TOP);
    EXPECT_FLOAT_EQ(top->getLettersInfo()[0].position.y, 48.0f);
    EXPECT_FLOAT_EQ(top->getLettersInfo()[2].position.y, 28.0f);
}

TEST_F(LabelLayoutTest, LinesShiftForCentreAndRightAlignment)
{
    // "one" ends at 29 (e at 21, 8 wide) in a 100-wide label.
    const std::pair<TextHAlignment, float> cases[] = {
        {TextHAlignment::LEFT, 1.0f}, {TextHAlignment::CENTER, 1.0f + 50.0f - 14.5f}, {TextHAlignment::RIGHT, 72.0f}};
    for (const auto& c : cases) {
        Label* label = gridLabel("one", 100, 0, c.first);
        EXPECT_FLOAT_EQ(label->getLettersInfo()[0].position.x, c.second) << static_cast<int>(c.first);
        EXPECT_FLOAT_EQ(label->getContentSize().width, 100.0f);
    }
    // Without a width, several lines centre within the longest.
    Label* lines = gridLabel("one\nt", 0, 0, TextHAlignment::CENTER);
    EXPECT_FLOAT_EQ(lines->getContentSize().width, 30.0f);
    EXPECT_FLOAT_EQ(lines->getLettersInfo()[4].position.x, 1.0f + 15.0f - 4.5f);
}

TEST_F(LabelLayoutTest, LetterSpritesFollowTheirQuads)
{
    Label* label = gridLabel("AVB");
    Sprite* v = label->getLetter(1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(label->getLetter(1), v);
    EXPECT_EQ(v->getTag(), 1);
    EXPECT_EQ(v->getPosition(), Vec2(9 + 4, 18 - 5));
    EXPECT_EQ(label->getLetter(3), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);

    // A shorter text drops the letter sprites it no longer has.
    Sprite* b = label->getLetter(2);
    ASSERT_NE(b, nullptr);
    label->setString("AV");
    label->getContentSize();
    EXPECT_EQ(label->getChildByTag(2), nullptr);
    EXPECT_EQ(label->getChildByTag(1), v);

    Label* system = Label::create();
    system->setString("AV");
    EXPECT_EQ(system->getLetter(0), nullptr);
}

TEST_F(LabelLayoutTest, AFontThatCannotLoadResetsTheLabel)
{
    Label* label = gridLabel("AV");
    EXPECT_FALSE(label->setBMFontFilePath(test::fixture("missing.fnt")));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::SYSTEM_FONT);
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 12.0f);
    EXPECT_EQ(label->getTTFConfig().fontSize, 12);

    EXPECT_EQ(Label::createWithTTF("x", "/no/such/font.ttf", 12), nullptr);
    Label* fallback = Label::create("x", "NoSuchFont", 20);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getLabelType(), Label::LabelType::SYSTEM_FONT);
    EXPECT_EQ(fallback->getSystemFontName(), "NoSuchFont");
}

TEST_F(LabelLayoutTest, InvalidUTF8IsDroppedNotLeftShowingTheOldText)
{
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"stray byte", "A\xFF" "B", "AB"},
        {"truncated sequence at the end", "AB\xE4\xB8", "AB"},
        {"overlong form", "A\xC0\xAF" "B", "AB"},
        {"all bad", "\xFE\xFE", ""},
        {"well-formed", "A\xC3\xA9", "A\xC3\xA9"},
    };
    for (const Case& c : cases) {
        Label* label = gridLabel("old text");
        label->setString(c.text);
        label->getContentSize();
        EXPECT_EQ(laidOut(label), c.shown) << c.name;
        EXPECT_EQ(label->getString(), c.text) << c.name;
    }
}

TEST_F(LabelLayoutTest, CharacterMapLabels)
{
    Label* label = Label::create();
    ASSERT_TRUE(label->setCharMap(test::fixture("grid.png"), 10, 12, 'a'));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::CHARMAP);
    label->setString("abc");
    EXPECT_EQ(label->getContentSize(), Size(30, 12));
    EXPECT_FALSE(label->setCharMap(test::fixture("missing.png"), 10, 12, 'a'));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::SYSTEM_FONT);
}

}  // namespace
}  // namespace reef
