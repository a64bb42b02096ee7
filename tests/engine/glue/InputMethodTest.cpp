// The input-method dispatcher, and the platform view feeding it from desktop input and the keyboard
// stand-in's notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/EventDispatcher.h"
#include "GlueTestSupport.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "base/IMEDelegate.h"
#include "base/IMEDispatcher.h"
#include "platform/linux/InputTranslator.h"

namespace reef {
namespace {

// A delegate that says yes or no as told and writes down everything it is told.
class RecordingDelegate : public IMEDelegate {
public:
    // The name prefixes each trace entry. Without a trace vector, notifications are not recorded,
    // but text, backspaces and shows still are.
    explicit RecordingDelegate(const std::string& name, std::vector<std::string>* trace = nullptr)
        : _name(name), _trace(trace)
    {
    }

    // Read by canAttachWithIME and canDetachWithIME. Tests flip these flags to make the dispatcher
    // refuse a switch.
    bool allowAttach = true;
    bool allowDetach = true;
    std::string text;
    int backspaces = 0;
    // Holds copies of each will-show info, so the frames can be checked after the notification
    // returns.
    std::vector<IMEKeyboardNotificationInfo> shows;

protected:
    bool canAttachWithIME() override { return allowAttach; }
    bool canDetachWithIME() override { return allowDetach; }
    void didAttachWithIME() override
    {
        note("attach");
        // Inside the notification this delegate is already the attached one.
        EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), this);
    }
    // By the time detach is announced, the dispatcher has already cleared its attached delegate.
    void didDetachWithIME() override
    {
        note("detach");
        EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr);
    }
    // Appends exactly len bytes, so multi-byte UTF-8 and text with no terminator arrive intact.
    void insertText(const char* bytes, size_t len) override { text.append(bytes, len); }
    void deleteBackward() override { ++backspaces; }
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override
    {
        note("willShow");
        shows.push_back(info);
    }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { note("didShow"); }
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override { note("willHide"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { note("didHide"); }

private:
    // Delegates share one trace, so the comparisons check the relative order of notifications
    // across delegates.
    void note(const std::string& what)
    {
        if (_trace) {
            _trace->push_back(_name + ":" + what);
        }
    }
    std::string _name;
    std::vector<std::string>* _trace;
};

// When b attaches, the current delegate is asked whether it may detach. If it refuses, the attach
// fails and nobody is notified. Attaching the already attached delegate again still runs a detach
// and then an attach.
TEST(IMEDispatcherTest, AttachAndDetachFollowTheTwoQuestions)
{
    IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
    std::vector<std::string> trace;
    RecordingDelegate a("a", &trace);
    RecordingDelegate b("b", &trace);

    // A null delegate is rejected outright.
    EXPECT_FALSE(dispatcher->attachDelegateWithIME(nullptr));
    EXPECT_FALSE(b.detachWithIME());  // not attached: nothing asked

    EXPECT_TRUE(a.attachWithIME());
    EXPECT_TRUE(a.attachWithIME());  // again: a is told detach, then attach
    EXPECT_EQ(trace, (std::vector<std::string>{"a:attach", "a:detach", "a:attach"}));

    trace.clear();
    // a refuses to let go, so b's attach fails, no one hears anything and a stays attached.
    a.allowDetach = false;
    EXPECT_FALSE(b.attachWithIME());
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(dispatcher->getAttachedDelegate(), &a);

    a.allowDetach = true;
    // On a switch, the old delegate is detached and notified before the new one is attached.
    EXPECT_TRUE(b.attachWithIME());
    EXPECT_EQ(trace, (std::vector<std::string>{"a:detach", "b:attach"}));

    // Text and backspaces reach only the attached delegate; empty or null text reaches nobody.
    dispatcher->dispatchInsertText("hi", 2);
    dispatcher->dispatchInsertText("", 0);
    dispatcher->dispatchInsertText(nullptr, 3);
    // The backspace goes only to b, and a keeps its empty text.
    dispatcher->dispatchDeleteBackward();
    EXPECT_EQ(b.text, "hi");
    EXPECT_EQ(b.backspaces, 1);
    EXPECT_EQ(a.text, "");

    trace.clear();
    // A permitted detach returns true and notifies. Afterwards text has no receiver and is
    // dropped.
    EXPECT_TRUE(b.detachWithIME());
    EXPECT_EQ(trace, std::vector<std::string>{"b:detach"});
    dispatcher->dispatchInsertText("x", 1);
    EXPECT_EQ(b.text, "hi");
}

// A delegate destroyed while attached leaves the dispatcher without a didDetachWithIME call, and
// its address is refused afterwards.
TEST(IMEDispatcherTest, DestroyedDelegateLeavesSilentlyAndCannotAttach)
{
    IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
    std::vector<std::string> trace;
    IMEDelegate* gone = nullptr;
    {
        RecordingDelegate doomed("doomed", &trace);
        ASSERT_TRUE(doomed.attachWithIME());
        gone = &doomed;
    }
    EXPECT_EQ(dispatcher->getAttachedDelegate(), nullptr);
    EXPECT_EQ(trace, std::vector<std::string>{"doomed:attach"});  // no detach notification
    // gone now points at a destroyed object. It is only passed as a pointer, and the dispatcher
    // turns it down.
    EXPECT_FALSE(dispatcher->attachDelegateWithIME(gone));
}

// The platform view attached to the director, with its keyboard and input stand-ins.
class PlatformViewInputTest : public ::testing::Test {
protected:
    // Each test wraps the shared platform view in a new GL view on the director, so the design
    // scale starts the same every time.
    void SetUp() override
    {
        _eaglView = test::sharedEAGLView();
        ASSERT_NE(_eaglView, nullptr);
        _glView = GLViewImpl::createWithEAGLView(_eaglView);
        Director::getInstance()->setOpenGLView(_glView);
        // 1280x720 design on the 640x360 view: half a pixel per design point.
        _glView->setDesignResolutionSize(1280.0f, 720.0f, ResolutionPolicy::STRETCH);
        InputTranslator::pumpEvents();  // drop anything earlier tests left queued
    }

    // Closes the keyboard so an open keyboard is not carried over into the next test on the shared
    // view.
    void TearDown() override { _glView->setIMEKeyboardState(false); }

    EAGLView* _eaglView = nullptr;
    GLView* _glView = nullptr;
};

// A keyboard transition notifies every live delegate, not just the attached one. All
// will-notifications come before all did-notifications.
TEST_F(PlatformViewInputTest, KeyboardNotificationsReachEveryDelegateNewestFirstInDesignPoints)
{
    std::vector<std::string> trace;
    RecordingDelegate older("older", &trace);
    // newer is constructed second and is told first.
    RecordingDelegate newer("newer", &trace);
    ASSERT_TRUE(older.attachWithIME());
    trace.clear();

    _glView->setIMEKeyboardState(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"newer:willShow", "older:willShow", "newer:didShow",
                                                "older:didShow"}));
    EXPECT_TRUE(_eaglView->isKeyboardShown());
    ASSERT_NE(_eaglView->keyboardShowNotification(), nullptr);

    // The keyboard slides up from below the view: 216 points high on a 360-point view, which is 432
    // design points; in GL orientation it ends at the bottom.
    ASSERT_EQ(newer.shows.size(), 1u);
    const IMEKeyboardNotificationInfo& info = newer.shows[0];
    // The width is 640 view points times 2, giving 1280. The keyboard begins one full height below
    // the origin and ends at y = 0.
    EXPECT_TRUE(info.begin.equals(Rect(0.0f, -432.0f, 1280.0f, 432.0f)));
    EXPECT_TRUE(info.end.equals(Rect(0.0f, 0.0f, 1280.0f, 432.0f)));
    EXPECT_FLOAT_EQ(info.duration, 0.25f);

    trace.clear();
    _glView->setIMEKeyboardState(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"newer:willHide", "older:willHide", "newer:didHide",
                                                "older:didHide"}));
    EXPECT_FALSE(_eaglView->isKeyboardShown());
    // Hiding the keyboard resets the caret rect to the empty rect.
    EXPECT_TRUE(_eaglView->caretRect().equals(Rect()));
}

