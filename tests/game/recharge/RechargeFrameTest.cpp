// The recharge frame under every channel screen: the channel buttons and their marker, the pending
// tip rules, the failure paths that must clear the pending flag, the SMS and bank-card screens'
// tips, and the tip's timeline and pixels.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>

#include "RechargeSupport.h"
#include "handle/MoneyInFlight.h"
#include "2d/LayerColor.h"
#include "support/FreshMoneyRecord.h"
#include "support/HeadlessDirector.h"
#include "ui/CBankCard.h"
#include "ui/CGameCard.h"
#include "network/HttpClient.h"
#include "ui/CPayFail.h"
#include "ui/CPayScuess.h"
#include "ui/CSMS.h"
#include "ui/CTelCard.h"
#include "ui/CTelHttpClient.h"
#include "ui/Calipay.h"
#include "platform/UserDefault.h"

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
    // Each touch shows the tip anew, in the place of the one before: the player sees one tip, and
    // it fades in again from nothing rather than going on fading out.
    auto expectFreshPendingTip = [&] {
        EXPECT_EQ(tips(screen), std::vector<std::string>{CTelPay::kTipPending});
        Node* tip = screen->getChildByName(CTelPay::kTipName);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->getOpacity(), 0);
        screens_test::stepActions(0.01f);  // its action's first tick, which counts no time
        screens_test::stepActions(2.25f);
        EXPECT_NEAR(tip->getOpacity(), 127, 2);  // half faded out when the next touch comes
    };
    for (const ChannelCase& c : kChannels) {
        SCOPED_TRACE(c.button);
        tap(screen, c.button);
        frame();
        EXPECT_EQ(runningScreen(), screen);
        expectFreshPendingTip();
    }
    tap(screen, "pay_confirm_btn");
    expectFreshPendingTip();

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
        bool unusableKey = false;  // the order signer's key cannot sign
        bool paymentRefused = false;  // the screen itself refused to pay: it awaits no result
    };
    const Case cases[] = {
        {"create 500", R"([{"path": "/recharge/create_order", "status": 500}])", CTelPay::kTipNetwork, false},
        {"create not JSON", R"([{"path": "/recharge/create_order", "body": "oops"}])", nullptr, true},
        {"cashier 500", R"([{"path": "/pay/cashier", "status": 500}])", CTelPay::kTipNetwork, false},
        {"nothing sent", nullptr, CTelPay::kTipNetwork, false},
        // A status from 300 to 399 is a failure like any other, and its target is not asked.
        {"create 307", R"([{"path": "/recharge/create_order", "fault": "redirect", "status": 307}])",
         CTelPay::kTipNetwork, false},
        {"cashier 302", R"([{"path": "/pay/cashier", "fault": "redirect", "status": 302}])", CTelPay::kTipNetwork,
         false},
        {"cashier 399", R"([{"path": "/pay/cashier", "status": 399, "body": "SUCCESS"}])", CTelPay::kTipNetwork,
         false},
        // The wallet's order string names another order, or cannot be signed: nothing is paid.
        {"order string of another order", R"([{"path": "/pay/cashier", "order": "other"}])", nullptr, true, false,
         true},
        {"key cannot sign", "[]", nullptr, true, true, true},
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
        if (c.unusableKey) {
            settings.rsaPrivateKey = "not a key";
        }
        useSettings(settings);
        auto* screen = open<Calipay>(Calipay::scene());
        tap(screen, "pay_confirm_btn");
        auto settled = [&] {
            Node* layer = Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName);
            return !screen->isOrderPending() && (!tips(screen).empty() || layer != nullptr);
        };
        ASSERT_TRUE(pumpFrames(settled));
        Node* layer = Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName);
        EXPECT_EQ(dynamic_cast<CPayFail*>(layer) != nullptr, c.failureLayer);
        if (c.paymentRefused) {
            EXPECT_FALSE(screen->isAwaitingResult());
        }
        EXPECT_EQ(tips(screen), c.tip ? std::vector<std::string>{c.tip} : std::vector<std::string>{});
        // Not locked out: the channel buttons work again.
        if (layer != nullptr) {
            tap(layer, "payfail_btn");
        }
        tap(screen, "pay_sms_btn");
        frame();
        EXPECT_EQ(runningScene(), "CSMS");
    }
}

