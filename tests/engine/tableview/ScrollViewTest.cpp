// The extension scroll view: offset limits and clamping, the drag threshold and damped overshoot, the
// glide over fixed frames and the spring back, cancelled touches, zooming, and touches arriving
// through the event dispatcher.
#include <cmath>
#include <cstdint>
#include <vector>

#include "ScrollTestSupport.h"

namespace reef {
namespace {

using extension::ScrollView;
using test::Finger;

struct RecordingDelegate : extension::ScrollViewDelegate {
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    int scrolls = 0;
    int zooms = 0;
};

// Exposes the spring back, which the view otherwise runs only at the end of a glide.
class ProbeScrollView : public ScrollView {
public:
    static ProbeScrollView* create(Size viewSize)
    {
        auto* view = new ProbeScrollView();
        view->initWithViewSize(viewSize);
        view->autorelease();
        return view;
    }
    using ScrollView::relocateContainer;
};

class ScrollViewTest : public test::RunningSceneTest {
protected:
    // A view of 40 x 40 points at the window's origin showing content of the given size.
    ProbeScrollView* makeView(Size content, ScrollView::Direction direction = ScrollView::Direction::BOTH)
    {
        ProbeScrollView* view = ProbeScrollView::create(Size(40.0f, 40.0f));
        view->setDirection(direction);
        view->setContentSize(content);
        view->setDelegate(&delegate);
        scene->addChild(view);
        return view;
    }

    // Puts one finger down at (x, y) and moves it just past the threshold along y, which arms the drag.
    void armVerticalDrag(ScrollView* view, Finger& finger, float x, float y)
    {
        ASSERT_TRUE(view->onTouchBegan(finger.at(x, y), nullptr));
        view->onTouchMoved(finger.at(x, y + test::dragThresholdPoints() + 0.5f), nullptr);
        ASSERT_TRUE(view->isTouchMoved());
    }

