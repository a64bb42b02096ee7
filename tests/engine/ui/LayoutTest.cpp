// Layouts placing their children through the layout managers (tables of positions), supplying missing
// parameters, backgrounds, scissor rectangles and stencil clipping read back in pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ClippingNode.h"
#include "2d/DrawNode.h"
#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "2d/Scene.h"
#include "base/Log.h"
#include "ui/Layout.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/RelativeLayoutParameter.h"
#include "ui/Scale9Sprite.h"
#include "UiTestSupport.h"

namespace reef {
namespace {

using Gravity = ui::LinearLayoutParameter::LinearGravity;
using Align = ui::RelativeLayoutParameter::RelativeAlign;

// Makes a plain widget that stays at w x h: content adaptation is turned off first, so the size
// set next is not replaced.
ui::Widget* sized(float w, float h, const Vec2& anchor)
{
    ui::Widget* widget = ui::Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(w, h));
    widget->setAnchorPoint(anchor);
    return widget;
}

// Builds a linear parameter; ui::Margin is built as left, top, right, bottom in the tables below,
// as the worked positions bear out.
ui::LinearLayoutParameter* linear(Gravity gravity, const ui::Margin& margin)
{
    auto* parameter = ui::LinearLayoutParameter::create();
    parameter->setGravity(gravity);
    parameter->setMargin(margin);
    return parameter;
}

// Builds a relative parameter: name is how other children refer to this one, to is the child it is
// placed against, and an empty to places it against the parent.
ui::RelativeLayoutParameter* relative(Align align, const std::string& name, const std::string& to,
                                      const ui::Margin& margin = ui::Margin())
{
    auto* parameter = ui::RelativeLayoutParameter::create();
    parameter->setAlign(align);
    parameter->setRelativeName(name);
    parameter->setRelativeToWidgetName(to);
    parameter->setMargin(margin);
    return parameter;
}

TEST(LayoutManagerTest, VerticalStacksTopDown)
{
    struct Child {
        float w, h;
        Gravity gravity;
        ui::Margin margin;
        Vec2 expected;
    };
    const Vec2 centre(0.5f, 0.5f);
    // In a 100 x 100 layout with centre anchors, child 0 sits at x 5, y 100 - 10 = 90. Child 1's
    // top margin of 5 puts it at 80 - 5 - 10 = 65. Each later child starts 5 below the previous
    // bottom, so RIGHT gives x 100 - 10 = 90 and y 50, and the centred child adds its left margin
    // of 2 to x 50.
    const std::vector<Child> children = {
        {10, 20, Gravity::NONE, ui::Margin(), Vec2(5, 90)},
        {10, 20, Gravity::NONE, ui::Margin(0, 5, 0, 0), Vec2(5, 65)},
        {20, 10, Gravity::RIGHT, ui::Margin(0, 0, 0, 0), Vec2(90, 50)},
        {20, 10, Gravity::CENTER_HORIZONTAL, ui::Margin(2, 0, 0, 0), Vec2(52, 40)},
        {20, 10, Gravity::BOTTOM, ui::Margin(0, 0, 0, 0), Vec2(10, 30)},  // horizontal-only gravity: left
    };
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(100, 100));
    layout->setLayoutType(ui::Layout::Type::VERTICAL);
    std::vector<ui::Widget*> made;
    for (const Child& c : children) {
        ui::Widget* widget = sized(c.w, c.h, centre);
        widget->setLayoutParameter(linear(c.gravity, c.margin));
        layout->addChild(widget);
        made.push_back(widget);
    }
    layout->addChild(Node::create());  // plain nodes are passed over
    // forceDoLayout places the children at once, with no scene and no frame.
    layout->forceDoLayout();
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(made[i]->getPosition(), children[i].expected) << "child " << i;
    }
}

