// Grid effects: the texture and mesh a grid is made with, its vertex access and reuse, the refusal of
// grids that 16-bit indices cannot address, and frames drawn through a node grid.
#include <gtest/gtest.h>

#include <vector>

#include "2d/Grid3D.h"
#include "2d/LayerColor.h"
#include "2d/NodeGrid.h"
#include "2d/Scene.h"
#include "SceneTestSupport.h"
#include "director/Director.h"
#include "renderer/GL.h"

namespace reef {
namespace {

const Color4B kRed(255, 0, 0, 255);

// Fixture shared by the grid tests: each test is skipped when no headless GL context exists, and
// the director is kept so the projection test can read and set its matrices.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = test::sceneDirector();
        if (director == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
    }

    // The whole frame, bottom row first.
    static std::vector<uint8_t> readFrame()
    {
        // Four bytes per pixel for RGBA; the multiplication is done in size_t, so the product
        // cannot overflow int.
        std::vector<uint8_t> pixels(static_cast<size_t>(test::kWindowWidth) * test::kWindowHeight * 4);
        // With a pack alignment of 1, GL writes rows with no padding, so the buffer size above
        // fits any window width.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, test::kWindowWidth, test::kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // A frame's content: a backdrop block and a small red marker at (10..20, 10..20).
    static void addContent(Node* parent)
    {
        // The block covers x 50..90 and y 30..54, clear of the marker, so a probe at (15,15) sees
        // only the marker or the clear colour.
        LayerColor* block = LayerColor::createWithColor(Color4B(30, 60, 200, 255));
        block->setContentSize(Size(40, 24));
        block->setPosition(Vec2(50, 30));
        parent->addChild(block);
        LayerColor* marker = LayerColor::createWithColor(kRed);
        marker->setContentSize(Size(10, 10));
        marker->setPosition(Vec2(10, 10));
        parent->addChild(marker);
    }

    // Fills the holder with fresh content, puts it in a new scene, draws one frame and returns the
    // whole frame, so two holders can be compared byte for byte.
    std::vector<uint8_t> drawThrough(Node* holder)
    {
        Scene* scene = Scene::create();
        addContent(holder);
        scene->addChild(holder);
        test::drawFrame(scene);
        return readFrame();
    }

    Director* director = nullptr;
};

TEST_F(GridTest, TextureAndMeshOfANewGrid)
{
    Grid3D* grid = Grid3D::create(Size(4, 2));
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isActive());
    EXPECT_FALSE(grid->isTextureFlipped());
    // A 96 x 64 window takes a 128 x 64 texture.
    EXPECT_TRUE(grid->getTexturePixelSize().equals(Size(128, 64)));
    // The step is the window divided by the cells: 96 / 4 = 24 and 64 / 2 = 32; a 4 x 2 grid has 5
    // x 3 points.
    EXPECT_EQ(grid->getStep(), Vec2(24, 32));

    // Point (4,2) is the far corner: 4 * 24 = 96 and 2 * 32 = 64.
    EXPECT_EQ(grid->getOriginalVertex(Vec2(4, 2)), Vec3(96, 64, 0));
    EXPECT_EQ(grid->getVertex(Vec2(1, 1)), Vec3(24, 32, 0));

    // setVertex changes only the current mesh; the original mesh and the neighbouring points stay
    // as they were.
    grid->setVertex(Vec2(1, 1), Vec3(25, 30, 2));
    EXPECT_EQ(grid->getVertex(Vec2(1, 1)), Vec3(25, 30, 2));
    EXPECT_EQ(grid->getOriginalVertex(Vec2(1, 1)), Vec3(24, 32, 0));
    EXPECT_EQ(grid->getVertex(Vec2(1, 0)), Vec3(24, 0, 0));
    // A point outside the grid is neither read nor written.
    grid->setVertex(Vec2(5, 0), Vec3(1, 1, 1));
    EXPECT_EQ(grid->getVertex(Vec2(5, 0)), Vec3(0, 0, 0));

