// Focus moving through layouts: along a vertical layout, wrapping with loop focus, skipping widgets that
// refuse focus, overriding by a callback, and the focus changes made on the way.
#include <gtest/gtest.h>

#include <vector>

#include "ui/Layout.h"
#include "UiTestSupport.h"

namespace reef {
namespace {

using Direction = ui::Widget::FocusDirection;

// Builds a 40 x 90 vertical layout holding three 40 x 30 widgets, laid out by forceDoLayout before
// each test. In these tests DOWN moves from a widget to the next index and UP to the previous one.
class FocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::uiDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        column = ui::Layout::create();
        column->setContentSize(Size(40, 90));
        column->setLayoutType(ui::Layout::Type::VERTICAL);
        for (int i = 0; i < 3; ++i) {
            ui::Widget* button = ui::Widget::create();
            button->ignoreContentAdaptWithSize(false);
            button->setContentSize(Size(40, 30));
            column->addChild(button);
            buttons.push_back(button);
        }
        column->forceDoLayout();
        // Every change of focus is counted once, by the widget that gains it.
        for (ui::Widget* button : buttons) {
            // This wrapper replaces each widget's onFocusChanged and forwards to onFocusChange so
            // the widget's own handling still runs. It counts only when got is this button, so a
            // change that reaches both widgets is counted once.
            button->onFocusChanged = [this, button](ui::Widget* lost, ui::Widget* got) {
                if (got == button) {
                    ++events;
                }
                button->onFocusChange(lost, got);
            };
        }
    }

    // Focuses a button directly, as a caller starting navigation would.
    void focus(ui::Widget* widget) { widget->dispatchFocusEvent(ui::Widget::getCurrentFocusedWidget(), widget); }

    ui::Layout* column = nullptr;
    std::vector<ui::Widget*> buttons;
    int events = 0;
};

TEST_F(FocusTest, MovesAlongAVerticalLayoutAndWrapsWithLoopFocus)
{
    focus(buttons[1]);
    ASSERT_TRUE(buttons[1]->isFocused());
    // Reset after the initial focus so that only the move below is counted.
    events = 0;
    EXPECT_EQ(buttons[1]->findNextFocusedWidget(Direction::DOWN, buttons[1]), buttons[2]);
    EXPECT_TRUE(buttons[2]->isFocused());
    EXPECT_FALSE(buttons[1]->isFocused());
    EXPECT_EQ(ui::Widget::getCurrentFocusedWidget(), buttons[2]);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(buttons[2]->findNextFocusedWidget(Direction::UP, buttons[2]), buttons[1]);
    EXPECT_EQ(buttons[1]->findNextFocusedWidget(Direction::UP, buttons[1]), buttons[0]);

    focus(buttons[2]);
    // Without loop focus, DOWN from the last widget returns that widget itself.
    EXPECT_EQ(buttons[2]->findNextFocusedWidget(Direction::DOWN, buttons[2]), buttons[2]) << "no loop: stays";
    column->setLoopFocus(true);
    EXPECT_EQ(buttons[2]->findNextFocusedWidget(Direction::DOWN, buttons[2]), buttons[0]);
}

TEST_F(FocusTest, SkipsRefusingWidgetsAndHonoursTheCallback)
{
    focus(buttons[0]);
    // buttons[1] stays disabled for the rest of this test, which matters for the UP search below.
    buttons[1]->setFocusEnabled(false);
    events = 0;
    EXPECT_EQ(buttons[0]->findNextFocusedWidget(Direction::DOWN, buttons[0]), buttons[2]);
    EXPECT_EQ(events, 1) << "the skipped widget gets no focus event";

    // A callback that returns nullptr falls back to the layout order: UP from buttons[2] passes
    // over the disabled buttons[1] and lands on buttons[0].
    buttons[2]->onNextFocusedWidget = [](Direction) -> ui::Widget* { return nullptr; };
    EXPECT_EQ(buttons[2]->findNextFocusedWidget(Direction::UP, buttons[2]), buttons[0]);
    // A non-null answer from the callback is used as it is, even when it lies opposite to the
    // asked direction.
    buttons[0]->onNextFocusedWidget = [this](Direction) { return buttons[2]; };
    EXPECT_EQ(buttons[0]->findNextFocusedWidget(Direction::UP, buttons[0]), buttons[2]);

    events = 0;
    focus(buttons[2]);
    EXPECT_EQ(events, 0) << "focusing the focused widget sends nothing";
}

TEST_F(FocusTest, TheNextFocusCallbackIsAskedOnce)
{
    focus(buttons[0]);
    // A callback that walks a list answers differently each time it is asked.
    int asked = 0;
    // asked++ % 2 gives 1 and then 2, so a second call would have picked buttons[2]. The result
    // buttons[1], together with asked == 1, shows the callback ran once.
    buttons[0]->onNextFocusedWidget = [this, &asked](Direction) { return buttons[1 + asked++ % 2]; };
    EXPECT_EQ(buttons[0]->findNextFocusedWidget(Direction::DOWN, buttons[0]), buttons[1]);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(buttons[1]->isFocused());
    // Cleared because the lambda keeps a reference to the local asked, which would dangle if the
    // callback were called after the test returns.
    buttons[0]->onNextFocusedWidget = nullptr;
}

TEST_F(FocusTest, PassingFocusIntoALayoutWithoutFocusableChildrenReturnsTheLayout)
{
    // The layout has no children at all, so DOWN has nowhere to go and the layout itself is
    // returned.
    ui::Layout* empty = ui::Layout::create();
    empty->setLayoutType(ui::Layout::Type::VERTICAL);
    empty->setFocused(true);
    EXPECT_EQ(empty->findNextFocusedWidget(Direction::DOWN, empty), empty);
    // Unfocused again so the layout does not stay flagged as focused after the test.
    empty->setFocused(false);
}

}  // namespace
}  // namespace reef
