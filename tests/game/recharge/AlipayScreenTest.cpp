// The Alipay screen against the world's payment service: the amount picker, the typing rules, the
// order with its cashier step through the payment SDK and the result layer that follows the status,
// and the failure paths that must leave the screen usable.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "RechargeSupport.h"
#include "extension/TableView.h"
#include "handle/MoneyInFlight.h"
#include "network/HttpClient.h"
#include "support/FreshMoneyRecord.h"
#include "ui/CGameCard.h"
#include "ui/AlipayBridge.h"
#include "ui/CBankCard.h"
#include "ui/CChosePayLayer.h"
#include "ui/CPayFail.h"
#include "ui/CPayScuess.h"
#include "ui/CPayWaiting.h"
#include "ui/CTelHttpClient.h"
#include "ui/Calipay.h"
#include "ui/IPaySdk.h"
#include "ui/PayAmounts.h"
#include "ui/StandInPaySdk.h"
#include "ui/Text.h"

namespace recharge_test {
namespace {

using namespace reef;

constexpr const char* kPrompt = "请选择金额";
constexpr const char* kOverLimit = "单笔支付不能超过5000元";
constexpr const char* kBelowMinimum = "充值金额必须大于等于 10";
constexpr const char* kBelowMinimumOnConfirm = "充值金额必须大于等于 10元";

// A payment SDK that answers every order at once with one result code.
class AnsweringSdk : public IPaySdk {
public:
    explicit AnsweringSdk(std::string code) : _code(std::move(code)) {}
    void payOrder(const std::string& signedOrder, const std::string& scheme, ResultCallback callback) override
    {
        orders.push_back(signedOrder);
        schemes.push_back(scheme);
        callback({{"resultStatus", Value(_code)}, {"memo", Value("")}});
    }
    std::vector<std::string> orders;
    std::vector<std::string> schemes;

private:
    std::string _code;
};

class AlipayScreenTest : public RechargeTest {
protected:
    void SetUp() override
    {
        RechargeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        resetPayResultStatus();
        screen = open<Calipay>(Calipay::scene());
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override
    {
        IPaySdk::setDefaultService(nullptr);
        resetPayResultStatus();
        RechargeTest::TearDown();
    }

    void pick(int index)
    {
        tap(screen, "List_name");
        ASSERT_NE(screen->getChildByName(CChosePayLayer::kName), nullptr);
        tapAt(500, cellCentreY(index));
        frame();  // the close's first step, which takes no time
        screens_test::stepActions(0.2f);
    }
    Node* resultLayer() const
    {
        return Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName);
    }
    size_t orders() const { return pay_test::count(worldLog(), "POST /recharge/create_order"); }

    Calipay* screen = nullptr;
};

TEST_F(AlipayScreenTest, PickerListsTheAmountsAndHandsBackEachTouchedOne)
{
    EXPECT_EQ(textOf(screen, "alipay_credit"), "10");
    EXPECT_EQ(textOf(screen, "alipay_othercredit"), "10");
    EXPECT_EQ(textOf(screen, "alipay_goldtext"), "10000金币");  // 10 x 0.1 x 100 x 100

    tap(screen, "List_name");
    auto* picker = dynamic_cast<CChosePayLayer*>(screen->getChildByName(CChosePayLayer::kName));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getLocalZOrder(), CChosePayLayer::kZOrder);
    auto* table = dynamic_cast<extension::TableView*>(picker->getChildByName(CChosePayLayer::kTableName));
    ASSERT_NE(table, nullptr);
    std::vector<std::string> cells;
    for (int i = 0; i < 6; ++i) {
        extension::TableViewCell* cell = table->cellAtIndex(i);
        ASSERT_NE(cell, nullptr) << i;
        cells.push_back(dynamic_cast<ui::Text*>(cell->getChildByTag(1))->getString());
    }
    EXPECT_EQ(cells, (std::vector<std::string>{"10 元", "20 元", "30 元", "50 元", "100 元", "300 元"}));
    EXPECT_EQ(table->cellAtIndex(6), nullptr);

