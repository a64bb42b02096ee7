// The money-in-flight records on their own: each player's record, what survives a restart (the
// records read again from the user defaults), the rule that ends a bank request not known, the bound
// of a sent request and its clamp, a kept outcome across a later request, and stored records that
// cannot be read.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "handle/MoneyInFlight.h"
#include "platform/UserDefault.h"
#include "support/FreshMoneyRecord.h"

namespace {

using Kind = MoneyInFlight::Kind;
using State = MoneyInFlight::State;
using Outcome = MoneyInFlight::Outcome;

constexpr uint64_t kDemo = 4321;
constexpr uint64_t kFriend = 100002;

class MoneyInFlightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reef::test::forgetMoneyInFlight();
        reef::test::beOwnUser(kDemo);
    }
    void TearDown() override
    {
        reef::test::forgetMoneyInFlight();
        reef::test::beOwnUser(0);
    }

    // The app ends and starts again: the records are read from the user defaults.
    static MoneyInFlight* restart()
    {
        MoneyInFlight::destroyInstance();
        return MoneyInFlight::getInstance();
    }
    static void store(const std::string& text)
    {
        reef::UserDefault::getInstance()->setStringForKey(MoneyInFlight::kDefaultsKey, text);
    }
};

TEST_F(MoneyInFlightTest, ARequestStillAwaitedAtTheEndOfALaunchIsNotKnownAtTheNextWithItsOrder)
{
    const Kind kinds[] = {Kind::WalletPayment, Kind::CardOrder, Kind::OtherPayment,
                          Kind::BankDeposit,   Kind::BankWithdrawal, Kind::BankTransfer};
    for (Kind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        MoneyInFlight* money = MoneyInFlight::getInstance();
        const time_t before = std::time(nullptr);
        money->sent(kind, 3, 5000000000LL);
        money->named("O1", "T1", 5000000000LL);
        EXPECT_EQ(money->state(), State::Sent);
        money = restart();
        EXPECT_EQ(money->state(), State::NotKnown);
        EXPECT_EQ(money->kind(), kind);
        EXPECT_EQ(money->player(), kDemo);
        EXPECT_EQ(money->channel(), 3);
        EXPECT_EQ(money->amount(), 5000000000LL);
        EXPECT_EQ(money->orderNo(), "O1");
        EXPECT_EQ(money->tradeNo(), "T1");
        EXPECT_GE(money->sentAt(), before);
        EXPECT_LE(money->sentAt(), std::time(nullptr));
        // Not known stays not known across launches until evidence ends it.
        money = restart();
        EXPECT_TRUE(money->isNotKnown());
        money->ended();
        EXPECT_EQ(restart()->state(), State::Free);
    }
}

TEST_F(MoneyInFlightTest, EachPlayerHasARecordOfTheirOwnThatWaitsForThemAcrossLaunches)
{
    MoneyInFlight* demo = MoneyInFlight::getInstance();
    demo->sent(Kind::WalletPayment, 7, 1000);
    demo->named("O1", "T1", 1000);
    demo->notKnown();
    // Another player on the device: nothing of demo's is theirs.
    reef::test::beOwnUser(kFriend);
    MoneyInFlight* other = restart();
    EXPECT_EQ(other->player(), kFriend);
    EXPECT_FALSE(other->isOut());
    EXPECT_EQ(other->kind(), Kind::None);
    other->sent(Kind::BankDeposit, 0, 20000);
    other->figuresAsked();
    EXPECT_TRUE(other->figuresCame());
    // Demo's request waits for demo, in this launch and the next.
    EXPECT_TRUE(MoneyInFlight::of(kDemo)->isNotKnown());
    EXPECT_EQ(MoneyInFlight::walletPaymentOf("T1"), MoneyInFlight::of(kDemo));
    EXPECT_EQ(MoneyInFlight::walletPaymentOf("T2"), nullptr);
    reef::test::beOwnUser(kDemo);
    EXPECT_TRUE(restart()->isNotKnown());
    EXPECT_EQ(MoneyInFlight::getInstance()->tradeNo(), "T1");
}

