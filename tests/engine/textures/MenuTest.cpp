// Menus of image items driven by touches sent through the director's dispatcher: selection shown
// on screen, activation on lift, dragging between items, refusals, and the item's hold on its target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "TexturesTestSupport.h"
#include "director/Director.h"

namespace reef {
namespace {

using Code = EventTouch::EventCode;

// A target whose handler counts its calls and notes when it is destroyed.
class Counter : public Node {
public:
    static Counter* create(int* destroyed)
    {
        auto* c = new Counter(destroyed);
        c->init();
        c->autorelease();
        return c;
    }
    ~Counter() override { ++*_destroyed; }
    void onTap(Ref* /*sender*/) { ++taps; }
    int taps = 0;

private:
    explicit Counter(int* destroyed) : _destroyed(destroyed) {}
    int* _destroyed;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::texturesDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_FALSE(test::fixturesDir().empty());
        scene = Scene::create();
    }

    // A 16 x 16 item (red, blue when selected) centred at (x, y) in window points.
    MenuItemImage* item(float x, float y, std::vector<std::string>* log, const std::string& name,
                        const std::string& disabled = "")
    {
        MenuItemImage* made = MenuItemImage::create(test::fixture("red.png"), test::fixture("blue.png"),
                                                    disabled.empty() ? "" : test::fixture(disabled),
                                                    [log, name](Ref*) { log->push_back(name); });
        // The menu's origin is the window centre.
        made->setPosition(Vec2(x - test::kWindowWidth / 2.0f, y - test::kWindowHeight / 2.0f));
        return made;
    }

    Scene* scene = nullptr;
};

TEST_F(MenuTest, TouchesSelectAndActivateItems)
{
    std::vector<std::string> log;
    MenuItemImage* a = item(20, 20, &log, "a");
    MenuItemImage* b = item(60, 20, &log, "b");
    Menu* menu = Menu::create(a, b, nullptr);
    ASSERT_NE(menu, nullptr);
    scene->addChild(menu);
    test::drawFrame(scene);
    EXPECT_EQ(test::pixel(20, 20), test::kRed);

    test::sendTouch(Code::BEGAN, 20, 20);
    test::drawFrame();
    EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);
    EXPECT_EQ(test::pixel(20, 20), test::kBlue);  // the selected image shows
    test::sendTouch(Code::ENDED, 20, 20);
    test::drawFrame();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_EQ(test::pixel(20, 20), test::kRed);

