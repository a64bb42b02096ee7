// The draw node: the geometry drawPolygon writes (fill fan, mitred outline, degenerate input), buffer
// growth and clearing, and the polygon on screen with and without its outline.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "2d/DrawNode.h"
#include "2d/DrawingPrimitives.h"
#include "2d/Scene.h"
#include "director/Director.h"
#include "renderer/Renderer.h"
#include "SceneTestSupport.h"

namespace reef {
namespace {

class DrawNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::sceneDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        node = DrawNode::create();
        ASSERT_NE(node, nullptr);
    }

    DrawNode* node = nullptr;
};

const Vec2 kSquare[] = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};
const Color4F kFill(1, 0, 0, 1);
const Color4F kBorder(0, 0, 1, 1);

TEST_F(DrawNodeTest, VertexCountsByOutline)
{
    struct Case {
        Color4F border;
        float width;
        int added;
    } cases[] = {
        {kBorder, 1.0f, 30},                 // 6 fill + 24 outline
        {Color4F(0, 0, 1, 0), 1.0f, 6},      // invisible border
        {kBorder, 0.0f, 6},                  // no width
    };
    for (const Case& c : cases) {
        node->clear();
        node->drawPolygon(kSquare, 4, kFill, c.border, c.width);
        EXPECT_EQ(node->getTriangleVertexCount(), c.added);
    }
    // A transparent fill still writes its triangles.
    node->clear();
    node->drawPolygon(kSquare, 4, Color4F(1, 0, 0, 0), kBorder, 1.0f);
    EXPECT_EQ(node->getTriangleVertexCount(), 30);
    EXPECT_EQ(node->getTriangleVertices()[0].colors, Color4B(255, 0, 0, 0));
}

TEST_F(DrawNodeTest, OutlineStraddlesTheEdgesWithMitredCorners)
{
    node->drawPolygon(kSquare, 4, kFill, kBorder, 1.0f);
    const V2F_C4B_T2F* v = node->getTriangleVertices();
    // The first outline triangles belong to the edge (0,0)-(10,0). The corner offset at (0,0) is (1,1), so
    // the border's corner points there are (-1,-1) and (1,1); at (10,0) the offset is (-1,1).
    const V2F_C4B_T2F* edge = v + 6;
    EXPECT_EQ(edge[0].vertices, Vec2(-1, -1));
    EXPECT_EQ(edge[1].vertices, Vec2(11, -1));
    EXPECT_EQ(edge[2].vertices, Vec2(9, 1));
    EXPECT_EQ(edge[4].vertices, Vec2(1, 1));
    // The texture coordinate is the edge normal stored for (0,0), (0,1), negated on the minus side.
    EXPECT_EQ(edge[0].texCoords.v, -1.0f);
    EXPECT_EQ(edge[4].texCoords.v, 1.0f);
    EXPECT_EQ(edge[4].texCoords.u, 0.0f);
    EXPECT_EQ(edge[0].colors, Color4B(0, 0, 255, 255));
}

TEST_F(DrawNodeTest, DegenerateInputIsHarmless)
{
    // Fewer than three points would give a negative vertex count: nothing is written.
    for (int count : {0, 1, 2}) {
        node->drawPolygon(kSquare, count, kFill, kBorder, 1.0f);
        EXPECT_EQ(node->getTriangleVertexCount(), 0) << count;
    }
    node->drawPolygon(nullptr, 4, kFill, kBorder, 1.0f);
    EXPECT_EQ(node->getTriangleVertexCount(), 0);

    // The outline turns back by 180 degrees at (10,0): no division by zero, every vertex finite.
    const Vec2 spike[] = {Vec2(0, 0), Vec2(10, 0), Vec2(5, 0)};
    node->drawPolygon(spike, 3, kFill, kBorder, 1.0f);
    ASSERT_EQ(node->getTriangleVertexCount(), 3 * (3 * 3 - 2));
    for (int i = 0; i < node->getTriangleVertexCount(); ++i) {
        const V2F_C4B_T2F& vertex = node->getTriangleVertices()[i];
        EXPECT_TRUE(std::isfinite(vertex.vertices.x) && std::isfinite(vertex.vertices.y)) << i;
    }
}

