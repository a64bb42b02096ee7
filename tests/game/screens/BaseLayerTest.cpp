// The base dialog layer: the tip text and its timeline, the dark box a screen may put it on, error
// texts cut at 64 units or their first NUL, the spinner's twelve frames, and the back key's quit
// dialog, one at a time, whose "确定" ends the director.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "2d/EventDispatcher.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/EventKeyboard.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"
#include "ScreensTestSupport.h"
#include "handle/BaseLayer.h"
#include "handle/PopupLayer.h"
#include "ui/Text.h"

namespace reef {
namespace {

using Code = EventTouch::EventCode;

// A screen with nothing of its own.
class PlainScreen : public CBaseLayer {
public:
    static PlainScreen* create()
    {
        auto* screen = new (std::nothrow) PlainScreen();
        if (screen != nullptr && screen->init()) {
            screen->autorelease();
            return screen;
        }
        delete screen;
        return nullptr;
    }
};

void pressBackKey()
{
    EventKeyboard event(EventKeyboard::KeyCode::KEY_BACK, false);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

int messageBoxes(Node* parent)
{
    int count = 0;
    for (Node* child : parent->getChildren()) {
        count += child->getName() == CBaseLayer::kMessageBoxName ? 1 : 0;
        count += messageBoxes(child);
    }
    return count;
}

class BaseLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::headlessDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_FALSE(screens_test::resourceRoot().empty()) << "the test pictures could not be made";
        design = std::make_unique<screens_test::GameDesignSize>();
        scene = Scene::create();
        screen = PlainScreen::create();
        ASSERT_NE(screen, nullptr);
        scene->addChild(screen);
        test::drawFrame(scene);
    }
    void TearDown() override { design.reset(); }

    ui::Text* tip() const { return dynamic_cast<ui::Text*>(screen->getChildByName(CBaseLayer::kTipName)); }
    Sprite* spinner() const { return dynamic_cast<Sprite*>(screen->getChildByName(CBaseLayer::kNetWaitingName)); }