    // Reuse with a count of 0 changes nothing; with a count it takes the current mesh as original.
    grid->reuse();
    EXPECT_EQ(grid->getOriginalVertex(Vec2(1, 1)), Vec3(24, 32, 0));
    // A reuse count of 1 lets the next reuse copy the current mesh into the original mesh, and
    // that reuse brings the count back to 0.
    grid->setReuseGrid(1);
    grid->reuse();
    EXPECT_EQ(grid->getOriginalVertex(Vec2(1, 1)), Vec3(25, 30, 2));
    EXPECT_EQ(grid->getReuseGrid(), 0);
}

TEST_F(GridTest, GridsThatIndicesCannotAddressAreRefused)
{
    // A grid of w x h cells has (w + 1) * (h + 1) points: 256 * 256 = 65536 fits 16-bit indices,
    // but 256 * 257 = 65792 does not; zero and negative sizes are refused as well.
    struct Case {
        Size size;
        bool made;
    } cases[] = {
        {Size(255, 255), true},   // 65536 points: indices 0..65535
        {Size(255, 256), false},  // 65792 points
        {Size(100000, 1), false},
        {Size(0, 4), false},
        {Size(4, -1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Grid3D::create(c.size) != nullptr, c.made) << c.size.width << " x " << c.size.height;
    }
}

TEST_F(GridTest, InactiveOrUntouchedGridDrawsThePlainPicture)
{
    const std::vector<uint8_t> plain = drawThrough(Node::create());
    // The marker must show in the reference frame, or the equality checks below would pass on an
    // empty frame.
    ASSERT_EQ(test::pixel(15, 15), kRed);

    NodeGrid* inactive = NodeGrid::create();
    inactive->setGrid(Grid3D::create(Size(3, 2)));
    EXPECT_EQ(drawThrough(inactive), plain);

    // An active grid whose mesh is untouched must give exactly the same bytes as drawing with no
    // grid.
    NodeGrid* active = NodeGrid::create();
    Grid3D* grid = Grid3D::create(Size(3, 2));
    active->setGrid(grid);
    grid->setActive(true);
    EXPECT_EQ(drawThrough(active), plain);
    grid->setActive(false);
}

TEST_F(GridTest, MovedVerticesShiftTheMarker)
{
    NodeGrid* holder = NodeGrid::create();
    Grid3D* grid = Grid3D::create(Size(2, 2));
    holder->setGrid(grid);
    grid->setActive(true);
    // All 9 points of the 2 x 2 grid move 12 points right, so the marker's span of 10..20 lands on
    // 22..32: 15 is clear, 25 and 31 are red, and 33 is clear.
    for (int x = 0; x <= 2; ++x) {
        for (int y = 0; y <= 2; ++y) {
            const Vec3 original = grid->getOriginalVertex(Vec2(x, y));
            grid->setVertex(Vec2(x, y), Vec3(original.x + 12, original.y, original.z));
        }
    }
    drawThrough(holder);
    EXPECT_EQ(test::pixel(15, 15), test::kClear);
    EXPECT_EQ(test::pixel(25, 15), kRed);
    EXPECT_EQ(test::pixel(31, 15), kRed);
    EXPECT_EQ(test::pixel(33, 15), test::kClear);
    grid->setActive(false);
}

TEST_F(GridTest, ProjectionIsRestoredWhenTheGridSwitchesOff)
{
    // The 3D projection and its matrix are recorded before the grid is used, so they can be
    // compared after the grid is switched off.
    director->setProjection(Director::Projection::_3D);
    const Mat4 projection = director->getMatrix(Director::MATRIX_STACK_PROJECTION);

    NodeGrid* holder = NodeGrid::create();
    Grid3D* grid = Grid3D::create(Size(2, 2));
    holder->setGrid(grid);
    grid->setActive(true);
    drawThrough(holder);
    // A second frame with the grid still active, then the grid is turned off.
    test::drawFrame();

    grid->setActive(false);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    EXPECT_EQ(director->getMatrix(Director::MATRIX_STACK_PROJECTION), projection);
    test::drawFrame();
    // The matrix must still match after a later frame, and the marker at (15,15) shows the scene
    // drawn unmoved.
    EXPECT_EQ(director->getMatrix(Director::MATRIX_STACK_PROJECTION), projection);
    EXPECT_EQ(test::pixel(15, 15), kRed);
}

}  // namespace
}  // namespace reef
