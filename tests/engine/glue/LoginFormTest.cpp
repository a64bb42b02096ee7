// A login-shaped form (an account field limited to 16 characters, a masked password field, a button and
// a check box) driven through the desktop's input translator as a user would: clicks, typing, Backspace,
// a paste and Return, with the keyboard's notifications and the fields' events in their order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/IMEDelegate.h"
#include "base/IMEDispatcher.h"
#include "GlueTestSupport.h"
#include "director/DisplayLinkDirector.h"
#include "platform/Image.h"
#include "platform/linux/InputTranslator.h"
#include "renderer/TextureCache.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/TextField.h"
#include "ui/UITextFieldTTF.h"

namespace reef {
namespace {

const std::string kZhong = "\xE4\xB8\xAD";  // U+4E2D
const std::string kWen = "\xE6\x96\x87";    // U+6587
constexpr int kAccountLimit = 16;

// Hears the keyboard notifications that reach every input-method delegate.
class KeyboardWatcher : public IMEDelegate {
public:
    std::vector<std::string>* trace = nullptr;

protected:
    void keyboardWillShow(IMEKeyboardNotificationInfo&) override { trace->push_back("keyboard willShow"); }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { trace->push_back("keyboard didShow"); }
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override { trace->push_back("keyboard willHide"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { trace->push_back("keyboard didHide"); }
};

// A plain grey square image, registered with the texture cache under a name.
std::string squareImage()
{
    const std::string name = "login-form-square.png";
    constexpr int kSide = 16;
    std::vector<uint8_t> pixels(kSide * kSide * 4, 160);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kSide, kSide, 8, false);
    TextureCache::getInstance()->addImageWithKey(image, name);
    image->release();
    return name;
}

class LoginFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EAGLView* eaglView = test::sharedEAGLView();
        ASSERT_NE(eaglView, nullptr);
        _glView = GLViewImpl::createWithEAGLView(eaglView);
        Director::getInstance()->setOpenGLView(_glView);
        // 1280x720 design on the 640x360 view: a view point is two design points.
        _glView->setDesignResolutionSize(1280.0f, 720.0f, ResolutionPolicy::STRETCH);
        InputTranslator::pumpEvents();  // drop anything earlier tests left queued
        watcher.trace = &trace;
    }
    void TearDown() override
    {
        IMEDispatcher::getInstance()->detachDelegateWithIME(IMEDispatcher::getInstance()->getAttachedDelegate());
        _glView->setIMEKeyboardState(false);
    }

    void frame() { static_cast<DisplayLinkDirector*>(Director::getInstance())->mainLoop(); }
    // A mouse click at a design point (origin bottom left), delivered by the translator.
    void click(const Vec2& design)
    {
        const float x = design.x / 2.0f;
        const float y = (720.0f - design.y) / 2.0f;
        InputTranslator::postMouseButton(x, y, true);
        InputTranslator::postMouseButton(x, y, false);
        InputTranslator::pumpEvents();
    }
    void key(InputTranslator::Key which)
    {
        InputTranslator::postKey(which, true);
        InputTranslator::postKey(which, false);
    }
    // Everything recorded since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(trace);
        return taken;
    }

    GLView* _glView = nullptr;
    std::vector<std::string> trace;
    KeyboardWatcher watcher;
};