// Desktop input waits in the translator's queue until pumpEvents, then goes only to the attached
// delegate.
TEST_F(PlatformViewInputTest, DesktopTypingReachesTheAttachedDelegate)
{
    RecordingDelegate field("field");
    RecordingDelegate other("other");
    ASSERT_TRUE(field.attachWithIME());
    _glView->setIMEKeyboardState(true);

    ASSERT_TRUE(InputTranslator::postText("a"));
    ASSERT_TRUE(InputTranslator::postText("\xE4\xBD\xA0"));  // one Chinese character, three bytes
    // Per the expected text, Backspace becomes deleteBackward and Return becomes an inserted
    // newline.
    ASSERT_TRUE(InputTranslator::postKey(InputTranslator::Key::BACKSPACE, true));
    ASSERT_TRUE(InputTranslator::postKey(InputTranslator::Key::RETURN, true));
    InputTranslator::pumpEvents();
    EXPECT_EQ(field.text, "a\xE4\xBD\xA0\n");
    EXPECT_EQ(field.backspaces, 1);
    EXPECT_EQ(other.text, "");

    // Composed text goes out only when committed; any insert or delete drops it first.
    _eaglView->setMarkedText("ni");
    // Marked text stays in the view and is not inserted yet.
    EXPECT_EQ(field.text, "a\xE4\xBD\xA0\n");
    _eaglView->unmarkText();
    EXPECT_EQ(field.text, "a\xE4\xBD\xA0\nni");
    _eaglView->setMarkedText("zz");
    _eaglView->deleteBackward();
    _eaglView->unmarkText();
    // The pending "zz" was dropped by the delete, so unmarkText has nothing to commit.
    EXPECT_EQ(field.text, "a\xE4\xBD\xA0\nni");

    // With the keyboard closed the desktop delivers no text.
    _glView->setIMEKeyboardState(false);
    // The return value is ignored, since this step checks only that nothing arrives.
    InputTranslator::postText("b");
    InputTranslator::pumpEvents();
    EXPECT_EQ(field.text, "a\xE4\xBD\xA0\nni");
}

