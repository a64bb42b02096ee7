// The list view: the inner container's size and the items' places as items come and go, defaults and
// ignored calls, the selected index through a touchable widget inside an item (a stand-in for a
// button) and the order of the events, a drag that ends without a selection, removing the touched
// item from the selection callback and the list itself from its own callbacks, copies, and a clipped
// horizontal list drawn headless.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ScrollWidgetTestSupport.h"
#include "ui/Button.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/ListView.h"

namespace reef {
namespace {

using Code = EventTouch::EventCode;
using ui::ListView;
using ui::ScrollView;
using Phase = ui::Widget::TouchEventType;
using LinearGravity = ui::LinearLayoutParameter::LinearGravity;

ui::Widget* sizedWidget(float width, float height)
{
    ui::Widget* widget = ui::Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(width, height));
    return widget;
}

LinearGravity gravityOf(ui::Widget* item)
{
    auto* parameter = dynamic_cast<ui::LinearLayoutParameter*>(item->getLayoutParameter());
    return parameter != nullptr ? parameter->getGravity() : LinearGravity::NONE;
}

class ListViewTest : public test::ScrollWidgetTest {
protected:
    ListView* makeList(const Size& size, ScrollView::Direction direction = ScrollView::Direction::VERTICAL)
    {
        ListView* list = ListView::create();
        list->setContentSize(size);
        list->setDirection(direction);
        scene->addChild(list);
        return list;
    }

    // A vertical list of 60 x 60 points at the window's origin with three rows of 60 x 20, each
    // holding a touchable 40 x 16 widget in its middle; rows from the top: y 40..60, 20..40, 0..20.
    ListView* makeRows()
    {
        ListView* list = makeList(Size(60, 60));
        for (int i = 0; i < 3; ++i) {
            ui::Layout* row = ui::Layout::create();
            row->setContentSize(Size(60, 20));
            ui::Widget* button = test::touchableWidget(Size(40, 16), &buttonLog);
            button->setPosition(Vec2(30, 10));
            button->setName("button" + std::to_string(i));
            row->addChild(button);
            list->pushBackItem(row);
        }
        list->forceDoLayout();
        list->addEventListener([this](Ref*, ListView::EventType event) {
            log.push_back(event == ListView::EventType::ON_SELECTED_ITEM_START ? "list start" : "list end");
        });
        list->addEventCallback([this](Ref*, int code) { log.push_back("event " + std::to_string(code)); });
        return list;
    }

    void tap(float x, float y)
    {
        test::sendTouch(Code::BEGAN, x, y);
        test::sendTouch(Code::ENDED, x, y);
    }

    test::TouchLog buttonLog;
    std::vector<std::string> log;
};

TEST_F(ListViewTest, TheInnerSizeFollowsTheItemsAndTheirGaps)
{
    ListView* list = makeList(Size(60, 100));
    list->setItemsMargin(20);
    for (float height : {100.0f, 50.0f, 80.0f}) {
        list->pushBackItem(sizedWidget(60, height));
    }
    ui::Widget* fourth = sizedWidget(60, 60);

    struct Step {
        const char* what;
        std::function<void()> action;
        bool dirty;
        float innerHeight;
        ssize_t items;
    };
    const std::vector<Step> steps = {
        {"three items", [] {}, true, 270, 3},
        {"a fourth", [&] { list->pushBackItem(fourth); }, true, 350, 4},
        {"index -1", [&] { list->removeItem(-1); }, false, 350, 4},
        {"index = count", [&] { list->removeItem(4); }, false, 350, 4},
        {"the second", [&] { list->removeItem(1); }, true, 280, 3},
        {"removeChild", [&] { list->removeChild(fourth); }, true, 200, 2},
        {"removeAllChildren", [&] { list->removeAllChildren(); }, true, 100, 0},  // the view's own height
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.action();
        EXPECT_EQ(list->isRefreshDirty(), s.dirty);
        list->forceDoLayout();
        EXPECT_FALSE(list->isRefreshDirty());
        EXPECT_EQ(list->getInnerContainerSize().height, s.innerHeight);
        EXPECT_EQ(list->getItems().size(), s.items);
        EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), s.items);
    }
}

TEST_F(ListViewTest, ItemsAreStackedFromTheTopWithTheGapBetweenThem)
{
    // Heights 100, 50 and 80 with a gap of 20 in a 300-point-high list: 270, raised to 300.
    ListView* list = makeList(Size(60, 300));
    list->setItemsMargin(20);
    std::vector<ui::Widget*> items;
    for (float height : {100.0f, 50.0f, 80.0f}) {
        items.push_back(sizedWidget(60, height));
        list->pushBackItem(items.back());
    }
    list->forceDoLayout();
    EXPECT_EQ(list->getInnerContainerSize().height, 300.0f);
    const std::vector<float> tops = {300, 180, 110};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->getTopBoundary(), tops[i]) << "item " << i;
        EXPECT_EQ(items[i]->getLocalZOrder(), static_cast<int>(i));
        EXPECT_EQ(list->getItem(static_cast<ssize_t>(i)), items[i]);
    }
    EXPECT_EQ(list->getItem(3), nullptr);
    EXPECT_EQ(list->getItem(-1), nullptr);
}

