// The recharge frame under every channel screen: the channel buttons and their marker, the pending
// tip rules, the failure paths that must clear the pending flag, the SMS and bank-card screens'
// tips, and the tip's timeline and pixels.
#include <gtest/gtest.h>

#include "RechargeSupport.h"
#include "2d/LayerColor.h"
#include "support/HeadlessDirector.h"
#include "ui/CBankCard.h"
#include "ui/CGameCard.h"
#include "ui/CPayFail.h"
#include "ui/CSMS.h"
#include "ui/CTelCard.h"
#include "ui/CTelHttpClient.h"
#include "ui/Calipay.h"

namespace recharge_test {
namespace {

using namespace reef;

struct ChannelCase {
    const char* button;
    const char* scene;
    float markerY;
    reef::Scene* (*make)();
    bool unsupported;
};
const ChannelCase kChannels[] = {
    {"pay_alipay_btn", "Calipay", 478, &Calipay::scene, false},
    {"pay_bankcard_btn", "CBankCard", 363, &CBankCard::scene, true},
    {"pay_tel_btn", "CTelCard", 248, &CTelCard::scene, false},
    {"pay_sms_btn", "CSMS", 133, &CSMS::scene, true},
    {"pay_gamecard_btn", "CGameCard", 18, &CGameCard::scene, false},
};

std::string runningScene() { return Director::getInstance()->getRunningScene()->getName(); }
CTelPay* runningScreen()
{
    return dynamic_cast<CTelPay*>(Director::getInstance()->getRunningScene()->getChildByName("mainLayer"));
}

using RechargeFrameTest = RechargeTest;

TEST_F(RechargeFrameTest, EveryChannelScreenMarksItsButtonAndShowsTheAccount)
{
    for (const ChannelCase& c : kChannels) {
        SCOPED_TRACE(c.scene);
        auto* screen = open<CTelPay>(c.make());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(runningScene(), c.scene);
        EXPECT_EQ(screen->getChildByName(CTelPay::kMarkerName)->getPosition(), Vec2(0, c.markerY));
        EXPECT_EQ(textOf(screen, "pay_name"), kAccountUtf8);
        EXPECT_EQ(screen->getChildByName("pay_name")->getPosition(), Vec2(650, 610));
        const std::vector<std::string> expected =
            c.unsupported ? std::vector<std::string>{CTelPay::kTipUnsupported} : std::vector<std::string>{};
        EXPECT_EQ(tips(screen), expected);
        // The confirm of the screens that offer nothing does nothing.
        if (c.unsupported) {
            const size_t orders = pay_test::count(worldLog(), "create_order");
            tap(screen, "pay_confirm_btn");
            EXPECT_EQ(tips(screen), expected);
            pumpFrames([] { return false; }, 20);
            EXPECT_EQ(pay_test::count(worldLog(), "create_order"), orders);
        }
    }
}

TEST_F(RechargeFrameTest, ChannelButtonsReplaceTheSceneAndRebuildTheSameChannel)
{
    auto* screen = open<Calipay>(Calipay::scene());
    for (const ChannelCase& c : kChannels) {
        SCOPED_TRACE(c.button);
        tap(runningScreen(), c.button);
        frame();
        EXPECT_EQ(runningScene(), c.scene);
    }
    // The channel being shown comes back fresh: typed values are lost.
    screen = open<Calipay>(Calipay::scene());
    type(screen, "alipay_othercredit", "0");
    EXPECT_EQ(textOf(screen, "alipay_othercredit"), "100");
    tap(screen, "pay_alipay_btn");
    frame();
    auto* fresh = dynamic_cast<Calipay*>(runningScreen());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, screen);
    EXPECT_EQ(textOf(fresh, "alipay_othercredit"), "10");
}

TEST_F(RechargeFrameTest, WhileAnOrderIsPendingOnlyReturnAndRecordsAct)
{
    auto* screen = open<Calipay>(Calipay::scene());
    // What a confirm leaves until the reply: the flag the client clears through the frame's hook.
    screen->setOrderPending(true);
    size_t shown = 0;
    for (const ChannelCase& c : kChannels) {
        SCOPED_TRACE(c.button);
        tap(screen, c.button);
        frame();
        EXPECT_EQ(runningScreen(), screen);
        EXPECT_EQ(tips(screen).size(), ++shown);
        EXPECT_EQ(tips(screen).back(), CTelPay::kTipPending);
    }
    tap(screen, "pay_confirm_btn");
    EXPECT_EQ(tips(screen).size(), ++shown);
    EXPECT_EQ(tips(screen).back(), CTelPay::kTipPending);

    tap(screen, "pay_return");
    frame();
    EXPECT_EQ(runningScene(), "RoomLayer");

    screen = open<Calipay>(Calipay::scene());
    screen->setOrderPending(true);
    tap(screen, "record_btn");
    EXPECT_TRUE(pumpFrames([] { return runningScene() == "CPayRecords"; }));
    EXPECT_EQ(pay_test::count(worldLog(), "check failure"), 0u);
}

TEST_F(RechargeFrameTest, EveryFailurePathClearsThePendingFlag)
{
    struct Case {
        const char* name;
        const char* rules;        // the failing world's script; null: a base URL the client refuses
        const char* tip;          // the tip that follows, or null
        bool failureLayer;
    };
    const Case cases[] = {
        {"create 500", R"([{"path": "/recharge/create_order", "status": 500}])", CTelPay::kTipNetwork, false},
        {"create not JSON", R"([{"path": "/recharge/create_order", "body": "oops"}])", nullptr, true},
        {"cashier 500", R"([{"path": "/pay/cashier", "status": 500}])", CTelPay::kTipNetwork, false},
        {"nothing sent", nullptr, CTelPay::kTipNetwork, false},
    };
    CTelHttpClient* client = CTelHttpClient::getInstance();
    const PaySettings kept = client->getSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pay_test::PayWorld failing;
        PaySettings settings = kept;
        if (c.rules != nullptr) {
            ASSERT_TRUE(failing.start(keys->publicKey, c.rules));
            settings.baseUrl = failing.baseUrl();
        } else {
            settings.baseUrl = "http://pay.example.com";
        }
        client->setSettings(settings);
        auto* screen = open<Calipay>(Calipay::scene());
        tap(screen, "pay_confirm_btn");
        auto settled = [&] {
            Node* layer = Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName);
            return !screen->isOrderPending() && (!tips(screen).empty() || layer != nullptr);
        };
        ASSERT_TRUE(pumpFrames(settled));
        Node* layer = Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName);
        EXPECT_EQ(dynamic_cast<CPayFail*>(layer) != nullptr, c.failureLayer);
        EXPECT_EQ(tips(screen), c.tip ? std::vector<std::string>{c.tip} : std::vector<std::string>{});
        // Not locked out: the channel buttons work again.
        if (layer != nullptr) {
            tap(layer, "payfail_btn");
        }
        tap(screen, "pay_sms_btn");
        frame();
        EXPECT_EQ(runningScene(), "CSMS");
    }
    client->setSettings(kept);
}

