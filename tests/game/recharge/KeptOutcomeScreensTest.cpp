// Outcomes a pay screen shows that came while none of the player's pay screens was open: the
// given-up payment's tip, shown once, and a wallet result shown with its own pay way and failure
// text whatever request of the player went since.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RechargeSupport.h"
#include "handle/MoneyInFlight.h"
#include "support/FreshMoneyRecord.h"
#include "ui/AlipayBridge.h"
#include "ui/CGameCard.h"
#include "ui/CPayFail.h"
#include "ui/CPayScuess.h"
#include "ui/CTelCard.h"
#include "ui/CTelHttpClient.h"
#include "ui/Calipay.h"
#include "ui/PercentEncoding.h"

namespace recharge_test {
namespace kept_outcome {
namespace {

using namespace reef;

using KeptOutcomeScreensTest = RechargeTest;

Node* resultLayer()
{
    return Director::getInstance()->getRunningScene()->getChildByName(CTelHttpClient::kResultLayerName);
}

TEST_F(KeptOutcomeScreensTest, TheGivenUpTipShowsOnTheNextPayScreenOnly)
{
    // The order list gave up the player's card payment, which stayed unpaid past its bound.
    MoneyInFlight* money = MoneyInFlight::getInstance();
    money->sent(MoneyInFlight::Kind::CardOrder, 3, 5000);
    money->named("O1", "T1", 5000);
    money->notKnown();
    money->ended();
    money->keepOutcome(MoneyInFlight::Outcome::GivenUp, "", "");

    auto* wallet = open<Calipay>(Calipay::scene());
    EXPECT_EQ(tips(wallet), std::vector<std::string>{CTelHttpClient::kTextGivenUp});
    EXPECT_EQ(MoneyInFlight::getInstance()->keptOutcome(), MoneyInFlight::Outcome::None);
    // Said once: neither the next screen nor the next launch's says it again.
    EXPECT_EQ(tips(open<CGameCard>(CGameCard::scene())), std::vector<std::string>{});
    MoneyInFlight::destroyInstance();
    EXPECT_EQ(tips(open<CTelCard>(CTelCard::scene())), std::vector<std::string>{});
    EXPECT_EQ(tips(open<Calipay>(Calipay::scene())), std::vector<std::string>{});
}

TEST_F(KeptOutcomeScreensTest, AKeptWalletResultShowsItsOwnPayWayAndTextWhateverRequestWentSince)
{
    // A wallet payment's result came back while the player was away from the pay screens; then
    // another money request of theirs went and is held now. The pay screen that opens next shows the
    // wallet's result as the wallet's: its pay way and its failure text, not the held request's.
    using Kind = MoneyInFlight::Kind;
    struct Between {
        Kind kind;
        int channel;
    };
    const Between betweens[] = {{Kind::CardOrder, 3},    {Kind::OtherPayment, 9},  {Kind::BankDeposit, 0},
                                {Kind::BankWithdrawal, 0}, {Kind::BankTransfer, 0}};
    struct Result {
        const char* code;
        bool paid;
    };
    const Result results[] = {{"9000", true}, {"4000", false}};
    int round = 0;
    for (const Between& between : betweens) {
        for (const Result& result : results) {
            SCOPED_TRACE("kind " + std::to_string(static_cast<int>(between.kind)) + ", result " + result.code);
            // Away from the pay screens (the room list).
            frame(Scene::create());
            test::forgetMoneyInFlight();
            resetPayResultStatus();
            MoneyInFlight* money = MoneyInFlight::getInstance();
            money->sent(Kind::WalletPayment, CTelHttpClient::kAlipayChannel, 2000);
            money->named("O-wallet", "T-wallet", 2000);
            ASSERT_TRUE(applyPayReturnUrl(std::string("reedPay://pay-result?resultStatus=") + result.code +
                                          "&memo=&result=" + percentEncode("trade_no=\"T-wallet\"")));
            ASSERT_EQ(money->keptOutcome(),
                      result.paid ? MoneyInFlight::Outcome::Success : MoneyInFlight::Outcome::Failure);
            money->sent(between.kind, between.channel, 30000);

            // The wallet screen and a card screen show it alike.
            if (round++ % 2 == 0) {
                open<CGameCard>(CGameCard::scene());
            } else {
                open<Calipay>(Calipay::scene());
            }
            frame();
            if (result.paid) {
                auto* layer = dynamic_cast<CPayScuess*>(resultLayer());
                ASSERT_NE(layer, nullptr);
                EXPECT_EQ(textOf(layer, "payscuss_payway"), "支付宝");
                EXPECT_EQ(textOf(layer, "payscuss_creditId"), "O-wallet");
                EXPECT_EQ(textOf(layer, "payscuss_money"), "20 元");
            } else {
                auto* layer = dynamic_cast<CPayFail*>(resultLayer());
                ASSERT_NE(layer, nullptr);
                EXPECT_EQ(textOf(layer, "payfail_text"), Calipay::kFailText);
            }
            EXPECT_EQ(MoneyInFlight::getInstance()->keptOutcome(), MoneyInFlight::Outcome::None);
            EXPECT_EQ(MoneyInFlight::getInstance()->kind(), between.kind) << "the held request stays held";
        }
    }
}

}  // namespace
}  // namespace kept_outcome
}  // namespace recharge_test