TEST(LayoutManagerTest, HorizontalLinesUpLeftToRight)
{
    struct Child {
        float w, h;
        Vec2 anchor;
        Gravity gravity;
        ui::Margin margin;
        Vec2 expected;
    };
    // Each child starts where the previous one ended plus its right margin: 0 + 30 + 10 = 40, then
    // 80, then 90. NONE aligns to the top (50 - 10 = 40), CENTER_VERTICAL with a centre anchor
    // gives 25, and TOP with a top margin of 4 gives 50 - 4 - 10 = 36.
    const std::vector<Child> children = {
        {30, 10, Vec2::ZERO, Gravity::NONE, ui::Margin(0, 0, 10, 0), Vec2(0, 40)},
        {40, 10, Vec2::ZERO, Gravity::BOTTOM, ui::Margin(), Vec2(40, 0)},
        {10, 10, Vec2(0.5f, 0.5f), Gravity::CENTER_VERTICAL, ui::Margin(), Vec2(85, 25)},
        {10, 10, Vec2::ZERO, Gravity::TOP, ui::Margin(3, 4, 0, 0), Vec2(93, 36)},
    };
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(100, 50));
    layout->setLayoutType(ui::Layout::Type::HORIZONTAL);
    std::vector<ui::Widget*> made;
    for (const Child& c : children) {
        ui::Widget* widget = sized(c.w, c.h, c.anchor);
        widget->setLayoutParameter(linear(c.gravity, c.margin));
        layout->addChild(widget);
        made.push_back(widget);
    }
    layout->forceDoLayout();
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(made[i]->getPosition(), children[i].expected) << "child " << i;
    }
}

TEST(LayoutManagerTest, RelativeResolvesChainsMissingNamesAndCycles)
{
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(100, 60));
    // A RELATIVE layout resolves placement by name, so B and C can come before A, the child they
    // depend on.
    layout->setLayoutType(ui::Layout::Type::RELATIVE);
    struct Child {
        const char* label;
        ui::RelativeLayoutParameter* parameter;
        Vec2 expected;
    };
    // The starting position of every child; the F-G cycle and H, placed against itself, are
    // expected to keep it.
    const Vec2 untouched(-7, -7);
    // B waits for A although it comes first; A sits in the parent's top right corner less its margin.
    const std::vector<Child> children = {
        {"B right of A", relative(Align::LOCATION_RIGHT_OF_CENTER, "B", "A", ui::Margin(1, 0, 0, 0)), Vec2(11, 25)},
        {"C below B", relative(Align::LOCATION_BELOW_LEFTALIGN, "C", "B"), Vec2(11, 15)},
        {"A", relative(Align::PARENT_LEFT_CENTER_VERTICAL, "A", "", ui::Margin(0, 0, 0, 0)), Vec2(0, 25)},
        {"missing name", relative(Align::LOCATION_ABOVE_CENTER, "D", "nobody", ui::Margin(2, 0, 0, 3)), Vec2(0, 3)},
        {"centre", relative(Align::CENTER_IN_PARENT, "E", "", ui::Margin(9, 9, 9, 9)), Vec2(45, 25)},
        {"cycle one", relative(Align::LOCATION_BELOW_CENTER, "F", "G"), untouched},
        {"cycle two", relative(Align::LOCATION_ABOVE_CENTER, "G", "F"), untouched},
        {"self", relative(Align::LOCATION_LEFT_OF_CENTER, "H", "H"), untouched},
    };
    std::vector<ui::Widget*> made;
    // Every child is 10 x 10 with its anchor at the origin, in a 100 x 60 layout. A goes to the
    // left, centred vertically, at (0, 25). B goes right of A with a left margin of 1, at (11,
    // 25). C goes below B at (11, 15). E is centred at (45, 25) with its margins ignored. D names
    // a missing target and is expected at (0, 3), taking only its bottom margin.
    for (const Child& c : children) {
        ui::Widget* widget = sized(10, 10, Vec2::ZERO);
        widget->setPosition(untouched);
        widget->setLayoutParameter(c.parameter);
        layout->addChild(widget);
        made.push_back(widget);
    }
    layout->forceDoLayout();
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(made[i]->getPosition(), children[i].expected) << children[i].label;
    }
}