TEST_F(RechargeFrameTest, ACardOrderWhoseScreenWentDuringTheCashierStepIsAwaitedAndItsResultShownOnTheNextScreen)
{
    // The cashier charges the first card and answers late; the player has gone back to the lobby by
    // then and comes back to order again.
    pay_test::PayWorld slow;
    ASSERT_TRUE(slow.start(keys->publicKey, R"([{"path": "/pay/cashier", "delay": 1.0, "times": 1}])"));
    CTelHttpClient* client = CTelHttpClient::getInstance();
    useService(slow.baseUrl());
    auto order = [](CGameCard* screen) {
        type(screen, "GameCard_numberId", "5555");
        type(screen, "GameCard_password", "pw1");
        tap(screen, "pay_confirm_btn");
    };
    auto* screen = open<CGameCard>(CGameCard::scene());
    order(screen);
    EXPECT_TRUE(screen->isOrderPending());
    ASSERT_TRUE(pumpFrames([&] { return pay_test::count(slow.log(), "status 0 -> 19") == 1; }));
    const std::string firstOrder = client->GetOrderNo();
    tap(screen, "pay_return");
    frame();
    ASSERT_EQ(runningScene(), "RoomLayer");

    // The card is being charged: a new screen's order sends nothing and says so.
    screen = open<CGameCard>(CGameCard::scene());
    order(screen);
    EXPECT_FALSE(screen->isOrderPending());
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelPay::kTipPending});
    // The cashier's answer is shown over the screen open when it comes.
    ASSERT_TRUE(pumpFrames([] {
        return Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName) != nullptr;
    }));
    auto* layer = dynamic_cast<CPayScuess*>(
        Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(textOf(layer, "payscuss_creditId"), firstOrder);
    EXPECT_EQ(textOf(layer, "payscuss_money"), std::to_string(client->GetTotalFee() / 100) + " 元");
    EXPECT_EQ(pay_test::count(slow.log(), "POST /recharge/create_order"), 1u);

    // Then the next order goes and shows its own result.
    screen = open<CGameCard>(CGameCard::scene());
    order(screen);
    ASSERT_TRUE(pumpFrames([&] { return !screen->isOrderPending(); }));
    layer = dynamic_cast<CPayScuess*>(
        Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(textOf(layer, "payscuss_creditId"), client->GetOrderNo());
    EXPECT_NE(client->GetOrderNo(), firstOrder);
}

TEST_F(RechargeFrameTest, AnOrderWhoseReplyTricklesEndsWithinTheBoundAndIsHeldWhileUnpaidUntilGivenUp)
{
    // The cashier answers the first order with its status line and then a byte now and then: the
    // HTTP client's total time (shortened here from its minute) ends the exchange as a failure. The
    // card ("S0") left its order unpaid.
    pay_test::PayWorld trickling;
    ASSERT_TRUE(trickling.start(
        keys->publicKey, R"([{"path": "/pay/cashier", "fault": "trickle", "every": 0.5, "times": 1}])"));
    useService(trickling.baseUrl());
    network::HttpClient* http = network::HttpClient::getInstance();
    const int keptBound = http->getTimeoutForRead();
    constexpr int kBoundSeconds = 2;
    http->setTimeoutForRead(kBoundSeconds);

    auto* screen = open<CGameCard>(CGameCard::scene());
    auto confirmCard = [&](const char* card = "5555") {
        type(screen, "GameCard_numberId", card);
        type(screen, "GameCard_password", "pw1");
        tap(screen, "pay_confirm_btn");
    };
    const auto confirmed = std::chrono::steady_clock::now();
    confirmCard("S0");
    EXPECT_TRUE(screen->isOrderPending());
    ASSERT_TRUE(pumpFrames([&] { return !screen->isOrderPending(); }));
    // Far below the days the reply would take; the slack is for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - confirmed, std::chrono::seconds(kBoundSeconds + 8));
    // The order was sent and its answer never came: its outcome is not known, not a failure.
    // The newer tip replaces the submitted one, which it would otherwise be drawn over.
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::kTextResultUnknown});
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName), nullptr);

    // The cashier was asked to charge the card, and the records list the order as unpaid: it may
    // still be paid, so the next order waits, and the pay screen says what the records say.
    tap(screen, "record_btn");
    ASSERT_TRUE(pumpFrames([] { return runningScene() == "CPayRecords"; }));
    screen = open<CGameCard>(CGameCard::scene());
    const std::string unpaid = CTelHttpClient::listedStateText(CTelHttpClient::kStatusUnpaid);
    EXPECT_EQ(tips(screen), std::vector<std::string>{unpaid});
    confirmCard();
    EXPECT_FALSE(screen->isOrderPending());
    EXPECT_EQ(tips(screen), std::vector<std::string>{unpaid});
    // Two minutes short of a day it is still held; a day later, still unpaid, the next order list
    // gives it up, the next pay screen says to look in the records, and the next order goes through
    // to its result.
    ASSERT_TRUE(test::ageMoneyRecord(MoneyInFlight::getInstance()->player(), 86400 - 120));
    tap(screen, "record_btn");
    ASSERT_TRUE(pumpFrames([] { return runningScene() == "CPayRecords"; }));
    screen = open<CGameCard>(CGameCard::scene());
    EXPECT_EQ(tips(screen), std::vector<std::string>{unpaid});
    ASSERT_TRUE(test::ageMoneyRecord(MoneyInFlight::getInstance()->player(), 120));
    tap(screen, "record_btn");
    ASSERT_TRUE(pumpFrames([] { return runningScene() == "CPayRecords"; }));
    screen = open<CGameCard>(CGameCard::scene());
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::kTextGivenUp});
    confirmCard();
    EXPECT_TRUE(screen->isOrderPending());
    ASSERT_TRUE(pumpFrames([&] { return !screen->isOrderPending(); }));
    EXPECT_NE(dynamic_cast<CPayScuess*>(
                  Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName)),
              nullptr);
    EXPECT_EQ(pay_test::count(trickling.log(), "status 0 -> 19"), 1u);
    // The service sees the client hang up on the trickle.
    EXPECT_TRUE(pumpFrames([&] { return pay_test::count(trickling.log(), "trickled") == 1; }));
    http->setTimeoutForRead(keptBound);
}

