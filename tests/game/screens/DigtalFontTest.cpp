// The digit-sprite number label: where each digit sits and which cell of the strip it shows, the
// lone zero, negative numbers (nothing shown) and over-long numbers, a number drawn in pixels, and the
// digit count helper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "ScreensTestSupport.h"
#include "handle/DigtalFont.h"

namespace reef {
namespace {

using screens_test::kDigitCellHeight;
using screens_test::kDigitCellWidth;

// The digit strip every fixture test loads; it is found only once resourceRoot has put the made
// pictures on the search path.
const std::string kStrip = "vesk/ui/table/font.start";

class DigtalFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sprites and their textures need a GL context, so without the headless director every
        // test in the fixture is skipped, not failed.
        if (test::headlessDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        // resourceRoot must run before initWithFile: it adds the temporary picture folder to the
        // search path, and an empty result means the pictures were never made.
        ASSERT_FALSE(screens_test::resourceRoot().empty()) << "the test pictures could not be made";
        font = CDigtalFont::create();
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(font->initWithFile(kStrip));
    }

    // The visible sprites as "digit@x,y", sprite 0 first.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        // Every sprite slot is walked and hidden ones are skipped, so the list holds only the
        // visible digits, in sprite order.
        for (int i = 0; i < CDigtalFont::kSpriteCount; ++i) {
            Sprite* sprite = font->getDigitSprite(i);
            if (!sprite->isVisible()) {
                continue;
            }
            // The digit is read back from where its texture rectangle starts in the strip; an
            // origin of 60 with 20-wide cells reads as 3.
            const int digit = static_cast<int>(sprite->getTextureRect().origin.x / font->getCellWidth());
            const Vec2 at = sprite->getPosition();
            out.push_back(std::to_string(digit) + "@" + std::to_string(static_cast<int>(at.x)) + "," +
                          std::to_string(static_cast<int>(at.y)));
        }
        return out;
    }

    CDigtalFont* font = nullptr;
};

TEST_F(DigtalFontTest, DigitsAreCentredOnThePointUnitsOnThePositiveSide)
{
    EXPECT_FLOAT_EQ(font->getCellWidth(), kDigitCellWidth);
    EXPECT_FLOAT_EQ(font->getCellHeight(), kDigitCellHeight);
    struct Case {
        int number;
        float stepX, stepY;
        std::vector<std::string> shown;
    };
    // Sprite 0 is the units digit and the digits are centred on the point: for 12 with step 34 the
    // pair spans 34, so units sit at 170 + 17 = 187 and tens at 153. For 1234567890 only 234567890
    // is kept, and nine digits one point apart put the units 4 to the right of 170.
    const std::vector<Case> cases = {
        {0, 34, 0, {"0@170,155"}},
        {7, 34, 0, {"7@170,155"}},
        {12, 34, 0, {"2@187,155", "1@153,155"}},
        {123, 34, 0, {"3@204,155", "2@170,155", "1@136,155"}},
        {45, 0, 10, {"5@170,160", "4@170,150"}},
        // Negative numbers show nothing; more than nine digits show the last nine.
        {-5, 34, 0, {}},
        {-2147483647 - 1, 34, 0, {}},
        {1234567890, 1, 0,
         {"0@174,155", "9@173,155", "8@172,155", "7@171,155", "6@170,155", "5@169,155", "4@168,155",
          "3@167,155", "2@166,155"}},
        {1000000001, 1, 0,
         {"1@174,155", "0@173,155", "0@172,155", "0@171,155", "0@170,155", "0@169,155", "0@168,155",
          "0@167,155", "0@166,155"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The same label is reused for every case, so each case also checks that digits left over
        // from the previous case are hidden.
        font->setNumber(c.number, 170, 155, c.stepX, c.stepY);
        EXPECT_EQ(shown(), c.shown);
    }
    // A second call hides every digit of the first.
    font->setNumber(123, 170, 155, 34, 0);
    font->setNumber(8, 170, 155, 34, 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"8@170,155"});
}

TEST_F(DigtalFontTest, ANumberIsDrawnFromTheCellsOfTheStrip)
{
    Scene* scene = Scene::create();
    scene->addChild(font);
    // On the 96 x 64 surface: "1" covers x 28..48, "2" x 48..68, both y 20..44.
    font->setNumber(12, 48, 32, kDigitCellWidth, 0);
    test::drawFrame(scene);
    EXPECT_EQ(test::pixel(33, 32), screens_test::digitColour(1));
    EXPECT_EQ(test::pixel(63, 32), screens_test::digitColour(2));
    // x 24 lies left of 28, where the tens digit begins.
    EXPECT_EQ(test::pixel(24, 32).a, 0) << "nothing left of the number";
    font->setNumber(-3, 48, 32, kDigitCellWidth, 0);
    // No scene is passed here, so the frame redraws the scene already running.
    test::drawFrame();
    EXPECT_EQ(test::pixel(48, 32).a, 0) << "a negative number shows nothing";
    EXPECT_EQ(test::pixel(33, 32).a, 0);
    EXPECT_EQ(test::pixel(63, 32).a, 0);
}

TEST(DigitCountTest, CountsTheDigitsOfTheMagnitude)
{
    // Zero counts as no digits, negatives count their magnitude, and the most negative int still
    // gives 10.
    const std::vector<std::pair<int, int>> cases = {{0, 0},     {9, 1},         {10, 2},  {-10, 2},   {7, 1},
                                                    {-45, 2},   {1000, 4},      {2147483647, 10},
                                                    {-2147483647 - 1, 10}};
    for (const auto& [number, digits] : cases) {
        EXPECT_EQ(digitCount(number), digits) << number;
    }
}

TEST(DigtalFontLoad, AMissingStripFailsAndShowsNothing)
{
    if (test::headlessDirector() == nullptr) {
        GTEST_SKIP() << "no headless GL context";
    }
    CDigtalFont* font = CDigtalFont::create();
    EXPECT_FALSE(font->initWithFile("vesk/ui/table/no-such-strip.start"));
    // initWithFile failed above, so this call runs on a label that has no sprites.
    font->setNumber(5, 0, 0, 1, 1);  // nothing to show, nothing to crash on
    // The failed load leaves sprite 0 empty, so the digit sprites exist only after a strip has
    // loaded.
    EXPECT_EQ(font->getDigitSprite(0), nullptr);
}

}  // namespace
}  // namespace reef
