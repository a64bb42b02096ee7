// The money-in-flight record on its own: what survives a restart (the record read again from the
// user defaults), the rule that ends a bank request not known, the bound of a sent request, and a
// stored record that cannot be read.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "handle/MoneyInFlight.h"
#include "platform/UserDefault.h"
#include "support/FreshMoneyRecord.h"

namespace {

using Kind = MoneyInFlight::Kind;
using State = MoneyInFlight::State;
using Outcome = MoneyInFlight::Outcome;

class MoneyInFlightTest : public ::testing::Test {
protected:
    void SetUp() override { reef::test::forgetMoneyInFlight(); }
    void TearDown() override { reef::test::forgetMoneyInFlight(); }

    // The app ends and starts again: the record is read from the user defaults.
    static MoneyInFlight* restart()
    {
        MoneyInFlight::destroyInstance();
        return MoneyInFlight::getInstance();
    }
};

TEST_F(MoneyInFlightTest, ARequestStillAwaitedAtTheEndOfALaunchIsNotKnownAtTheNextWithItsOrder)
{
    const Kind kinds[] = {Kind::WalletPayment, Kind::CardOrder, Kind::OtherPayment,
                          Kind::BankDeposit,   Kind::BankWithdrawal, Kind::BankTransfer};
    for (Kind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        MoneyInFlight* money = MoneyInFlight::getInstance();
        money->sent(kind, 3, 5000000000LL);
        money->named("O1", "T1", 5000000000LL);
        EXPECT_EQ(money->state(), State::Sent);
        money = restart();
        EXPECT_EQ(money->state(), State::NotKnown);
        EXPECT_EQ(money->kind(), kind);
        EXPECT_EQ(money->channel(), 3);
        EXPECT_EQ(money->amount(), 5000000000LL);
        EXPECT_EQ(money->orderNo(), "O1");
        EXPECT_EQ(money->tradeNo(), "T1");
        // Not known stays not known across launches until evidence ends it.
        money = restart();
        EXPECT_TRUE(money->isNotKnown());
        money->ended();
        EXPECT_EQ(restart()->state(), State::Free);
    }
}

TEST_F(MoneyInFlightTest, AnOutcomeNoScreenShowedIsKeptUntilShownAcrossARestart)
{
    MoneyInFlight* money = MoneyInFlight::getInstance();
    money->sent(Kind::CardOrder, 3, 5000);
    money->named("O1", "T1", 5000);
    money->ended();
    money->keepOutcome(Outcome::Failure, "OFPAY", "卡号或密码错误");
    money = restart();
    EXPECT_FALSE(money->isOut());
    EXPECT_EQ(money->keptOutcome(), Outcome::Failure);
    EXPECT_EQ(money->keptPayWay(), "OFPAY");
    EXPECT_EQ(money->keptFailText(), "卡号或密码错误");
    EXPECT_EQ(money->orderNo(), "O1");
    money->outcomeShown();
    EXPECT_EQ(restart()->keptOutcome(), Outcome::None);
    // A new request is never shown an older one's outcome.
    money = MoneyInFlight::getInstance();
    money->keepOutcome(Outcome::Success, "", "");
    money->sent(Kind::WalletPayment, 7, 1000);
    EXPECT_EQ(money->keptOutcome(), Outcome::None);
}

TEST_F(MoneyInFlightTest, BankFiguresEndABankRequestOnlyWhenAskedForAfterIt)
{
    const Kind kinds[] = {Kind::BankDeposit, Kind::BankWithdrawal, Kind::BankTransfer};
    for (Kind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        MoneyInFlight* money = MoneyInFlight::getInstance();
        // Figures asked for before the request say nothing about it.
        money->figuresAsked();
        money->sent(kind, 0, 150000);
        money->notKnown();
        EXPECT_FALSE(money->figuresCame());
        EXPECT_TRUE(money->isNotKnown());
        // Asked for after it, on whatever link and in whatever launch: they do.
        money->figuresAsked();
        money = restart();
        EXPECT_TRUE(money->figuresCame());
        EXPECT_FALSE(money->isOut());
        EXPECT_FALSE(money->figuresCame());
    }
    // A payment is not ended by bank figures.
    MoneyInFlight* money = MoneyInFlight::getInstance();
    money->sent(Kind::CardOrder, 3, 5000);
    money->notKnown();
    money->figuresAsked();
    EXPECT_FALSE(money->figuresCame());
    EXPECT_TRUE(money->isNotKnown());
}

TEST_F(MoneyInFlightTest, ASentRequestPastItsBoundIsNotKnown)
{
    MoneyInFlight* money = MoneyInFlight::getInstance();
    money->sent(Kind::WalletPayment, 7, 1000);
    money->awaitFor(0.05);
    EXPECT_EQ(money->state(), State::Sent);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(money->state(), State::NotKnown);
    EXPECT_EQ(restart()->state(), State::NotKnown);
}

TEST_F(MoneyInFlightTest, AStoredRecordThatCannotBeReadIsDropped)
{
    const char* texts[] = {"not json", "[]", R"({"kind": 9, "state": 1})", R"({"kind": 2, "state": 3})",
                           R"({"kind": "2", "state": 1})", R"({"state": 1})", R"({"kind": -1, "state": 1})"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        reef::UserDefault::getInstance()->setStringForKey(MoneyInFlight::kDefaultsKey, text);
        MoneyInFlight* money = restart();
        EXPECT_FALSE(money->isOut());
        EXPECT_EQ(money->kind(), Kind::None);
    }
    // The last readable form, for contrast.
    reef::UserDefault::getInstance()->setStringForKey(MoneyInFlight::kDefaultsKey, R"({"kind": 2, "state": 2})");
    EXPECT_TRUE(restart()->isNotKnown());
}

}  // namespace