TEST_F(RechargeFrameTest, WithoutThePayConfigurationTheScreenSaysSoAndOrdersNothing)
{
    pay_test::PayWorld busy;
    ASSERT_TRUE(busy.start(keys->publicKey, R"([{"path": "/recharge/pay_config", "status": 500, "times": 1}])"));
    const PaySettings kept = CTelHttpClient::getInstance()->getSettings();
    auto freshClient = [](const std::string& url, const PaySettings& base) {
        network::HttpClient::destroyInstance();
        CTelHttpClient::destroyInstance();
        PaySettings settings = base;
        settings.baseUrl = url;
        CTelHttpClient::getInstance()->setSettings(settings);
        return CTelHttpClient::getInstance();
    };
    CTelHttpClient* client = freshClient(busy.baseUrl(), kept);
    // The start-up fetch failed; the screen that opens asks again and says it is not ready.
    ASSERT_TRUE(client->RequestPayConfig());
    ASSERT_TRUE(pumpFrames([&] { return pay_test::count(busy.log(), "pay_config -> 500") == 1; }));
    pumpFrames([] { return false; }, 10);
    auto* screen = open<Calipay>(Calipay::scene());
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelPay::kTipNotReady});
    EXPECT_EQ(screen->getChannelId(), 0);
    tap(screen, "pay_confirm_btn");
    EXPECT_FALSE(screen->isOrderPending());
    ASSERT_TRUE(pumpFrames([&] { return client->isPayConfigReady(); }));
    EXPECT_EQ(pay_test::count(busy.log(), "create_order"), 0u);
    // Once it is there, confirm opens a fresh screen with the channel's own values.
    tap(screen, "pay_confirm_btn");
    frame();
    CTelPay* fresh = runningScreen();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, screen);
    EXPECT_EQ(fresh->getChannelId(), 7);
    EXPECT_TRUE(tips(fresh).empty());
    EXPECT_EQ(pay_test::count(busy.log(), "create_order"), 0u);

    client = freshClient(kept.baseUrl, kept);
    client->RequestPayConfig();
    ASSERT_TRUE(pumpFrames([&] { return client->isPayConfigReady(); }));
}

TEST_F(RechargeFrameTest, AFailedOrderListSaysSoOnTheScreen)
{
    pay_test::PayWorld busy;
    ASSERT_TRUE(busy.start(keys->publicKey, R"([{"path": "/recharge/order_list", "status": 502}])"));
    useService(busy.baseUrl());
    auto* screen = open<Calipay>(Calipay::scene());
    tap(screen, "record_btn");
    ASSERT_TRUE(pumpFrames([&] { return !tips(screen).empty(); }));
    EXPECT_EQ(tips(screen), std::vector<std::string>{"订单记录获取失败，请稍后再试"});
    EXPECT_EQ(runningScene(), "Calipay");
}

TEST_F(RechargeFrameTest, ALateOrderListOpensTheRecordsOnlyOverTheScreenThatAskedForThem)
{
    // The list comes after the player has left for the lobby: it must not pull the records over
    // whatever runs then (the table chooser, the game).
    pay_test::PayWorld slow;
    ASSERT_TRUE(slow.start(keys->publicKey, R"([{"path": "/recharge/order_list", "delay": 0.5, "times": 1}])"));
    useService(slow.baseUrl());
    auto* screen = open<Calipay>(Calipay::scene());
    tap(screen, "record_btn");
    tap(screen, "pay_return");
    frame();
    ASSERT_EQ(runningScene(), "RoomLayer");
    ASSERT_TRUE(pumpFrames([&] { return pay_test::count(slow.log(), "GET /recharge/order_list -> 200") == 1; }));
    pumpFrames([] { return false; }, 30);
    EXPECT_EQ(runningScene(), "RoomLayer");

    // Asked from a screen that is still there when the list comes: the records open.
    screen = open<Calipay>(Calipay::scene());
    tap(screen, "record_btn");
    EXPECT_TRUE(pumpFrames([] { return runningScene() == "CPayRecords"; }));
}

