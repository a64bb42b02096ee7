/*
 * Tests reef::Data, which holds a byte buffer and its size. copy makes its own allocation of the
 * given bytes, fastSet adopts a caller's buffer, and takeBuffer hands the buffer back to the
 * caller. Copying a Data is deep, while moving passes the same pointer along and leaves the source
 * empty. Buffers given to fastSet are allocated with malloc, and buffers taken back are released
 * with free.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/Data.h"

using reef::Data;

namespace {

// Returns a malloc'd copy of exactly size bytes with no terminator added. It is used to build
// buffers for fastSet.
unsigned char* mallocBytes(const char* text, size_t size)
{
    auto* bytes = static_cast<unsigned char*>(std::malloc(size));
    std::memcpy(bytes, text, size);
    return bytes;
}

TEST(DataTest, CopyTakesExactlyTheGivenBytes)
{
    const unsigned char source[] = {1, 2, 3, 4, 5, 6};
    Data data;
    data.copy(source, 5);
    ASSERT_FALSE(data.isNull());
    EXPECT_EQ(data.getSize(), 5);
    // copy allocates a new buffer rather than pointing at the source array.
    EXPECT_NE(data.getBytes(), source);
    EXPECT_EQ(std::memcmp(data.getBytes(), source, 5), 0);

    // Size 0 and size -1 both leave the Data null with a null pointer, even though it held 5 bytes
    // just before.
    for (ssize_t emptySize : {0, -1}) {
        data.copy(source, emptySize);
        EXPECT_TRUE(data.isNull());
        EXPECT_EQ(data.getBytes(), nullptr);
        EXPECT_EQ(data.getSize(), 0);
    }
}

// A source inside the buffer being replaced is copied before the old buffer goes away.
TEST(DataTest, CopyFromItsOwnBytes)
{
    Data data;
    data.fastSet(mallocBytes("abcdef", 6), 6);
    // The source starts two bytes into the Data's own buffer "abcdef", so copying 3 bytes must
    // give "cde".
    data.copy(data.getBytes() + 2, 3);
    ASSERT_EQ(data.getSize(), 3);
    EXPECT_EQ(std::memcmp(data.getBytes(), "cde", 3), 0);
}

TEST(DataTest, NonNullBytesWithSizeZeroIsNull)
{
    Data data;
    // A non-null pointer with size 0 still reports null.
    data.fastSet(mallocBytes("x", 1), 0);
    EXPECT_TRUE(data.isNull());
    EXPECT_TRUE(Data::Null.isNull());
}

TEST(DataTest, CopiesAreDeepAndMovesHandOverTheBuffer)
{
    Data original;
    original.fastSet(mallocBytes("hello", 5), 5);
    unsigned char* buffer = original.getBytes();

    // The copy constructor allocates a separate buffer with the same contents.
    Data copy(original);
    EXPECT_NE(copy.getBytes(), buffer);
    EXPECT_EQ(std::memcmp(copy.getBytes(), "hello", 5), 0);

    Data assigned;
    assigned.fastSet(mallocBytes("zz", 2), 2);
    // Copy-assigning over a Data that holds "zz" takes the 5 bytes into a new buffer.
    assigned = original;
    EXPECT_EQ(assigned.getSize(), 5);
    EXPECT_NE(assigned.getBytes(), buffer);
    // Self-assignment keeps the bytes; made through a reference, as the compiler warns at `x = x`.
    const Data& same = assigned;
    assigned = same;
    EXPECT_EQ(std::memcmp(assigned.getBytes(), "hello", 5), 0);

    Data moved(std::move(original));
    // A move keeps the very same pointer and leaves the source with no bytes and size 0.
    EXPECT_EQ(moved.getBytes(), buffer);
    EXPECT_EQ(original.getBytes(), nullptr);
    EXPECT_EQ(original.getSize(), 0);

    // Moving into a Data that holds bytes frees them (the leak checker would report otherwise).
    Data holder;
    holder.fastSet(mallocBytes("old", 3), 3);
    holder = std::move(moved);
    EXPECT_EQ(holder.getBytes(), buffer);
    EXPECT_TRUE(moved.isNull());

    Data& alias = holder;
    // Self-move through a reference keeps both the pointer and the size.
    holder = std::move(alias);
    EXPECT_EQ(holder.getBytes(), buffer);
    EXPECT_EQ(holder.getSize(), 5);
}

TEST(DataTest, FastSetAdoptsAndTakeBufferGivesBack)
{
    unsigned char* bytes = mallocBytes("abc", 3);
    Data data;
    data.fastSet(bytes, 3);
    EXPECT_EQ(data.getBytes(), bytes);
    EXPECT_EQ(data.getSize(), 3);

    ssize_t size = 0;
    // takeBuffer writes the size through the pointer and gives up the buffer, so the caller must
    // free it.
    unsigned char* taken = data.takeBuffer(&size);
    EXPECT_EQ(taken, bytes);
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(data.getBytes(), nullptr);
    std::free(taken);

    // Detaching by fastSet(nullptr, 0) leaves the bytes to whoever took them.
    data.fastSet(mallocBytes("q", 1), 1);
    unsigned char* detached = data.getBytes();
    // fastSet(nullptr, 0) drops the pointer without freeing it, which is why the test frees the
    // bytes itself afterwards.
    data.fastSet(nullptr, 0);
    EXPECT_TRUE(data.isNull());
    std::free(detached);
}

TEST(DataTest, ClearEmpties)
{
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>("abc"), 3);
    // clear leaves the Data null with size 0.
    data.clear();
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(data.getSize(), 0);
}

}  // namespace
