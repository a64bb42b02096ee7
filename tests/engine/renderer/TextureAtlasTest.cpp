/*
 * Tests for a TextureAtlas made with texture 0 and room for 10 quads. They check that editing
 * keeps quads in order, that resizing cuts or zero-fills slots, that capacity stops at
 * MAX_CAPACITY, and that drawing uploads only changed data. SetUp needs a GL context before each
 * atlas is built. TearDown releases the atlas. Each quad is told apart by its top-left x, written
 * by marked and read back by markOf.
 */
#include <gtest/gtest.h>

#include "GLTestSupport.h"
#include "renderer/GLStateCache.h"
#include "renderer/TextureAtlas.h"

namespace reef {
namespace {

class TextureAtlasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::ensureGLContext());
        GL::invalidateStateCache();
        _atlas = new TextureAtlas();
        ASSERT_TRUE(_atlas->initWithTexture(0, 10));
    }
    void TearDown() override { _atlas->release(); }

    // Quad i is marked by its top-left x.
    static V3F_C4B_T2F_Quad marked(float x) { return test::makeQuad(x, 0, x + 1, 1); }
    float markOf(ssize_t index) { return _atlas->getQuads()[index].tl.vertices.x; }

    TextureAtlas* _atlas = nullptr;
};

TEST_F(TextureAtlasTest, EditingKeepsQuadsInOrder)
{
    // Writing slot 9 of a fresh atlas raises the total to 10.
    _atlas->updateQuad(marked(9), 9);
    EXPECT_EQ(_atlas->getTotalQuads(), 10);

    _atlas->removeAllQuads();
    for (int i = 0; i < 3; ++i) {
        _atlas->updateQuad(marked(static_cast<float>(i + 1)), i);
    }
    // Inserting at 0 shifts marks 1, 2, 3 into slots 1 to 3.
    _atlas->insertQuad(marked(100), 0);
    ASSERT_EQ(_atlas->getTotalQuads(), 4);
    EXPECT_EQ(markOf(0), 100);
    EXPECT_EQ(markOf(1), 1);
    EXPECT_EQ(markOf(3), 3);

    _atlas->removeQuad(3);
    EXPECT_EQ(_atlas->getTotalQuads(), 3);
    EXPECT_EQ(markOf(2), 2);
    // Removing slot 0 shifts the rest left: mark 1 moves to slot 0 and two quads remain.
    _atlas->removeQuad(0);
    EXPECT_EQ(markOf(0), 1);
    EXPECT_EQ(_atlas->getDescription(), "<TextureAtlas | totalQuads = 2>");
}

TEST_F(TextureAtlasTest, ResizingClipsAndZeroesNewSlots)
{
    for (int i = 0; i < 8; ++i) {
        _atlas->updateQuad(marked(static_cast<float>(i + 1)), i);
    }
    // Shrinking to 5 drops marks 6 to 8. Growing back to 10 keeps mark 5 in slot 4, and slots 5 to
    // 9 read zero.
    ASSERT_TRUE(_atlas->resizeCapacity(5));
    EXPECT_EQ(_atlas->getTotalQuads(), 5);
    ASSERT_TRUE(_atlas->resizeCapacity(10));
    EXPECT_EQ(_atlas->getCapacity(), 10);
    EXPECT_EQ(markOf(4), 5);
    for (int i = 5; i < 10; ++i) {
        EXPECT_EQ(markOf(i), 0) << i;
    }
}

TEST_F(TextureAtlasTest, NeverGrowsPastWhatSixteenBitIndicesReach)
{
    EXPECT_TRUE(_atlas->resizeCapacity(TextureAtlas::MAX_CAPACITY));
    EXPECT_FALSE(_atlas->resizeCapacity(TextureAtlas::MAX_CAPACITY + 1));
    EXPECT_EQ(_atlas->getCapacity(), TextureAtlas::MAX_CAPACITY);

    auto* tooLarge = new TextureAtlas();
    EXPECT_FALSE(tooLarge->initWithTexture(0, TextureAtlas::MAX_CAPACITY + 1));
    tooLarge->release();
}

TEST_F(TextureAtlasTest, DrawsUploadOnlyWhenChangedAndOffsetTheIndices)
{
    _atlas->updateQuad(marked(1), 0);
    // The total goes from 1 to 5, so quads 2 to 4 exist to draw.
    _atlas->increaseTotalQuadsWith(4);
    // Only calls made from here on are counted.
    test::resetGLCalls();
    _atlas->drawQuadRange(2, 3);
    const int uploads = test::glCalls().bufferData + test::glCalls().bufferSubData;
    EXPECT_GE(uploads, 1);
    // Nothing changed since the last draw, so this draw must add no upload.
    _atlas->drawQuadRange(2, 3);
    EXPECT_EQ(test::glCalls().bufferData + test::glCalls().bufferSubData, uploads);

    ASSERT_EQ(test::glCalls().draws.size(), 2u);
    EXPECT_EQ(test::glCalls().draws[0].first, 12);
    EXPECT_EQ(test::glCalls().draws[0].second, 36u);
    // A range of zero quads issues no draw call.
    _atlas->drawQuadRange(0, 0);
    EXPECT_EQ(test::glCalls().drawElements, 2);
}

}  // namespace
}  // namespace reef