TEST_F(RechargeFrameTest, ACardOrderOfUnknownOutcomeSaysWhereToLookAndWaitsForTheRecords)
{
    // The cashier charged the card and answered 500: not a failure, an outcome not known yet.
    pay_test::PayWorld busy;
    ASSERT_TRUE(busy.start(keys->publicKey, R"([{"path": "/pay/cashier", "status": 500, "body": "oops", "times": 1}])"));
    useService(busy.baseUrl());
    auto order = [](CGameCard* screen) {
        type(screen, "GameCard_numberId", "5555");
        type(screen, "GameCard_password", "pw1");
        tap(screen, "pay_confirm_btn");
    };
    auto* screen = open<CGameCard>(CGameCard::scene());
    order(screen);
    ASSERT_TRUE(pumpFrames([&] { return !screen->isOrderPending(); }));
    EXPECT_EQ(pay_test::count(busy.log(), "status 0 -> 19"), 1u) << "the world settled it";
    EXPECT_EQ(tips(screen).back(), CTelHttpClient::kTextResultUnknown);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName), nullptr);
    // The same card again sends nothing until the records have brought fresh figures.
    order(screen);
    EXPECT_EQ(tips(screen).back(), CTelHttpClient::kTextResultUnknown);
    EXPECT_FALSE(screen->isOrderPending());
    // Nor after the app was ended and started again: the next launch's pay screen says so first.
    MoneyInFlight::destroyInstance();
    screen = open<CGameCard>(CGameCard::scene());
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::kTextResultUnknown});
    order(screen);
    EXPECT_FALSE(screen->isOrderPending());
    pumpFrames([] { return false; }, 20);
    EXPECT_EQ(pay_test::count(busy.log(), "POST /recharge/create_order"), 1u);
    tap(screen, "record_btn");
    ASSERT_TRUE(pumpFrames([] { return runningScene() == "CPayRecords"; }));
    EXPECT_EQ(pay_test::count(busy.log(), "POST /recharge/create_order"), 1u);
    EXPECT_FALSE(MoneyInFlight::getInstance()->isOut());
    screen = open<CGameCard>(CGameCard::scene());
    order(screen);
    EXPECT_TRUE(screen->isOrderPending());
    ASSERT_TRUE(pumpFrames([&] { return !screen->isOrderPending(); }));
    EXPECT_EQ(pay_test::count(busy.log(), "POST /recharge/create_order"), 2u);
}

TEST_F(RechargeFrameTest, AMoneyRequestOfAnyKindSentOrNotKnownHoldsTheWalletAndCardConfirmsWithItsText)
{
    using Kind = MoneyInFlight::Kind;
    const std::string bankUnknown = "银行没有响应,结果未知,请重新打开银行查看余额";
    struct Case {
        Kind kind;  // None: a stored record that cannot be read
        bool notKnown;
        std::string text;
    };
    const Case cases[] = {
        {Kind::WalletPayment, false, CTelPay::kTipPending},
        {Kind::WalletPayment, true, CTelHttpClient::kTextResultUnknown},
        {Kind::CardOrder, false, CTelPay::kTipPending},
        {Kind::CardOrder, true, CTelHttpClient::kTextResultUnknown},
        {Kind::OtherPayment, false, CTelPay::kTipPending},
        {Kind::OtherPayment, true, CTelHttpClient::kTextResultUnknown},
        {Kind::BankDeposit, false, bankUnknown},
        {Kind::BankDeposit, true, bankUnknown},
        {Kind::BankWithdrawal, false, bankUnknown},
        {Kind::BankWithdrawal, true, bankUnknown},
        {Kind::BankTransfer, false, bankUnknown},
        {Kind::BankTransfer, true, bankUnknown},
        {Kind::None, true, CTelHttpClient::kTextRecordUnreadable},
    };
    const size_t orders = pay_test::count(worldLog(), "create_order");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + (c.notKnown ? " not known" : " sent"));
        test::forgetMoneyInFlight();
        if (c.kind == Kind::None) {
            UserDefault::getInstance()->setStringForKey(MoneyInFlight::kDefaultsKey, "{\"4321\": 7}");
        } else {
            MoneyInFlight::getInstance()->sent(c.kind, 3, 5000);
            if (c.notKnown) {
                MoneyInFlight::getInstance()->notKnown();
            }
        }
        // A screen says what is not known as it opens; a confirm sends nothing and says what holds it.
        const std::vector<std::string> opened = c.notKnown ? std::vector<std::string>{c.text} : std::vector<std::string>{};
        auto* wallet = open<Calipay>(Calipay::scene());
        EXPECT_EQ(tips(wallet), opened);
        tap(wallet, "pay_confirm_btn");
        EXPECT_FALSE(wallet->isOrderPending());
        EXPECT_EQ(tips(wallet), std::vector<std::string>{c.text});
        auto* card = open<CGameCard>(CGameCard::scene());
        EXPECT_EQ(tips(card), opened);
        type(card, "GameCard_numberId", "5555");
        type(card, "GameCard_password", "pw1");
        tap(card, "pay_confirm_btn");
        EXPECT_FALSE(card->isOrderPending());
        EXPECT_EQ(tips(card), std::vector<std::string>{c.text});
    }
    pumpFrames([] { return false; }, 20);
    EXPECT_EQ(pay_test::count(worldLog(), "create_order"), orders);
}