// Escape is posted as a press and a release, and both arrive on keyboard listeners with the same
// code.
TEST_F(PlatformViewInputTest, EscapeIsTheBackKey)
{
    std::vector<std::pair<int, bool>> keys;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&keys](EventKeyboard::KeyCode code, Event*) {
        keys.emplace_back(static_cast<int>(code), true);
    };
    listener->onKeyReleased = [&keys](EventKeyboard::KeyCode code, Event*) {
        keys.emplace_back(static_cast<int>(code), false);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    InputTranslator::postKey(InputTranslator::Key::ESCAPE, true);
    InputTranslator::postKey(InputTranslator::Key::ESCAPE, false);
    InputTranslator::pumpEvents();
    EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{6, true}, {6, false}}));
    // The listener's lambdas capture the local keys vector by reference, so the listener must go
    // before the vector does.
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

// Mouse and finger positions are converted to design points, two per view point, with one touch
// per mouse press.
TEST_F(PlatformViewInputTest, MouseIsOneTouchAndFingersKeepTheirIds)
{
    std::vector<std::pair<EventTouch::EventCode, Vec2>> seen;
    auto* listener = EventListenerTouchAllAtOnce::create();
    auto record = [&seen](EventTouch::EventCode code) {
        return [&seen, code](const std::vector<Touch*>& touches, Event*) {
            for (Touch* touch : touches) {
                seen.emplace_back(code, touch->getLocationInView());
            }
        };
    };
    listener->onTouchesBegan = record(EventTouch::EventCode::BEGAN);
    listener->onTouchesMoved = record(EventTouch::EventCode::MOVED);
    listener->onTouchesEnded = record(EventTouch::EventCode::ENDED);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);

    InputTranslator::postMouseMotion(5.0f, 5.0f);  // not pressed: no touch
    InputTranslator::postMouseButton(100.0f, 50.0f, true);
    InputTranslator::postMouseMotion(110.0f, 60.0f);
    // The release position is reported too: view point (120, 70) becomes design point (240, 140).
    InputTranslator::postMouseButton(120.0f, 70.0f, false);
    InputTranslator::pumpEvents();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, EventTouch::EventCode::BEGAN);
    // View point (100, 50) times 2 gives design point (200, 100).
    EXPECT_TRUE(seen[0].second.equals(Vec2(200.0f, 100.0f)));
    EXPECT_EQ(seen[1].first, EventTouch::EventCode::MOVED);
    EXPECT_TRUE(seen[1].second.equals(Vec2(220.0f, 120.0f)));
    EXPECT_EQ(seen[2].first, EventTouch::EventCode::ENDED);
    EXPECT_TRUE(seen[2].second.equals(Vec2(240.0f, 140.0f)));

    // A finger at the middle of the window.
    seen.clear();
    // Finger coordinates are fractions of the window, so 0.5 gives 640 by 360 on the 1280 by 720
    // design.
    InputTranslator::postFinger(42, 0.5f, 0.5f, InputTranslator::Phase::DOWN);
    InputTranslator::postFinger(42, 0.5f, 0.5f, InputTranslator::Phase::UP);
    InputTranslator::pumpEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].second.equals(Vec2(640.0f, 360.0f)));
    // Removed here because the lambdas reference the local seen vector.
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

