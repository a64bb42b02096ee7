// The nine-slice sprite: the cells cut by cap insets, the stretching of edges and centre with corners kept
// at their size (checked in pixels), missing images, cap-inset changes and flipping.
#include <gtest/gtest.h>

#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "renderer/Texture2D.h"
#include "ui/Scale9Sprite.h"
#include "UiTestSupport.h"

namespace reef {
namespace {

// The cell colours of the grid image, so each nine-slice cell can be told apart in pixels.
const Color4B kCornerRed(255, 0, 0, 255);
const Color4B kEdgeGreen(0, 255, 0, 255);
const Color4B kCentreBlue(0, 0, 255, 255);

// An image of 3 x 3 cells of cellW x cellH pixels: red corners, green edges, a blue centre; sampled
// without filtering so that cell borders stay sharp when stretched.
Texture2D* gridTexture(int cellW, int cellH)
{
    const int w = cellW * 3;
    const int h = cellH * 3;
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Counts the axes on which the pixel lies outside the middle band of cells: 2 for a
            // corner, 1 for an edge, 0 for the centre. With cellW 30, x 30 to 59 is the middle
            // column.
            const int edges = (x / cellW == 1 ? 0 : 1) + (y / cellH == 1 ? 0 : 1);
            const Color4B c = edges == 2 ? kCornerRed : (edges == 1 ? kEdgeGreen : kCentreBlue);
            // Rows are written from y 0 upward, four bytes per pixel in RGBA order.
            uint8_t* p = &pixels[static_cast<size_t>((y * w + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    auto* texture = new Texture2D();
    // The content size equals the pixel size, three cells on each axis.
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, w, h,
                          Size(static_cast<float>(w), static_cast<float>(h)));
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

class Scale9SpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::uiDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
    }

    ui::Scale9Sprite* nineSlice(int cellW, int cellH, const Rect& capInsets)
    {
        Sprite* image = Sprite::createWithTexture(gridTexture(cellW, cellH));
        ui::Scale9Sprite* made = ui::Scale9Sprite::create();
        // EXPECT rather than ASSERT, because gtest's fatal assertions work only in functions that
        // return void.
        EXPECT_TRUE(made->initWithSprite(image, Rect::ZERO, capInsets));
        return made;
    }
};

TEST_F(Scale9SpriteTest, DefaultInsetsCutThirdsAndStretchTheCentre)
{
    // A 90 x 60 image with zero insets is expected to get insets that cut it into thirds of 30 x
    // 20.
    ui::Scale9Sprite* sprite = nineSlice(30, 20, Rect::ZERO);
    EXPECT_TRUE(sprite->getCapInsets().equals(Rect(30, 20, 30, 20)));
    ASSERT_EQ(sprite->getProtectedChildren().size(), 9);
    // Creation order: centre, top, bottom, left, right, top-left, top-right, bottom-left, bottom-right.
    const std::vector<Rect> cells = {Rect(30, 20, 30, 20), Rect(30, 0, 30, 20), Rect(30, 40, 30, 20),
                                     Rect(0, 20, 30, 20),  Rect(60, 20, 30, 20), Rect(0, 0, 30, 20),
                                     Rect(60, 0, 30, 20),  Rect(0, 40, 30, 20), Rect(60, 40, 30, 20)};
    for (size_t i = 0; i < cells.size(); ++i) {
        auto* slice = static_cast<Sprite*>(sprite->getProtectedChildren().at(static_cast<ssize_t>(i)));
        EXPECT_TRUE(slice->getTextureRect().equals(cells[i])) << "slice " << i;
    }

    // At 150 x 100 the centre spans 150 - 60 = 90 wide and 100 - 40 = 60 high, three times its 30
    // x 20 cell, and sits in the middle at (75, 50). The top-left corner keeps scale 1 at (30,
    // 80): the left cap's width, and 100 less the top cap's height.
    sprite->setPreferredSize(Size(150, 100));
    sprite->sortAllProtectedChildren();
    auto* centre = static_cast<Sprite*>(sprite->getProtectedChildren().at(0));
    auto* topLeft = static_cast<Sprite*>(sprite->getProtectedChildren().at(5));
    EXPECT_FLOAT_EQ(centre->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(centre->getScaleY(), 3.0f);
    EXPECT_EQ(centre->getPosition(), Vec2(75, 50));
    EXPECT_EQ(topLeft->getScaleX(), 1.0f);
    EXPECT_EQ(topLeft->getPosition(), Vec2(30, 80));
}

TEST_F(Scale9SpriteTest, InsetsAtTheLeftEdgeLeaveNoLeftColumn)
{
    // Insets starting at x 0 leave a left column of zero width; its three cells are dropped and
    // six slices remain.
    ui::Scale9Sprite* sprite = nineSlice(30, 20, Rect(0, 20, 60, 20));
    EXPECT_EQ(sprite->getProtectedChildren().size(), 6);
    // The right cap is 90 - 60 = 30 wide, so the centre takes 120 - 30 = 90 of the width, 90 / 60
    // = 1.5 times its cell, centred at x 45. Vertically it spans 20 to 40 of the 60 height,
    // centred at 30.
    sprite->setPreferredSize(Size(120, 60));
    sprite->sortAllProtectedChildren();
    auto* centre = static_cast<Sprite*>(sprite->getProtectedChildren().at(0));
    EXPECT_FLOAT_EQ(centre->getScaleX(), 90.0f / 60.0f);
    EXPECT_EQ(centre->getPosition(), Vec2(45, 30));
}

TEST_F(Scale9SpriteTest, CornersStayUnscaledInPixels)
{
    // A 12 x 12 image of 4-pixel cells, with 4-pixel caps on every side.
    ui::Scale9Sprite* sprite = nineSlice(4, 4, Rect(4, 4, 4, 4));
    sprite->setPreferredSize(Size(60, 40));
    sprite->setPosition(Vec2(48, 32));  // covers (18, 12) to (78, 52)
    Scene* scene = Scene::create();
    scene->addChild(sprite);
    test::drawFrame(scene);

    struct Probe {
        int x, y;
        Color4B expected;
    };
    // At 60 x 40 from (18, 12), each corner covers 4 pixels in from the sprite's corners, the
    // edges fill the strips between them, and the centre spans (22, 16) to (74, 48). x 17 lies
    // just left of the sprite.
    const std::vector<Probe> probes = {
        {19, 13, kCornerRed},  {21, 15, kCornerRed},  {77, 51, kCornerRed},  {19, 51, kCornerRed},
        {77, 13, kCornerRed},  {23, 13, kEdgeGreen},  {19, 17, kEdgeGreen},  {48, 51, kEdgeGreen},
        {77, 32, kEdgeGreen},  {23, 17, kCentreBlue}, {48, 32, kCentreBlue}, {73, 47, kCentreBlue},
        {17, 32, Color4B(0, 0, 0, 0)},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(test::pixel(p.x, p.y), p.expected) << p.x << ", " << p.y;
    }
}

TEST_F(Scale9SpriteTest, BelowItsCapsTheCornersShrinkInsteadOfFlipping)
{
    // Caps of 4 + 4 pixels on each axis; each case is narrower or lower than that on one axis or both.
    struct Case {
        Size size;
        float cornerScaleX, cornerScaleY;
    };
    // The corner scale is the available size over the 8 pixels of caps: 6 / 8 = 0.75, 2 / 8 =
    // 0.25, 4 / 8 = 0.5, and 0 at zero size.
    const Case cases[] = {
        {Size(6, 40), 0.75f, 1.0f},
        {Size(40, 2), 1.0f, 0.25f},
        {Size(4, 4), 0.5f, 0.5f},
        {Size(0, 0), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ui::Scale9Sprite* sprite = nineSlice(4, 4, Rect(4, 4, 4, 4));
        sprite->setPreferredSize(c.size);
        sprite->sortAllProtectedChildren();
        const auto& slices = sprite->getProtectedChildren();
        ASSERT_EQ(slices.size(), 9);
        for (Node* slice : slices) {
            // No slice may take a negative scale, which would draw it mirrored.
            EXPECT_GE(slice->getScaleX(), 0.0f) << c.size.width << " x " << c.size.height;
            EXPECT_GE(slice->getScaleY(), 0.0f) << c.size.width << " x " << c.size.height;
        }
        // Creation order puts the corners last: top-left, top-right, bottom-left, bottom-right.
        Node* topLeft = slices.at(5);
        Node* bottomRight = slices.at(8);
        EXPECT_FLOAT_EQ(topLeft->getScaleX(), c.cornerScaleX);
        EXPECT_FLOAT_EQ(topLeft->getScaleY(), c.cornerScaleY);
        // The right corner ends at the sprite's right edge; below the caps it meets the left one.
        EXPECT_FLOAT_EQ(bottomRight->getPositionX(), c.size.width - 4.0f * c.cornerScaleX);
        // At width 6 the right corner starts at 6 - 3 = 3, exactly where the 3-wide left corner
        // ends.
        if (c.cornerScaleX < 1.0f) {
            EXPECT_FLOAT_EQ(bottomRight->getPositionX(), 4.0f * c.cornerScaleX);
        }
    }
}

TEST_F(Scale9SpriteTest, ImagesInsetsAndFlips)
{
    ui::Scale9Sprite* missing = ui::Scale9Sprite::create("no-such-image.png");
    ASSERT_NE(missing, nullptr) << "a missing image still gives an empty nine-slice sprite";
    EXPECT_EQ(missing->getSprite(), nullptr);
    EXPECT_TRUE(missing->getProtectedChildren().empty());

    ui::Scale9Sprite* sprite = nineSlice(30, 20, Rect::ZERO);
    sprite->setPreferredSize(Size(200, 100));
    // New insets recut the cells but keep the 200 x 100 preferred size.
    sprite->setCapInsets(Rect(10, 10, 70, 40));
    EXPECT_TRUE(sprite->getContentSize().equals(Size(200, 100))) << "new insets keep the displayed size";
    // Replacing the image with a 30 x 30 grid resets both the content size and the preferred size
    // to the new image's size.
    EXPECT_TRUE(sprite->updateWithSprite(Sprite::createWithTexture(gridTexture(10, 10)), Rect::ZERO, false,
                                         Rect::ZERO));
    EXPECT_TRUE(sprite->getContentSize().equals(Size(30, 30))) << "a new image resets the size";
    EXPECT_TRUE(sprite->getPreferredSize().equals(Size(30, 30)));

    // Turning nine-slice off removes every slice; turning it back on rebuilds all nine.
    sprite->setScale9Enabled(false);
    EXPECT_TRUE(sprite->getProtectedChildren().empty());
    sprite->setScale9Enabled(true);
    EXPECT_EQ(sprite->getProtectedChildren().size(), 9);

    // Flipping is held as a negative node scale: the sprite's own getScaleX reports 2, while
    // Node's getter shows -2.
    sprite->setScaleX(2.0f);
    sprite->setFlippedX(true);
    EXPECT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_EQ(sprite->Node::getScaleX(), -2.0f);
}

}  // namespace
}  // namespace reef
