// The editable label: typed text up to a newline, the delegate's vetoes (attaching, detaching, typing
// and drawing), whole-character backspace, the per-byte mask, and the placeholder and text colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/TextFieldTTF.h"
#include "base/IMEDispatcher.h"
#include "UiTestSupport.h"

namespace reef {
namespace {

const Color4B kPlaceHolderGrey(127, 127, 127, 255);
const Color4B kWhite(255, 255, 255, 255);

// Writes down every question and answers as told.
class RecordingFieldDelegate : public TextFieldDelegate {
public:
    // Each flag is the answer the matching callback gives: true vetoes attaching, detaching,
    // inserting or drawing, while takeNewline true lets the delegate keep a newline so the field
    // stays attached.
    bool refuseAttach = false;
    bool refuseDetach = false;
    bool refuseInsert = false;
    bool takeNewline = false;
    bool skipVisit = false;
    // One entry per callback in call order, with the inserted or deleted bytes appended, so tests
    // can check both what was asked and when.
    std::vector<std::string> trace;

    bool onTextFieldAttachWithIME(TextFieldTTF*) override
    {
        trace.push_back("attach");
        return refuseAttach;
    }
    bool onTextFieldDetachWithIME(TextFieldTTF*) override
    {
        trace.push_back("detach");
        return refuseDetach;
    }
    bool onVisit(TextFieldTTF*, Renderer*, const Mat4&, uint32_t) override
    {
        trace.push_back("visit");
        return skipVisit;
    }
    bool onTextFieldInsertText(TextFieldTTF*, const char* text, size_t len) override
    {
        const std::string inserted(text, len);
        trace.push_back("insert " + inserted);
        // A lone newline is judged by takeNewline and all other text by refuseInsert, so a case
        // can refuse ordinary text yet still let a newline detach the field.
        return inserted == "\n" ? takeNewline : refuseInsert;
    }
    bool onTextFieldDeleteBackward(TextFieldTTF*, const char* text, size_t len) override
    {
        trace.push_back("delete " + std::string(text, len));
        // Deletion is never vetoed; the trace only shows which bytes each backspace removed.
        return false;
    }
};

class TextFieldTTFTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::uiDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        field = TextFieldTTF::textFieldWithPlaceHolder("name", "DejaVu Sans", 12);
        ASSERT_NE(field, nullptr);
        // Most tests never add the field to a scene, so this reference keeps it alive until
        // TearDown releases it.
        field->retain();
        // Set before any attach so that the first attachWithIME is already asked of the delegate.
        field->setDelegate(&delegate);
    }
    void TearDown() override
    {
        if (field != nullptr) {
            // The field may still be attached after a test; detaching before the release leaves
            // the dispatcher without this field as its delegate.
            field->detachWithIME();
            field->release();
        }
    }
    // What the label part shows, and in which colour.
    std::string shown() const { return field->Label::getString(); }

    TextFieldTTF* field = nullptr;
    RecordingFieldDelegate delegate;
};

TEST_F(TextFieldTTFTest, TypedTextStopsAtANewlineThatDetachesUnlessTheDelegateTakesIt)
{
    struct Case {
        const char* name;
        std::string typed;
        bool refuseInsert;
        bool takeNewline;
        std::string text;
        std::vector<std::string> trace;
        bool attachedAfter;
    };
    const std::vector<Case> cases = {
        {"text, newline, text", "ab\ncd", false, false, "ab", {"insert ab", "insert \n", "detach"}, false},
        {"lone newline", "\n", false, false, "", {"insert \n", "detach"}, false},
        {"refused text suppresses the newline", "ab\ncd", true, false, "", {"insert ab"}, true},
        {"delegate takes the newline", "x\n", false, true, "x", {"insert x", "insert \n"}, true},
        {"no newline", "xyz", false, false, "xyz", {"insert xyz"}, true},
    };
    // Each case resets the text and reattaches, because an earlier case may have left the field
    // detached by a newline.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setString("");
        ASSERT_TRUE(field->attachWithIME());
        delegate.trace.clear();
        delegate.refuseInsert = c.refuseInsert;
        delegate.takeNewline = c.takeNewline;
        // The whole string arrives in one dispatch, so a newline in the middle also decides
        // whether "cd" is offered at all: for "ab\ncd" only "ab" is kept.
        IMEDispatcher::getInstance()->dispatchInsertText(c.typed.data(), c.typed.size());
        EXPECT_EQ(field->getString(), c.text);
        EXPECT_EQ(delegate.trace, c.trace);
        EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate() == field, c.attachedAfter);
    }
}

