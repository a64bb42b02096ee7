// System-font text into bitmaps: sizes, alignment offsets and coverage of Latin and Chinese text,
// the stroke, font names, refusals, and textures made from text drawn on screen.
#include <gtest/gtest.h>

#include <string>

#include "2d/FontDefinition.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "platform/linux/TextRenderer.h"
#include "renderer/Texture2D.h"
#include "TexturesTestSupport.h"

namespace reef {
namespace {

constexpr int kTopLeft = 0x11;
constexpr int kCentred = 0x33;
constexpr int kBottomCentre = 0x23;

// RGBA bytes in rows, 4 per pixel, with alpha at offset 3.
struct Bitmap {
    Data data;
    int width = 0;
    int height = 0;
    bool premultiplied = false;

    // For example, (x 2, y 1) in a bitmap 10 wide is at byte (1 * 10 + 2) * 4 + 3 = 51.
    int alpha(int x, int y) const { return data.getBytes()[(y * width + x) * 4 + 3]; }
    // Rows (top first) and columns that hold any ink.
    int firstInkedRow() const
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (alpha(x, y) > 0) {
                    return y;
                }
            }
        }
        // -1 means no pixel has any alpha.
        return -1;
    }
    int lastInkedRow() const
    {
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < width; ++x) {
                if (alpha(x, y) > 0) {
                    return y;
                }
            }
        }
        return -1;
    }
    int inkedPixels() const
    {
        int count = 0;
        // Any non-zero alpha counts, so faint anti-aliased edges are included.
        for (int i = 0; i < width * height; ++i) {
            count += data.getBytes()[i * 4 + 3] > 0 ? 1 : 0;
        }
        return count;
    }
};

Bitmap render(const std::string& text, const FontDefinition& definition, int alignment)
{
    Bitmap b;
    // Width, height and the premultiplied flag are filled in through the out parameters.
    b.data = TextRenderer::getTextureDataForText(text.c_str(), definition, alignment, b.width, b.height,
                                                 b.premultiplied);
    return b;
}

FontDefinition font(const std::string& name, int size)
{
    // Only the name and size are set; stroke, dimensions, colours and alignment keep their
    // defaults.
    FontDefinition d;
    d._fontName = name;
    d._fontSize = size;
    return d;
}

const char* const kChinese = "\xE7\xA1\xAE\xE5\xAE\x9A\xE8\xA6\x81\xE9\x80\x80\xE5\x87\xBA";  // "are you sure to quit"

TEST(TextRenderer, ChineseRendersWithCoverageAtItsSize)
{
    const Bitmap b = render(kChinese, font("\xE5\xAE\x8B\xE4\xBD\x93", 24), kTopLeft);
    ASSERT_FALSE(b.data.isNull());
    EXPECT_TRUE(b.premultiplied);
    // The buffer holds exactly 4 bytes per pixel with no row padding.
    EXPECT_EQ(b.data.getSize(), static_cast<ssize_t>(b.width) * b.height * 4);
    // Five ideographs of about one em each, one line of about one em and a bit.
    EXPECT_GE(b.width, 5 * 20);
    EXPECT_LE(b.width, 5 * 30);
    EXPECT_GE(b.height, 24);
    EXPECT_LE(b.height, 48);
    // More than a tenth of the pixels inked shows the glyphs were drawn, not just sized.
    EXPECT_GT(b.inkedPixels(), b.width * b.height / 10);
    // Premultiplied white: no channel above alpha.
    for (int i = 0; i < b.width * b.height; ++i) {
        const unsigned char* p = b.data.getBytes() + i * 4;
        ASSERT_LE(p[0], p[3]);
    }
}

TEST(TextRenderer, FixedDimensionsPlaceTheTextByAlignment)
{
    const FontDefinition loose = font("Helvetica", 16);
    const Bitmap natural = render("Gold 42", loose, kTopLeft);
    ASSERT_FALSE(natural.data.isNull());
    EXPECT_GT(natural.inkedPixels(), 0);

    FontDefinition boxed = loose;
    boxed._dimensions = Size(200, 100);
    const Bitmap bottom = render("Gold 42", boxed, kBottomCentre);
    // A fixed box sets the bitmap size exactly, whatever the text needs.
    ASSERT_EQ(bottom.width, 200);
    ASSERT_EQ(bottom.height, 100);
    // The text block sits at the bottom: it starts (100 - text height) rows down.
    EXPECT_GE(bottom.firstInkedRow(), 100 - natural.height);
    // The shift is 100 - natural height. With a natural height of 19, ink that started at row 3
    // now starts at 81 + 3 = 84.
    EXPECT_EQ(bottom.firstInkedRow() - (100 - natural.height), natural.firstInkedRow());

    const Bitmap centred = render("Gold 42", boxed, kCentred);
    // Centring takes half the spare rows, using integer division: (100 - 19) / 2 = 40.
    EXPECT_EQ(centred.firstInkedRow() - (100 - natural.height) / 2, natural.firstInkedRow());
    const Bitmap top = render("Gold 42", boxed, kTopLeft);
    EXPECT_EQ(top.firstInkedRow(), natural.firstInkedRow());

    // A narrow box wraps the words onto more lines.
    FontDefinition narrow = loose;
    narrow._dimensions = Size(40, 0);
    const Bitmap wrapped = render("Gold 42 Gold 42", narrow, kTopLeft);
    // Only the height is left free; the width is never below the box's 40.
    EXPECT_EQ(wrapped.width, std::max(40, wrapped.width));
    EXPECT_GT(wrapped.height, natural.height);
}

