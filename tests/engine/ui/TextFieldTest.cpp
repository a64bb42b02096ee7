// The text-field widget on its editable label: the character limit counted in UTF-8 characters and
// cut on character boundaries, the password mask, and the events that follow one frame later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/IMEDispatcher.h"
#include "ui/TextField.h"
#include "ui/UITextFieldTTF.h"
#include "UiTestSupport.h"

namespace reef {
namespace {

using Code = EventTouch::EventCode;

const std::string kWen = "\xE6\x96\x87";    // U+6587
const std::string kZi = "\xE5\xAD\x97";     // U+5B57

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::uiDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        scene = Scene::create();
        field = ui::TextField::create("account", "DejaVu Sans", 12);
        ASSERT_NE(field, nullptr);
        field->addEventListener(
            [this](Ref*, ui::TextField::EventType type) { events.push_back(static_cast<int>(type)); });
        scene->addChild(field);
        test::drawFrame(scene);  // entered: the label is its own delegate now
        events.clear();
    }
    void TearDown() override
    {
        if (field != nullptr) {
            field->detachFromIME();
            test::drawFrame();
        }
    }

    ui::UITextFieldTTF* renderer() const { return field->getTextFieldRenderer(); }
    std::string shown() const { return renderer()->Label::getString(); }
    void type(const std::string& text) { IMEDispatcher::getInstance()->dispatchInsertText(text.data(), text.size()); }
    // The events of the next frame.
    std::vector<int> nextFrameEvents()
    {
        events.clear();
        test::drawFrame();
        return events;
    }

    Scene* scene = nullptr;
    ui::TextField* field = nullptr;
    std::vector<int> events;
};

TEST_F(TextFieldTest, TheLimitCountsCharactersAndCutsOnCharacterBoundaries)
{
    struct Case {
        const char* name;
        int limit;
        std::string present;
        std::string typed;
        std::string text;
        std::vector<int> events;
    };
    const std::vector<Case> cases = {
        {"paste cut to the one free place", 16, "abcdefghijklmno", "abc", "abcdefghijklmnoa", {2}},
        {"full: nothing inserted, no event", 16, "abcdefghijklmnop", "x", "abcdefghijklmnop", {}},
        {"four Chinese characters fit a limit of four", 4, "", test::kZhong + kWen + kZi + test::kZhong,
         test::kZhong + kWen + kZi + test::kZhong, {2}},
        {"a cut keeps whole three-byte characters", 4, "ab", test::kZhong + kWen + kZi, "ab" + test::kZhong + kWen, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setMaxLengthEnabled(false);
        field->setString(c.present);
        field->setMaxLengthEnabled(true);
        field->setMaxLength(c.limit);
        ASSERT_TRUE(renderer()->attachWithIME());
        nextFrameEvents();
        type(c.typed);
        EXPECT_EQ(field->getString(), c.text);
        EXPECT_EQ(nextFrameEvents(), c.events);
    }
}

TEST_F(TextFieldTest, PasswordModeShowsTheStyleCharacterPerCharacter)
{
    field->setPasswordEnabled(true);
    field->setPasswordStyleText("*");
    ASSERT_TRUE(renderer()->attachWithIME());
    type("abc");
    EXPECT_EQ(shown(), "***");
    EXPECT_EQ(field->getString(), "abc");
    IMEDispatcher::getInstance()->dispatchDeleteBackward();
    EXPECT_EQ(shown(), "**");
    EXPECT_EQ(field->getString(), "ab");

    // Only one visible ASCII character is a style; the widget keeps whatever it was given.
    for (const char* refused : {"ab", "", " ", "\x7f"}) {
        field->setPasswordStyleText(refused);
        EXPECT_EQ(renderer()->getPasswordStyleText(), "*");
        EXPECT_STREQ(field->getPasswordStyleText(), refused);
    }
    field->setPasswordStyleText("#");
    EXPECT_EQ(shown(), "##");
}

TEST_F(TextFieldTest, SwitchingTheMaskOnHidesTextAlreadyThereAtOnce)
{
    field->setString("remembered");
    EXPECT_EQ(shown(), "remembered");
    field->setPasswordEnabled(true);
    EXPECT_EQ(shown(), "**********");  // before any further typing or frame
    EXPECT_EQ(field->getString(), "remembered");
    field->setPasswordEnabled(false);
    EXPECT_EQ(shown(), "remembered");
}

TEST_F(TextFieldTest, SettingAPasswordDropsLineBreaksAndKeepsTheKeyboard)
{
    field->setPasswordEnabled(true);
    ASSERT_TRUE(renderer()->attachWithIME());
    nextFrameEvents();
    field->setString("pa\nss\n");
    EXPECT_EQ(field->getString(), "pass");
    EXPECT_EQ(shown(), "****");
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), renderer());
    EXPECT_EQ(nextFrameEvents(), std::vector<int>{2}) << "an insert event, no detach";

    // A plain field takes the text as it is and raises no event.
    field->setPasswordEnabled(false);
    field->setString("plain");
    EXPECT_EQ(nextFrameEvents(), std::vector<int>{});
}