TEST_F(TextFieldTTFTest, TheDelegateMayRefuseAttachingAndDetaching)
{
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    struct Case {
        const char* name;
        bool refuseAttach;
        bool refuseDetach;
        bool attached;  // after attachWithIME
        bool detached;  // after a following detachWithIME
    };
    const std::vector<Case> cases = {
        {"both allowed", false, false, true, true},
        {"attach refused", true, false, false, false},
        {"detach refused", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.refuseAttach = c.refuseAttach;
        delegate.refuseDetach = c.refuseDetach;
        delegate.trace.clear();
        EXPECT_EQ(field->attachWithIME(), c.attached);
        EXPECT_EQ(ime->getAttachedDelegate() == field, c.attached);
        EXPECT_EQ(field->detachWithIME(), c.detached);
        EXPECT_EQ(ime->getAttachedDelegate() == field, c.attached && !c.detached);
        // Detaching is asked only of an attached field.
        const std::vector<std::string> asked =
            c.attached ? std::vector<std::string>{"attach", "detach"} : std::vector<std::string>{"attach"};
        EXPECT_EQ(delegate.trace, asked);
        // Clears the detach veto and detaches, so the next case starts from a detached field
        // whatever this case left.
        delegate.refuseDetach = false;
        field->detachWithIME();
    }
}

TEST_F(TextFieldTTFTest, TheDelegateMaySkipTheFieldsVisit)
{
    Scene* scene = Scene::create();
    field->setString("WWWW");
    field->setPosition(Vec2(48, 32));
    scene->addChild(field);
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "drawn");
        delegate.skipVisit = skip;
        delegate.trace.clear();
        test::drawFrame(scene);
        // The delegate is asked on both passes; only its answer decides whether the text reaches
        // the frame.
        EXPECT_EQ(delegate.trace, std::vector<std::string>{"visit"});
        int ink = 0;
        for (int y = 0; y < test::kWindowHeight; ++y) {
            for (int x = 0; x < test::kWindowWidth; ++x) {
                // Bright red is taken as the field's ink, so any such pixel means "WWWW" was
                // drawn.
                ink += test::pixel(x, y).r > 128 ? 1 : 0;
            }
        }
        EXPECT_EQ(ink > 0, !skip);
    }
    field->removeFromParent();
}

TEST_F(TextFieldTTFTest, TextIsCopiedByItsLengthNotReadUpToAZero)
{
    // Not zero-terminated: reading past the three bytes would overrun the buffer.
    const char bytes[3] = {'a', 'b', 'c'};
    field->insertText(bytes, sizeof(bytes));
    EXPECT_EQ(field->getString(), "abc");
    // Only the first two bytes, "de", are taken from the longer literal.
    field->insertText("de-not-this", 2);
    EXPECT_EQ(field->getString(), "abcde");
    EXPECT_EQ(field->getCharCount(), 5);
}

TEST_F(TextFieldTTFTest, BackspaceDeletesWholeCharactersAndEmptiesToThePlaceHolder)
{
    field->setTextColor(Color4B(0, 255, 0, 255));
    // kZhong is several bytes but one character, so the count is 2, not the byte length.
    field->setString("a" + test::kZhong);
    EXPECT_EQ(field->getCharCount(), 2);
    // The first backspace removes every byte of kZhong at once, which is why the trace shows it
    // whole.
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "a");
    EXPECT_EQ(field->getCharCount(), 1);
    EXPECT_EQ(shown(), "a");
    // With text still present the colour set for text stays in force.
    EXPECT_EQ(field->getTextColor(), Color4B(0, 255, 0, 255));
    field->deleteBackward();
    EXPECT_EQ(field->getContentText(), "");
    EXPECT_EQ(field->getCharCount(), 0);
    // Once empty, the label shows the placeholder "name" in the placeholder colour instead of the
    // text colour.
    EXPECT_EQ(shown(), "name");
    EXPECT_EQ(field->getTextColor(), kPlaceHolderGrey);
    field->deleteBackward();  // empty: the delegate is not asked
    EXPECT_EQ(delegate.trace, (std::vector<std::string>{"delete " + test::kZhong, "delete a"}));
}

TEST_F(TextFieldTTFTest, SecureEntryShowsOneBulletPerByteAndSwitchesAtOnce)
{
    const std::string bullet = TextFieldTTF::kBulletString;
    field->setSecureTextEntry(true);
    field->setString("ab");
    EXPECT_EQ(shown(), bullet + bullet);
    field->setString(test::kZhong);
    // The mask is per byte: kZhong is one character yet yields three bullets.
    EXPECT_EQ(shown(), bullet + bullet + bullet);
    EXPECT_EQ(field->getContentText(), test::kZhong);
    // Turning the mask off shows the stored text at once, without further input.
    field->setSecureTextEntry(false);
    EXPECT_EQ(shown(), test::kZhong);
}

TEST_F(TextFieldTTFTest, ColoursApplyOnlyToWhatIsShown)
{
    // Holding text: a new placeholder colour waits until the field is empty.
    field->setString("x");
    field->setColorSpaceHolder(Color3B(10, 20, 30));
    // Setting a placeholder colour while text is held leaves the shown colour at the default
    // white.
    EXPECT_EQ(field->getTextColor(), kWhite);
    field->setString("");
    EXPECT_EQ(field->getTextColor(), Color4B(10, 20, 30, 255));
    // Empty: a new text colour waits until text arrives.
    field->setTextColor(Color4B(200, 0, 0, 255));
    // Likewise, a new text colour set while empty waits; the placeholder colour is still the one
    // shown.
    EXPECT_EQ(field->getTextColor(), Color4B(10, 20, 30, 255));
    field->setString("y");
    EXPECT_EQ(field->getTextColor(), Color4B(200, 0, 0, 255));
    // The stored placeholder colour survives the switch to text, so it returns whenever the field
    // empties again.
    EXPECT_EQ(field->getColorSpaceHolder(), Color4B(10, 20, 30, 255));
}

}  // namespace
}  // namespace reef