TEST_F(RechargeFrameTest, AStoredRecordThatCannotBeReadHoldsThePlayerUntilTheirOrderListCame)
{
    // The settings file was damaged: what it held may have been a payment still being charged.
    UserDefault::getInstance()->setStringForKey(MoneyInFlight::kDefaultsKey, "{\"4321\": {\"kind\": 0, \"state\": 2}}");
    MoneyInFlight::destroyInstance();
    auto* screen = open<Calipay>(Calipay::scene());
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::kTextRecordUnreadable});
    const size_t orders = pay_test::count(worldLog(), "create_order");
    tap(screen, "pay_confirm_btn");
    EXPECT_FALSE(screen->isOrderPending());
    // The player's own order list ends the hold, and the next payment goes.
    tap(screen, "record_btn");
    ASSERT_TRUE(pumpFrames([] { return runningScene() == "CPayRecords"; }));
    screen = open<Calipay>(Calipay::scene());
    EXPECT_EQ(tips(screen), std::vector<std::string>{});
    tap(screen, "pay_confirm_btn");
    EXPECT_TRUE(screen->isOrderPending());
    EXPECT_TRUE(waitForLog("POST /recharge/create_order", orders + 1));
}

TEST_F(RechargeFrameTest, APaymentNotKnownEndsOnlyOnAFinalStateOfItsOrderInTheRecords)
{
    // Every cashier step charges the card as its number says and answers 500: not known. The order
    // list then lists the order in that state.
    pay_test::PayWorld busy;
    ASSERT_TRUE(busy.start(keys->publicKey, R"([{"path": "/pay/cashier", "status": 500, "body": "oops"}])"));
    useService(busy.baseUrl());
    struct Case {
        int state;
        bool final;
    };
    const Case cases[] = {{0, false}, {10, false}, {11, true}, {19, true}, {21, true}, {39, true}, {7, false},
                          // States the records do not know above the failed one's 11 (no 4x or 5x state: the
                          // world's log line "status 0 -> 4x" would read as a refused request).
                          {12, false}, {20, false}, {38, false}, {60, false}, {2147483647, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        test::forgetMoneyInFlight();
        auto* screen = open<CGameCard>(CGameCard::scene());
        type(screen, "GameCard_numberId", "S" + std::to_string(c.state));
        type(screen, "GameCard_password", "pw1");
        tap(screen, "pay_confirm_btn");
        ASSERT_TRUE(pumpFrames([&] { return !screen->isOrderPending(); }));
        ASSERT_TRUE(MoneyInFlight::getInstance()->isNotKnown());
        tap(screen, "record_btn");
        ASSERT_TRUE(pumpFrames([] { return runningScene() == "CPayRecords"; }));
        EXPECT_EQ(MoneyInFlight::getInstance()->isOut(), !c.final);
        // The next screen says what the records say of an order not paid yet, and sends nothing.
        const size_t orders = pay_test::count(busy.log(), "create_order");
        screen = open<CGameCard>(CGameCard::scene());
        const std::vector<std::string> held{CTelHttpClient::listedStateText(c.state)};
        EXPECT_EQ(tips(screen), c.final ? std::vector<std::string>{} : held);
        if (!c.final) {
            type(screen, "GameCard_numberId", "5555");
            type(screen, "GameCard_password", "pw1");
            tap(screen, "pay_confirm_btn");
            EXPECT_EQ(tips(screen), held);
            pumpFrames([] { return false; }, 10);
            EXPECT_EQ(pay_test::count(busy.log(), "create_order"), orders);
        }
    }
    EXPECT_NE(CTelHttpClient::listedStateText(0).find("未付款"), std::string::npos);
    EXPECT_NE(CTelHttpClient::listedStateText(10).find("付款中"), std::string::npos);
    EXPECT_NE(CTelHttpClient::listedStateText(7).find("等待支付中"), std::string::npos);
}

TEST_F(RechargeFrameTest, TheOrderListReachesBackToTheDateOfAnOldPaymentNotKnown)
{
    // The order was made forty days ago and paid; its answer never came. The list of the last 30
    // days would not hold it.
    pay_test::PayWorld old;
    ASSERT_TRUE(old.start(keys->publicKey, R"([{"path": "/pay/cashier", "status": 500, "body": "oops"}])",
                          {"--backdate-orders", "40"}));
    useService(old.baseUrl());
    auto* screen = open<CGameCard>(CGameCard::scene());
    type(screen, "GameCard_numberId", "S19");
    type(screen, "GameCard_password", "pw1");
    tap(screen, "pay_confirm_btn");
    ASSERT_TRUE(pumpFrames([&] { return !screen->isOrderPending(); }));
    ASSERT_TRUE(test::ageMoneyRecord(kPlayerId, 40 * 86400));
    screen = open<CGameCard>(CGameCard::scene());
    tap(screen, "record_btn");
    ASSERT_TRUE(pumpFrames([] { return runningScene() == "CPayRecords"; }));
    ASSERT_EQ(CTelHttpClient::getInstance()->GetOrderCount(), 1);
    // Found paid: simply over, not given up.
    EXPECT_FALSE(MoneyInFlight::getInstance()->isOut());
    EXPECT_EQ(tips(open<CGameCard>(CGameCard::scene())), std::vector<std::string>{});
}

TEST_F(RechargeFrameTest, AnotherPlayerOnTheDeviceIsNeitherHeldNorShownThePlayersPayment)
{
    // The suite's player's card is charged and its answer lost; the other player's card is charged
    // and answered late, after their screen went.
    pay_test::PayWorld world2;
    ASSERT_TRUE(world2.start(keys->publicKey, R"([{"path": "/pay/cashier", "status": 500, "body": "oops", "times": 1},
                                                  {"path": "/pay/cashier", "delay": 1.0, "times": 1}])"));
    useService(world2.baseUrl());
    CTelHttpClient* client = CTelHttpClient::getInstance();
    auto order = [](CGameCard* screen) {
        type(screen, "GameCard_numberId", "5555");
        type(screen, "GameCard_password", "pw1");
        tap(screen, "pay_confirm_btn");
    };
    auto* screen = open<CGameCard>(CGameCard::scene());
    order(screen);
    ASSERT_TRUE(pumpFrames([&] { return !screen->isOrderPending(); }));
    ASSERT_TRUE(MoneyInFlight::getInstance()->isNotKnown());
    tap(screen, "pay_return");
    frame();

    // The other player: nothing said, their own records leave the first player's payment held, and
    // their order goes.
    logInOtherPlayer();
    screen = open<CGameCard>(CGameCard::scene());
    EXPECT_EQ(tips(screen), std::vector<std::string>{});
    tap(screen, "record_btn");
    ASSERT_TRUE(pumpFrames([] { return runningScene() == "CPayRecords"; }));
    EXPECT_EQ(client->GetOrderCount(), 0);
    EXPECT_TRUE(MoneyInFlight::of(kPlayerId)->isNotKnown());
    screen = open<CGameCard>(CGameCard::scene());
    order(screen);
    EXPECT_TRUE(screen->isOrderPending());
    ASSERT_TRUE(pumpFrames([&] { return pay_test::count(world2.log(), "status 0 -> 19") == 2; }));
    const std::string otherOrder = client->GetOrderNo();
    tap(screen, "pay_return");
    frame();

    // The first player again, while the other's card is still being answered: their own payment is
    // still not known, and a new order waits for the other's answer.
    logInSuitePlayer();
    screen = open<CGameCard>(CGameCard::scene());
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::kTextResultUnknown});
    ASSERT_TRUE(pumpFrames([&] { return !client->isOrderOutstanding(); }));
    frame();
    // The other's answer is theirs: not shown here, kept for them.
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName), nullptr);
    EXPECT_EQ(MoneyInFlight::of(kOtherPlayerId)->keptOutcome(), MoneyInFlight::Outcome::Success);
    // The first player's own records end their payment; a bank request of theirs goes in between.
    tap(screen, "record_btn");
    ASSERT_TRUE(pumpFrames([] { return runningScene() == "CPayRecords"; }));
    EXPECT_FALSE(MoneyInFlight::getInstance()->isOut());
    MoneyInFlight::getInstance()->sent(MoneyInFlight::Kind::BankDeposit, 0, 20000);
    MoneyInFlight::getInstance()->ended();
    // A bank request of the other player goes too, before they come back: their kept result stays.
    logInOtherPlayer();
    MoneyInFlight::getInstance()->sent(MoneyInFlight::Kind::BankTransfer, 0, 150000);
    MoneyInFlight::getInstance()->ended();
    MoneyInFlight::destroyInstance();
    open<CTelCard>(CTelCard::scene());
    frame();
    auto* layer = dynamic_cast<CPayScuess*>(
        Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(textOf(layer, "payscuss_creditId"), otherOrder);
    EXPECT_EQ(textOf(layer, "payscuss_gameId"), "friend");
    EXPECT_EQ(MoneyInFlight::getInstance()->keptOutcome(), MoneyInFlight::Outcome::None);
}

