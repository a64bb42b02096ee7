// The widget helpers: UTF-8 substrings by characters, cap insets kept inside a texture, and the layout
// component sizing its owner as a fraction of the parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Node.h"
#include "ui/Helper.h"
#include "ui/LayoutComponent.h"

namespace reef {
namespace {

TEST(HelperTest, SubstringsCountCharactersNotBytes)
{
    const std::string han = "\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89";  // three 3-byte characters
    struct Case {
        std::string text;
        size_t start, length;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"abc", 0, 2, "ab"},
        {"abc", 1, 5, "bc"},
        {"abc", 3, 1, ""},
        {"abc", 0, 0, ""},
        {"abc", 1, std::string::npos, "bc"},
        {han, 0, 2, han.substr(0, 6)},
        {han, 2, 1, han.substr(6, 3)},
        {"a\x80" "bc", 0, 1, ""},  // a lone continuation byte in lead position
        {"a\x80" "bc", 2, 2, ""},
        {"ab\xe4\xb8", 0, 5, "ab\xe4\xb8"},  // a cut-off last character stays within the text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::Helper::getSubStringOfUTF8String(c.text, c.start, c.length), c.expected)
            << c.text << " from " << c.start << " length " << c.length;
    }
}

TEST(HelperTest, CapInsetsLargerThanTheTextureAreDropped)
{
    EXPECT_TRUE(ui::Helper::restrictCapInsetRect(Rect(10, 10, 50, 20), Size(40, 40)).equals(Rect(0, 10, 0, 20)));
    EXPECT_TRUE(ui::Helper::restrictCapInsetRect(Rect(10, 10, 50, 20), Size(60, 10)).equals(Rect(10, 0, 50, 0)));
    EXPECT_TRUE(ui::Helper::restrictCapInsetRect(Rect(1, 2, 3, 4), Size(60, 60)).equals(Rect(1, 2, 3, 4)));
}

TEST(LayoutComponentTest, PercentSizeFollowsTheParentAndKeepsThePosition)
{
    Node* parent = Node::create();
    parent->setContentSize(Size(400, 200));
    Node* owner = Node::create();
    owner->setPosition(Vec2(7, 9));
    parent->addChild(owner);
    ui::LayoutComponent* component = ui::LayoutComponent::create();
    owner->addComponent(component);
    ASSERT_EQ(owner->getComponent("__ui_layout"), component);

    component->setUsingPercentContentSize(true);
    component->setPercentContentSize(Vec2(0.5f, 0.25f));
    component->refreshLayout();
    EXPECT_TRUE(owner->getContentSize().equals(Size(200, 50)));
    EXPECT_EQ(owner->getPosition(), Vec2(7, 9));
    EXPECT_FLOAT_EQ(component->getRightMargin(), 400 - 207);

    parent->setContentSize(Size(100, 100));
    component->refreshLayout();
    EXPECT_TRUE(owner->getContentSize().equals(Size(50, 25)));
}

}  // namespace
}  // namespace reef