    tapAt(500, cellCentreY(3));
    frame();  // the close's first step, which takes no time
    EXPECT_EQ(screen->getAmount(), 50);
    EXPECT_EQ(textOf(screen, "alipay_credit"), "50");
    EXPECT_EQ(textOf(screen, "alipay_othercredit"), "50");
    EXPECT_EQ(textOf(screen, "alipay_goldtext"), "50000金币");
    // A second touch before the picker goes is a new choice.
    tapAt(500, cellCentreY(5));
    EXPECT_EQ(screen->getAmount(), 300);
    screens_test::stepActions(0.1f);
    EXPECT_NE(screen->getChildByName(CChosePayLayer::kName), nullptr);
    screens_test::stepActions(0.1f);
    EXPECT_EQ(screen->getChildByName(CChosePayLayer::kName), nullptr);
    EXPECT_TRUE(tips(screen).empty());
}

TEST_F(AlipayScreenTest, PickerOpensOnlyOverAmountsAndATouchOutsideClosesIt)
{
    // Outside the list: closed without a choice, and the touch reaches nothing beneath (the
    // return button lies under it).
    tap(screen, "List_name");
    ASSERT_NE(screen->getChildByName(CChosePayLayer::kName), nullptr);
    tapAt(1200, 685);
    frame();
    EXPECT_EQ(screen->getChildByName(CChosePayLayer::kName), nullptr);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "Calipay");
    EXPECT_EQ(screen->getAmount(), 10);

    // A touch that begins on the list and ends outside it is a drag, not a way out.
    tap(screen, "List_name");
    screens_test::sendTouch(EventTouch::EventCode::BEGAN, 500, cellCentreY(0));
    screens_test::sendTouch(EventTouch::EventCode::ENDED, 100, 690);
    EXPECT_NE(screen->getChildByName(CChosePayLayer::kName), nullptr);
    tapAt(100, 690);
    EXPECT_EQ(screen->getChildByName(CChosePayLayer::kName), nullptr);

    // An empty list: a tip instead of a veil with nothing to choose.
    const PayAmountList kept = PayAmountChoices;
    PayAmountChoices.count = 0;
    tap(screen, "List_name");
    PayAmountChoices = kept;
    EXPECT_EQ(screen->getChildByName(CChosePayLayer::kName), nullptr);
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelPay::kTipNoAmounts});
}