TEST_F(RechargeFrameTest, AnotherPlayersCardStillAwaitedIsNamedAsSuchOnThePayScreens)
{
    // The other player's card is being charged, slowly, and they left its screen. The suite's player
    // is told that another player's result has not come back, on the card and wallet screens alike:
    // nothing goes until it came, and then their order goes.
    pay_test::PayWorld slow;
    ASSERT_TRUE(slow.start(keys->publicKey, R"([{"path": "/pay/cashier", "delay": 1.0, "times": 1}])"));
    useService(slow.baseUrl());
    CTelHttpClient* client = CTelHttpClient::getInstance();
    auto order = [](CGameCard* screen) {
        type(screen, "GameCard_numberId", "5555");
        type(screen, "GameCard_password", "pw1");
        tap(screen, "pay_confirm_btn");
    };
    logInOtherPlayer();
    auto* card = open<CGameCard>(CGameCard::scene());
    order(card);
    ASSERT_TRUE(pumpFrames([&] { return pay_test::count(slow.log(), "status 0 -> 19") == 1; }));
    tap(card, "pay_return");
    frame();
    ASSERT_TRUE(client->isOrderOutstanding());

    logInSuitePlayer();
    EXPECT_TRUE(client->isAnotherPlayersOrderAwaited());
    card = open<CGameCard>(CGameCard::scene());
    order(card);
    EXPECT_FALSE(card->isOrderPending());
    EXPECT_EQ(tips(card), std::vector<std::string>{CTelPay::kTipOtherPlayerAwaited});
    auto* wallet = open<Calipay>(Calipay::scene());
    tap(wallet, "pay_confirm_btn");
    EXPECT_FALSE(wallet->isOrderPending());
    EXPECT_EQ(tips(wallet), std::vector<std::string>{CTelPay::kTipOtherPlayerAwaited});
    EXPECT_EQ(pay_test::count(slow.log(), "POST /recharge/create_order"), 1u);

    ASSERT_TRUE(pumpFrames([&] { return !client->isOrderOutstanding(); }));
    EXPECT_FALSE(client->isAnotherPlayersOrderAwaited());
    card = open<CGameCard>(CGameCard::scene());
    order(card);
    EXPECT_TRUE(card->isOrderPending());
    ASSERT_TRUE(pumpFrames([&] { return !card->isOrderPending(); }));
    EXPECT_EQ(pay_test::count(slow.log(), "POST /recharge/create_order"), 2u);
}