TEST_F(LoginFormTest, TypingPastingAndReturnReachTheFieldsInOrder)
{
    const Vec2 accountAt(640, 500);
    const Vec2 passwordAt(640, 400);
    const Vec2 buttonAt(500, 250);
    const Vec2 checkAt(900, 250);

    Scene* scene = Scene::create();
    auto addField = [&](const std::string& name, const Vec2& at) {
        ui::TextField* field = ui::TextField::create(name, "Thonburi", 30);
        field->ignoreContentAdaptWithSize(false);
        field->setContentSize(Size(400, 60));
        field->setPosition(at);
        field->addEventListener([this, name](Ref*, ui::TextField::EventType type) {
            trace.push_back(name + " event " + std::to_string(static_cast<int>(type)));
        });
        scene->addChild(field);
        return field;
    };
    ui::TextField* account = addField("account", accountAt);
    account->setMaxLengthEnabled(true);
    account->setMaxLength(kAccountLimit);
    ui::TextField* password = addField("password", passwordAt);
    password->setPasswordEnabled(true);
    password->setPasswordStyleText("*");

    const std::string image = squareImage();
    ui::Button* login = ui::Button::create(image);
    login->ignoreContentAdaptWithSize(false);
    login->setContentSize(Size(200, 80));
    login->setTitleText("Login");
    login->setPosition(buttonAt);
    login->addClickEventListener([this](Ref*) { trace.push_back("login clicked"); });
    scene->addChild(login);
    ui::CheckBox* remember = ui::CheckBox::create(image, "", image, "", "");
    remember->ignoreContentAdaptWithSize(false);
    remember->setContentSize(Size(60, 60));
    remember->setPosition(checkAt);
    scene->addChild(remember);

    Director* director = Director::getInstance();
    if (director->getRunningScene() == nullptr) {
        director->runWithScene(scene);
    } else {
        director->replaceScene(scene);
    }
    frame();
    ASSERT_EQ(director->getRunningScene(), scene);
    take();

    // A click on the account field attaches it and opens the keyboard; the event follows next frame.
    click(accountAt);
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), account->getTextFieldRenderer());
    EXPECT_EQ(take(), (std::vector<std::string>{"keyboard willShow", "keyboard didShow"}));
    frame();
    EXPECT_EQ(take(), std::vector<std::string>{"account event 0"});

    // Typing (also Chinese) and Backspace, as one frame's worth of input.
    InputTranslator::postText("player");
    InputTranslator::postText(kZhong + kWen);
    key(InputTranslator::Key::BACKSPACE);
    InputTranslator::pumpEvents();
    EXPECT_EQ(account->getString(), "player" + kZhong);
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"account event 2", "account event 3"}));

    // A paste: the clipboard's first line, cut at the limit of 16 characters.
    ASSERT_TRUE(InputTranslator::setClipboardText("0123456789abcdef\nsecond line"));
    key(InputTranslator::Key::PASTE);
    InputTranslator::pumpEvents();
    EXPECT_EQ(account->getString(), "player" + kZhong + "012345678");
    frame();
    EXPECT_EQ(take(), std::vector<std::string>{"account event 2"});
    // Full: further typing inserts nothing and raises no event.
    InputTranslator::postText("z");
    InputTranslator::pumpEvents();
    frame();
    EXPECT_TRUE(take().empty());

    // Return closes the keyboard.
    key(InputTranslator::Key::RETURN);
    InputTranslator::pumpEvents();
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr);
    EXPECT_EQ(take(), (std::vector<std::string>{"keyboard willHide", "keyboard didHide"}));
    frame();
    EXPECT_EQ(take(), std::vector<std::string>{"account event 1"});

    // The password field shows the mask and keeps the real text.
    click(passwordAt);
    InputTranslator::postText("secret");
    InputTranslator::pumpEvents();
    EXPECT_EQ(password->getString(), "secret");
    EXPECT_EQ(password->getTextFieldRenderer()->Label::getString(), "******");
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"keyboard willShow", "keyboard didShow", "password event 0",
                                                "password event 2"}));
    key(InputTranslator::Key::RETURN);
    InputTranslator::pumpEvents();
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"keyboard willHide", "keyboard didHide", "password event 1"}));

    // The button and the check box take their clicks; the fields stay closed.
    click(buttonAt);
    click(checkAt);
    frame();
    EXPECT_EQ(take(), std::vector<std::string>{"login clicked"});
    EXPECT_TRUE(remember->isSelected());
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr);
    EXPECT_EQ(account->getString(), "player" + kZhong + "012345678");
}

}  // namespace
}  // namespace reef

// Fontconfig keeps its font lists and caches for the life of the process (they are freed only by a
// library shutdown that nothing calls while Pango may still use them); they are not the engine's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