TEST(LayoutParameterTest, ClonesCopyEverythingButThePlacedFlag)
{
    auto* model = relative(Align::LOCATION_BELOW_RIGHTALIGN, "me", "you", ui::Margin(1, 2, 3, 4));
    // The model has its put flag set; the clone must copy every other field and come back with the
    // flag cleared.
    model->setPut(true);
    // clone returns the base type, so the cast checks that the copy kept the relative type.
    auto* copy = dynamic_cast<ui::RelativeLayoutParameter*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAlign(), Align::LOCATION_BELOW_RIGHTALIGN);
    EXPECT_EQ(copy->getRelativeName(), "me");
    EXPECT_EQ(copy->getRelativeToWidgetName(), "you");
    EXPECT_TRUE(copy->getMargin().equals(ui::Margin(1, 2, 3, 4)));
    EXPECT_FALSE(copy->isPut());
}

class LayoutSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scene tests need the GL director; without it each one is skipped.
        if (test::uiDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        scene = Scene::create();
    }
    void TearDown() override
    {
        // TearDown still runs after SetUp skips, and scene is still null then, hence the check.
        if (scene != nullptr) {
            scene->removeAllChildren();
        }
    }
    Scene* scene = nullptr;
};

TEST_F(LayoutSceneTest, ChildrenArePlacedAtTheFirstVisitWithSuppliedParameters)
{
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(50, 50));
    layout->setLayoutType(ui::Layout::Type::VERTICAL);
    ui::Widget* child = sized(10, 10, Vec2::ZERO);
    layout->addChild(child);
    auto* parameter = dynamic_cast<ui::LinearLayoutParameter*>(child->getLayoutParameter());
    ASSERT_NE(parameter, nullptr) << "a linear layout gives a child without one a linear parameter";
    EXPECT_EQ(parameter->getGravity(), Gravity::NONE);
    EXPECT_EQ(child->getPosition(), Vec2::ZERO) << "nothing moves at addChild";

    scene->addChild(layout);
    // The first drawn frame does the layout: the 50-high layout less the 10-high child gives y 40.
    test::drawFrame(scene);
    EXPECT_EQ(child->getPosition(), Vec2(0, 40));

    // Changing the layout type replaces the child's parameter with one of the new kind.
    layout->setLayoutType(ui::Layout::Type::RELATIVE);
    EXPECT_NE(dynamic_cast<ui::RelativeLayoutParameter*>(child->getLayoutParameter()), nullptr);
}

TEST_F(LayoutSceneTest, BackgroundColourTypesSwapTheirLayers)
{
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(20, 20));
    layout->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    // SOLID creates a colour layer. Switching to GRADIENT removes it and creates a gradient layer
    // with the colours set earlier, so a single background layer is left among the protected
    // children.
    ASSERT_NE(layout->getColorRenderer(), nullptr);
    layout->setBackGroundColor(Color3B(1, 2, 3), Color3B(4, 5, 6));
    layout->setBackGroundColorType(ui::Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(layout->getColorRenderer(), nullptr);
    ASSERT_NE(layout->getGradientRenderer(), nullptr);
    EXPECT_EQ(layout->getGradientRenderer()->getStartColor(), Color3B(1, 2, 3));
    EXPECT_EQ(layout->getGradientRenderer()->getEndColor(), Color3B(4, 5, 6));
    EXPECT_EQ(layout->getGradientRenderer()->getVector(), Vec2(0, -1));
    EXPECT_EQ(layout->getProtectedChildren().size(), 1);
}