TEST_F(RechargeFrameTest, AStoredRecordWithoutItsRequestDateHoldsAsOneThatCannotBeRead)
{
    // A card charged and left being paid (state 10), its cashier's answer lost: the stored record
    // names its order. Without the date it went it can be neither given up nor placed in time: it
    // holds the player of any kind, says so, and ends with their next order list as an unreadable
    // record does, not "given up". With its date, the same list keeps it held.
    pay_test::PayWorld busy;
    ASSERT_TRUE(busy.start(keys->publicKey, R"([{"path": "/pay/cashier", "status": 500, "body": "oops"}])"));
    useService(busy.baseUrl());
    for (bool dated : {false, true}) {
        SCOPED_TRACE(dated ? "with its date" : "without its date");
        test::forgetMoneyInFlight();
        auto* screen = open<CGameCard>(CGameCard::scene());
        type(screen, "GameCard_numberId", "S10");
        type(screen, "GameCard_password", "pw1");
        tap(screen, "pay_confirm_btn");
        ASSERT_TRUE(pumpFrames([&] { return !screen->isOrderPending(); }));
        ASSERT_TRUE(MoneyInFlight::getInstance()->isNotKnown());
        ASSERT_FALSE(MoneyInFlight::getInstance()->tradeNo().empty());
        if (!dated) {
            rapidjson::Document stored;
            stored.Parse(UserDefault::getInstance()->getStringForKey(MoneyInFlight::kDefaultsKey, "").c_str());
            ASSERT_TRUE(stored.IsObject() && stored.HasMember("4321") && stored["4321"].HasMember("sent_at"));
            stored["4321"].RemoveMember("sent_at");
            rapidjson::StringBuffer text;
            rapidjson::Writer<rapidjson::StringBuffer> writer(text);
            stored.Accept(writer);
            UserDefault::getInstance()->setStringForKey(MoneyInFlight::kDefaultsKey, text.GetString());
        }
        MoneyInFlight::destroyInstance();
        MoneyInFlight* money = MoneyInFlight::getInstance();
        EXPECT_EQ(money->isUnreadable(), !dated);
        EXPECT_EQ(money->isBank() || money->isPayment(), dated) << "of any kind when not dated";
        screen = open<CGameCard>(CGameCard::scene());
        const std::string held = dated ? CTelHttpClient::kTextResultUnknown : CTelHttpClient::kTextRecordUnreadable;
        EXPECT_EQ(tips(screen), std::vector<std::string>{held});
        const size_t orders = pay_test::count(busy.log(), "POST /recharge/create_order");
        tap(screen, "record_btn");
        ASSERT_TRUE(pumpFrames([] { return runningScene() == "CPayRecords"; }));
        ASSERT_EQ(CTelHttpClient::getInstance()->GetOrder(0).status, 10);
        money = MoneyInFlight::getInstance();
        EXPECT_EQ(money->isOut(), dated);
        EXPECT_EQ(money->keptOutcome(), MoneyInFlight::Outcome::None) << "not given up";
        screen = open<CGameCard>(CGameCard::scene());
        EXPECT_EQ(tips(screen), dated ? std::vector<std::string>{CTelHttpClient::listedStateText(10)}
                                      : std::vector<std::string>{});
        type(screen, "GameCard_numberId", "5555");
        type(screen, "GameCard_password", "pw1");
        tap(screen, "pay_confirm_btn");
        EXPECT_EQ(screen->isOrderPending(), !dated);
        ASSERT_TRUE(pumpFrames([&] { return !screen->isOrderPending(); }));
        EXPECT_EQ(pay_test::count(busy.log(), "POST /recharge/create_order"), orders + (dated ? 0 : 1));
    }
}