TEST_F(AlipayScreenTest, TypingRules)
{
    // Steps: 't' types the text, 'd' deletes one character, 'p' picks the amount at the index,
    // 'c' confirms.
    struct Step {
        char what;
        std::string text;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string field;
        std::string credit;
        std::string gold;
        std::vector<std::string> tips;
    };
    const std::vector<Case> cases = {
        {"5000 is accepted", {{'d', ""}, {'d', ""}, {'t', "5000"}}, "5000", kPrompt, "5000000金币", {}},
        {"5001 is refused", {{'d', ""}, {'d', ""}, {'t', "5001"}}, "", kPrompt, "0金币", {kOverLimit}},
        // 2^32 + 10: read into 32 bits it would wrap to 10 and pass.
        {"ten digits are refused, not wrapped", {{'d', ""}, {'d', ""}, {'t', "4294967306"}}, "", kPrompt, "0金币",
         {kOverLimit}},
        {"a prefix below the minimum is refused", {{'d', ""}, {'d', ""}, {'t', "5"}}, "", kPrompt, "0金币",
         {kBelowMinimum}},
        {"a letter restores the last typed text silently", {{'t', "0"}, {'t', "a"}}, "100", kPrompt, "100000金币", {}},
        {"deleting is never refused; confirm refuses 1",
         {{'t', "0"}, {'d', ""}, {'d', ""}, {'c', ""}},
         "1",
         kPrompt,
         "1000金币",
         {kBelowMinimumOnConfirm}},
        {"an emptied field confirms the prompt as 0", {{'d', ""}, {'d', ""}, {'c', ""}}, "", kPrompt, "0金币",
         {kBelowMinimumOnConfirm}},
        {"after a pick, a refusal restores the typed text", {{'d', ""}, {'d', ""}, {'t', "25"}, {'p', "2"}, {'t', "x"}},
         "25", kPrompt, "30000金币", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen = open<Calipay>(Calipay::scene());
        ASSERT_NE(screen, nullptr);
        const size_t ordersBefore = orders();
        for (const Step& step : c.steps) {
            switch (step.what) {
                case 't': type(screen, "alipay_othercredit", step.text); break;
                case 'd': deleteBackward(screen, "alipay_othercredit"); break;
                case 'p': pick(std::stoi(step.text)); break;
                default: tap(screen, "pay_confirm_btn"); break;
            }
        }
        EXPECT_EQ(textOf(screen, "alipay_othercredit"), c.field);
        EXPECT_EQ(textOf(screen, "alipay_credit"), c.credit);
        EXPECT_EQ(textOf(screen, "alipay_goldtext"), c.gold);
        EXPECT_EQ(tips(screen), c.tips);
        EXPECT_FALSE(screen->isOrderPending());
        pumpFrames([] { return false; }, 20);
        EXPECT_EQ(orders(), ordersBefore);
    }
}

TEST_F(AlipayScreenTest, ConfirmPaysThroughTheSdkAndTheResultLayerFollowsTheStatus)
{
    struct Case {
        const char* code;
        PayOutcome outcome;
    };
    const Case cases[] = {{"9000", PayOutcome::Success}, {"8000", PayOutcome::Waiting}, {"6001", PayOutcome::Failure}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case starts with nothing in flight ("being processed" leaves its payment not known).
        test::forgetMoneyInFlight();
        screen = open<Calipay>(Calipay::scene());
        ASSERT_NE(screen, nullptr);
        AnsweringSdk sdk(c.code);
        IPaySdk::setDefaultService(&sdk);
        pick(2);
        const size_t created = pay_test::count(worldLog(), "created for channel 7");
        tap(screen, "pay_confirm_btn");
        EXPECT_TRUE(screen->isOrderPending());
        EXPECT_TRUE(screen->isAwaitingResult());
        EXPECT_EQ(screen->getAmount(), 3000);  // fen once the order is sent
        ASSERT_TRUE(pumpFrames([this] { return resultLayer() != nullptr; }));
        CTelHttpClient* client = CTelHttpClient::getInstance();
        EXPECT_EQ(pay_test::count(worldLog(), "created for channel 7"), created + 1);
        ASSERT_EQ(sdk.orders.size(), 1u);
        EXPECT_EQ(sdk.schemes[0], "reedPay");
        EXPECT_NE(sdk.orders[0].find("trade_no=\"" + client->GetTradeNo() + "\""), std::string::npos);
        EXPECT_EQ(screen->getOrderNoText(), client->GetOrderNo());
        EXPECT_EQ(screen->getAmountText(), "30");
        EXPECT_FALSE(screen->isOrderPending());
        EXPECT_FALSE(screen->isAwaitingResult());
        EXPECT_EQ(getPayResultStatus(), 0);
        Node* layer = resultLayer();
        EXPECT_EQ(layer->getLocalZOrder(), CTelHttpClient::kResultLayerZOrder);
        switch (c.outcome) {
            case PayOutcome::Success:
                ASSERT_NE(dynamic_cast<CPayScuess*>(layer), nullptr);
                EXPECT_EQ(textOf(layer, "payscuss_payway"), "支付宝");
                EXPECT_EQ(textOf(layer, "payscuss_creditId"), client->GetOrderNo());
                EXPECT_EQ(textOf(layer, "payscuss_gameId"), kAccountUtf8);
                EXPECT_EQ(textOf(layer, "payscuss_money"), "30 元");
                break;
            case PayOutcome::Waiting:
                ASSERT_NE(dynamic_cast<CPayWaiting*>(layer), nullptr);
                EXPECT_TRUE(MoneyInFlight::getInstance()->isNotKnown());
                tap(layer, "PayWaiting_btn");
                frame();
                EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "RoomLayer");
                break;
            case PayOutcome::Failure:
                ASSERT_NE(dynamic_cast<CPayFail*>(layer), nullptr);
                EXPECT_EQ(textOf(layer, "payfail_text"), "未支付");
                // Retry removes only the layer; the screen takes a new order.
                tap(layer, "payfail_btn");
                EXPECT_EQ(resultLayer(), nullptr);
                tap(screen, "pay_confirm_btn");
                EXPECT_TRUE(screen->isOrderPending());
                ASSERT_TRUE(pumpFrames([this] { return resultLayer() != nullptr; }));
                break;
        }
        IPaySdk::setDefaultService(nullptr);
    }
    EXPECT_EQ(pay_test::count(worldLog(), "check failure"), 0u);
}