TEST_F(LayoutSceneTest, BackgroundImageFillsTheLayoutWhenNineSliced)
{
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(60, 30));
    layout->setPosition(Vec2(10, 10));  // covers (10, 10) to (70, 40)
    layout->setBackGroundImage("");
    EXPECT_EQ(layout->getBackGroundImage(), nullptr) << "an empty name changes nothing";

    // With nine-slice on, the 20 x 10 image is expected to take the layout's full 60 x 30 size.
    layout->setBackGroundImageScale9Enabled(true);
    layout->setBackGroundImage(test::halvesImage(20, 10));
    ASSERT_NE(layout->getBackGroundImage(), nullptr);
    EXPECT_TRUE(layout->getBackGroundImage()->getContentSize().equals(Size(60, 30)));
    scene->addChild(layout);
    test::drawFrame(scene);
    // (12, 12) lies in the image's left half and (68, 38) in its right half; x 72 is just past the
    // layout's right edge at 70.
    EXPECT_EQ(test::pixel(12, 12), test::kHalfLeft);
    EXPECT_EQ(test::pixel(68, 38), test::kHalfRight);
    EXPECT_EQ(test::pixel(72, 20), Color4B(0, 0, 0, 0));
}

TEST_F(LayoutSceneTest, ScissorRectanglesAreClippedToTheirParents)
{
    ui::Layout* outer = ui::Layout::create();
    outer->setContentSize(Size(40, 30));
    outer->setPosition(Vec2(10, 10));
    outer->setClippingType(ui::Layout::ClippingType::SCISSOR);
    outer->setClippingEnabled(true);
    struct Case {
        Vec2 position;
        Size size;
        Rect expected;
    };
    const std::vector<Case> cases = {
        {Vec2(5, 5), Size(10, 10), Rect(15, 15, 10, 10)},
        {Vec2(-5, -4), Size(20, 20), Rect(10, 10, 15, 16)},   // hangs over the left and bottom edges
        {Vec2(30, 20), Size(20, 20), Rect(40, 30, 10, 10)},   // hangs over the right and top edges
        {Vec2(100, 100), Size(10, 10), Rect(110, 110, 0, 0)},  // entirely outside
    };
    // The expected rectangles are in window coordinates. The outer layout spans (10, 10) to (50,
    // 40), so an inner layout at (5, 5) gets origin (15, 15).
    scene->addChild(outer);
    for (const Case& c : cases) {
        ui::Layout* inner = ui::Layout::create();
        inner->setContentSize(c.size);
        inner->setPosition(c.position);
        inner->setClippingType(ui::Layout::ClippingType::SCISSOR);
        inner->setClippingEnabled(true);
        outer->addChild(inner);
        // For example, an inner layout at (-5, -4) of size 20 spans (5, 6) to (25, 26). Cut to the
        // outer layout, that is (10, 10) to (25, 26): width 15 and height 16.
        const Rect r = inner->getClippingRect();
        EXPECT_FLOAT_EQ(r.size.width, c.expected.size.width) << c.position.x;
        EXPECT_FLOAT_EQ(r.size.height, c.expected.size.height) << c.position.x;
        // An empty rectangle has no meaningful origin, so the origin is compared only when the
        // width is positive.
        if (c.expected.size.width > 0) {
            EXPECT_EQ(r.origin, c.expected.origin) << c.position.x;
        }
        // Each inner layout is removed before the next one is added, so only one is a child at a
        // time.
        outer->removeChild(inner);
    }
}