TEST(TextRenderer, StrokePadsEverySideAndShows)
{
    FontDefinition plain = font("Helvetica", 20);
    const Bitmap without = render("Hi", plain, kTopLeft);
    FontDefinition stroked = plain;
    stroked._stroke._strokeEnabled = true;
    stroked._stroke._strokeSize = 2.5f;
    stroked._stroke._strokeColor = Color3B(255, 0, 0);
    stroked._fontFillColor = Color3B(0, 0, 255);
    const Bitmap with = render("Hi", stroked, kTopLeft);
    ASSERT_FALSE(with.data.isNull());
    // A stroke of 2.5 adds 3 pixels to each side, so 6 to each dimension.
    EXPECT_EQ(with.width, without.width + 6);
    EXPECT_EQ(with.height, without.height + 6);
    int redDominant = 0;
    for (int i = 0; i < with.width * with.height; ++i) {
        const unsigned char* p = with.data.getBytes() + i * 4;
        // The fill is blue, so a strongly opaque pixel with red more than twice its blue must come
        // from the outline.
        redDominant += p[3] > 128 && p[0] > 2 * p[2] ? 1 : 0;
    }
    EXPECT_GT(redDominant, 10);  // the outline is drawn in its colour
}

TEST(TextRenderer, RefusesWhatItCannotDraw)
{
    // These values are sentinels, so any write by a failing call would show up below.
    int width = 7;
    int height = 7;
    bool premultiplied = false;
    FontDefinition wide = font("Helvetica", 12);
    wide._dimensions = Size(40000, 10);
    EXPECT_TRUE(TextRenderer::getTextureDataForText("x", wide, kTopLeft, width, height, premultiplied).isNull());
    FontDefinition tall = font("Helvetica", 12);
    tall._dimensions = Size(10, 32768);
    EXPECT_TRUE(TextRenderer::getTextureDataForText("x", tall, kTopLeft, width, height, premultiplied).isNull());
    EXPECT_TRUE(TextRenderer::getTextureDataForText(nullptr, font("Helvetica", 12), kTopLeft, width, height,
                                                    premultiplied)
                    .isNull());
    EXPECT_TRUE(TextRenderer::getTextureDataForText("x", font("Helvetica", 0), kTopLeft, width, height, premultiplied)
                    .isNull());
    EXPECT_EQ(width, 7);  // failures leave the out values alone
    EXPECT_EQ(height, 7);
    // A text whose natural size is beyond the limit is refused too.
    const std::string endless(5000, 'W');
    // No explicit size is given here, so the natural width of 5000 wide glyphs at size 40 is what
    // exceeds the limit.
    EXPECT_TRUE(render(endless, font("Helvetica", 40), kTopLeft).data.isNull());
}

TEST(TextRenderer, FontNamesResolveToFamilies)
{
    // A path to an installed font gives that font's family. An unknown path falls back to the file
    // name without folder or extension, and a bare name passes through unchanged.
    EXPECT_EQ(TextRenderer::resolveFamily("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), "DejaVu Sans");
    EXPECT_EQ(TextRenderer::resolveFamily("fonts/Missing Face.ttf"), "Missing Face");
    EXPECT_EQ(TextRenderer::resolveFamily("Helvetica"), "Helvetica");
    EXPECT_EQ(TextRenderer::resolveFamily("\xE5\xAE\x8B\xE4\xBD\x93"), "WenQuanYi Micro Hei");
}

TEST(TextTexture, TextBecomesADrawableTexture)
{
    if (test::texturesDirector() == nullptr) {
        GTEST_SKIP() << "no headless GL context";
    }
    // Made with new rather than through a cache, so the test owns it and releases it at the end.
    Texture2D* texture = new Texture2D();
    FontDefinition definition = font("Helvetica", 20);
    definition._alignment = TextHAlignment::CENTER;
    definition._vertAlignment = TextVAlignment::BOTTOM;
    definition._dimensions = Size(60, 40);
    definition._fontFillColor = Color3B(0, 255, 0);
    EXPECT_FALSE(texture->initWithString("", definition));
    EXPECT_FALSE(texture->initWithString(nullptr, definition));
    ASSERT_TRUE(texture->initWithString("88", definition));
    EXPECT_EQ(texture->getPixelsWide(), 60);
    EXPECT_EQ(texture->getPixelsHigh(), 40);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);

    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(Vec2(10, 10));
    scene->addChild(sprite);
    test::drawFrame(scene);
    // Bottom aligned: ink in the lower half of the box, none in its top rows.
    int lowerInk = 0;
    int upperInk = 0;
    for (int x = 10; x < 70; ++x) {
        for (int y = 10; y < 30; ++y) {
            lowerInk += test::pixel(x, y).g > 100 ? 1 : 0;
        }
        for (int y = 42; y < 50; ++y) {
            upperInk += test::pixel(x, y).a > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(lowerInk, 20);
    EXPECT_EQ(upperInk, 0);

    // The default format is set through a static call, so it is restored to AUTO before the test
    // ends.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    ASSERT_TRUE(texture->initWithString("88", definition));
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA4444);
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
    texture->release();
}

}  // namespace
}  // namespace reef
