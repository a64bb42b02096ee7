/*
 * Checks the small value types shared by rendering code: the blend function constants at compile
 * time, the named colour constants in three forms, conversions between byte and float colours, and
 * the memory layout of vertex quads and triangles. The layout checks use offsetof, so they pin the
 * order in which corners sit in memory rather than any behaviour.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "base/Types.h"
#include "renderer/GL.h"

using reef::BlendFunc;
using reef::Color3B;
using reef::Color4B;
using reef::Color4F;

// The blend constants carry the GL enumeration values without including GL themselves.
static_assert(BlendFunc::DISABLE == BlendFunc{GL_ONE, GL_ZERO}, "DISABLE");
// These static_asserts compile only if BlendFunc equality is usable in a constant expression.
static_assert(BlendFunc::ALPHA_PREMULTIPLIED == BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
              "ALPHA_PREMULTIPLIED");
static_assert(BlendFunc::ALPHA_NON_PREMULTIPLIED ==
                  BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
              "ALPHA_NON_PREMULTIPLIED");
static_assert(BlendFunc::ADDITIVE == BlendFunc{GL_SRC_ALPHA, GL_ONE}, "ADDITIVE");

TEST(TypesTest, NamedColours)
{
    struct Case {
        const char* name;
        Color3B c3;
        Color4B c4;
        Color4F f4;
        Color3B rgb;
        float fr, fg, fb;
    } cases[] = {
        {"white", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, {255, 255, 255}, 1, 1, 1},
        {"yellow", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, {255, 255, 0}, 1, 1, 0},
        {"green", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, {0, 255, 0}, 0, 1, 0},
        {"blue", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, {0, 0, 255}, 0, 0, 1},
        {"red", Color3B::RED, Color4B::RED, Color4F::RED, {255, 0, 0}, 1, 0, 0},
        {"magenta", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, {255, 0, 255}, 1, 0, 1},
        {"black", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, {0, 0, 0}, 0, 0, 0},
        {"orange", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, {255, 127, 0}, 1, 0.5f, 0},
        {"gray", Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, {166, 166, 166}, 0.65f, 0.65f, 0.65f},
    };
    // For every named colour, both byte forms must carry the table's RGB with an opaque alpha of
    // 255. The float form must carry the listed fractions with an alpha of 1. Orange's 127 pairs
    // with 0.5 and gray's 166 with 0.65.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.c3, c.rgb);
        EXPECT_EQ(c.c4, Color4B(c.rgb.r, c.rgb.g, c.rgb.b, 255));
        EXPECT_EQ(c.f4, Color4F(c.fr, c.fg, c.fb, 1.0f));
    }
}

TEST(TypesTest, ColourConversions)
{
    EXPECT_EQ(Color3B(), Color3B(0, 0, 0));
    EXPECT_EQ(Color4B(), Color4B(0, 0, 0, 0));
    EXPECT_EQ(Color4F(), Color4F(0, 0, 0, 0));

    // Narrowing to three bytes drops alpha. Widening from three bytes adds an opaque 255.
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    EXPECT_EQ(Color4B(Color3B(1, 2, 3)), Color4B(1, 2, 3, 255));

    // Float to bytes truncates toward zero: 0.5 * 255 = 127.5 -> 127, 0.25 * 255 = 63.75 -> 63.
    struct Case {
        Color4F in;
        Color4B out;
    } cases[] = {
        {Color4F::ORANGE, Color4B(255, 127, 0, 255)},
        {Color4F(1.0f, 0.5f, 0.25f, 0.0f), Color4B(255, 127, 63, 0)},
        {Color4F(0.999f, 0.004f, 0.65f, 1.0f), Color4B(254, 1, 165, 255)},
    };
    for (const Case& c : cases) {
        // 0.999 x 255 = 254.745 gives 254, 0.004 x 255 = 1.02 gives 1, and 0.65 x 255 = 165.75
        // gives 165.
        EXPECT_EQ(Color4B(c.in), c.out) << c.in.r << " " << c.in.g << " " << c.in.b;
    }

    // Converting bytes to float divides by 255, so 51 / 255 = 0.2.
    const Color4F f(Color4B(255, 0, 51, 255));
    EXPECT_FLOAT_EQ(f.r, 1.0f);
    EXPECT_FLOAT_EQ(f.g, 0.0f);
    EXPECT_FLOAT_EQ(f.b, 0.2f);
    EXPECT_FLOAT_EQ(f.a, 1.0f);
    // Three bytes plus a separate float alpha, which is kept as given.
    const Color4F half(Color3B(255, 255, 0), 0.5f);
    EXPECT_EQ(half, Color4F(1.0f, 1.0f, 0.0f, 0.5f));
}

TEST(TypesTest, QuadCornerOrder)
{
    constexpr size_t kVertexBytes = sizeof(reef::V3F_C4B_T2F);
    // The four corners follow one another with no padding in the order tl, bl, tr, br, each one
    // vertex size apart.
    EXPECT_EQ(offsetof(reef::V3F_C4B_T2F_Quad, tl), 0 * kVertexBytes);
    EXPECT_EQ(offsetof(reef::V3F_C4B_T2F_Quad, bl), 1 * kVertexBytes);
    EXPECT_EQ(offsetof(reef::V3F_C4B_T2F_Quad, tr), 2 * kVertexBytes);
    EXPECT_EQ(offsetof(reef::V3F_C4B_T2F_Quad, br), 3 * kVertexBytes);
    // The triangle's third vertex c starts two vertex sizes in.
    EXPECT_EQ(offsetof(reef::V2F_C4B_T2F_Triangle, c), 2 * sizeof(reef::V2F_C4B_T2F));
}
