// Clipping of the extension scroll view: drawing limited to the view's window, nested views clipped
// to the intersection with the outer box restored after the inner view, and the scissor test left as
// it was found.

#include <array>
#include <vector>

#include "2d/LayerColor.h"
#include "ScrollTestSupport.h"
#include "renderer/CustomCommand.h"
#include "renderer/GL.h"
#include "renderer/Renderer.h"

namespace reef {
namespace {

using extension::ScrollView;

struct ScissorState {
    bool enabled;
    std::array<GLint, 4> box;
};

// A node that, when drawn, records the scissor state at its place in the command queue.
class ScissorProbe : public Node {
public:
    static ScissorProbe* create()
    {
        auto* probe = new ScissorProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    void draw(Renderer* renderer, const Mat4& /*transform*/, uint32_t /*flags*/) override
    {
        _command.init(_globalZOrder);
        _command.func = [this]() {
            ScissorState state{glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE, {}};
            glGetIntegerv(GL_SCISSOR_BOX, state.box.data());
            seen.push_back(state);
        };
        renderer->addCommand(&_command);
    }
    std::vector<ScissorState> seen;

private:
    CustomCommand _command;
};

const Color4B kGreen(0, 255, 0, 255);
const Color4B kClear(0, 0, 0, 0);

class ScrollViewClipTest : public test::RunningSceneTest {};

TEST_F(ScrollViewClipTest, ChildrenAreDrawnOnlyInsideTheViewWindow)
{
    ScrollView* view = ScrollView::create(Size(40, 30));
    view->setPosition(Vec2(10, 10));
    view->setContentSize(Size(200, 200));
    LayerColor* content = LayerColor::createWithColor(kGreen);
    content->setContentSize(Size(200, 200));
    view->addChild(content, 0, 1);
    scene->addChild(view);
    test::drawFrame();

    EXPECT_EQ(test::pixel(30, 25), kGreen);
    EXPECT_EQ(test::pixel(11, 11), kGreen);
    EXPECT_EQ(test::pixel(48, 38), kGreen);
    EXPECT_EQ(test::pixel(60, 25), kClear);
    EXPECT_EQ(test::pixel(30, 50), kClear);
    EXPECT_EQ(test::pixel(5, 5), kClear);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the view turns the scissor test off again";

    // Without clipping the content spills over the window.
    view->setClippingToBounds(false);
    test::drawFrame();
    EXPECT_EQ(test::pixel(60, 25), kGreen);
}

TEST_F(ScrollViewClipTest, NestedViewsClipToTheIntersectionAndRestoreTheOuterBox)
{
    ScrollView* outer = ScrollView::create(Size(60, 40));
    outer->setContentSize(Size(60, 40));
    scene->addChild(outer);

    ScrollView* inner = ScrollView::create(Size(60, 20));
    inner->setContentSize(Size(60, 20));
    inner->setPosition(Vec2(20, 10));
    outer->addChild(inner, 0, 1);

    ScissorProbe* inside = ScissorProbe::create();
    inner->addChild(inside, 0, 2);
    ScissorProbe* after = ScissorProbe::create();
    outer->addChild(after, 1, 3);

    test::drawFrame();
    ASSERT_EQ(inside->seen.size(), 1u);
    ASSERT_EQ(after->seen.size(), 1u);
    EXPECT_TRUE(inside->seen[0].enabled);
    EXPECT_EQ(inside->seen[0].box, (std::array<GLint, 4>{20, 10, 40, 20}));
    EXPECT_TRUE(after->seen[0].enabled);
    EXPECT_EQ(after->seen[0].box, (std::array<GLint, 4>{0, 0, 60, 40}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(ScrollViewClipTest, ViewRectFollowsAncestorScalesAndMirroring)
{
    Node* holder = Node::create();
    holder->setScale(2.0f);
    holder->setPosition(Vec2(5, 5));
    scene->addChild(holder);
    ScrollView* view = ScrollView::create(Size(20, 10));
    view->setPosition(Vec2(3, 4));
    holder->addChild(view);
    Rect rect = view->getViewRect();
    EXPECT_EQ(rect.origin, Vec2(11, 13));
    EXPECT_EQ(rect.size.width, 40.0f);
    EXPECT_EQ(rect.size.height, 20.0f);

    // Mirrored, the window starts a view width (scaled) before the node's origin.
    view->setScaleX(-1.0f);
    rect = view->getViewRect();
    EXPECT_EQ(rect.origin.x, view->convertToWorldSpace(Vec2(0, 0)).x - 40.0f);
    EXPECT_EQ(rect.size.width, 40.0f);
}

}  // namespace
}  // namespace reef