TEST_F(RechargeFrameTest, AnOrderListThatComesAfterAnotherPlayerLoggedInEndsNothingOfTheirs)
{
    pay_test::PayWorld slow;
    ASSERT_TRUE(slow.start(keys->publicKey, R"([{"path": "/recharge/order_list", "delay": 0.5, "times": 1}])"));
    useService(slow.baseUrl());
    auto* screen = open<Calipay>(Calipay::scene());
    tap(screen, "record_btn");
    tap(screen, "pay_return");
    frame();
    // The other player logs in; their stored record could not be read.
    logInOtherPlayer();
    UserDefault::getInstance()->setStringForKey(MoneyInFlight::kDefaultsKey, "{\"100002\": 7}");
    MoneyInFlight::destroyInstance();
    ASSERT_TRUE(MoneyInFlight::getInstance()->isUnreadable());
    ASSERT_TRUE(pumpFrames([&] { return pay_test::count(slow.log(), "GET /recharge/order_list -> 200") == 1; }));
    pumpFrames([] { return false; }, 30);
    // The first player's list says nothing of the other's orders.
    EXPECT_TRUE(MoneyInFlight::getInstance()->isUnreadable());
}

TEST_F(RechargeFrameTest, WithoutTheSigningKeyTheScreenSaysPaymentsAreNotSetUp)
{
    CTelHttpClient* client = CTelHttpClient::getInstance();
    PaySettings settings = client->getSettings();
    settings.signKey.clear();
    useSettings(settings);
    const std::string before = worldLog();
    auto* screen = open<Calipay>(Calipay::scene());
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::kTextNotSetUp});
    tap(screen, "pay_confirm_btn");
    tap(screen, "record_btn");
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::kTextNotSetUp});
    EXPECT_FALSE(screen->isOrderPending());
    pumpFrames([] { return false; }, 20);
    EXPECT_EQ(worldLog(), before) << "nothing was sent";
    EXPECT_EQ(runningScene(), "Calipay");
}

TEST_F(RechargeFrameTest, TipsFadeInHoldFadeOutAndTheNewestReplacesTheOneUp)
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
    // A second tip at the same place would be drawn over the first one's fading text: it takes its
    // place and keeps its own three seconds.
    float seconds = CTelPay::kTipSeconds;
    screen->showTip("second", seconds);
    EXPECT_EQ(tips(screen), std::vector<std::string>{"second"});
    screens_test::stepActions(0.01f);  // its action's first tick, which counts no time
    screens_test::stepActions(2.9f);
    EXPECT_EQ(tips(screen), std::vector<std::string>{"second"});
    screens_test::stepActions(0.2f);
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