// Twelve touches arrive in one call, but only kMaxTouchesPerCallback of them reach the listener.
TEST_F(PlatformViewInputTest, OneCallbackCarriesAtMostTenTouches)
{
    int began = 0;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&began](const std::vector<Touch*>& touches, Event*) {
        began += static_cast<int>(touches.size());
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    std::vector<PlatformTouch> touches;
    for (int i = 0; i < 12; ++i) {
        touches.push_back(PlatformTouch{1000 + i, static_cast<float>(i), 0.0f});
    }
    _eaglView->touchesBegan(touches.data(), static_cast<int>(touches.size()));
    EXPECT_EQ(began, EAGLView::kMaxTouchesPerCallback);
    // Cancels all twelve touches so none stays live on the shared view for later tests.
    _eaglView->touchesCancelled(touches.data(), static_cast<int>(touches.size()));
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

// With multiple touch off, only the touch that went down while none was active is forwarded.
// Others are ignored, even when batched together with it.
TEST_F(PlatformViewInputTest, WithMultipleTouchOffOnlyTheFirstTouchReachesTheGame)
{
    std::vector<std::string> seen;
    auto* listener = EventListenerTouchAllAtOnce::create();
    auto record = [&seen](const char* phase) {
        return [&seen, phase](const std::vector<Touch*>& touches, Event*) {
            for (Touch* touch : touches) {
                seen.push_back(std::string(phase) + " " + std::to_string(static_cast<int>(touch->getLocationInView().x)));
            }
        };
    };
    listener->onTouchesBegan = record("began");
    listener->onTouchesMoved = record("moved");
    listener->onTouchesEnded = record("ended");
    listener->onTouchesCancelled = record("cancelled");
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    _eaglView->setMultipleTouchEnabled(false);
    // Touch identity 1 at x 10, identity 2 at x 20 (view points; design points are twice as far).
    const PlatformTouch first{1, 10.0f, 5.0f};
    const PlatformTouch second{2, 20.0f, 5.0f};
    // second is listed first, so the view has to pick the touch by identity, not by its place in
    // the array.
    const PlatformTouch both[] = {second, first};
    _eaglView->touchesBegan(&first, 1);
    _eaglView->touchesBegan(&second, 1);
    _eaglView->touchesMoved(both, 2);
    _eaglView->touchesEnded(&second, 1);
    _eaglView->touchesEnded(&first, 1);
    // Once the first has ended, the next touch down is the one that counts.
    _eaglView->touchesBegan(&second, 1);
    _eaglView->touchesCancelled(&second, 1);
    _eaglView->setMultipleTouchEnabled(true);
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    // first's x of 10 view points is 20 design points, and second's 20 view points is 40.
    EXPECT_EQ(seen, (std::vector<std::string>{"began 20", "moved 20", "ended 20", "began 40", "cancelled 40"}));
}

}  // namespace
}  // namespace reef