TEST_F(AlipayScreenTest, WholePaymentThroughTheStandInSdkAndTheReturnUrl)
{
    StandInPaySdk standIn(worldUrl() + "/sdk/pay", keys->publicKey);
    standIn.setOpenUrlHandler([](const std::string& url) { applyPayReturnUrl(url); });
    IPaySdk::setDefaultService(&standIn);
    deleteBackward(screen, "alipay_othercredit");
    deleteBackward(screen, "alipay_othercredit");
    type(screen, "alipay_othercredit", "20");
    EXPECT_EQ(textOf(screen, "alipay_goldtext"), "20000金币");
    tap(screen, "pay_confirm_btn");
    ASSERT_TRUE(pumpFrames([this] { return resultLayer() != nullptr; }));
    auto* layer = dynamic_cast<CPayScuess*>(resultLayer());
    ASSERT_NE(layer, nullptr);
    const std::string tradeNo = CTelHttpClient::getInstance()->GetTradeNo();
    EXPECT_EQ(textOf(layer, "payscuss_money"), "20 元");
    // The world checked the signature itself and settled the order.
    EXPECT_NE(worldLog().find("order " + tradeNo + " status 10 -> 39"), std::string::npos) << worldLog();
    EXPECT_EQ(pay_test::count(worldLog(), "check failure"), 0u);
    tapAt(610, 135);  // the unnamed return button
    frame();
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "RoomLayer");
}

// A payment SDK that keeps every result callback for the test to answer later.
class HoldingSdk : public IPaySdk {
public:
    void payOrder(const std::string& signedOrder, const std::string&, ResultCallback callback) override
    {
        orders.push_back(signedOrder);
        callbacks.push_back(std::move(callback));
    }
    void answer(size_t index, const char* code) { callbacks.at(index)({{"resultStatus", Value(code)}}); }
    std::vector<std::string> orders;
    std::vector<ResultCallback> callbacks;
};

TEST_F(AlipayScreenTest, AResultIsTakenOnlyForTheOrderItBelongsTo)
{
    // A status left from before (set while no order was awaited) is cleared by the confirm and is
    // never shown as the new order's outcome.
    HoldingSdk sdk;
    IPaySdk::setDefaultService(&sdk);
    setPayResultStatus(kPayStatusProcessing);
    frame();
    EXPECT_EQ(resultLayer(), nullptr);
    tap(screen, "pay_confirm_btn");
    EXPECT_EQ(getPayResultStatus(), 0);
    ASSERT_TRUE(pumpFrames([&] { return sdk.orders.size() == 1; }));
    frame();
    EXPECT_EQ(resultLayer(), nullptr);
    EXPECT_TRUE(screen->isAwaitingResult());

    // The player leaves while the first payment is in the SDK and comes back: the new screen
    // awaits that payment, sends no second order, and shows the first payment's result.
    const size_t created = orders();
    const std::string orderNo = CTelHttpClient::getInstance()->GetOrderNo();
    screen = open<Calipay>(Calipay::scene());
    EXPECT_TRUE(screen->isAwaitingResult());
    tap(screen, "pay_confirm_btn");
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelPay::kTipPending});
    pumpFrames([] { return false; }, 20);
    EXPECT_EQ(sdk.orders.size(), 1u);
    EXPECT_EQ(orders(), created);
    sdk.answer(0, "9000");
    ASSERT_TRUE(pumpFrames([this] { return resultLayer() != nullptr; }));
    auto* layer = dynamic_cast<CPayScuess*>(resultLayer());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(textOf(layer, "payscuss_creditId"), orderNo);
    EXPECT_EQ(getPayResultStatus(), 0);
    EXPECT_FALSE(screen->isAwaitingResult());
}

TEST_F(AlipayScreenTest, ASecondConfirmWhileThePaymentIsInTheSdkSendsNothing)
{
    HoldingSdk sdk;
    IPaySdk::setDefaultService(&sdk);
    const size_t created = orders();
    tap(screen, "pay_confirm_btn");
    ASSERT_TRUE(pumpFrames([&] { return sdk.orders.size() == 1; }));
    EXPECT_FALSE(screen->isOrderPending());
    // The first payment is still inside the SDK: the confirm shows the pending tip, nothing more.
    tap(screen, "pay_confirm_btn");
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelPay::kTipPending});
    pumpFrames([] { return false; }, 20);
    EXPECT_EQ(orders(), created + 1);
    EXPECT_EQ(sdk.orders.size(), 1u);
    // Its result is still taken.
    sdk.answer(0, "9000");
    ASSERT_TRUE(pumpFrames([this] { return resultLayer() != nullptr; }));
    EXPECT_NE(dynamic_cast<CPayScuess*>(resultLayer()), nullptr);
}