    RecordingDelegate delegate;
};

TEST_F(ScrollViewTest, SetUpGivesTheDocumentedDefaults)
{
    ScrollView* view = ScrollView::create();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewSize().width, 200.0f);
    EXPECT_EQ(view->getViewSize().height, 200.0f);
    EXPECT_EQ(view->getDirection(), ScrollView::Direction::BOTH);
    EXPECT_TRUE(view->isBounceable());
    EXPECT_TRUE(view->isClippingToBounds());
    EXPECT_EQ(view->getContainer()->getParent(), view);
    EXPECT_EQ(view->getContainer()->getAnchorPoint(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(view->getContentOffset(), Vec2(0.0f, 0.0f));

    // Other children go into the container.
    Node* child = Node::create();
    view->addChild(child, 0, 7);
    EXPECT_EQ(child->getParent(), view->getContainer());
}

TEST_F(ScrollViewTest, OffsetsClampToTheLimitsOnlyWhenNotBounceable)
{
    struct Case {
        Size content;
        Vec2 requested;
        Vec2 clamped;
    };
    const Case cases[] = {
        {Size(100, 100), Vec2(10, 10), Vec2(0, 0)},        // past the upper limit
        {Size(100, 100), Vec2(-90, -70), Vec2(-60, -60)},  // past the lower limit
        {Size(100, 100), Vec2(-30, -20), Vec2(-30, -20)},  // inside
        {Size(20, 100), Vec2(-5, -20), Vec2(20, -20)},     // narrower: right edge at the view's right edge
        {Size(100, 30), Vec2(-5, 3), Vec2(-5, 10)},        // lower: top edge at the view's top edge
    };
    for (const Case& c : cases) {
        ScrollView* view = makeView(c.content);
        EXPECT_EQ(view->minContainerOffset(),
                  Vec2(40.0f - c.content.width, 40.0f - c.content.height));
        EXPECT_EQ(view->maxContainerOffset(), Vec2(0.0f, 0.0f));

        view->setContentOffset(c.requested);
        EXPECT_EQ(view->getContentOffset(), c.requested) << "bounceable views take any offset";

        view->setBounceable(false);
        const int before = delegate.scrolls;
        view->setContentOffset(c.requested);
        EXPECT_EQ(view->getContentOffset(), c.clamped) << c.requested.x << "," << c.requested.y;
        EXPECT_EQ(delegate.scrolls, before + 1);
    }
}

TEST_F(ScrollViewTest, RelocationAlignsASmallContainerLeftAndTopAndLargeOnesInsideTheLimits)
{
    ProbeScrollView* small = makeView(Size(20, 30));
    small->setContentOffset(Vec2(-15, -25));
    small->relocateContainer(false);
    EXPECT_EQ(small->getContentOffset(), Vec2(0, 10));

    ProbeScrollView* large = makeView(Size(100, 100), ScrollView::Direction::VERTICAL);
    large->setContentOffset(Vec2(-90, 20));
    large->relocateContainer(false);
    EXPECT_EQ(large->getContentOffset(), Vec2(-90, 0)) << "a vertical view leaves x alone";
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesIn015SecondsAndNotifiesEveryFrame)
{
    ScrollView* view = makeView(Size(100, 100));
    view->setContentOffset(Vec2(-60, -30), true);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    const int before = delegate.scrolls;
    test::step(5);  // the first frame of a new per-frame callback only starts its clock
    EXPECT_GT(view->getContentOffset().x, -60.0f);
    EXPECT_GE(delegate.scrolls, before + 4);
    test::step(8);
    EXPECT_EQ(view->getContentOffset(), Vec2(-60, -30));
    const int settled = delegate.scrolls;
    test::step(3);
    EXPECT_EQ(delegate.scrolls, settled) << "the notifications stop with the move";
}

TEST_F(ScrollViewTest, ASecondAnimatedOffsetReplacesTheFirst)
{
    ScrollView* view = makeView(Size(100, 100));
    view->setContentOffset(Vec2(-60, -30), true);
    test::step(4);
    view->setContentOffset(Vec2(-20, -10), true);
    // Every frame that moves the content notifies, and the notifications end with the movement.
    Vec2 last = view->getContentOffset();
    for (int frame = 0; frame < 20; ++frame) {
        const int before = delegate.scrolls;
        test::step();
        const bool moved = !(view->getContentOffset() == last);
        last = view->getContentOffset();
        if (moved) {
            EXPECT_GT(delegate.scrolls, before) << "frame " << frame;
        } else if (last == Vec2(-20, -10)) {
            EXPECT_LE(delegate.scrolls, before + 1) << "frame " << frame;
        }
    }
    EXPECT_EQ(view->getContentOffset(), Vec2(-20, -10)) << "the two moves do not add up";
    const int settled = delegate.scrolls;
    test::step(3);
    EXPECT_EQ(delegate.scrolls, settled);
}

TEST_F(ScrollViewTest, DragWaitsForTheThresholdAndTheArmingStepMovesNothing)
{
    ScrollView* view = makeView(Size(40, 200), ScrollView::Direction::VERTICAL);
    view->setContentOffset(Vec2(0, -80));
    Finger finger(1);
    const float threshold = test::dragThresholdPoints();
    ASSERT_LT(threshold, 15.0f);

    ASSERT_TRUE(view->onTouchBegan(finger.at(20, 10), nullptr));
    EXPECT_TRUE(view->isDragging());
    view->onTouchMoved(finger.at(20, 10 + threshold * 0.5f), nullptr);
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -80));

    view->onTouchMoved(finger.at(20, 10 + threshold + 0.5f), nullptr);
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -80));

    // From here on the container follows the finger, along y only.
    view->onTouchMoved(finger.at(27, 15 + threshold + 0.5f), nullptr);
    EXPECT_NEAR(view->getContentOffset().y, -75.0f, 1e-3f);
    EXPECT_EQ(view->getContentOffset().x, 0.0f);
}

