/*
 * Decodes images through Image and checks the detected type, render format, size, alpha mode and
 * chosen pixels of each result. Fixture files made with Pillow cover PNG, WebP, TIFF, TGA and
 * JPEG. makeTGA and makeGrayTIFF build small files in memory for cases the fixtures lack. Other
 * tests probe signature detection, rejection of bad input, premultiplication and raw-data checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ImageTestSupport.h"
#include "platform/Image.h"

namespace reef::test {
namespace {

Bytes pixel(const Image& image, int x, int y, int bytesPerPixel)
{
    const unsigned char* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * bytesPerPixel;
    return Bytes(p, p + bytesPerPixel);
}

// A small TGA with a plain 18-byte header.
Bytes makeTGA(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor, const Bytes& pixels)
{
    // Bytes left zero mean no image ID and no colour map, so the pixels start right at byte 18.
    Bytes b(18, 0);
    b[2] = type;
    putLE16(b, 12, width);
    putLE16(b, 14, height);
    b[16] = depth;
    b[17] = descriptor;
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// One fixture check: the file, its expected type, render format, size and alpha mode, and one
// pixel at (x, y). The pixel's length also gives the bytes per pixel.
struct Expected {
    const char* file;
    Image::Format fileType;
    PixelFormat format;
    int width, height;
    bool premultiplied;
    int x, y;
    Bytes pixel;
};

TEST(ImageDecode, PillowFixturesGiveTheirFormatsAndPixels)
{
    ASSERT_FALSE(pillowFixturesDir().empty());
    // Rows top first except for TGA, whose rows come out bottom row first.
    const Expected cases[] = {
        {"rgba.png", Image::Format::PNG, PixelFormat::RGBA8888, 3, 1, true, 0, 0, {100, 50, 25, 128}},
        {"rgba.png", Image::Format::PNG, PixelFormat::RGBA8888, 3, 1, true, 1, 0, {10, 20, 30, 255}},
        {"rgba.png", Image::Format::PNG, PixelFormat::RGBA8888, 3, 1, true, 2, 0, {0, 0, 0, 0}},
        {"rgb.png", Image::Format::PNG, PixelFormat::RGB888, 3, 2, false, 1, 1, {40, 50, 60}},
        {"palette.png", Image::Format::PNG, PixelFormat::RGB888, 3, 2, false, 2, 0, {0, 0, 255}},
        {"palette_trns.png", Image::Format::PNG, PixelFormat::RGBA8888, 3, 2, true, 2, 0, {0, 0, 0, 0}},
        {"palette_trns.png", Image::Format::PNG, PixelFormat::RGBA8888, 3, 2, true, 1, 0, {0, 255, 0, 255}},
        {"gray1.png", Image::Format::PNG, PixelFormat::I8, 3, 2, false, 1, 0, {255}},
        {"gray1.png", Image::Format::PNG, PixelFormat::I8, 3, 2, false, 2, 1, {0}},
        {"gray_alpha.png", Image::Format::PNG, PixelFormat::AI88, 2, 1, false, 0, 0, {100, 50}},
        {"gray16.png", Image::Format::PNG, PixelFormat::I8, 2, 1, false, 1, 0, {0xAB}},
        {"rgba.webp", Image::Format::WEBP, PixelFormat::RGBA8888, 3, 2, false, 1, 1, {40, 50, 60, 128}},
        {"rgba.tif", Image::Format::TIFF, PixelFormat::RGBA8888, 3, 2, true, 2, 0, {0, 0, 255, 255}},
        {"rgb24.tga", Image::Format::TGA, PixelFormat::RGB888, 3, 2, false, 0, 0, {10, 20, 30}},
        {"rgb24.tga", Image::Format::TGA, PixelFormat::RGB888, 3, 2, false, 2, 1, {0, 0, 255}},
        {"rgb24_top.tga", Image::Format::TGA, PixelFormat::RGB888, 3, 2, false, 0, 0, {10, 20, 30}},
        {"rgb24_rle.tga", Image::Format::TGA, PixelFormat::RGB888, 3, 2, false, 2, 1, {0, 0, 255}},
        {"rgb24_id.tga", Image::Format::TGA, PixelFormat::RGB888, 3, 2, false, 0, 0, {10, 20, 30}},
        {"rgba32.tga", Image::Format::TGA, PixelFormat::RGBA8888, 3, 2, false, 1, 0, {40, 50, 60, 128}},
        {"gray8.tga", Image::Format::TGA, PixelFormat::I8, 3, 2, false, 2, 0, {250}},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.file);
        ImagePtr image = decode(readBytes(pillowFixturesDir() + c.file));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getFileType(), c.fileType);
        EXPECT_EQ(image->getRenderFormat(), c.format);
        EXPECT_EQ(image->getWidth(), c.width);
        EXPECT_EQ(image->getHeight(), c.height);
        EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied);
        // The data length must be exactly width x height x pixel size, so decoded rows carry no
        // padding.
        EXPECT_EQ(image->getDataLen(),
                  static_cast<int64_t>(c.width) * c.height * static_cast<int64_t>(c.pixel.size()));
        EXPECT_EQ(pixel(*image, c.x, c.y, static_cast<int>(c.pixel.size())), c.pixel);
        EXPECT_FALSE(image->isCompressed());
    }
}

TEST(ImageDecode, JpegGivesGrayOrColour)
{
    ASSERT_FALSE(pillowFixturesDir().empty());
    ImagePtr gray = decode(readBytes(pillowFixturesDir() + "gray.jpg"));
    ASSERT_TRUE(gray);
    EXPECT_EQ(gray->getFileType(), Image::Format::JPG);
    EXPECT_EQ(gray->getRenderFormat(), PixelFormat::I8);
    EXPECT_EQ(gray->getDataLen(), 8 * 8);
    // The 8 x 8 gray JPEG gives one byte per pixel. Byte 27 is pixel (3, 3), expected within 1 of
    // 128 because JPEG is lossy.
    EXPECT_NEAR(gray->getData()[27], 128, 1);

    ImagePtr color = decode(readBytes(pillowFixturesDir() + "color.jpg"));
    ASSERT_TRUE(color);
    EXPECT_EQ(color->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(color->hasPremultipliedAlpha());
    EXPECT_EQ(color->getDataLen(), 8 * 8 * 3);
    const Bytes p = pixel(*color, 4, 4, 3);
    EXPECT_NEAR(p[0], 200, 3);
    EXPECT_NEAR(p[1], 100, 3);
    EXPECT_NEAR(p[2], 50, 3);
}

TEST(ImageDecode, DetectionNeedsTheBytesEachTestReads)
{
    const Bytes signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // Eight bytes hold the whole PNG signature, yet detection needs a ninth. Neither buffer
    // decodes, since no image follows the signature.
    EXPECT_EQ(Image::detectFormat(signature.data(), 8), Image::Format::UNKNOWN);
    Bytes nine = signature;
    nine.push_back(0);
    EXPECT_EQ(Image::detectFormat(nine.data(), 9), Image::Format::PNG);
    EXPECT_FALSE(decode(signature));
    EXPECT_FALSE(decode(nine));

    struct Case {
        Bytes bytes;
        Image::Format format;
    };
    Bytes webp(13, 0);
    memcpy(webp.data(), "RIFF", 4);
    memcpy(webp.data() + 8, "WEBP", 4);
    Bytes pvr2(52, 0);
    memcpy(pvr2.data() + 44, "PVR!", 4);
    // Each format is detected at the length given, and where a shorter copy is listed, not one
    // byte below it: JPEG and TIFF at 5, WebP at 13, PVR at 52, KTX at 4. DDS is found from 3
    // bytes. KTX is reported as ATITC and DDS as S3TC.
    const Case cases[] = {
        {{0xFF, 0xD8, 0, 0, 0}, Image::Format::JPG},
        {{0xFF, 0xD8, 0, 0}, Image::Format::UNKNOWN},
        {{'I', 'I', 0x2A, 0, 0}, Image::Format::TIFF},
        {{'M', 'M', 0, 0x2A, 0}, Image::Format::TIFF},
        {{'I', 'I', 0x2A, 0}, Image::Format::UNKNOWN},
        {webp, Image::Format::WEBP},
        {Bytes(webp.begin(), webp.end() - 1), Image::Format::UNKNOWN},
        {pvr2, Image::Format::PVR},
        {Bytes(pvr2.begin(), pvr2.end() - 1), Image::Format::UNKNOWN},
        {{'D', 'D', 'S'}, Image::Format::S3TC},
        {{0xAB, 'K', 'T', 'X'}, Image::Format::ATITC},
        {{0xAB, 'K', 'T'}, Image::Format::UNKNOWN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), static_cast<ssize_t>(c.bytes.size())), c.format);
    }
}

TEST(ImageDecode, BytesOfNoFormatAndNoValidTGAFail)
{
    const std::string text = "hello world, no image here";
    EXPECT_FALSE(decode(Bytes(text.begin(), text.end())));
    EXPECT_FALSE(decode(Bytes{0x42}));
    Image image;
    // A null pointer with a non-zero length fails, and so does a valid pointer with length 0.
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
    const unsigned char one = 0;
    EXPECT_FALSE(image.initWithImageData(&one, 0));
}

TEST(ImageDecode, TGADepthsDecideTheFormat)
{
    // 16 bits: RGB5A1.
    ImagePtr sixteen = decode(makeTGA(2, 2, 1, 16, 0, Bytes{0x1F, 0x80, 0xE0, 0x83}));
    ASSERT_TRUE(sixteen);
    EXPECT_EQ(sixteen->getRenderFormat(), PixelFormat::RGB5A1);
    EXPECT_EQ(sixteen->getDataLen(), 4);
    EXPECT_EQ(pixel(*sixteen, 1, 0, 2), (Bytes{0xE0, 0x83}));
    // 8 bits of true colour and 16 bits of gray have no format.
    EXPECT_FALSE(decode(makeTGA(2, 2, 1, 8, 0, Bytes{1, 2})));
    EXPECT_FALSE(decode(makeTGA(3, 2, 1, 16, 0, Bytes{1, 2, 3, 4})));
    // A colour-mapped image is refused.
    EXPECT_FALSE(decode(makeTGA(1, 2, 1, 8, 0, Bytes{1, 2})));
}

TEST(ImageDecode, PremultipliesWithAlphaPlusOne)
{
    const Bytes pixels = {200, 100, 50, 128, 9, 99, 255, 255, 77, 88, 99, 0};
    Image image;
    // Three RGBA pixels of 8-bit components, marked as not yet premultiplied.
    ASSERT_TRUE(image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 3, 1, 8, false));
    EXPECT_FALSE(image.hasPremultipliedAlpha());
    image.premultipliedAlpha();
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    // Each colour becomes c * (alpha + 1) >> 8: 200 * 129 >> 8 = 100, then 100 gives 50 and 50
    // gives 25. Alpha 255 leaves 9 and 99 unchanged, and alpha 0 turns 77, 88 and 99 into 0.
    EXPECT_EQ(Bytes(image.getData(), image.getData() + 12), (Bytes{100, 50, 25, 128, 9, 99, 255, 255, 0, 0, 0, 0}));
}

TEST(ImageDecode, RawDataMustHoldEveryPixel)
{
    const Bytes white(16, 0xFF);
    struct Case {
        ssize_t length;
        int width, height;
        bool ok;
    };
    // A 2 x 2 RGBA image needs 16 bytes, and so does 4 x 1. One byte short, a zero or negative
    // side, or a width above kMaxImageSide each fails.
    const Case cases[] = {
        {16, 2, 2, true},   {15, 2, 2, false}, {16, 0, 2, false},           {16, 2, 0, false},
        {16, -2, -2, false}, {16, 4, 1, true}, {16, Image::kMaxImageSide + 1, 1, false},
    };
    for (const Case& c : cases) {
        Image image;
        EXPECT_EQ(image.initWithRawData(white.data(), c.length, c.width, c.height, 8, true), c.ok)
            << c.length << " " << c.width << "x" << c.height;
        if (c.ok) {
            // Both accepted cases come out as 16 bytes of RGBA8888 and keep the premultiplied flag
            // that was passed in.
            EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
            EXPECT_EQ(image.getDataLen(), 16);
            EXPECT_TRUE(image.hasPremultipliedAlpha());
        }
    }
}

// A minimal little-endian TIFF of 2 x 2 gray pixels whose strip starts at stripOffset.
Bytes makeGrayTIFF(uint32_t stripOffset)
{
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    const Entry entries[] = {
        {256, 3, 2}, {257, 3, 2}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
        {273, 4, stripOffset}, {277, 3, 1}, {278, 3, 2}, {279, 4, 4},
    };
    const size_t count = sizeof(entries) / sizeof(entries[0]);
    // The layout is an 8-byte header, a 2-byte entry count, 12 bytes per entry and a 4-byte
    // next-directory offset left at 0, then the pixels: 8 + 2 + 9 * 12 + 4 = 122 bytes in.
    Bytes b(8 + 2 + count * 12 + 4, 0);
    b[0] = 'I';
    b[1] = 'I';
    putLE16(b, 2, 42);
    // "II" marks little-endian fields, 42 follows, and the directory starts at offset 8, right
    // after the header.
    putLE32(b, 4, 8);
    putLE16(b, 8, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 10 + i * 12;
        putLE16(b, at, entries[i].tag);
        putLE16(b, at + 2, entries[i].type);
        putLE32(b, at + 4, 1);
        // A type 3 value takes two bytes of the four-byte value field, and a type 4 value takes
        // all four.
        if (entries[i].type == 3) {
            putLE16(b, at + 8, static_cast<uint16_t>(entries[i].value));
        } else {
            putLE32(b, at + 8, entries[i].value);
        }
    }
    const Bytes pixels = {10, 20, 30, 40};
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

TEST(ImageDecode, TIFFWhoseRasterCannotBeReadFails)
{
    // The strip offset is 122, the first byte after the directory, where the four gray pixels sit.
    const Bytes good = makeGrayTIFF(static_cast<uint32_t>(8 + 2 + 9 * 12 + 4));
    ImagePtr image = decode(good);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    // Gray comes back widened to RGBA with alpha 255: pixel (1, 1) is the fourth pixel byte, 40.
    EXPECT_EQ(pixel(*image, 1, 1, 4), (Bytes{40, 40, 40, 255}));

    // An offset of 0x10000 lies past the end of the 126-byte file, so the raster cannot be read
    // and decoding fails.
    EXPECT_FALSE(decode(makeGrayTIFF(0x10000)));
}

}  // namespace
}  // namespace reef::test
