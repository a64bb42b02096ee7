/*
 * Tests the parsers that read points, sizes and rectangles from brace forms such as {3,4} and
 * {{0,0},{64,32}}. splitWithForm must return the pieces between the outer braces untrimmed. Any
 * malformed text must give zero rather than a partial value. Under the sanitizers, cut or damaged
 * text must never be read past its end. pointFromString and sizeFromString are fed the same cases
 * because both read the same {x,y} form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/Geometry.h"

using reef::Rect;
using reef::Size;
using reef::Vec2;

namespace {

// EXPECT_FLOAT_EQ allows four units in the last place, which the parsed decimal values meet.
void expectRect(const Rect& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

}  // namespace

TEST(GeometryTest, SplitWithFormKeepsPiecesUntrimmed)
{
    std::vector<std::string> parts;
    // Text before the first brace and after the matching close brace is ignored, so only " 1 ,2 "
    // is split, at its comma.
    ASSERT_TRUE(reef::splitWithForm("junk{ 1 ,2 }more}", parts));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], " 1 ");
    EXPECT_EQ(parts[1], "2 ");

    // Failure clears whatever the vector held.
    parts = {"stale", "values"};
    // Three pieces instead of two make the form invalid.
    EXPECT_FALSE(reef::splitWithForm("{1,2,3}", parts));
    EXPECT_TRUE(parts.empty());
}

TEST(GeometryTest, PointAndSizeFromString)
{
    // Each case goes through both the point and the size parser, and a malformed text must give
    // zero from both.
    struct Case {
        const char* text;
        Vec2 expected;
    } cases[] = {
        {"{3,4}", Vec2(3, 4)},
        {" {1.5 , 2}", Vec2(1.5f, 2)},
        {"{-1.25,1e2}", Vec2(-1.25f, 100)},
        {"prefix{7,8}suffix", Vec2(7, 8)},
        {"{1.12345678,0}", Vec2(1.1234567f, 0)},
        {"{a,b}", Vec2(0, 0)},  // well formed, but no digits
        // Malformed: all give zero.
        {"{1,2,3}", Vec2(0, 0)},
        {"{1,}", Vec2(0, 0)},
        {"{,1}", Vec2(0, 0)},
        {"{}", Vec2(0, 0)},
        {"}{1,2}", Vec2(0, 0)},
        {"1,2", Vec2(0, 0)},
        {"{1,{2}", Vec2(0, 0)},
        {"{{1,2}}", Vec2(0, 0)},
        {"{1;2}", Vec2(0, 0)},
        {"{1,2", Vec2(0, 0)},
        {"{", Vec2(0, 0)},
        {"}", Vec2(0, 0)},
        {"", Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        const Vec2 p = reef::pointFromString(c.text);
        // The text is printed in quotes, so failures with leading spaces or empty text stay
        // readable.
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << '"' << c.text << '"';
        const Size s = reef::sizeFromString(c.text);
        EXPECT_FLOAT_EQ(s.width, c.expected.x) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(s.height, c.expected.y) << '"' << c.text << '"';
    }
}

TEST(GeometryTest, RectFromString)
{
    // Accepted forms may have spaces around the numbers and extra closing braces after the form.
    // Every malformed case must give the zero rectangle.
    struct Case {
        const char* text;
        Rect expected;
    } cases[] = {
        {"{{0,0},{64,32}}", Rect(0, 0, 64, 32)},
        {"{{1.5,-2},{3.25,4}}", Rect(1.5f, -2, 3.25f, 4)},
        {" {{ 1 , 2 },{ 3 , 4 }} ", Rect(1, 2, 3, 4)},
        {"{{0,0},{1,1}}}}", Rect(0, 0, 1, 1)},
        // Malformed: all give zero.
        {"{{0,0},{64,32}", Rect()},    // only two closing braces
        {"{{0,0}{64,32}}", Rect()},    // no comma between the pairs
        {"{{0,0}}}", Rect()},          // no size pair
        {"{{0,0},}}", Rect()},         // empty size pair
        {"{{0,0,0},{1,1}}", Rect()},   // three numbers in the point
        {"{{,},{,}}", Rect()},
        {"}}}{{0,0},{1,1}}", Rect()},  // closes before it opens
        {"}}}", Rect()},
        {"{{{", Rect()},
        {"{", Rect()},
        {"", Rect()},
    };
    for (const Case& c : cases) {
        // Labels every failure raised inside expectRect with the text being parsed.
        SCOPED_TRACE(c.text);
        expectRect(reef::rectFromString(c.text), c.expected.origin.x, c.expected.origin.y,
                   c.expected.size.width, c.expected.size.height);
    }
}

TEST(GeometryTest, TruncatedAndDamagedFormsStayInsideTheText)
{
    // Every cut-off prefix of a form and every form with one character dropped is read without
    // touching memory past the text (the sanitizers watch this); cut-off forms give zero.
    const std::string rectText = "{{12.5,-3},{640,480}}";
    const std::string pointText = "{12.5,-3}";
    // Cuts at every length from 0 up to one short of the full text, so the final closing brace is
    // always missing and the result must be zero.
    for (size_t len = 0; len < rectText.size(); ++len) {
        const std::string prefix = rectText.substr(0, len);
        EXPECT_TRUE(reef::rectFromString(prefix).equals(Rect::ZERO)) << prefix;
    }
    for (size_t len = 0; len < pointText.size(); ++len) {
        const std::string prefix = pointText.substr(0, len);
        EXPECT_TRUE(reef::pointFromString(prefix).equals(Vec2::ZERO)) << prefix;
    }
    // Damaged forms have no fixed expected value. They are parsed only so the sanitizers can catch
    // reads past the text.
    for (size_t i = 0; i < rectText.size(); ++i) {
        std::string damaged = rectText;
        damaged.erase(i, 1);
        reef::rectFromString(damaged);
        reef::pointFromString(damaged);
        reef::sizeFromString(damaged);
    }
    // The full text still parses, so the zero results above come from the cuts and not from a form
    // the parser never accepts.
    expectRect(reef::rectFromString(rectText), 12.5f, -3, 640, 480);
}