TEST_F(DrawNodeTest, GrowthKeepsVerticesAndClearRewinds)
{
    EXPECT_EQ(node->getTriangleCapacity(), DrawNode::kInitialTriangleCapacity);
    // 18 squares with outlines: 540 vertices, past the initial 512.
    for (int i = 0; i < 18; ++i) {
        node->drawPolygon(kSquare, 4, kFill, kBorder, 1.0f);
    }
    EXPECT_EQ(node->getTriangleVertexCount(), 540);
    EXPECT_EQ(node->getTriangleCapacity(), 1024);
    EXPECT_EQ(node->getTriangleVertices()[0].vertices, Vec2(0, 0));
    EXPECT_EQ(node->getTriangleVertices()[510].vertices, Vec2(0, 0));

    // A request larger than the capacity grows by the request.
    EXPECT_TRUE(node->ensureCapacity(3000));
    EXPECT_EQ(node->getTriangleCapacity(), 4024);

    node->clear();
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getTriangleCapacity(), 4024);
    const Vec2 moved[] = {Vec2(5, 5), Vec2(6, 5), Vec2(6, 6)};
    node->drawPolygon(moved, 3, kFill, kBorder, 0.0f);
    EXPECT_EQ(node->getTriangleVertices()[0].vertices, Vec2(5, 5));
}

TEST_F(DrawNodeTest, PolygonOnScreenWithAndWithoutOutline)
{
    const Vec2 box[] = {Vec2(20, 20), Vec2(60, 20), Vec2(60, 50), Vec2(20, 50)};
    Scene* scene = Scene::create();
    DrawNode* plain = DrawNode::create();
    plain->drawPolygon(box, 4, kFill, Color4F(0, 0, 0, 0), 0.0f);
    scene->addChild(plain);
    test::drawFrame(scene);
    EXPECT_EQ(test::pixel(40, 35), Color4B(255, 0, 0, 255));
    EXPECT_EQ(test::pixel(20, 35), Color4B(255, 0, 0, 255));
    EXPECT_EQ(test::pixel(18, 35), Color4B(0, 0, 0, 0));
    EXPECT_EQ(test::pixel(40, 51), Color4B(0, 0, 0, 0));

    // An outline 2 points wide on each side of every edge.
    Scene* outlined = Scene::create();
    DrawNode* framed = DrawNode::create();
    framed->drawPolygon(box, 4, kFill, kBorder, 2.0f);
    outlined->addChild(framed);
    test::drawFrame(outlined);
    EXPECT_EQ(test::pixel(40, 35), Color4B(255, 0, 0, 255));
    EXPECT_EQ(test::pixel(18, 35), Color4B(0, 0, 255, 255));
    EXPECT_EQ(test::pixel(20, 35), Color4B(0, 0, 255, 255));
    EXPECT_EQ(test::pixel(40, 51), Color4B(0, 0, 255, 255));
    EXPECT_EQ(test::pixel(40, 53), Color4B(0, 0, 0, 0));
    EXPECT_EQ(test::pixel(15, 35), Color4B(0, 0, 0, 0));
}

TEST_F(DrawNodeTest, PrimitivesDrawOpenAndClosedPolylines)
{
    Director* director = Director::getInstance();
    director->getRenderer()->clearDrawStats();
    const Vec2 corner[] = {Vec2(1, 1), Vec2(30, 1), Vec2(30, 30)};
    DrawPrimitives::drawPoly(corner, 3, false);
    DrawPrimitives::drawPoly(corner, 3, true);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 2);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 6);
    DrawPrimitives::free();
    // The next draw sets the program up again.
    DrawPrimitives::drawPoly(corner, 3, true);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 3);
    DrawPrimitives::free();
}

}  // namespace
}  // namespace reef
