// Design resolution policies, the GL boxes derived from them, and touch routing through the slots.
#include <gtest/gtest.h>

#include <vector>

#include "2d/EventDispatcher.h"
#include "GlueTestSupport.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "renderer/GL.h"

namespace reef {
namespace {

using test::attachSizedView;

// Design points come out of float divisions: compare to a thousandth of a point.
void expectPoint(const Vec2& actual, const Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

struct PolicyCase {
    ResolutionPolicy policy;
    float scaleX, scaleY;
    Size designSize;
    GLint viewport[4];  // glViewport of the whole design area
    GLint scissor[4];   // glScissor of design rectangle (100, 50, 200, 100)
    Rect visible;
};

TEST(GLViewPolicy, FivePoliciesFor1280x720DesignOn2048x1536Surface)
{
    const float kStretchY = 1536.0f / 720.0f;  // 2.1333
    const PolicyCase cases[] = {
        {ResolutionPolicy::STRETCH, 1.6f, kStretchY, Size(1280, 720), {0, 0, 2048, 1536}, {160, 106, 320, 213},
         Rect(0, 0, 1280, 720)},
        {ResolutionPolicy::CROP, kStretchY, kStretchY, Size(1280, 720), {-341, 0, 2730, 1536}, {-128, 106, 426, 213},
         Rect(160, 0, 960, 720)},
        {ResolutionPolicy::LETTERBOX, 1.6f, 1.6f, Size(1280, 720), {0, 192, 2048, 1152}, {160, 272, 320, 160},
         Rect(0, 0, 1280, 720)},
        {ResolutionPolicy::MATCH_HEIGHT, kStretchY, kStretchY, Size(960, 720), {0, 0, 2048, 1536},
         {213, 106, 426, 213}, Rect(0, 0, 960, 720)},
        {ResolutionPolicy::MATCH_WIDTH, 1.6f, 1.6f, Size(1280, 960), {0, 0, 2048, 1536}, {160, 80, 320, 160},
         Rect(0, 0, 1280, 960)},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        GLView* view = attachSizedView(2048.0f, 1536.0f);
        view->setDesignResolutionSize(1280.0f, 720.0f, c.policy);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
        EXPECT_TRUE(view->getDesignResolutionSize().equals(c.designSize));

        const Size design = view->getDesignResolutionSize();
        view->setViewPortInPoints(0.0f, 0.0f, design.width, design.height);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), std::vector<GLint>(c.viewport, c.viewport + 4));

        view->setScissorInPoints(100.0f, 50.0f, 200.0f, 100.0f);
        GLint scissor[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        EXPECT_EQ(std::vector<GLint>(scissor, scissor + 4), std::vector<GLint>(c.scissor, c.scissor + 4));
        // Back to design points, up to the integer truncation of the box.
        const Rect back = view->getScissorRect();
        EXPECT_NEAR(back.origin.x, 100.0f, 1.0f);
        EXPECT_NEAR(back.origin.y, 50.0f, 1.0f);
        EXPECT_NEAR(back.size.width, 200.0f, 1.0f);
        EXPECT_NEAR(back.size.height, 100.0f, 1.0f);

        const Rect visible = view->getVisibleRect();
        EXPECT_NEAR(visible.origin.x, c.visible.origin.x, 0.01f);
        EXPECT_NEAR(visible.origin.y, c.visible.origin.y, 0.01f);
        EXPECT_NEAR(visible.size.width, c.visible.size.width, 0.01f);
        EXPECT_NEAR(visible.size.height, c.visible.size.height, 0.01f);
    }
}

TEST(GLViewPolicy, DesignSizeSetAfterTheViewIsAttachedBecomesTheDirectorsWindowSize)
{
    // Start-up attaches the view first and sets the design resolution afterwards.
    GLView* view = attachSizedView(2048.0f, 1536.0f);
    view->setDesignResolutionSize(1280.0f, 720.0f, ResolutionPolicy::STRETCH);
    EXPECT_TRUE(Director::getInstance()->getWinSize().equals(Size(1280, 720)));

    // A MATCH policy rewrites one side of the design size, and the window follows the rewritten size.
    view->setDesignResolutionSize(1280.0f, 720.0f, ResolutionPolicy::MATCH_WIDTH);
    EXPECT_TRUE(Director::getInstance()->getWinSize().equals(Size(1280, 960)));
}

TEST(GLViewPolicy, ZeroDesignSideOrEmptySurfaceChangesNothing)
{
    GLView* view = attachSizedView(2048.0f, 1536.0f);
    view->setDesignResolutionSize(1280.0f, 720.0f, ResolutionPolicy::LETTERBOX);
    const Rect viewport = view->getViewPortRect();

    view->setDesignResolutionSize(0.0f, 500.0f, ResolutionPolicy::CROP);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::LETTERBOX);
    EXPECT_TRUE(view->getDesignResolutionSize().equals(Size(1280, 720)));
    EXPECT_TRUE(view->getViewPortRect().equals(viewport));
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.6f);

    // A negative side is stored but recomputes nothing.
    view->setDesignResolutionSize(-10.0f, 720.0f, ResolutionPolicy::STRETCH);
    EXPECT_TRUE(view->getViewPortRect().equals(viewport));
    EXPECT_FLOAT_EQ(view->getScaleY(), 1.6f);
}

// Records every touch event the dispatcher delivers to an all-at-once listener.
class GLViewTouchTest : public ::testing::Test {
protected:
    struct Delivery {
        EventTouch::EventCode code;
        std::vector<int> ids;
        std::vector<Vec2> points;  // design points, view orientation
    };