TEST_F(AlipayScreenTest, APaymentWithoutResultPastTheBoundSaysWhereToLookAndFreesTheScreen)
{
    CTelHttpClient* client = CTelHttpClient::getInstance();
    const PaySettings kept = client->getSettings();
    PaySettings settings = kept;
    settings.sdkResultSeconds = 1.0f;  // the shortest bound
    client->setSettings(settings);
    HoldingSdk sdk;
    IPaySdk::setDefaultService(&sdk);
    tap(screen, "pay_confirm_btn");
    ASSERT_TRUE(pumpFrames([&] { return sdk.orders.size() == 1; }));
    ASSERT_TRUE(pumpFrames([this] { return !tips(screen).empty(); }));
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::kTextResultUnknown});
    EXPECT_FALSE(screen->isAwaitingResult());
    EXPECT_FALSE(isAwaitingPayResult());
    // It may still be paid: a confirm sends nothing and says where to look.
    tap(screen, "pay_confirm_btn");
    pumpFrames([] { return false; }, 5);
    EXPECT_EQ(sdk.orders.size(), 1u);
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::kTextResultUnknown});
    // Its own answer after the bound is its result; then a new payment can start.
    sdk.answer(0, "9000");
    ASSERT_TRUE(pumpFrames([this] { return resultLayer() != nullptr; }));
    EXPECT_NE(dynamic_cast<CPayScuess*>(resultLayer()), nullptr);
    tap(screen, "pay_confirm_btn");
    EXPECT_TRUE(pumpFrames([&] { return sdk.orders.size() == 2; }));
    client->setSettings(kept);
}

TEST_F(AlipayScreenTest, APaymentWhoseAnswerWasLostIsNotKnownUntilTheRecordsListIt)
{
    // The world settles the order and its answer is lost on the way (an error page, a redirect, an
    // answer that never ends): the screen shows the payment being processed, a confirm pays
    // nothing more, and the order list that lists the order frees the next payment.
    const char* rules[] = {
        R"([{"path": "/sdk/pay", "status": 502, "body": "bad gateway", "times": 1}])",
        R"([{"path": "/sdk/pay", "body": "<html>maintenance</html>", "times": 1}])",
        R"([{"path": "/sdk/pay", "fault": "redirect", "status": 302, "location": "http://127.0.0.1:9/", "times": 1}])",
        R"([{"path": "/sdk/pay", "fault": "trickle", "every": 0.5, "times": 1}])",
    };
    for (const char* rule : rules) {
        SCOPED_TRACE(rule);
        pay_test::PayWorld lossy;
        ASSERT_TRUE(lossy.start(keys->publicKey, rule));
        lossy.expectRefusals();
        useService(lossy.baseUrl());
        network::HttpClient::getInstance()->setTimeoutForRead(2);
        StandInPaySdk standIn(lossy.baseUrl() + "/sdk/pay", keys->publicKey);
        IPaySdk::setDefaultService(&standIn);
        screen = open<Calipay>(Calipay::scene());
        tap(screen, "pay_confirm_btn");
        ASSERT_TRUE(pumpFrames([this] { return resultLayer() != nullptr; }));
        EXPECT_NE(dynamic_cast<CPayWaiting*>(resultLayer()), nullptr);
        const std::string tradeNo = CTelHttpClient::getInstance()->GetTradeNo();
        EXPECT_EQ(pay_test::count(lossy.log(), "order " + tradeNo + " status 10 -> 39"), 1u) << lossy.log();
        EXPECT_TRUE(MoneyInFlight::getInstance()->isNotKnown());

        // Paying again would pay twice.
        Director::getInstance()->getRunningScene()->removeChildByName(CTelHttpClient::kResultLayerName);
        tap(screen, "pay_confirm_btn");
        pumpFrames([] { return false; }, 20);
        EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::kTextResultUnknown});
        EXPECT_EQ(pay_test::count(lossy.log(), "POST /recharge/create_order"), 1u);

        // The records list the order as paid: the next payment goes.
        tap(screen, "record_btn");
        ASSERT_TRUE(pumpFrames([] { return Director::getInstance()->getRunningScene()->getName() == "CPayRecords"; }));
        EXPECT_FALSE(MoneyInFlight::getInstance()->isOut());
        screen = open<Calipay>(Calipay::scene());
        tap(screen, "pay_confirm_btn");
        ASSERT_TRUE(pumpFrames([&] { return pay_test::count(lossy.log(), "status 10 -> 39") == 2; }));
        ASSERT_TRUE(pumpFrames([this] { return resultLayer() != nullptr; }));
        EXPECT_NE(dynamic_cast<CPayScuess*>(resultLayer()), nullptr);
        IPaySdk::setDefaultService(nullptr);
        network::HttpClient::destroyInstance();
    }
}

