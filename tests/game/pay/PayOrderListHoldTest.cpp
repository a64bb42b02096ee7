// What the order list does to a card payment whose outcome is not known, at its edges: an order the
// list's one page does not hold, and an order dated at the far end of the window the list asks for.
// The held payment is written into the stored money record as an earlier launch left it, so that its
// date and order are exact.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "PayClientFixture.h"
#include "PaySupport.h"
#include "handle/MoneyInFlight.h"
#include "network/HttpClient.h"
#include "platform/UserDefault.h"
#include "support/FreshMoneyRecord.h"
#include "ui/CTelHttpClient.h"

namespace order_list_hold {
namespace {

using namespace pay_test;

constexpr uint64_t kUserId = 4321;
const char16_t kAccount[] = u"held_player";
constexpr int64_t kDay = 86400;

// The service's date text (local time, YYYYMMDDhhmmss) as seconds since the epoch; -1 when it is none.
time_t dateOf(const std::string& text)
{
    struct tm local {};
    if (strptime(text.c_str(), "%Y%m%d%H%M%S", &local) == nullptr) {
        return -1;
    }
    local.tm_isdst = -1;
    return mktime(&local);
}

class PayOrderListHoldTest : public PayClientFixture {
protected:
    static void SetUpTestSuite() { startSuite(kUserId, kAccount); }

    void startWorld(const std::vector<std::string>& extra) { PayClientFixture::startWorld("[]", extra); }

    // The player's phone-card payment of the named order went out at sentAt and its answer was lost;
    // the app was started again since.
    static void holdCardPayment(const std::string& tradeNo, time_t sentAt)
    {
        const std::string record = "{\"" + std::to_string(kUserId) +
                                   "\": {\"kind\": 2, \"state\": 2, \"channel\": 3, \"amount\": 1000, "
                                   "\"order_no\": \"O-" + tradeNo + "\", \"trade_no\": \"" + tradeNo +
                                   "\", \"sent_at\": " + std::to_string(static_cast<int64_t>(sentAt)) + "}}";
        reef::UserDefault::getInstance()->setStringForKey(MoneyInFlight::kDefaultsKey, record);
        MoneyInFlight::destroyInstance();
        ASSERT_TRUE(MoneyInFlight::getInstance()->isNotKnown());
        ASSERT_EQ(MoneyInFlight::getInstance()->tradeNo(), tradeNo);
    }

    // The player opens the order records; true once the list has come and been judged.
    bool listOrders()
    {
        const int before = recordScenes;
        client->setRecordsScreen(&screen);
        return client->RequestOrderList() && pump([&] { return recordScenes > before; });
    }

    // The listed order of this trade number (empty when the list does not hold it).
    tagPayOrder listed(const std::string& tradeNo) const
    {
        for (int i = 0; i < client->GetOrderCount(); ++i) {
            if (client->GetOrder(i).trade_no == tradeNo) {
                return client->GetOrder(i);
            }
        }
        return tagPayOrder();
    }

    RecordingScreen screen;
};

TEST_F(PayOrderListHoldTest, ANamedOrderOffTheListsPageIsHeldUntilTheGiveUpBound)
{
    // 120 orders of the player; the list the client keeps is one page of 100, T00000120 down to
    // T00000021. The payment is T00000002, unpaid, made two hours ago and off that page: the list
    // says nothing of it, so it stays held until the give-up bound (a day) and is given up there,
    // not at the first list.
    constexpr int64_t kOrderAge = 2 * 3600;
    startWorld({"--seed-orders", std::to_string(kUserId) + ":120"});
    holdCardPayment("T00000002", std::time(nullptr) - kOrderAge);
    MoneyInFlight* money = MoneyInFlight::getInstance();

    ASSERT_TRUE(listOrders());
    ASSERT_EQ(client->GetOrderCount(), 100);
    EXPECT_EQ(client->GetOrder(99).trade_no, "T00000021");
    EXPECT_TRUE(listed("T00000002").trade_no.empty());
    EXPECT_TRUE(money->isNotKnown());
    EXPECT_EQ(money->listedStatus(), MoneyInFlight::kNotListed);
    EXPECT_EQ(money->keptOutcome(), MoneyInFlight::Outcome::None);

    // Two minutes short of the bound: still held.
    ASSERT_TRUE(reef::test::ageMoneyRecord(kUserId, kDay - kOrderAge - 120));
    ASSERT_TRUE(listOrders());
    money = MoneyInFlight::getInstance();
    EXPECT_TRUE(money->isNotKnown());
    EXPECT_EQ(money->keptOutcome(), MoneyInFlight::Outcome::None);

    // At the bound: given up, for the next pay screen to say so.
    ASSERT_TRUE(reef::test::ageMoneyRecord(kUserId, 120));
    ASSERT_TRUE(listOrders());
    money = MoneyInFlight::getInstance();
    EXPECT_FALSE(money->isOut());
    EXPECT_EQ(money->keptOutcome(), MoneyInFlight::Outcome::GivenUp);
}

TEST_F(PayOrderListHoldTest, TheOrderListReachesADayBeforeThePaymentsDateToTheSecond)
{
    // Two paid card orders of the player, made 40 and 42 days ago. Each case dates the held payment
    // against its order's own date and sets the client's clock so that the list is asked for at an
    // exact age of the payment. The list must reach a day further back than the payment's date (the
    // service's clock or zone may differ from the client's): the order is found paid and the payment
    // simply ends. An order that fell out of the window would be given up instead.
    const std::string user = std::to_string(kUserId);
    startWorld({"--seed-order", user + ":3:19:" + std::to_string(40 * kDay), "--seed-order",
                user + ":3:19:" + std::to_string(42 * kDay)});

    // The orders' dates, to the second, from a list that reaches back 52 days.
    holdCardPayment("T99999999", std::time(nullptr) - 50 * kDay);
    ASSERT_TRUE(listOrders());
    const time_t made40 = dateOf(listed("T00000001").generate_time);
    const time_t made42 = dateOf(listed("T00000002").generate_time);
    ASSERT_GT(made40, 0);
    ASSERT_GT(made42, 0);
    reef::test::forgetMoneyInFlight();

    struct Case {
        const char* what;
        const char* tradeNo;
        time_t sentAt;
        int64_t age;  // of the payment when the list is asked for
    };
    const Case cases[] = {
        {"sent the second its order was made, 40 days to the second", "T00000001", made40, 40 * kDay},
        {"sent the second its order was made, 40 days and a second", "T00000001", made40, 40 * kDay + 1},
        {"its order dated a day before it, 41 days to the second", "T00000002", made42 + kDay, 41 * kDay},
        {"its order dated a day before it, a second short of 41 days", "T00000002", made42 + kDay, 41 * kDay - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        holdCardPayment(c.tradeNo, c.sentAt);
        const time_t now = c.sentAt + static_cast<time_t>(c.age);
        CTelHttpClient::setClock([now] { return now; });
        ASSERT_TRUE(listOrders());
        EXPECT_EQ(listed(c.tradeNo).status, CTelHttpClient::kStatusPaid);
        MoneyInFlight* money = MoneyInFlight::getInstance();
        EXPECT_FALSE(money->isOut());
        EXPECT_EQ(money->keptOutcome(), MoneyInFlight::Outcome::None) << "found paid, not given up";
        CTelHttpClient::setClock(nullptr);
        reef::test::forgetMoneyInFlight();
    }
    EXPECT_EQ(count(world.log(), "check failure"), 0u);
}

}  // namespace
}  // namespace order_list_hold