TEST_F(TextFieldTest, KeyboardTextIsTakenByItsLengthAndNeverLogged)
{
    // Not zero-terminated: reading up to a zero would run past the three bytes.
    const char bytes[3] = {'x', 'y', 'z'};
    ASSERT_TRUE(renderer()->attachWithIME());
    renderer()->insertText(bytes, sizeof(bytes));
    EXPECT_EQ(field->getString(), "xyz");

    // Text no installed font can draw makes the text renderer complain; the complaint must not carry
    // what was typed, in clear or masked.
    const std::string secret = "s3cr" "\xF4\x8F\xBF\xBD";  // ends in a private-use character
    for (bool masked : {false, true}) {
        field->setString("");
        field->setPasswordEnabled(masked);
        testing::internal::CaptureStdout();
        type(secret);
        test::drawFrame();
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_EQ(logged.find("s3cr"), std::string::npos) << logged;
    }
}

TEST_F(TextFieldTest, KeyboardStepsBecomeEventsInTheNextFrameInAFixedOrder)
{
    field->setPosition(Vec2(48, 32));
    test::drawFrame();
    // A touch on the field opens the keyboard; one elsewhere closes it.
    test::sendTouch(Code::BEGAN, 48, 32);
    test::sendTouch(Code::ENDED, 48, 32);
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), renderer());
    EXPECT_EQ(nextFrameEvents(), std::vector<int>{0});

    type("hi");
    IMEDispatcher::getInstance()->dispatchDeleteBackward();
    EXPECT_EQ(nextFrameEvents(), (std::vector<int>{2, 3}));

    // A newline closes the keyboard: a detach event and no insert event.
    type("\n");
    EXPECT_EQ(field->getString(), "h");
    EXPECT_EQ(nextFrameEvents(), std::vector<int>{1});

    // Attached and detached within one frame: detach is reported first.
    ASSERT_TRUE(renderer()->attachWithIME());
    field->detachFromIME();
    EXPECT_EQ(nextFrameEvents(), (std::vector<int>{1, 0}));

    test::sendTouch(Code::BEGAN, 48, 32);
    test::sendTouch(Code::ENDED, 48, 32);
    test::sendTouch(Code::BEGAN, 2, 2);
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr);
    test::sendTouch(Code::ENDED, 2, 2);
}

TEST_F(TextFieldTest, ACallbackMayRemoveTheFieldWhileItsEventsAreReported)
{
    ASSERT_TRUE(renderer()->attachWithIME());
    type("x");
    field->detachFromIME();
    int seen = 0;
    ui::TextField* doomed = field;
    field = nullptr;  // nothing is left to tear down
    doomed->addEventListener([doomed, &seen](Ref*, ui::TextField::EventType) {
        ++seen;
        doomed->removeFromParent();
    });
    test::drawFrame();
    EXPECT_EQ(seen, 3) << "detach, attach and insert all reported";
}

}  // namespace
}  // namespace reef