TEST_F(ListViewTest, DefaultsAndIgnoredDirections)
{
    ListView* vertical = makeList(Size(60, 60));
    EXPECT_EQ(vertical->getCurSelectedIndex(), 0) << "0, not -1, before any touch";
    EXPECT_EQ(vertical->getGravity(), ListView::Gravity::CENTER_VERTICAL);
    vertical->setDirection(ScrollView::Direction::BOTH);
    EXPECT_EQ(vertical->getDirection(), ScrollView::Direction::VERTICAL);
    EXPECT_EQ(vertical->getLayoutType(), ui::Layout::Type::VERTICAL);
    ui::Widget* row = sizedWidget(60, 20);
    vertical->pushBackItem(row);
    vertical->forceDoLayout();
    EXPECT_EQ(gravityOf(row), LinearGravity::NONE) << "a vertical list leaves the default gravity alone";

    ListView* horizontal = makeList(Size(60, 60), ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(horizontal->getLayoutType(), ui::Layout::Type::HORIZONTAL);
    ui::Widget* column = sizedWidget(20, 30);
    horizontal->pushBackItem(column);
    horizontal->forceDoLayout();
    EXPECT_EQ(gravityOf(column), LinearGravity::CENTER_VERTICAL);
    EXPECT_EQ(column->getBottomBoundary(), 15.0f);
}

TEST_F(ListViewTest, ATouchOnAWidgetInsideAnItemSelectsTheItem)
{
    ListView* list = makeRows();
    // Not an item: a touchable widget put straight into the inner container, over the middle row.
    ui::Widget* stray = test::touchableWidget(Size(60, 20), &buttonLog);
    stray->setPosition(Vec2(30, 30));
    list->getInnerContainer()->addChild(stray, 10);

    struct Case {
        float y;
        ssize_t index;
    };
    const std::vector<Case> cases = {{10, 2}, {50, 0}, {30, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "touch at y " << c.y);
        log.clear();
        buttonLog.phases.clear();
        test::sendTouch(Code::BEGAN, 30, c.y);
        EXPECT_EQ(list->getCurSelectedIndex(), c.index);
        test::sendTouch(Code::ENDED, 30, c.y);
        EXPECT_EQ(list->getCurSelectedIndex(), c.index);
        // The list hears each phase before the touched widget reports it.
        EXPECT_EQ(log, (std::vector<std::string>{"list start", "event 0", "list end", "event 1"}));
        EXPECT_EQ(buttonLog.phases, (std::vector<Phase>{Phase::BEGAN, Phase::ENDED}));
    }
}

TEST_F(ListViewTest, AButtonInsideARowSelectsTheRowAndIsClickedOnlyWithoutADrag)
{
    // Rows of 60 x 20 from the top (y 40..60, 20..40, 0..20), each with a 40 x 16 button in its middle.
    ListView* list = makeList(Size(60, 60));
    std::vector<std::string> clicks;
    for (int i = 0; i < 3; ++i) {
        ui::Layout* row = ui::Layout::create();
        row->setContentSize(Size(60, 20));
        ui::Button* button = ui::Button::create(test::halvesImage(40, 16));
        ASSERT_NE(button, nullptr);
        button->setPosition(Vec2(30, 10));
        button->addClickEventListener([&clicks, i](Ref*) { clicks.push_back("row " + std::to_string(i)); });
        row->addChild(button);
        list->pushBackItem(row);
    }
    list->forceDoLayout();
    list->addEventListener([this](Ref*, ListView::EventType event) {
        log.push_back(event == ListView::EventType::ON_SELECTED_ITEM_START ? "start" : "end");
    });

    struct Case {
        float y;
        float drag;
        ssize_t index;
        std::vector<std::string> events;
        std::vector<std::string> clicks;
    };
    const std::vector<Case> cases = {
        {50, 0, 0, {"start", "end"}, {"row 0"}},
        {10, 0, 2, {"start", "end"}, {"row 2"}},
        // Sideways, so that the finger stays on the button: a wobble within 5 points is still a tap,
        // a drag beyond takes the press away from the button.
        {30, 4, 1, {"start", "end"}, {"row 1"}},
        {30, 6, 1, {"start"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " drag " << c.drag);
        log.clear();
        clicks.clear();
        list->scrollToPercentVertical(0, 0.0f, false);
        test::sendTouch(Code::BEGAN, 30, c.y);
        if (c.drag != 0.0f) {
            test::sendTouch(Code::MOVED, 30 + c.drag, c.y);
        }
        test::sendTouch(Code::ENDED, 30 + c.drag, c.y);
        EXPECT_EQ(list->getCurSelectedIndex(), c.index);
        EXPECT_EQ(log, c.events);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(ListViewTest, TheListIsToldBeforeTheWidgetInsideReports)
{
    ListView* list = makeRows();
    auto* button = dynamic_cast<ui::Widget*>(list->getItem(1)->getChildByName("button1"));
    ASSERT_NE(button, nullptr);
    button->addTouchEventListener([this](Ref*, Phase phase) {
        log.push_back(phase == Phase::BEGAN ? "button began" : phase == Phase::ENDED ? "button ended" : "button other");
    });
    tap(30, 30);
    EXPECT_EQ(log, (std::vector<std::string>{"list start", "event 0", "button began", "list end", "event 1",
                                             "button ended"}));
}

TEST_F(ListViewTest, ADragAwayFromTheTouchedItemEndsWithoutTheEndEvent)
{
    ListView* list = makeRows();
    test::sendTouch(Code::BEGAN, 30, 10);
    test::sendTouch(Code::MOVED, 30, 22);  // 12 points: past the 5-point threshold
    test::sendTouch(Code::ENDED, 30, 22);
    // The generic callback hears the scroll events too; the list's own callback heard only the start.
    EXPECT_EQ(log.front(), "list start");
    EXPECT_EQ(std::count(log.begin(), log.end(), "list end"), 0);
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    EXPECT_EQ(buttonLog.phases.back(), Phase::CANCELED);
}

TEST_F(ListViewTest, TheSelectionCallbackMayRemoveTheTouchedItem)
{
    ListView* list = makeRows();
    list->addEventListener([list](Ref*, ListView::EventType event) {
        if (event == ListView::EventType::ON_SELECTED_ITEM_END) {
            list->removeItem(list->getCurSelectedIndex());
        }
    });
    test::drawFrame();  // the rows are held by the list alone from now on
    // The touched widget's own handler still runs after its row has gone.
    tap(30, 30);
    EXPECT_EQ(buttonLog.phases, (std::vector<Phase>{Phase::BEGAN, Phase::ENDED}));
    ASSERT_EQ(list->getItems().size(), 2);
    EXPECT_NE(list->getItem(1)->getChildByName("button2"), nullptr);
    test::drawFrame();  // the pool lets the widget go
}

TEST_F(ListViewTest, ACallbackThatRemovesTheTouchedRowLeavesTheWidgetAliveUntilItsHandlerReturns)
{
    // The list holds the only reference to its rows: a callback that removes the touched row (the
    // list stays) would free the touched widget while the widget's own handler goes on after the list
    // has heard of the touch (caught by the address sanitizer).
    struct Case {
        const char* name;
        bool onSelectionStart;  // the selection's start removes the row, or scrolling while it is dragged
        float dragTo;           // where the finger moves and lifts, from y = 30
        std::vector<Phase> phases;  // the widget's handler reports the phase it was in; a removed
                                    // widget hears no more of the touch
    };
    const std::vector<Case> cases = {
        {"the selection's start", true, 30, {Phase::BEGAN}},
        {"scrolling while the row is dragged", false, 40, {Phase::BEGAN, Phase::MOVED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buttonLog.phases.clear();
        ListView* list = makeRows();
        bool removed = false;
        auto removeRow = [&removed, list] {
            if (!removed) {
                removed = true;
                list->removeItem(1);  // the middle row, under the finger
            }
        };
        list->addEventListener([&c, removeRow](Ref*, ListView::EventType event) {
            if (c.onSelectionStart && event == ListView::EventType::ON_SELECTED_ITEM_START) {
                removeRow();
            }
        });
        list->addEventListener([&c, removeRow](Ref*, ScrollView::EventType event) {
            if (!c.onSelectionStart && event == ScrollView::EventType::SCROLLING) {
                removeRow();
            }
        });
        test::drawFrame();  // the rows are held by the list alone
        test::sendTouch(Code::BEGAN, 30, 30);
        if (c.dragTo != 30) {
            test::sendTouch(Code::MOVED, 30, c.dragTo);
        }
        test::sendTouch(Code::ENDED, 30, c.dragTo);
        EXPECT_TRUE(removed);
        EXPECT_EQ(list->getItems().size(), 2);
        EXPECT_EQ(buttonLog.phases, c.phases);
        list->removeFromParent();
        test::drawFrame();  // the pool lets the widget go
    }
}

TEST_F(ListViewTest, AListRemovedInItsOwnCallbackLivesUntilTheTouchedWidgetIsDone)
{
    // The scene holds the only reference to the list, and the list the only ones to its rows: a
    // callback that removes the list would free it, and the touched widget, under handlers still
    // running (caught by the address sanitizer).
    struct Case {
        const char* name;
        bool onSelection;                  // the selection's end removes the list, or
        ScrollView::EventType scrollEvent;  // this scroll event does
        float dragTo;                      // where the finger lifts, from y = 30
    };
    const std::vector<Case> cases = {
        {"scrolling while a row is dragged", false, ScrollView::EventType::SCROLLING, 40},
        {"top reached while a row is dragged", false, ScrollView::EventType::SCROLL_TO_TOP, 20},
        {"a row selected", true, ScrollView::EventType::SCROLLING, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListView* list = makeRows();
        const ssize_t others = scene->getChildrenCount() - 1;  // the scene's camera
        bool removed = false;
        auto removeList = [&removed, list] {
            if (!removed) {
                removed = true;
                list->removeFromParent();
            }
        };
        list->addEventListener([&c, removeList](Ref*, ListView::EventType event) {
            if (c.onSelection && event == ListView::EventType::ON_SELECTED_ITEM_END) {
                removeList();
            }
        });
        list->addEventListener([&c, removeList](Ref*, ScrollView::EventType event) {
            if (!c.onSelection && event == c.scrollEvent) {
                removeList();
            }
        });
        test::drawFrame();  // the list and its rows are held by the scene alone
        test::sendTouch(Code::BEGAN, 30, 30);
        if (c.dragTo != 30) {
            test::sendTouch(Code::MOVED, 30, c.dragTo);
        }
        test::sendTouch(Code::ENDED, 30, c.dragTo);
        EXPECT_TRUE(removed);
        EXPECT_EQ(scene->getChildrenCount(), others);
        if (!removed) {
            list->removeFromParent();
        }
        test::drawFrame();
    }
}

TEST_F(ListViewTest, ACloneCopiesTheSettingsAndTheItems)
{
    ListView* list = makeList(Size(60, 60), ScrollView::Direction::HORIZONTAL);
    list->setItemsMargin(4);
    list->setBounceEnabled(true);
    list->pushBackItem(sizedWidget(40, 20));
    list->pushBackItem(sizedWidget(30, 20));

    auto* copy = dynamic_cast<ListView*>(list->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(copy->getItemsMargin(), 4.0f);
    EXPECT_TRUE(copy->isBounceEnabled());
    ASSERT_EQ(copy->getItems().size(), 2);
    EXPECT_NE(copy->getItem(0), list->getItem(0));
    copy->forceDoLayout();
    EXPECT_EQ(copy->getInnerContainerSize().width, 74.0f) << "40 + 4 + 30";
}

TEST_F(ListViewTest, AHorizontalListIsClippedToItsWindowWhileItScrolls)
{
    // A 40 x 30 list at (10, 10): items of 30 x 20 in red, green and blue with gaps of 5 sit at
    // x 10..40, 45..75 and 80..110 of the window, centred across (y 15..35); the list shows x 10..50.
    const Color4B red(255, 0, 0, 255);
    const Color4B green(0, 255, 0, 255);
    ListView* list = makeList(Size(40, 30), ScrollView::Direction::HORIZONTAL);
    list->setPosition(Vec2(10, 10));
    list->setItemsMargin(5);
    for (const Color3B& colour : {Color3B(255, 0, 0), Color3B(0, 255, 0), Color3B(0, 0, 255)}) {
        ui::Layout* item = ui::Layout::create();
        item->setContentSize(Size(30, 20));
        item->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        item->setBackGroundColor(colour);
        list->pushBackItem(item);
    }
    test::drawFrame();
    const Color4B background = test::pixel(90, 5);
    EXPECT_EQ(list->getInnerContainerSize().width, 100.0f);

    struct Probe {
        int x;
        int y;
        Color4B expected;
    };
    const std::vector<Probe> before = {
        {20, 25, red},
        {47, 25, green},
        {60, 25, background},  // green without the clip
        {20, 12, background},  // inside the list, below the centred items
    };
    for (const Probe& p : before) {
        EXPECT_EQ(test::pixel(p.x, p.y), p.expected) << "before scrolling, at " << p.x << ", " << p.y;
    }

    // Drag 30 points to the left: the items now sit at x -20..10, 15..45 and 50..80.
    test::sendTouch(Code::BEGAN, 30, 25);
    test::sendTouch(Code::MOVED, 0, 25);
    test::sendTouch(Code::ENDED, 0, 25);
    test::drawFrame();
    const std::vector<Probe> after = {
        {20, 25, green},
        {47, 25, background},  // the gap
        {55, 25, background},  // blue without the clip
        {5, 25, background},   // red without the clip
    };
    for (const Probe& p : after) {
        EXPECT_EQ(test::pixel(p.x, p.y), p.expected) << "after scrolling, at " << p.x << ", " << p.y;
    }
}

}  // namespace
}  // namespace reef