// A layout coloured red with a green child twice its size: only the layout's rectangle shows green.
TEST_F(LayoutSceneTest, ClippingKeepsChildrenInsideInPixels)
{
    // Both clipping methods must give the same pixels.
    for (ui::Layout::ClippingType type : {ui::Layout::ClippingType::STENCIL, ui::Layout::ClippingType::SCISSOR}) {
        ui::Layout* outer = ui::Layout::create();
        outer->setContentSize(Size(40, 30));
        outer->setPosition(Vec2(10, 10));
        outer->setClippingType(type);
        outer->setClippingEnabled(true);
        ui::Layout* inner = ui::Layout::create();
        inner->setContentSize(Size(30, 40));
        // inner spans (30, 15) to (60, 55) in the window and outer spans (10, 10) to (50, 40);
        // green may show only where they overlap, (30, 15) to (50, 40).
        inner->setPosition(Vec2(20, 5));
        inner->setClippingType(type);
        inner->setClippingEnabled(true);
        LayerColor* green = LayerColor::createWithColor(Color4B(0, 255, 0, 255));
        green->setContentSize(Size(96, 64));
        green->setPosition(Vec2(-30, -15));  // covers the whole window
        inner->addChild(green);
        outer->addChild(inner);
        scene->addChild(outer);
        test::drawFrame(scene);

        const Color4B kGreen(0, 255, 0, 255);
        const Color4B kBlack(0, 0, 0, 0);  // the clear colour
        const int t = static_cast<int>(type);
        EXPECT_EQ(test::pixel(35, 20), kGreen) << t;   // inside both
        EXPECT_EQ(test::pixel(48, 38), kGreen) << t;   // inner's top right corner within outer
        EXPECT_EQ(test::pixel(25, 20), kBlack) << t;   // in outer, left of inner
        EXPECT_EQ(test::pixel(55, 20), kBlack) << t;   // in inner, right of outer
        EXPECT_EQ(test::pixel(35, 45), kBlack) << t;   // in inner, above outer
        outer->removeFromParent();
        test::drawFrame(scene);
        EXPECT_EQ(test::pixel(35, 20), kBlack) << "the clipping state is restored after the frame, " << t;
    }
}

// A stencil layout inside a clipping node takes its own stencil bit: the node's clip still holds.
TEST_F(LayoutSceneTest, StencilLayoutNestedInAClippingNodeKeepsBothClips)
{
    DrawNode* shape = DrawNode::create();
    const Vec2 square[] = {Vec2(10, 10), Vec2(50, 10), Vec2(50, 40), Vec2(10, 40)};
    // A filled white square from (10, 10) to (50, 40) becomes the clipping node's stencil.
    shape->drawPolygon(square, 4, Color4F(1, 1, 1, 1), 0.0f, Color4F(0, 0, 0, 0));
    ClippingNode* clipper = ClippingNode::create();
    clipper->setStencil(shape);
    ui::Layout* inner = ui::Layout::create();
    inner->setContentSize(Size(30, 40));
    // The layout spans (30, 15) to (60, 55); green must appear only where it overlaps the square,
    // (30, 15) to (50, 40).
    inner->setPosition(Vec2(30, 15));
    inner->setClippingType(ui::Layout::ClippingType::STENCIL);
    inner->setClippingEnabled(true);
    LayerColor* green = LayerColor::createWithColor(Color4B(0, 255, 0, 255));
    green->setContentSize(Size(96, 64));
    green->setPosition(Vec2(-30, -15));  // covers the whole window
    inner->addChild(green);
    clipper->addChild(inner);
    scene->addChild(clipper);
    test::drawFrame(scene);

    const Color4B kGreen(0, 255, 0, 255);
    const Color4B kBlack(0, 0, 0, 0);
    EXPECT_EQ(test::pixel(40, 20), kGreen);  // inside both
    EXPECT_EQ(test::pixel(55, 20), kBlack);  // in the layout, right of the clipping node's shape
    EXPECT_EQ(test::pixel(20, 20), kBlack);  // in the shape, left of the layout
    clipper->removeFromParent();
}