    // Dragging from a to b and lifting activates b; dragging off everything activates nothing.
    test::sendTouch(Code::BEGAN, 20, 20);
    test::sendTouch(Code::MOVED, 60, 20);
    test::drawFrame();
    EXPECT_EQ(test::pixel(20, 20), test::kRed);
    EXPECT_EQ(test::pixel(60, 20), test::kBlue);
    test::sendTouch(Code::ENDED, 60, 20);
    test::sendTouch(Code::BEGAN, 60, 20);
    test::sendTouch(Code::MOVED, 40, 50);
    test::sendTouch(Code::ENDED, 40, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    // Edges belong to the item: its box runs from 12 to 28 in both directions.
    test::sendTouch(Code::BEGAN, 28, 28);
    test::sendTouch(Code::ENDED, 28, 28);
    EXPECT_EQ(log.back(), "a");
    // A touch outside every item is not claimed.
    test::sendTouch(Code::BEGAN, 40, 50);
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    test::sendTouch(Code::ENDED, 40, 50);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(MenuTest, AnItemScaledToNothingTakesNoTouch)
{
    std::vector<std::string> log;
    // Scaled to 0 its whole box collapses onto (8, 8), a point inside its own 16 x 16 content.
    MenuItemImage* gone = item(8, 8, &log, "gone");
    gone->setScale(0.0f);
    Menu* menu = Menu::create(gone, nullptr);
    scene->addChild(menu);
    test::drawFrame(scene);
    for (const Vec2& at : {Vec2(8, 8), Vec2(60, 40), Vec2(1, 1)}) {
        test::sendTouch(Code::BEGAN, at.x, at.y);
        EXPECT_EQ(menu->getState(), Menu::State::WAITING) << at.x << ", " << at.y;
        test::sendTouch(Code::ENDED, at.x, at.y);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(MenuTest, OverlapsDisabledItemsHiddenParentsAndRemovals)
{
    std::vector<std::string> log;
    MenuItemImage* under = item(30, 30, &log, "under");
    MenuItemImage* over = item(36, 30, &log, "over", "green.png");
    Node* parent = Node::create();
    Menu* menu = Menu::create(under, over, nullptr);
    parent->addChild(menu);
    scene->addChild(parent);
    test::drawFrame(scene);

    // The item later in the child list is on top and wins.
    test::sendTouch(Code::BEGAN, 33, 30);
    test::sendTouch(Code::ENDED, 33, 30);
    EXPECT_EQ(log, std::vector<std::string>{"over"});

    // A disabled item shows its disabled image and lets the touch fall to the one below.
    over->setEnabled(false);
    test::drawFrame();
    EXPECT_EQ(test::pixel(40, 30), test::kGreen);
    test::sendTouch(Code::BEGAN, 33, 30);
    test::sendTouch(Code::ENDED, 33, 30);
    EXPECT_EQ(log.back(), "under");
    under->setEnabled(false);  // no disabled image: the normal one stays
    test::drawFrame();
    EXPECT_EQ(test::pixel(25, 30), test::kRed);
    under->setEnabled(true);

    // An invisible ancestor silences a visible menu.
    parent->setVisible(false);
    test::sendTouch(Code::BEGAN, 25, 30);
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    test::sendTouch(Code::ENDED, 25, 30);
    parent->setVisible(true);

    // Removing the selected item while tracking leaves nothing to activate.
    test::sendTouch(Code::BEGAN, 25, 30);
    EXPECT_EQ(menu->getSelectedItem(), under);
    menu->removeChild(under, true);
    test::sendTouch(Code::ENDED, 25, 30);
    EXPECT_EQ(log.size(), 2u);

    // The normal image cannot double as the selected one.
    Sprite* normal = over->getNormalImage() ? static_cast<Sprite*>(over->getNormalImage()) : nullptr;
    Node* selected = over->getSelectedImage();
    over->setSelectedImage(normal);
    EXPECT_EQ(over->getSelectedImage(), selected);

    Menu* empty = Menu::create();
    EXPECT_TRUE(empty->getContentSize().equals(Size(test::kWindowWidth, test::kWindowHeight)));
    EXPECT_TRUE(empty->getPosition().equals(Vec2(test::kWindowWidth / 2.0f, test::kWindowHeight / 2.0f)));
}

TEST_F(MenuTest, AnItemNeverCallsAFreedTarget)
{
    int destroyed = 0;
    // The usual shape: a panel is the target of an item in its own menu.
    Counter* panel = Counter::create(&destroyed);
    MenuItemImage* button = MenuItemImage::create(test::fixture("red.png"), test::fixture("blue.png"), panel,
                                                  REEF_MENU_SELECTOR(Counter::onTap));
    button->setPosition(Vec2(20 - test::kWindowWidth / 2.0f, 20 - test::kWindowHeight / 2.0f));
    panel->addChild(Menu::create(button, nullptr));
    scene->addChild(panel);
    test::drawFrame(scene);
    test::sendTouch(Code::BEGAN, 20, 20);
    test::sendTouch(Code::ENDED, 20, 20);
    EXPECT_EQ(panel->taps, 1);

    // Taken off stage and put back, the panel's button still reaches it.
    panel->retain();
    panel->removeFromParent();
    scene->addChild(panel);
    panel->release();
    test::drawFrame();
    test::sendTouch(Code::BEGAN, 20, 20);
    test::sendTouch(Code::ENDED, 20, 20);
    EXPECT_EQ(panel->taps, 2);

    // The panel goes away while someone else keeps its button: the button stays silent, on stage or off.
    button->retain();
    button->getParent()->removeChild(button, false);
    panel->removeFromParent();
    test::drawFrame();
    EXPECT_EQ(destroyed, 1);
    button->activate();
    Menu* other = Menu::create(button, nullptr);
    scene->addChild(other);
    test::drawFrame();
    test::sendTouch(Code::BEGAN, 20, 20);
    test::sendTouch(Code::ENDED, 20, 20);
    button->activate();
    button->release();

    // A target outside the tree stays held while the item lives, on stage or not.
    Counter* outside = Counter::create(&destroyed);
    outside->retain();
    MenuItemImage* remote = MenuItemImage::create(test::fixture("red.png"), "", outside,
                                                  REEF_MENU_SELECTOR(Counter::onTap));
    other->addChild(remote);
    test::drawFrame();
    const unsigned held = outside->getReferenceCount();
    remote->retain();
    other->removeChild(remote, false);
    EXPECT_EQ(outside->getReferenceCount(), held);
    remote->activate();
    EXPECT_EQ(outside->taps, 1);
    remote->release();
    outside->release();
    test::drawFrame();
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
}  // namespace reef