TEST_F(AlipayScreenTest, ACardOrderWhileAWalletPaymentIsInTheSdkSendsNothingAndTheWalletResultShows)
{
    HoldingSdk sdk;
    IPaySdk::setDefaultService(&sdk);
    tap(screen, "pay_confirm_btn");
    ASSERT_TRUE(pumpFrames([&] { return sdk.orders.size() == 1; }));
    const std::string walletOrder = CTelHttpClient::getInstance()->GetOrderNo();
    const size_t created = orders();
    tap(screen, "pay_gamecard_btn");
    frame();
    auto* card = dynamic_cast<CGameCard*>(Director::getInstance()->getRunningScene()->getChildByName("mainLayer"));
    ASSERT_NE(card, nullptr);
    type(card, "GameCard_numberId", "5555");
    type(card, "GameCard_password", "pw1");
    tap(card, "pay_confirm_btn");
    EXPECT_FALSE(card->isOrderPending());
    EXPECT_EQ(tips(card), std::vector<std::string>{CTelPay::kTipPending});
    // The card's texts were not handed on to stay in the channel's inputs.
    const tagPayChannel& channel = CTelHttpClient::getInstance()->GetPayChannel(card->getChannelId());
    EXPECT_EQ(channel.customInput[0].value, "");
    EXPECT_EQ(channel.customInput[1].value, "");
    pumpFrames([] { return false; }, 20);
    EXPECT_EQ(orders(), created);
    // The wallet's result is shown over the screen that is open when it comes.
    sdk.answer(0, "9000");
    ASSERT_TRUE(pumpFrames([this] { return resultLayer() != nullptr; }));
    auto* layer = dynamic_cast<CPayScuess*>(resultLayer());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(textOf(layer, "payscuss_creditId"), walletOrder);
    EXPECT_EQ(textOf(layer, "payscuss_payway"), "支付宝");
}

TEST_F(AlipayScreenTest, AWalletPaymentPastItsBoundAwayFromTheScreenIsNotKnownAndItsLateResultShowsOnTheNextScreen)
{
    CTelHttpClient* client = CTelHttpClient::getInstance();
    PaySettings settings = client->getSettings();
    settings.sdkResultSeconds = 1.0f;  // the shortest bound
    useSettings(settings);
    HoldingSdk sdk;
    IPaySdk::setDefaultService(&sdk);
    tap(screen, "pay_confirm_btn");
    ASSERT_TRUE(pumpFrames([&] { return sdk.orders.size() == 1; }));
    const std::string walletOrder = client->GetOrderNo();
    tap(screen, "pay_return");
    frame();
    ASSERT_EQ(Director::getInstance()->getRunningScene()->getName(), "RoomLayer");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));

    // Past the bound, away from the wallet screen: the next pay screen says so, and pays nothing.
    const size_t created = orders();
    screen = open<Calipay>(Calipay::scene());
    EXPECT_EQ(tips(screen), std::vector<std::string>{CTelHttpClient::kTextResultUnknown});
    tap(screen, "pay_confirm_btn");
    pumpFrames([] { return false; }, 20);
    EXPECT_EQ(orders(), created);
    EXPECT_EQ(sdk.orders.size(), 1u);

    // Its result comes while no pay screen is open: kept, and shown when one opens.
    tap(screen, "pay_return");
    frame();
    sdk.answer(0, "9000");
    pumpFrames([] { return false; }, 5);
    auto* card = open<CGameCard>(CGameCard::scene());
    ASSERT_NE(card, nullptr);
    frame();
    auto* layer = dynamic_cast<CPayScuess*>(resultLayer());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(textOf(layer, "payscuss_creditId"), walletOrder);
    EXPECT_FALSE(MoneyInFlight::getInstance()->isOut());
}

}  // namespace
}  // namespace recharge_test