TEST_F(RechargeFrameTest, TipsFadeInHoldFadeOutAndStack)
{
    auto* screen = open<CSMS>(CSMS::scene());
    ASSERT_EQ(tips(screen).size(), 1u);
    Node* first = nullptr;
    for (Node* child : screen->getChildren()) {
        if (child->getLocalZOrder() == CTelPay::kTipZOrder) {
            first = child;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPosition(), Vec2(640, 360));
    EXPECT_EQ(dynamic_cast<LayerColor*>(first)->getColor(), Color3B(130, 120, 120));
    // Fade in over 0.6 s, stay to 1.5 s, fade out to 3 s.
    const std::pair<float, int> timeline[] = {{0.0f, 0}, {0.3f, 127}, {0.6f, 255}, {1.5f, 255}, {2.25f, 127}};
    float now = 0.0f;
    for (const auto& [at, opacity] : timeline) {
        screens_test::stepActions(at - now);
        now = at;
        EXPECT_NEAR(first->getOpacity(), opacity, 2) << at;
        EXPECT_NEAR(first->getChildren().at(0)->getOpacity(), opacity, 2) << at;
    }
    float seconds = CTelPay::kTipSeconds;
    screen->showTip("second", seconds);
    EXPECT_EQ(tips(screen), (std::vector<std::string>{CTelPay::kTipUnsupported, "second"}));
    screens_test::stepActions(3.05f - now);
    EXPECT_EQ(tips(screen), std::vector<std::string>{"second"});
    screens_test::stepActions(2.3f);
    EXPECT_EQ(tips(screen), std::vector<std::string>{"second"});
    screens_test::stepActions(0.7f);
    EXPECT_TRUE(tips(screen).empty());
}

TEST_F(RechargeFrameTest, TipPixels)
{
    // The SMS screen's tip, drawn headless once it is fully faded in: its grey box over the dark
    // background, at the centre of the 96 x 64 surface.
    const Color4B background(20, 40, 90, 255);
    const Color4B box(130, 120, 120, 255);
    auto* screen = open<CSMS>(CSMS::scene());
    ASSERT_NE(screen, nullptr);
    frame();
    EXPECT_EQ(test::pixel(48, 32), background) << "the tip starts transparent";
    screens_test::stepActions(1.0f);
    frame();
    int boxPixels = 0;
    int otherPixels = 0;
    for (int x = 40; x <= 56; ++x) {
        const Color4B seen = test::pixel(x, 32);
        boxPixels += seen == box;
        // Anything else in the box is the white label's glyphs over the grey.
        otherPixels += seen != box && !(seen.r >= box.r && seen.g >= box.g && seen.b >= box.b);
    }
    EXPECT_GE(boxPixels, 3);
    EXPECT_EQ(otherPixels, 0);
    EXPECT_EQ(test::pixel(48, 50), background);
    screens_test::stepActions(2.1f);
    frame();
    EXPECT_TRUE(tips(screen).empty());
    EXPECT_EQ(test::pixel(48, 32), background);
}

}  // namespace
}  // namespace recharge_test
