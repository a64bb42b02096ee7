// Widgets driven by touches through the director's dispatcher: phases reported to callbacks, hit and
// clipping tests, swallowing, propagation to the widget above, refusals; then sizes in percent,
// flipping and cloning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/EventDispatcher.h"
#include "2d/Scene.h"
#include "base/EventListenerTouchOneByOne.h"
#include "director/Director.h"
#include "ui/Layout.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/Widget.h"
#include "UiTestSupport.h"

namespace reef {
namespace {

using Code = EventTouch::EventCode;
using Phase = ui::Widget::TouchEventType;

// A widget that writes down the phases its children hand up to it.
class Recorder : public ui::Widget {
public:
    // Made as the engine's other widgets are: init, then autorelease, so the object lives only
    // while the pool or a parent holds it.
    static Recorder* create()
    {
        auto* made = new Recorder();
        made->init();
        made->autorelease();
        return made;
    }
    // Called on this widget when a child reports a touch phase upward; the touch itself is not
    // needed for the record.
    void interceptTouchEvent(Phase phase, ui::Widget* sender, Touch* /*touch*/) override
    {
        // An entry reads "name:phase", where the phase number is 0 for began, 1 moved, 2 ended and
        // 3 cancelled, as the expectations below show.
        intercepted.push_back(std::string(sender->getName()) + ":" + std::to_string(static_cast<int>(phase)));
    }
    // Entries in the order the phases arrived, kept across touches until a test clears it.
    std::vector<std::string> intercepted;
};

class WidgetTouchTest : public ::testing::Test {
protected:
    // GTEST_SKIP here skips the test body, but TearDown still runs, which is why it checks for a
    // null scene.
    void SetUp() override
    {
        if (test::uiDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        scene = Scene::create();
        // Centred at (30, 30) with size 20 x 20, the button covers (20, 20)-(40, 40) in window
        // points.
        button = box(Vec2(30, 30), Size(20, 20));
        button->setName("button");
        // Each reported phase is pushed as its number, so a test compares the sequence with a list
        // such as {0, 2} for a tap.
        button->addTouchEventListener([this](Ref*, Phase phase) { phases.push_back(static_cast<int>(phase)); });
    }
    void TearDown() override
    {
        if (scene != nullptr) {
            // Detaching every child stops widgets of one test from staying in the scene the next
            // test draws.
            scene->removeAllChildren();
        }
    }

    // A touch-enabled widget centred at a point of the window.
    ui::Widget* box(const Vec2& centre, const Size& size)
    {
        ui::Widget* widget = ui::Widget::create();
        // Content adapting is turned off before the size is set, so that the 20 x 20 given here is
        // the size hit tests use.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(size);
        widget->setPosition(centre);
        // Touch is enabled here; RefusesTouchesWhenItOrAnAncestorIsOff turns it off again for a
        // parent built with this helper.
        widget->setTouchEnabled(true);
        return widget;
    }

    // One frame through the main loop; the tests run it after building the tree and before any
    // touch, which also drains the autorelease pool.
    void run() { test::drawFrame(scene); }

    Scene* scene = nullptr;
    ui::Widget* button = nullptr;
    std::vector<int> phases;
};

TEST_F(WidgetTouchTest, PhasesFollowTheFingerOnAndOffTheWidget)
{
    scene->addChild(button);
    run();

    struct Case {
        const char* name;
        std::vector<std::pair<Code, Vec2>> touches;
        std::vector<int> expected;
    };
    // (5, 5) is outside the button, so the whole touch is ignored even though it ends on the
    // button; (21, 39) is just inside the 20..40 square; ending off the widget reports cancelled
    // (3), ending back on it reports ended (2).
    const std::vector<Case> cases = {
        {"outside", {{Code::BEGAN, Vec2(5, 5)}, {Code::ENDED, Vec2(30, 30)}}, {}},
        {"tap", {{Code::BEGAN, Vec2(30, 30)}, {Code::ENDED, Vec2(30, 30)}}, {0, 2}},
        {"near the corner", {{Code::BEGAN, Vec2(21, 39)}, {Code::ENDED, Vec2(21, 39)}}, {0, 2}},
        {"drag off", {{Code::BEGAN, Vec2(30, 30)}, {Code::MOVED, Vec2(60, 30)}, {Code::ENDED, Vec2(60, 30)}},
         {0, 1, 3}},
        {"drag off and back",
         {{Code::BEGAN, Vec2(30, 30)}, {Code::MOVED, Vec2(60, 30)}, {Code::MOVED, Vec2(32, 32)},
          {Code::ENDED, Vec2(32, 32)}},
         {0, 1, 1, 2}},
        {"cancelled", {{Code::BEGAN, Vec2(30, 30)}, {Code::CANCELLED, Vec2(30, 30)}}, {0, 3}},
    };
    for (const Case& c : cases) {
        phases.clear();
        for (const auto& touch : c.touches) {
            test::sendTouch(touch.first, touch.second.x, touch.second.y);
            // While the finger moves, the highlight is expected to match whether the current point
            // hits the widget.
            if (touch.first == Code::MOVED) {
                EXPECT_EQ(button->isHighlighted(), button->hitTest(touch.second)) << c.name;
            }
        }
        EXPECT_EQ(phases, c.expected) << c.name;
        // However a sequence ends, the highlight is expected to be off afterwards.
        EXPECT_FALSE(button->isHighlighted()) << c.name;
    }
}

TEST_F(WidgetTouchTest, RefusesTouchesWhenItOrAnAncestorIsOff)
{
    // Centred at (48, 32) with size 96 x 64, the parent covers the whole window, but with touch
    // off it takes no touches itself.
    ui::Widget* parent = box(Vec2(48, 32), Size(96, 64));
    parent->setTouchEnabled(false);
    Node* plain = Node::create();
    parent->addChild(plain);
    // The parent (anchor 0.5, 0.5) covers the window, so its node space is the window's.
    plain->addChild(button);
    scene->addChild(parent);
    run();

    auto tap = [this] {
        phases.clear();
        test::sendTouch(Code::BEGAN, 30, 30);
        test::sendTouch(Code::ENDED, 30, 30);
        return phases.size();
    };
    // With every switch on, a tap gives two phases: began and ended.
    EXPECT_EQ(tap(), 2u);
    button->setEnabled(false);
    EXPECT_EQ(tap(), 0u);
    button->setEnabled(true);
    parent->setEnabled(false);
    EXPECT_EQ(tap(), 0u) << "disabled ancestor widget";
    parent->setEnabled(true);
    plain->setVisible(false);
    EXPECT_EQ(tap(), 0u) << "invisible ancestor node";
    plain->setVisible(true);
    button->setTouchEnabled(false);
    EXPECT_EQ(tap(), 0u) << "touch disabled";
    // Turning touch off is expected to clear swallowing as well.
    EXPECT_FALSE(button->isSwallowTouches());
}

TEST_F(WidgetTouchTest, SwallowsClaimedTouchesFromListenersBehind)
{
    scene->addChild(button);
    int behind = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    // Counts every touch it is offered and returns false, so it never claims one.
    listener->onTouchBegan = [&behind](Touch*, Event*) {
        ++behind;
        return false;
    };
    // A fixed priority of 1 puts this listener behind the widget; it must be removed at the end
    // because the dispatcher is shared by every test.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    run();

    EXPECT_TRUE(button->isSwallowTouches());
    test::sendTouch(Code::BEGAN, 30, 30);
    test::sendTouch(Code::ENDED, 30, 30);
    EXPECT_EQ(behind, 0);
    // (70, 50) lies outside the button's (20, 20)-(40, 40) square.
    test::sendTouch(Code::BEGAN, 70, 50);
    test::sendTouch(Code::ENDED, 70, 50);
    EXPECT_EQ(behind, 1) << "a touch off the widget goes on to the listeners behind";
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(WidgetTouchTest, PhasesClimbToTheWidgetAboveCancelledOnesToo)
{
    Recorder* parent = Recorder::create();
    parent->ignoreContentAdaptWithSize(false);
    // With anchor zero and size 96 x 64 the parent covers the window from the origin, so the
    // button keeps its window position.
    parent->setAnchorPoint(Vec2::ZERO);
    parent->setContentSize(Size(96, 64));
    parent->addChild(button);
    scene->addChild(parent);
    std::vector<std::string> order;
    button->addTouchEventListener([&](Ref*, Phase phase) {
        // Records how many phases the parent had already heard when each callback ran.
        order.push_back("callback:" + std::to_string(static_cast<int>(phase)) +
                        " after " + std::to_string(parent->intercepted.size()));
    });
    run();

    test::sendTouch(Code::BEGAN, 30, 30);
    test::sendTouch(Code::MOVED, 31, 30);
    test::sendTouch(Code::ENDED, 31, 30);
    test::sendTouch(Code::BEGAN, 30, 30);
    test::sendTouch(Code::CANCELLED, 30, 30);
    // A cancelled touch climbs too, so that a scrolling container above is not left pressed.
    EXPECT_EQ(parent->intercepted,
              (std::vector<std::string>{"button:0", "button:1", "button:2", "button:0", "button:3"}));
    // For began, the parent held one entry when the callback ran, so the parent is told first.
    EXPECT_EQ(order[0], "callback:0 after 1") << "the parent hears of the phase before the callback runs";

    parent->intercepted.clear();
    // With propagation off, the parent hears nothing of later touches.
    button->setPropagateTouchEvents(false);
    test::sendTouch(Code::BEGAN, 30, 30);
    test::sendTouch(Code::ENDED, 30, 30);
    EXPECT_TRUE(parent->intercepted.empty());
}

TEST_F(WidgetTouchTest, AClippingLayoutAboveMustContainTheTouch)
{
    ui::Layout* clip = ui::Layout::create();
    // A layout is expected here to keep anchor zero, as the 0..25 square in this comment assumes.
    clip->setContentSize(Size(25, 25));  // covers (0, 0)-(25, 25); the button covers (20, 20)-(40, 40)
    clip->setClippingEnabled(true);
    clip->addChild(button);
    scene->addChild(clip);
    run();

    // (35, 35) is inside the button but outside the clipping layout, so the touch is refused.
    test::sendTouch(Code::BEGAN, 35, 35);
    test::sendTouch(Code::ENDED, 35, 35);
    EXPECT_TRUE(phases.empty());
    EXPECT_TRUE(button->isAffectByClipping());
    // (22, 22) lies inside both the clip and the button.
    test::sendTouch(Code::BEGAN, 22, 22);
    test::sendTouch(Code::ENDED, 22, 22);
    EXPECT_EQ(phases, (std::vector<int>{0, 2}));
}

TEST_F(WidgetTouchTest, ACallbackMayRemoveTheWidget)
{
    scene->addChild(button);
    int clicks = 0;
    button->addClickEventListener([&clicks](Ref*) { ++clicks; });
    button->addTouchEventListener([](Ref* sender, Phase phase) {
        if (phase == Phase::ENDED) {
            // The sender is the button; removing it during the ended phase must not stop the click
            // callback that follows.
            static_cast<Node*>(sender)->removeFromParent();
        }
    });
    run();
    test::sendTouch(Code::BEGAN, 30, 30);
    test::sendTouch(Code::ENDED, 30, 30);
    EXPECT_EQ(clicks, 1) << "the click callback still runs on the widget kept alive for the report";
    // The name set in SetUp is how the removed button is looked for.
    EXPECT_EQ(scene->getChildByName("button"), nullptr);
}

// A parent that drops the child whose touch ends, as a list would on a tap that deletes the row.
class Remover : public ui::Widget {
public:
    static Remover* create()
    {
        auto* made = new Remover();
        made->init();
        made->autorelease();
        return made;
    }
    void interceptTouchEvent(Phase phase, ui::Widget* sender, Touch* /*touch*/) override
    {
        // Only the ended phase removes the child; began and moved pass untouched.
        if (phase == Phase::ENDED) {
            sender->removeFromParent();
        }
    }
};

TEST_F(WidgetTouchTest, AParentMayRemoveTheWidgetWhenTheTouchEnds)
{
    Remover* parent = Remover::create();
    // Remover keeps its default size; only the button's own hit test decides whether the touch
    // lands.
    parent->addChild(button);
    scene->addChild(parent);
    run();  // the pool lets go: the parent holds the only reference to the button
    test::sendTouch(Code::BEGAN, 30, 30);
    test::sendTouch(Code::ENDED, 30, 30);
    // Both phases are expected to reach the button's callback before the parent drops it.
    EXPECT_EQ(phases, (std::vector<int>{0, 2})) << "the widget finished its touch before it went";
    EXPECT_TRUE(parent->getChildren().empty());
}

class WidgetGeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::uiDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        scene = Scene::create();
    }
    void TearDown() override
    {
        if (scene != nullptr) {
            scene->removeAllChildren();
        }
    }
    Scene* scene = nullptr;
};

TEST_F(WidgetGeometryTest, SizePercentFollowsTheParentOnlyForPercentSizes)
{
    for (ui::Widget::SizeType type : {ui::Widget::SizeType::PERCENT, ui::Widget::SizeType::ABSOLUTE}) {
        ui::Layout* parent = ui::Layout::create();
        parent->setContentSize(Size(200, 100));
        ui::Widget* child = ui::Widget::create();
        child->ignoreContentAdaptWithSize(false);
        // The loop runs once with PERCENT and once with ABSOLUTE; each pass builds its own parent
        // and removes it at the end.
        child->setSizeType(type);
        parent->addChild(child);
        scene->addChild(parent);
        test::drawFrame(scene);

        // Half of a 200 x 100 parent gives 100 x 50 for either type.
        child->setSizePercent(Vec2(0.5f, 0.5f));
        EXPECT_TRUE(child->getContentSize().equals(Size(100, 50)));
        parent->setContentSize(Size(400, 100));
        if (type == ui::Widget::SizeType::PERCENT) {
            // PERCENT keeps the half: 0.5 of 400 is 200 wide.
            EXPECT_TRUE(child->getContentSize().equals(Size(200, 50)));
        } else {
            EXPECT_TRUE(child->getContentSize().equals(Size(100, 50)));
            // ABSOLUTE keeps 100 x 50 and recomputes the percent from it: 100 / 400 = 0.25 and 50
            // / 100 = 0.5.
            EXPECT_FLOAT_EQ(child->getSizePercent().x, 0.25f);
            EXPECT_FLOAT_EQ(child->getSizePercent().y, 0.5f);
        }
        // A zero-width parent checks that the percent comes out as 0 rather than from a division
        // by zero.
        parent->setContentSize(Size(0, 100));
        EXPECT_EQ(child->getSizePercent().x, 0.0f) << "a parent of width 0 gives a percent of 0";
        parent->removeFromParent();
    }
}

TEST_F(WidgetGeometryTest, FlippingIsTheSignOfTheStoredScale)
{
    ui::Widget* widget = ui::Widget::create();
    widget->setScale(2.0f);
    widget->setFlippedX(true);
    // The node beneath stores the flip as a negative x scale, while the widget's own getter
    // reports the magnitude.
    EXPECT_EQ(widget->Node::getScaleX(), -2.0f);
    EXPECT_EQ(widget->getScaleX(), 2.0f);
    EXPECT_EQ(widget->getScaleY(), 2.0f);
    widget->setFlippedX(false);
    EXPECT_EQ(widget->Node::getScaleX(), 2.0f);
}

TEST_F(WidgetGeometryTest, CloneOwnsItsOwnCopies)
{
    ui::Widget* model = ui::Widget::create();
    model->setName("model");
    model->setPosition(Vec2(3, 4));
    auto* parameter = ui::LinearLayoutParameter::create();
    parameter->setGravity(ui::LinearLayoutParameter::LinearGravity::RIGHT);
    parameter->setMargin(ui::Margin(1, 2, 3, 4));
    model->setLayoutParameter(parameter);
    // One widget child and one plain node; only the first is expected in the copy.
    model->addChild(ui::Widget::create());
    model->addChild(Node::create());

    ui::Widget* copy = model->clone();
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_EQ(copy->getPosition(), Vec2(3, 4));
    EXPECT_EQ(copy->getChildrenCount(), 1) << "only widget children are cloned";
    auto* copied = dynamic_cast<ui::LinearLayoutParameter*>(copy->getLayoutParameter());
    ASSERT_NE(copied, nullptr);
    // The copy must hold its own parameter object, not share the model's.
    ASSERT_NE(copied, parameter);
    EXPECT_EQ(copied->getGravity(), ui::LinearLayoutParameter::LinearGravity::RIGHT);
    EXPECT_TRUE(copied->getMargin().equals(ui::Margin(1, 2, 3, 4)));
    // Clearing the model's margin checks that the copy's margin, whose first value is left, stays
    // 1.
    parameter->setMargin(ui::Margin());
    EXPECT_EQ(copied->getMargin().left, 1.0f);
}

}  // namespace
}  // namespace reef