    std::unique_ptr<screens_test::GameDesignSize> design;
    Scene* scene = nullptr;
    PlainScreen* screen = nullptr;
};

TEST_F(BaseLayerTest, ChildrenAfterInit)
{
    ASSERT_NE(tip(), nullptr);
    EXPECT_FALSE(tip()->isVisible());
    EXPECT_EQ(tip()->getLocalZOrder(), CBaseLayer::kTipZ);
    EXPECT_TRUE(tip()->getPosition().equals(Vec2(640, 360)));
    EXPECT_EQ(tip()->getFontSize(), 30);
    ASSERT_NE(spinner(), nullptr);
    EXPECT_FALSE(spinner()->isVisible());
    EXPECT_EQ(spinner()->getLocalZOrder(), CBaseLayer::kNetWaitingZ);

    screen->setNetWaiting(true);
    screen->refreshNetWaiting();
    EXPECT_TRUE(spinner()->isVisible());
    EXPECT_TRUE(screen->Callback());
    EXPECT_FALSE(screen->isNetWaiting());
    screen->refreshNetWaiting();
    EXPECT_FALSE(spinner()->isVisible());
}

TEST_F(BaseLayerTest, TheSpinnerShowsItsTwelveFramesInTurn)
{
    auto textureOf = [](int frame) {
        const std::string name = "vesk/ui/netdelay/netWaiting_" + std::to_string(frame) + ".start";
        return TextureCache::getInstance()->getTextureForKey(FileUtils::getInstance()->fullPathForFilename(name));
    };
    Sprite* sprite = spinner();
    sprite->stopAllActions();
    sprite->runAction(screen->createNetWaitingAnimation());
    screens_test::stepActions(0.05f);
    for (int frame = 1; frame <= 2 * CBaseLayer::kNetWaitingFrames; ++frame) {
        const int expected = (frame - 1) % CBaseLayer::kNetWaitingFrames + 1;
        ASSERT_NE(textureOf(expected), nullptr) << expected;
        EXPECT_EQ(sprite->getTexture(), textureOf(expected)) << "frame " << frame;
        EXPECT_TRUE(sprite->getTextureRect().equals(Rect(0, 0, 100, 100)));
        screens_test::stepActions(CBaseLayer::kNetWaitingFrameSeconds);
    }
}

TEST_F(BaseLayerTest, TheTipFadesInHoldsAndFadesOut)
{
    EXPECT_TRUE(screen->Error(u"连接服务器失败"));
    ASSERT_TRUE(tip()->isVisible());
    EXPECT_EQ(tip()->getString(), "连接服务器失败");
    struct Point {
        float after;  // seconds since the previous point
        int opacity;
    };
    // The fade in starts from the tip's current opacity: full for the first tip, which therefore
    // shows at once; the fade out ends at zero.
    screens_test::stepActions(0.0f);  // an action's first step applies its time 0
    const std::vector<Point> first = {{0.25f, 255}, {1.0f, 255}, {1.0f, 128}, {0.3f, 0}};
    for (const Point& p : first) {
        screens_test::stepActions(p.after);
        EXPECT_NEAR(tip()->getOpacity(), p.opacity, 3) << "after " << p.after;
    }
    EXPECT_TRUE(tip()->isVisible()) << "left visible with zero opacity";
    // A later tip fades in from there.
    screen->Error(u"again");
    screens_test::stepActions(0.0f);
    const std::vector<Point> again = {{0.25f, 128}, {0.25f, 255}, {1.5f, 255}, {0.25f, 128}, {0.25f, 0}};
    for (const Point& p : again) {
        screens_test::stepActions(p.after);
        EXPECT_NEAR(tip()->getOpacity(), p.opacity, 3) << "after " << p.after;
    }

    // A later failure shows its own text and ends the wait.
    screen->setNetWaiting(true);
    screen->Error(u"second");
    EXPECT_EQ(tip()->getString(), "second");
    EXPECT_FALSE(screen->isNetWaiting());
}

// The tip is white, and screens place it over their own white or light texts (the bank's tip over
// the bank's figure): its dark outline keeps it readable there. Drawn over a white ground, the
// tip's row holds dark pixels.
TEST_F(BaseLayerTest, TheTipReadsOverWhite)
{
    auto* white = LayerColor::createWithColor(Color4B(255, 255, 255, 255));
    ASSERT_NE(white, nullptr);
    screen->addChild(white, CBaseLayer::kTipZ - 1);
    screen->Error(u"银行没有响应,结果未知,请重新打开银行查看余额");
    screens_test::stepActions(0.0f);
    screens_test::stepActions(CBaseLayer::kTipFadeInSeconds + 0.1f);
    ASSERT_EQ(tip()->getOpacity(), 255);
    test::drawFrame();
    // The tip is centred at (640, 360) of the design, the window's middle row.
    int darkest = 255;
    for (int y = test::kWindowHeight / 2 - 1; y <= test::kWindowHeight / 2 + 1; ++y) {
        for (int x = test::kWindowWidth / 4; x < test::kWindowWidth * 3 / 4; ++x) {
            const Color4B c = test::pixel(x, y);
            darkest = std::min(darkest, (c.r + c.g + c.b) / 3);
        }
    }
    EXPECT_LT(darkest, 160) << "the tip's white text is lost on a white ground";
}

// A screen that draws its tip across light pictures of its own puts the tip on a dark box. Over a
// white ground, drawn one design point to a pixel: beside the text the ground shows through a plain
// tip and the box is there under a backed one; the text is drawn on the box, and the box fades out
// with it.
TEST_F(BaseLayerTest, ABackedTipStandsOnADarkBoxThatFadesWithIt)
{
    design.reset();
    auto* white = LayerColor::createWithColor(Color4B(255, 255, 255, 255));
    ASSERT_NE(white, nullptr);
    screen->addChild(white, CBaseLayer::kTipZ - 1);
    const Vec2 centre(test::kWindowWidth / 2, test::kWindowHeight / 2);
    screen->setErrorLabelPosition(centre);
    auto brightness = [](const Color4B& c) { return (c.r + c.g + c.b) / 3; };
    for (bool backed : {false, true}) {
        SCOPED_TRACE(backed ? "backed" : "plain");
        if (backed) {
            screen->backTip();
        }
        screen->Error(u"桌");
        screens_test::stepActions(0.0f);
        screens_test::stepActions(CBaseLayer::kTipFadeInSeconds + 0.1f);
        test::drawFrame();
        const Size text = tip()->getContentSize();
        ASSERT_GT(text.width, 20.0f);
        // Four points beyond the text's left and right edges, on its middle row.
        const int y = static_cast<int>(centre.y);
        const int beside[] = {static_cast<int>(centre.x - text.width / 2 - 4),
                              static_cast<int>(centre.x + text.width / 2 + 4)};
        for (int x : beside) {
            const Color4B c = test::pixel(x, y);
            if (backed) {
                EXPECT_LT(brightness(c), 80) << "no box beside the text at x " << x << ": "
                                             << ::testing::PrintToString(c);
            } else {
                EXPECT_EQ(brightness(c), 255) << "a box beside a plain tip at x " << x;
            }
        }
        int lightest = 0;
        for (int ty = y - static_cast<int>(text.height / 2); ty <= y + static_cast<int>(text.height / 2); ++ty) {
            for (int tx = beside[0] + 4; tx <= beside[1] - 4; ++tx) {
                lightest = std::max(lightest, brightness(test::pixel(tx, ty)));
            }
        }
        EXPECT_GT(lightest, 200) << "the text is not drawn";

        screens_test::stepActions(CBaseLayer::kTipHoldSeconds + CBaseLayer::kTipFadeOutSeconds + 0.1f);
        test::drawFrame();
        for (int x : beside) {
            EXPECT_EQ(brightness(test::pixel(x, y)), 255) << "the box stayed after the tip at x " << x;
        }
    }
}

TEST_F(BaseLayerTest, ErrorTextsEndAtSixtyFourUnitsOrTheirFirstNul)
{
    struct Case {
        std::u16string text;  // stored on the heap with its NUL: nothing past it may be read
        std::string shown;
    };
    const std::vector<Case> cases = {
        {std::u16string(70, u'a'), std::string(64, 'a')},
        {std::u16string(u"ab\0cd", 5), "ab"},
        {u"短", "短"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        auto heap = std::make_unique<char16_t[]>(c.text.size() + 1);
        std::copy(c.text.begin(), c.text.end(), heap.get());
        heap[c.text.size()] = u'\0';
        screen->Error(heap.get());
        EXPECT_EQ(tip()->getString(), c.shown);
    }
}

TEST_F(BaseLayerTest, TheBackKeyTogglesOneQuitDialog)
{
    pressBackKey();
    EXPECT_TRUE(screen->isQuitDialogOpen());
    Node* box = screen->getChildByName(CBaseLayer::kMessageBoxName);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getLocalZOrder(), CBaseLayer::kMessageBoxZ);
    pressBackKey();
    EXPECT_FALSE(screen->isQuitDialogOpen());
    EXPECT_EQ(messageBoxes(scene), 0);
    pressBackKey();
    EXPECT_EQ(messageBoxes(scene), 1) << "a fresh dialog";
    pressBackKey();

    // Two screens listening for the key: one press, one dialog; the next press closes it.
    PlainScreen* panel = PlainScreen::create();
    scene->addChild(panel);
    test::drawFrame();
    pressBackKey();
    EXPECT_EQ(messageBoxes(scene), 1);
    pressBackKey();
    EXPECT_EQ(messageBoxes(scene), 0);
    EXPECT_FALSE(screen->isQuitDialogOpen());
    EXPECT_FALSE(panel->isQuitDialogOpen());
}

TEST_F(BaseLayerTest, CancelOnlyClosesTheDialog)
{
    pressBackKey();
    test::drawFrame();
    screens_test::sendTouch(Code::BEGAN, 696.67f, 293.33f);
    screens_test::sendTouch(Code::ENDED, 696.67f, 293.33f);
    EXPECT_FALSE(screen->isQuitDialogOpen());
    EXPECT_EQ(messageBoxes(scene), 0);
    test::drawFrame();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
    pressBackKey();
    EXPECT_EQ(messageBoxes(scene), 1) << "the key opens a new one";
    pressBackKey();
}

TEST_F(BaseLayerTest, OkWithASingleSceneEndsTheDirector)
{
    Director* director = Director::getInstance();
    pressBackKey();
    test::drawFrame();
    screens_test::sendTouch(Code::BEGAN, 583.33f, 293.33f);
    screens_test::sendTouch(Code::ENDED, 583.33f, 293.33f);
    EXPECT_FALSE(screen->isQuitDialogOpen());
    EXPECT_EQ(messageBoxes(scene), 0);
    // The scene was popped; the director shuts itself down at its next pass.
    test::drawFrame();
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr) << "the ended director let its view go";
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    (void)director;
}

}  // namespace
}  // namespace reef