TEST_F(LayoutSceneTest, AMovingScissorLayoutTakesItsClipAlong)
{
    // The layout sits in a holder node, so the second step can move an ancestor instead of the
    // layout itself.
    Node* holder = Node::create();
    ui::Layout* clip = ui::Layout::create();
    clip->setContentSize(Size(20, 20));
    clip->setPosition(Vec2(10, 10));
    clip->setClippingType(ui::Layout::ClippingType::SCISSOR);
    clip->setClippingEnabled(true);
    LayerColor* green = LayerColor::createWithColor(Color4B(0, 255, 0, 255));
    green->setContentSize(Size(20, 20));
    clip->addChild(green);
    holder->addChild(clip);
    scene->addChild(holder);
    test::drawFrame(scene);

    const Color4B kGreen(0, 255, 0, 255);
    const Color4B kBlack(0, 0, 0, 0);
    EXPECT_EQ(test::pixel(20, 20), kGreen);
    struct Step {
        const char* what;
        Vec2 layout, holder;
        Vec2 inside, left;
    };
    // Step one moves the layout to (50, 30), so its 20 x 20 clip spans (50, 30) to (70, 50). Step
    // two keeps that position but shifts the holder by (-40, -20), which brings the clip back to
    // (10, 10) to (30, 30). In each step the green must follow, and the area it left must turn
    // black.
    const Step steps[] = {
        {"the layout moves", Vec2(50, 30), Vec2(0, 0), Vec2(60, 40), Vec2(20, 20)},
        {"an ancestor moves", Vec2(50, 30), Vec2(-40, -20), Vec2(20, 20), Vec2(60, 40)},
    };
    for (const Step& step : steps) {
        clip->setPosition(step.layout);
        holder->setPosition(step.holder);
        test::drawFrame();
        EXPECT_EQ(test::pixel(static_cast<int>(step.inside.x), static_cast<int>(step.inside.y)), kGreen) << step.what;
        EXPECT_EQ(test::pixel(static_cast<int>(step.left.x), static_cast<int>(step.left.y)), kBlack) << step.what;
    }
}

// Nesting deeper than the stencil buffer has bits: the layers past the last bit clip nothing and say
// so once, while the layers that have a bit still clip.
TEST_F(LayoutSceneTest, StencilNestingDeeperThanTheBitsDrawsUnclippedWithOneLogLine)
{
    // Static so the lambda, which captures nothing, can refer to it; it is cleared because it
    // outlives the test.
    static std::vector<std::string> lines;
    lines.clear();
    setLogSink([](const char* line) { lines.push_back(line); });
    GLint stencilBits = 0;
    // The depth comes from the stencil bits the context really has: two layouts more than there
    // are bits.
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    ASSERT_GT(stencilBits, 0);

    // Every layout covers (10, 10)-(50, 40) of the window; the innermost one, past the last bit, only
    // (10, 10)-(20, 20), and its stencil must not show either.
    const int depth = stencilBits + 2;
    Node* parent = scene;
    // Each level is added to the one before it at offset zero, so the whole chain sits at (10,
    // 10), and parent ends as the innermost layout.
    for (int level = 0; level < depth; ++level) {
        ui::Layout* layout = ui::Layout::create();
        const bool innermost = level == depth - 1;
        layout->setContentSize(innermost ? Size(10, 10) : Size(40, 30));
        layout->setPosition(level == 0 ? Vec2(10, 10) : Vec2::ZERO);
        layout->setClippingType(ui::Layout::ClippingType::STENCIL);
        layout->setClippingEnabled(true);
        parent->addChild(layout);
        parent = layout;
    }
    LayerColor* green = LayerColor::createWithColor(Color4B(0, 255, 0, 255));
    green->setContentSize(Size(96, 64));
    green->setPosition(Vec2(-10, -10));  // covers the whole window
    parent->addChild(green);
    // Two frames are drawn, yet the warning is still expected only once.
    test::drawFrame(scene);
    test::drawFrame();
    // The sink is reset before the checks, so later tests log normally.
    setLogSink(nullptr);

    const Color4B kGreen(0, 255, 0, 255);
    const Color4B kBlack(0, 0, 0, 0);
    EXPECT_EQ(test::pixel(15, 15), kGreen);
    EXPECT_EQ(test::pixel(40, 30), kGreen) << "past the last bit the innermost layout clips nothing";
    EXPECT_EQ(test::pixel(60, 30), kBlack) << "the layouts that have a bit still clip";
    EXPECT_EQ(test::pixel(5, 5), kBlack);
    size_t said = 0;
    for (const std::string& line : lines) {
        // Counts the lines that mention stencil bits; exactly one is expected over both frames.
        said += line.find("stencil bits") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(said, 1u);
}

}  // namespace
}  // namespace reef