    void SetUp() override
    {
        _view = attachSizedView(2048.0f, 1536.0f);
        _view->setDesignResolutionSize(1280.0f, 720.0f, ResolutionPolicy::STRETCH);
        _listener = EventListenerTouchAllAtOnce::create();
        auto record = [this](EventTouch::EventCode code) {
            return [this, code](const std::vector<Touch*>& touches, Event*) {
                Delivery delivery{code, {}, {}};
                for (Touch* touch : touches) {
                    delivery.ids.push_back(touch->getID());
                    delivery.points.push_back(touch->getLocationInView());
                }
                _deliveries.push_back(delivery);
            };
        };
        _listener->onTouchesBegan = record(EventTouch::EventCode::BEGAN);
        _listener->onTouchesMoved = record(EventTouch::EventCode::MOVED);
        _listener->onTouchesEnded = record(EventTouch::EventCode::ENDED);
        _listener->onTouchesCancelled = record(EventTouch::EventCode::CANCELLED);
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, -1);
    }

    void TearDown() override
    {
        // Lift every finger the test left down so the process-wide slots start empty next time.
        std::vector<intptr_t> ids;
        for (intptr_t id = 0; id < kLargestTestIdentity; ++id) {
            ids.push_back(id);
        }
        std::vector<float> zeros(ids.size(), 0.0f);
        _view->handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), zeros.data(), zeros.data());
        Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
    }

    // Every platform identity the tests use lies below this.
    static constexpr intptr_t kLargestTestIdentity = 512;

    void begin(intptr_t id, float x = 0.0f, float y = 0.0f) { _view->handleTouchesBegin(1, &id, &x, &y); }
    void end(intptr_t id, float x = 0.0f, float y = 0.0f) { _view->handleTouchesEnd(1, &id, &x, &y); }

    GLView* _view = nullptr;
    EventListenerTouchAllAtOnce* _listener = nullptr;
    std::vector<Delivery> _deliveries;
};

TEST_F(GLViewTouchTest, FifteenSlotsReusedLowestFirstAndSixteenthDropped)
{
    for (intptr_t finger = 100; finger < 115; ++finger) {
        begin(finger);
    }
    ASSERT_EQ(_deliveries.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(_deliveries[i].ids, std::vector<int>{i});
    }

    begin(200);  // a 16th finger: no slot, no event
    EXPECT_EQ(_deliveries.size(), 15u);
    end(200);  // and its later end is an unknown identity
    EXPECT_EQ(_deliveries.size(), 15u);

    end(103);  // the finger with id 3 lifts
    ASSERT_EQ(_deliveries.size(), 16u);
    EXPECT_EQ(_deliveries.back().code, EventTouch::EventCode::ENDED);
    EXPECT_EQ(_deliveries.back().ids, std::vector<int>{3});

    begin(300);  // the next finger takes the freed slot
    ASSERT_EQ(_deliveries.size(), 17u);
    EXPECT_EQ(_deliveries.back().ids, std::vector<int>{3});
}

TEST_F(GLViewTouchTest, DuplicateBeganIsIgnoredAndBatchesKeepTheirOrder)
{
    begin(7);
    begin(7);
    EXPECT_EQ(_deliveries.size(), 1u);

    const intptr_t ids[] = {7, 8, 9};
    const float xs[] = {0, 10, 20};
    const float ys[] = {0, 30, 40};
    _view->handleTouchesBegin(3, ids, xs, ys);
    ASSERT_EQ(_deliveries.size(), 2u);
    EXPECT_EQ(_deliveries[1].ids, (std::vector<int>{1, 2}));

    // Unknown identities in moves and ends are skipped one by one; all unknown: no event.
    const intptr_t unknown[] = {40, 41};
    _view->handleTouchesMove(2, unknown, xs, ys);
    _view->handleTouchesEnd(2, unknown, xs, ys);
    EXPECT_EQ(_deliveries.size(), 2u);
}

TEST_F(GLViewTouchTest, PositionsBecomeDesignPointsAndStartStaysPut)
{
    Touch* kept = nullptr;
    auto* keeper = EventListenerTouchAllAtOnce::create();
    keeper->onTouchesEnded = [&kept](const std::vector<Touch*>& touches, Event*) {
        kept = touches.front();
        kept->retain();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(keeper, -2);

    begin(1, 1024.0f, 768.0f);
    ASSERT_EQ(_deliveries.size(), 1u);
    expectPoint(_deliveries[0].points.front(), Vec2(640.0f, 360.0f));

    const intptr_t id = 1;
    const float x = 2048.0f;
    const float y = 0.0f;
    _view->handleTouchesMove(1, &id, &x, &y);
    ASSERT_EQ(_deliveries.size(), 2u);
    expectPoint(_deliveries[1].points.front(), Vec2(1280.0f, 0.0f));

    end(1, 0.0f, 1536.0f);
    ASSERT_NE(kept, nullptr);
    expectPoint(kept->getStartLocationInView(), Vec2(640.0f, 360.0f));
    expectPoint(kept->getPreviousLocationInView(), Vec2(1280.0f, 0.0f));
    expectPoint(kept->getLocationInView(), Vec2(0.0f, 720.0f));

    // The slot is free at once although a listener still holds the touch.
    begin(2);
    EXPECT_EQ(_deliveries.back().ids, std::vector<int>{0});
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    Director::getInstance()->getEventDispatcher()->removeEventListener(keeper);
}

}  // namespace
}  // namespace reef