TEST_F(ScrollViewTest, OvershootIsDampedThenGlideAndSpringBack)
{
    ScrollView* view = makeView(Size(40, 200), ScrollView::Direction::VERTICAL);
    Finger finger(1);
    armVerticalDrag(view, finger, 20, 5);
    const float y0 = finger.touch()->getLocation().y;

    // At the upper limit (0) the container is still inside: the first step moves at full speed.
    view->onTouchMoved(finger.at(20, y0 + 4), nullptr);
    EXPECT_NEAR(view->getContentOffset().y, 4.0f, 1e-3f);
    // Past the limit it moves at 0.35 of the finger.
    view->onTouchMoved(finger.at(20, y0 + 14), nullptr);
    EXPECT_NEAR(view->getContentOffset().y, 4.0f + 3.5f, 1e-3f);

    view->onTouchEnded(finger.touch(), nullptr);
    EXPECT_FALSE(view->isDragging());
    test::step();  // the first frame of a new per-frame callback only starts its clock
    // First glide frame: moves by the last step, which is past the inset (0.2 x 40 = 8), so the
    // glide ends and the spring back starts.
    test::step();
    EXPECT_NEAR(view->getContentOffset().y, 11.0f, 1e-3f);
    test::step(4);
    EXPECT_GT(view->getContentOffset().y, 0.0f);
    EXPECT_LT(view->getContentOffset().y, 11.0f);
    test::step(10);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, GlideDeceleratesByFivePercentPerFrameUntilOnePointPerFrame)
{
    ScrollView* view = makeView(Size(40, 2000), ScrollView::Direction::VERTICAL);
    view->setContentOffset(Vec2(0, -1500));
    Finger finger(1);
    armVerticalDrag(view, finger, 20, 5);
    const float y0 = finger.touch()->getLocation().y;
    view->onTouchMoved(finger.at(20, y0 + 10), nullptr);
    view->onTouchMoved(finger.at(20, y0 + 20), nullptr);
    ASSERT_NEAR(view->getContentOffset().y, -1480.0f, 1e-3f);
    view->onTouchEnded(finger.touch(), nullptr);
    test::step();  // the first frame of a new per-frame callback only starts its clock

    float expected = -1480.0f;
    float speed = 10.0f;
    int frames = 0;
    while (std::fabs(speed) > 1.0f) {
        expected += speed;
        speed *= 0.95f;
        test::step();
        ++frames;
        ASSERT_NEAR(view->getContentOffset().y, expected, 0.01f) << "frame " << frames;
    }
    EXPECT_EQ(frames, 45);
    test::step(5);
    EXPECT_NEAR(view->getContentOffset().y, expected, 0.01f) << "the glide has stopped inside the limits";
}

TEST_F(ScrollViewTest, CancelledAndUnmovedTouchesNeverGlide)
{
    ScrollView* view = makeView(Size(40, 200), ScrollView::Direction::VERTICAL);
    view->setContentOffset(Vec2(0, -100));
    Finger finger(1);
    armVerticalDrag(view, finger, 20, 5);
    const float y0 = finger.touch()->getLocation().y;
    view->onTouchMoved(finger.at(20, y0 + 10), nullptr);
    view->onTouchCancelled(finger.touch(), nullptr);
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());
    const Vec2 atCancel = view->getContentOffset();
    test::step(10);
    EXPECT_EQ(view->getContentOffset(), atCancel);

    Finger tap(2);
    ASSERT_TRUE(view->onTouchBegan(tap.at(20, 20), nullptr));
    view->onTouchEnded(tap.touch(), nullptr);
    test::step(10);
    EXPECT_EQ(view->getContentOffset(), atCancel);
}

TEST_F(ScrollViewTest, TouchesAreClaimedOnlyInsideAVisibleViewAndAtMostThree)
{
    ScrollView* view = makeView(Size(100, 100));
    Finger outside(1), a(2), b(3), c(4), d(5);
    EXPECT_FALSE(view->onTouchBegan(outside.at(50, 20), nullptr));
    EXPECT_TRUE(view->onTouchBegan(a.at(10, 10), nullptr));
    EXPECT_TRUE(view->onTouchBegan(b.at(20, 20), nullptr));
    EXPECT_FALSE(view->isDragging()) << "two fingers zoom";
    EXPECT_TRUE(view->onTouchBegan(c.at(30, 30), nullptr));
    EXPECT_FALSE(view->onTouchBegan(d.at(35, 35), nullptr));
    for (Finger* f : {&a, &b, &c}) {
        view->onTouchEnded(f->touch(), nullptr);
    }

    scene->setVisible(false);
    EXPECT_FALSE(view->onTouchBegan(a.at(10, 10), nullptr)) << "an ancestor is hidden";
}

