#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ImageTestSupport.h"
#include "platform/TGAReader.h"

namespace reef::test {
namespace {

struct TGADeleter {
    void operator()(TGAImageInfo* info) const
    {
        free(info->imageData);
        free(info);
    }
};
using TGAPtr = std::unique_ptr<TGAImageInfo, TGADeleter>;

TGAPtr read(const Bytes& b)
{
    return TGAPtr(loadTGAFromBuffer(b.data(), static_cast<ssize_t>(b.size())));
}

Bytes header(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor = 0)
{
    Bytes b(18, 0);
    b[2] = type;
    putLE16(b, 12, width);
    putLE16(b, 14, height);
    b[16] = depth;
    b[17] = descriptor;
    return b;
}

Bytes withPixels(Bytes b, const Bytes& pixels)
{
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

TEST(TGAReader, ReportsEachFailureThroughItsStatus)
{
    EXPECT_EQ(loadTGAFromBuffer(nullptr, 18), nullptr);
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t status;
    };
    Bytes seventeen = header(2, 1, 1, 24);
    seventeen.pop_back();
    const Case cases[] = {
        {"17 bytes", seventeen, TGA_ERROR_MEMORY},
        {"type 1", withPixels(header(1, 1, 1, 8), {0}), TGA_ERROR_INDEXED_COLOR},
        {"type 11", withPixels(header(11, 1, 1, 8), {0, 0}), TGA_ERROR_UNSUPPORTED},
        {"raw one byte short", withPixels(header(2, 2, 1, 24), {1, 2, 3, 4, 5}), TGA_ERROR_READING_FILE},
        {"raw complete", withPixels(header(2, 2, 1, 24), {1, 2, 3, 4, 5, 6}), TGA_OK},
        {"zero width", withPixels(header(2, 0, 1, 24), {1, 2, 3}), TGA_ERROR_UNSUPPORTED},
        {"zero height", withPixels(header(3, 1, 0, 8), {1}), TGA_ERROR_UNSUPPORTED},
        {"depth 15", withPixels(header(2, 1, 1, 15), {1, 2}), TGA_ERROR_UNSUPPORTED},
        {"depth 0", withPixels(header(2, 1, 1, 0), {}), TGA_ERROR_UNSUPPORTED},
        {"width above the cap", header(3, 40000, 1, 8), TGA_ERROR_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        TGAPtr info = read(c.bytes);
        ASSERT_TRUE(info) << c.what;
        EXPECT_EQ(info->status, c.status) << c.what;
    }
}

TEST(TGAReader, WidthAndHeightAreUnsigned)
{
    // 0x9000 = 36864 as an unsigned field: above the cap, refused before any allocation.
    TGAPtr info = read(header(3, 0x9000, 1, 8));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 0x9000);
    EXPECT_EQ(info->status, TGA_ERROR_UNSUPPORTED);
    EXPECT_EQ(info->imageData, nullptr);
}

TEST(TGAReader, AHeaderDeclaringMoreThanTheAreaCapAllocatesNothing)
{
    // 19 bytes: a run-length header of 16384 x 16384 at 32 bits (1 GiB of pixels) and one packet byte.
    Bytes b = withPixels(header(10, 16384, 16384, 32, 0x20), {0x81});
    ASSERT_EQ(b.size(), 19u);
    TGAPtr info = read(b);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, TGA_ERROR_UNSUPPORTED);
    EXPECT_EQ(info->imageData, nullptr);
    // Within the sides but over the area: 16384 x 4097 is just past 64 Mi pixels.
    TGAPtr wide = read(withPixels(header(10, 16384, 4097, 24), {0x81}));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->imageData, nullptr);
}

TEST(TGAReader, RunLengthDataEndingEarlyKeepsWhatItReached)
{
    // 4 x 1 pixels: a run of two blue-green-red pixels, then a raw packet of two pixels of which the
    // data holds only the first.
    const Bytes b = withPixels(header(10, 4, 1, 24), {0x81, 3, 2, 1, 0x01, 6, 5, 4, 9});
    TGAPtr info = read(b);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, TGA_OK);
    EXPECT_EQ(Bytes(info->imageData, info->imageData + 12), (Bytes{1, 2, 3, 1, 2, 3, 4, 5, 6, 0, 0, 0}));

    // A run packet with no pixel bytes after it stops at once; the buffer stays zero.
    TGAPtr empty = read(withPixels(header(10, 2, 1, 32), {0x81}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, TGA_OK);
    EXPECT_EQ(Bytes(empty->imageData, empty->imageData + 8), Bytes(8, 0));
}

TEST(TGAReader, RowsEndBottomFirstWhateverTheStoredOrder)
{
    const Bytes rows = {10, 11, 12, 20, 21, 22};  // 1 x 2, 24 bits, first stored row first
    TGAPtr bottomUp = read(withPixels(header(2, 1, 2, 24), rows));
    ASSERT_TRUE(bottomUp);
    EXPECT_EQ(Bytes(bottomUp->imageData, bottomUp->imageData + 6), (Bytes{12, 11, 10, 22, 21, 20}));

    TGAPtr topDown = read(withPixels(header(2, 1, 2, 24, 0x20), rows));
    ASSERT_TRUE(topDown);
    EXPECT_EQ(topDown->status, TGA_OK);
    EXPECT_EQ(topDown->flipped, 0);
    EXPECT_EQ(Bytes(topDown->imageData, topDown->imageData + 6), (Bytes{22, 21, 20, 12, 11, 10}));
}

TEST(TGAReader, SkipsTheImageIdAndTheColourMap)
{
    // Type 2 with a 3-byte ID and a colour map of two 24-bit entries before the pixel.
    Bytes b = header(2, 1, 1, 24);
    b[0] = 3;
    b[1] = 1;
    putLE16(b, 5, 2);
    b[7] = 24;
    b = withPixels(b, {'i', 'd', '!', 0xEE, 0xEE, 0xEE, 0xDD, 0xDD, 0xDD, 7, 8, 9});
    TGAPtr info = read(b);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, TGA_OK);
    EXPECT_EQ(Bytes(info->imageData, info->imageData + 3), (Bytes{9, 8, 7}));

    // A colour map that runs past the data leaves no pixels to read.
    putLE16(b, 5, 300);
    TGAPtr past = read(b);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->status, TGA_ERROR_READING_FILE);
}

}  // namespace
}  // namespace reef::test