TEST_F(MoneyInFlightTest, AnOutcomeNoScreenShowedIsKeptWithItsOrderUntilShownWhateverRequestGoesBetween)
{
    MoneyInFlight* money = MoneyInFlight::getInstance();
    money->sent(Kind::CardOrder, 3, 5000);
    money->named("O1", "T1", 5000);
    money->ended();
    money->keepOutcome(Outcome::Failure, "OFPAY", "卡号或密码错误");
    money = restart();
    EXPECT_FALSE(money->isOut());
    // A bank request in between, answered: the outcome stays with its own order.
    money->sent(Kind::BankDeposit, 0, 20000);
    money->ended();
    money = restart();
    EXPECT_EQ(money->keptOutcome(), Outcome::Failure);
    EXPECT_EQ(money->keptPayWay(), "OFPAY");
    EXPECT_EQ(money->keptFailText(), "卡号或密码错误");
    EXPECT_EQ(money->keptOrderNo(), "O1");
    EXPECT_EQ(money->keptAmount(), 5000);
    EXPECT_FALSE(money->keptFromWallet());
    money->outcomeShown();
    EXPECT_EQ(restart()->keptOutcome(), Outcome::None);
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

TEST_F(MoneyInFlightTest, ASentRequestPastItsBoundIsNotKnownAndTheBoundIsClampedAsTheSettingIs)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, double> clamps[] = {{0.0, 120.0},   {-5.0, 120.0},   {nan, 120.0},   {0.05, 1.0},
                                                {1.0, 1.0},     {30.0, 30.0},    {86400.0, 86400.0},
                                                {86401.0, 86400.0}, {1e300, 86400.0}};
    for (const auto& [given, used] : clamps) {
        EXPECT_EQ(MoneyInFlight::awaitSecondsFrom(given), used) << given;
    }
    // Given a twentieth of a second, the record waits its shortest bound, a second.
    MoneyInFlight* money = MoneyInFlight::getInstance();
    money->sent(Kind::WalletPayment, 7, 1000);
    money->awaitFor(0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(money->state(), State::Sent);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(money->state(), State::NotKnown);
    EXPECT_EQ(restart()->state(), State::NotKnown);
}

TEST_F(MoneyInFlightTest, AStoredRecordThatCannotBeReadHoldsItsPlayerOrTheNextUntilTheirListOrFigures)
{
    struct Case {
        const char* text;
        bool namesDemo;  // the unreadable record is demo's own; else it names no player
    };
    const Case cases[] = {
        {"not json", false},
        {"[]", false},
        {R"({"kind": 2, "state": 2})", false},  // the one-record form of an earlier build
        {R"({"demo": {"kind": 2, "state": 2}})", false},
        {R"({"04321": {"kind": 2, "state": 2}})", false},
        {R"({"18446744073709551616": {"kind": 2, "state": 2}})", false},  // past 64 bits
        {R"({"4321": {"kind": 9, "state": 1}})", true},
        {R"({"4321": {"kind": 2, "state": 3}})", true},
        {R"({"4321": {"kind": "2", "state": 1}})", true},
        {R"({"4321": {"state": 1}})", true},
        {R"({"4321": {"kind": -1, "state": 1}})", true},
        {R"({"4321": {"kind": 0, "state": 2}})", true},  // no kind can hold a request
        {R"({"4321": {"kind": 0, "state": 1}})", true},
        {R"({"4321": {"kind": 2, "state": 2, "outcome": 7}})", true},
        {R"({"4321": {"unreadable": true}})", true},
        // A request out without the date it went (or with one that is no date): it could be neither
        // given up nor placed among the orders made since.
        {R"({"4321": {"kind": 2, "state": 2, "trade_no": "T1"}})", true},
        {R"({"4321": {"kind": 1, "state": 1, "sent_at": 0}})", true},
        {R"({"4321": {"kind": 4, "state": 2, "sent_at": -5}})", true},
        {R"({"4321": {"kind": 2, "state": 2, "sent_at": "1767268805"}})", true},
        {R"({"4321": {"kind": 2, "state": 2, "sent_at": 1767268805.5}})", true},
        {R"({"4321": []})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (bool byFigures : {false, true}) {
            store(c.text);
            // Nobody logged in yet: a record that names no player waits for the first one.
            reef::test::beOwnUser(0);
            EXPECT_FALSE(restart()->isOut());
            reef::test::beOwnUser(c.namesDemo ? kFriend : kDemo);
            MoneyInFlight* first = MoneyInFlight::getInstance();
            EXPECT_EQ(first->isNotKnown(), !c.namesDemo);
            reef::test::beOwnUser(kDemo);
            MoneyInFlight* demo = MoneyInFlight::getInstance();
            ASSERT_TRUE(demo->isNotKnown());
            EXPECT_TRUE(demo->isUnreadable());
            EXPECT_EQ(demo->kind(), Kind::None);
            // Of any kind: a new request replaces nothing of the hold, and nothing but the player's
            // list or figures ends it, in this launch or the next.
            demo->sent(Kind::CardOrder, 3, 100);
            demo->ended();
            demo = restart();
            EXPECT_TRUE(demo->isNotKnown());
            EXPECT_TRUE(byFigures ? demo->figuresCame() : demo->unreadableEnded());
            EXPECT_FALSE(demo->isOut());
            EXPECT_FALSE(restart()->isOut());
            // The other player was never held by demo's record.
            reef::test::beOwnUser(kFriend);
            EXPECT_FALSE(restart()->isOut());
            reef::test::beOwnUser(kDemo);
            reef::test::forgetMoneyInFlight();
        }
    }
    // The readable form, for contrast.
    // A record with nothing out needs no date.
    store(R"({"4321": {"kind": 2, "state": 2, "sent_at": 1}, "100002": {"kind": 2, "state": 0, "outcome": 1}})");
    MoneyInFlight* demo = restart();
    EXPECT_TRUE(demo->isNotKnown());
    EXPECT_FALSE(demo->isUnreadable());
    EXPECT_EQ(demo->kind(), Kind::CardOrder);
    EXPECT_EQ(MoneyInFlight::of(kFriend)->keptOutcome(), Outcome::Success);
    EXPECT_FALSE(MoneyInFlight::of(kFriend)->isOut());
}

}  // namespace