TEST_F(ScrollViewTest, ZoomKeepsTheCentreInPlaceWithinTheScaleLimits)
{
    ScrollView* view = makeView(Size(100, 100));
    view->setZoomScale(2.0f);
    EXPECT_EQ(view->getZoomScale(), 1.0f) << "limits of 1.0 allow no zoom";
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    delegate.zooms = 0;

    view->setMinScale(0.5f);
    view->setMaxScale(2.0f);
    view->setZoomScale(2.0f);
    EXPECT_EQ(view->getZoomScale(), 2.0f);
    EXPECT_EQ(delegate.zooms, 1);
    // The view's centre (20, 20) showed content point (20, 20) and still does.
    EXPECT_NEAR(view->getContentOffset().x, -20.0f, 1e-3f);
    EXPECT_NEAR(view->getContentOffset().y, -20.0f, 1e-3f);

    view->updateTweenAction(8.0f, "zoom");
    EXPECT_EQ(view->getZoomScale(), 2.0f) << "clamped to the maximum";
}

TEST_F(ScrollViewTest, TwoFingersZoomByTheRatioOfTheirDistance)
{
    ScrollView* view = makeView(Size(100, 100));
    view->setMinScale(0.5f);
    view->setMaxScale(3.0f);
    Finger a(1), b(2);
    ASSERT_TRUE(view->onTouchBegan(a.at(15, 20), nullptr));
    ASSERT_TRUE(view->onTouchBegan(b.at(25, 20), nullptr));
    view->onTouchMoved(b.at(35, 20), nullptr);
    EXPECT_NEAR(view->getZoomScale(), 2.0f, 1e-4f);
    view->onTouchEnded(a.touch(), nullptr);
    view->onTouchEnded(b.touch(), nullptr);

    // Two fingers that start on the same point give no ratio: the zoom stays and stays finite.
    ScrollView* other = makeView(Size(100, 100));
    other->setMinScale(0.5f);
    other->setMaxScale(3.0f);
    ASSERT_TRUE(other->onTouchBegan(a.at(20, 20), nullptr));
    ASSERT_TRUE(other->onTouchBegan(b.at(20, 20), nullptr));
    other->onTouchMoved(b.at(30, 20), nullptr);
    EXPECT_EQ(other->getZoomScale(), 1.0f);
    EXPECT_TRUE(std::isfinite(other->getContentOffset().x));
}

TEST_F(ScrollViewTest, TouchesThroughTheDispatcherMoveTheContainer)
{
    ScrollView* view = makeView(Size(40, 200), ScrollView::Direction::VERTICAL);
    view->setContentOffset(Vec2(0, -100));
    // Window coordinates: y grows downwards from the top of the 64-point window.
    auto drag = [view]() {
        GLView* glView = Director::getInstance()->getOpenGLView();
        const intptr_t id = 42;
        const float x = 20.0f;
        float y = 60.0f;
        glView->handleTouchesBegin(1, &id, &x, &y);
        y -= test::dragThresholdPoints() + 0.5f;
        glView->handleTouchesMove(1, &id, &x, &y);
        y -= 10.0f;
        glView->handleTouchesMove(1, &id, &x, &y);
        const bool dragging = view->isDragging();
        glView->handleTouchesCancel(1, &id, &x, &y);
        return dragging;
    };
    EXPECT_TRUE(drag());
    EXPECT_NEAR(view->getContentOffset().y, -90.0f, 1e-3f);
    EXPECT_FALSE(view->isDragging());

    view->setTouchEnabled(false);
    EXPECT_FALSE(drag());
    EXPECT_NEAR(view->getContentOffset().y, -90.0f, 1e-3f);
}

}  // namespace
}  // namespace reef
