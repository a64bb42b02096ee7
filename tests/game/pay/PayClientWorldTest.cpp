// The payment web-service client against the world's payment service: signatures (with known
// answers), the create-order body, the order list, the failure paths, and a whole payment of the
// wallet channel through the stand-in SDK and the return URL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "PayClientFixture.h"
#include "PaySupport.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/LogonMessages.h"
#include "handle/UserInfo.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "base/Log.h"
#include "support/FreshMoneyRecord.h"
#include "ui/AlipayBridge.h"
#include "ui/CTelHttpClient.h"
#include "ui/IPaySdk.h"
#include "ui/PercentEncoding.h"
#include "ui/StandInPaySdk.h"

using namespace pay_test;

namespace {

constexpr uint64_t kUserId = 4321;
constexpr uint64_t kOtherUserId = 100002;

// Every log line while a test listens.
std::mutex s_logMutex;
std::vector<std::string> s_logLines;
void keepLogLine(const char* line)
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    s_logLines.emplace_back(line);
}
// 20 UTF-16 units: longer than the 16 a name field holds, within the 32 of an account.
const char16_t kAccount[] = u"玩家one_long_account1";
const std::string kAccountUtf8 = "玩家one_long_account1";

TEST(PaySignatureTest, KnownAnswers)
{
    // Worked out with Python's hashlib over the texts the signing rule gives.
    struct Case {
        CTelHttpClient::SignParams params;
        const char* sign;
    };
    const Case cases[] = {
        {{{"app_id", "7251"}}, "830ADDD816702801BAC4E43CD1715233"},
        {{{"app_id", "7251"}, {"client_ip", "0.0.0.0"}, {"platform_user", "4321"}, {"target_id", "4321"},
          {"target_username", "玩家one"}, {"rch_method", "7"}},
         "DC3F612664355FA3CAB7236F395A8116"},
        {{{"app_id", "7251"}, {"client_ip", "0.0.0.0"}, {"platform_user", "4321"}, {"target_id", "4321"},
          {"target_username", "玩家one"}, {"rch_method", "3"}, {"total_fee", "5000"}, {"rch_custom_fee", "1"},
          {"rch_custom_input", "a=x&b=y"}},
         "C07F9BD9E6205A4E4799C68AB39B82E2"},
        {{{"trade_no", "T00000001"}, {"client_ip", "0.0.0.0"}, {"app_id", "7251"}},
         "379527B86D322EE3132704DE56DC3067"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTelHttpClient::MakeSign(c.params, kSignKey), c.sign);
    }
}

TEST(PaySignatureTest, OrderListWindowIsThirtyDaysWithMonthsFromOne)
{
    // A fixed clock in a fixed zone: the window's ends are exact, across a month and a year.
    const char* zone = std::getenv("TZ");
    const std::string savedZone = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        time_t now;
        const char* begin;
        const char* end;
    };
    const Case cases[] = {
        {1772323200, "20260130000000", "20260301000000"},  // 2026-03-01 00:00:00, February of 28 days
        {1767268805, "20251202120005", "20260101120005"},  // 2026-01-01 12:00:05
        {1781006399, "20260510115959", "20260609115959"},  // 2026-06-09 11:59:59
    };
    for (const Case& c : cases) {
        CTelHttpClient::setClock([&c] { return c.now; });
        EXPECT_EQ(CTelHttpClient::formatDateTime(false, 30), c.begin);
        EXPECT_EQ(CTelHttpClient::formatDateTime(false, 0), c.end);
    }
    CTelHttpClient::setClock(nullptr);
    if (zone) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(PaySignatureTest, DateTimeIsFourteenDigitsAndOrdered)
{
    std::string before = CTelHttpClient::formatDateTime(false, 30);
    std::string now = CTelHttpClient::formatDateTime(false, 0);
    std::string after = CTelHttpClient::formatDateTime(true, 1);
    for (const std::string& text : {before, now, after}) {
        EXPECT_EQ(text.size(), 14u);
        EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos);
    }
    EXPECT_LT(before, now);
    EXPECT_LT(now, after);
}

TEST(PaySettingsTest, ServiceUrlMustBeHttpsOffThisHost)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://pay.example.com", true},   {"https://", false},
        {"http://pay.example.com", false},   {"http://127.0.0.1:8080", true},
        {"http://localhost", true},          {"http://127.0.0.1.example.com", false},
        {"http://localhost.example.com", false}, {"", false},
        {"ftp://127.0.0.1", false},
        // The host is what stands after any "user@": these name a remote host over plain http.
        {"http://127.0.0.1:80@remote.example/", false}, {"http://localhost@remote.example", false},
        {"http://127.0.0.1@127.0.0.1", false},        {"http://127.0.0.1:80x", false},
        {"http://[::1]:8080/pay", true},              {"http://localhost?x@remote.example", true},
        {"https://user@pay.example.com/", true},      {"https://:443", false},
        {"HTTP://127.0.0.1", false},
    };
    for (const auto& [url, allowed] : cases) {
        EXPECT_EQ(PaySettings::isAllowedBaseUrl(url), allowed) << url;
    }
    PaySettings settings;
    settings.baseUrl = "http://pay.example.com";
    CTelHttpClient::getInstance()->setSettings(settings);
    EXPECT_FALSE(CTelHttpClient::getInstance()->RequestPayConfig());
    EXPECT_FALSE(CTelHttpClient::getInstance()->RequestCreateOrder(7, 1000, 0));
    // The log says why nothing went: a URL that is not set is not one that "must be https".
    static std::vector<std::string> lines;
    reef::setLogSink([](const char* line) { lines.emplace_back(line); });
    const std::pair<const char*, const char*> reasons[] = {
        {"", "RequestPayConfig: the pay service URL is not set"},
        {"http://pay.example.com", "RequestPayConfig: the pay service URL must be https (plain http only to this host)"},
    };
    for (const auto& [url, text] : reasons) {
        const std::string reason = text;
        lines.clear();
        settings.baseUrl = url;
        CTelHttpClient::getInstance()->setSettings(settings);
        EXPECT_FALSE(CTelHttpClient::getInstance()->RequestPayConfig());
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(reason) != std::string::npos; }),
                  1)
            << url;
    }
    reef::setLogSink(nullptr);
    CTelHttpClient::destroyInstance();
}

class PayClientWorldTest : public PayClientFixture {
protected:
    static void SetUpTestSuite() { startSuite(kUserId, kAccount); }

    void loadChannels()
    {
        ASSERT_TRUE(client->RequestPayConfig());
        ASSERT_TRUE(pump([this] { return !client->GetPayChannels().empty(); }));
    }

    // A phone-card order of 50 yuan with card inputs the world accepts.
    bool createPhoneCardOrder(int customFeeIndex)
    {
        tagPayChannel& card = client->GetPayChannel(3);
        card.customInput[0].value = "5555";
        card.customInput[1].value = "pw";
        return client->RequestCreateOrder(3, 5000, customFeeIndex);
    }

    // Waits until the world has logged this many lines containing the text.
    bool waitForLog(const std::string& text, size_t times = 1)
    {
        return pump([&] { return count(world.log(), text) >= times; });
    }

    std::string lastOrderFile() const
    {
        return readFile(reef::FileUtils::getInstance()->getWritablePath() + "brevel.json");
    }

};

TEST_F(PayClientWorldTest, PayConfigurationPassesTheChecksAndKeepsTheFirstChannelOfAnId)
{
    startWorld();
    loadChannels();
    ASSERT_TRUE(client->RequestPayConfig());
    ASSERT_TRUE(waitForLog("GET /recharge/pay_config -> 200", 2));
    ASSERT_TRUE(pump([this] { return client->GetPayChannels().size() == 12; }));
    EXPECT_EQ(client->GetPayChannelId("ALIPAYMOBILE"), 7);
    EXPECT_EQ(client->GetPayChannelId("NOSUCH"), 0);
    const tagPayChannel& card = client->GetPayChannel(3);
    EXPECT_EQ(card.provider, "OFPAY");
    EXPECT_FLOAT_EQ(card.exchangeRatio, 0.09f);
    EXPECT_EQ(card.customFeeCount, 2);
    EXPECT_EQ(card.customFee[0].optionCount, 6);
    EXPECT_EQ(card.customFee[0].options[5], 300);
    EXPECT_EQ(card.customInputCount, 2);
    EXPECT_EQ(card.customInput[1].name, "card_pwd");
    EXPECT_EQ(card.notice, "请选择面值与卡类型");
    EXPECT_EQ(client->GetPayChannel(99).id, 0);
    EXPECT_EQ(count(world.log(), "check failure"), 0u);
}

TEST_F(PayClientWorldTest, PayConfigurationKeepsAtMostTheChannelCap)
{
    // 200 elements: the default cap keeps 64; a smaller setting keeps fewer, over several replies.
    std::string many = "[";
    for (int i = 0; i < 200; ++i) {
        many += std::string(i ? "," : "") + "{\"id\":" + std::to_string(i + 1) + "}";
    }
    many += "]";
    startWorld(R"([{"path": "/recharge/pay_config", "json": )" + many + "}]");
    ASSERT_TRUE(client->RequestPayConfig());
    ASSERT_TRUE(waitForLog("GET /recharge/pay_config -> 200"));
    ASSERT_TRUE(pump([this] { return client->isPayConfigReady(); }));
    EXPECT_EQ(client->GetPayChannels().size(), 64u);
    EXPECT_EQ(client->GetPayChannels().back().id, 64);

    CTelHttpClient::destroyInstance();
    client = CTelHttpClient::getInstance();
    PaySettings settings;
    settings.baseUrl = world.baseUrl();
    settings.signKey = kSignKey;
    settings.maxChannels = 3;
    client->setSettings(settings);
    for (int reply = 0; reply < 2; ++reply) {
        ASSERT_TRUE(client->RequestPayConfig());
        ASSERT_TRUE(waitForLog("GET /recharge/pay_config -> 200", static_cast<size_t>(reply + 2)));
        pump([this] { return client->isPayConfigReady(); });
        pump([] { return false; }, 20);
        EXPECT_EQ(client->GetPayChannels().size(), 3u);
    }
}

TEST_F(PayClientWorldTest, OrderListKeepsTheFirstHundredAndSurvivesABadReply)
{
    startWorld(R"([{"path": "/recharge/order_list", "body": "<html>busy</html>", "times": 1}])",
               {"--seed-orders", std::to_string(kUserId) + ":120"});
    // The first reply is a page, not the list: the screen says that the records could not be read
    // rather than open them as if they were current.
    RecordingScreen screen;
    client->setRecordsScreen(&screen);
    ASSERT_TRUE(client->RequestOrderList());
    ASSERT_TRUE(pump([&] { return !screen.tips.empty(); }));
    EXPECT_EQ(screen.tips, std::vector<std::string>{"订单记录获取失败，请稍后再试"});
    EXPECT_EQ(recordScenes, 0);
    EXPECT_EQ(client->GetOrderCount(), 0);
    ASSERT_TRUE(client->RequestOrderList());
    ASSERT_TRUE(pump([this] { return recordScenes == 1; }));
    EXPECT_EQ(count(world.log(), "check failure"), 0u);
    ASSERT_EQ(client->GetOrderCount(), 100);
    // Newest first: orders 120 down to 21 are kept.
    EXPECT_EQ(client->GetOrder(0).trade_no, "T00000120");
    EXPECT_EQ(client->GetOrder(99).trade_no, "T00000021");
    EXPECT_EQ(client->GetOrder(0).platform_user, std::to_string(kUserId));
    EXPECT_EQ(client->GetOrder(0).rch_method_provider_text, "ALIPAYMOBILE");
    EXPECT_TRUE(client->GetOrder(0).rch_auto_convert);
    EXPECT_TRUE(client->GetOrder(100).trade_no.empty());
    EXPECT_TRUE(client->GetOrder(-1).trade_no.empty());
    // A later bad reply keeps the previous orders.
    world.stop();
    ASSERT_TRUE(client->RequestOrderList());
    pump([] { return false; }, 50);
    EXPECT_EQ(client->GetOrderCount(), 100);
}

TEST_F(PayClientWorldTest, CreateOrderBodyHasTheMemberOrderAndTypes)
{
    startWorld();
    loadChannels();
    RecordingScreen screen;
    // The world answers 400 to a body whose members, types or signature are off; the last-order
    // file shows the exact text (without the card inputs).
    ASSERT_TRUE(client->RequestCreateOrder(7, 1999, 0));
    client->setPayLayer(&screen);
    screen.pending = true;
    ASSERT_TRUE(waitForLog("POST /recharge/create_order -> 200"));
    EXPECT_EQ(lastOrderFile(), "{\"app_id\":\"7251\",\"client_ip\":\"0.0.0.0\",\"platform_user\":\"4321\","
                               "\"target_id\":\"4321\",\"target_username\":\"" + kAccountUtf8 +
                                   "\",\"rch_method\":7,\"total_fee\":1999,\"sign\":\"" +
                                   CTelHttpClient::MakeSign({{"app_id", "7251"},
                                                             {"client_ip", "0.0.0.0"},
                                                             {"platform_user", "4321"},
                                                             {"target_id", "4321"},
                                                             {"target_username", kAccountUtf8},
                                                             {"rch_method", "7"},
                                                             {"total_fee", "1999"}},
                                                            kSignKey) +
                                   "\"}");
    ASSERT_TRUE(pump([&] { return !screen.orderStrings.empty(); }));
    EXPECT_EQ(screen.amountText, "19");
    EXPECT_EQ(screen.orderNo, client->GetOrderNo());
    EXPECT_EQ(client->GetTotalFee(), 1999);
    // This screen hands the order string to no SDK: say that the SDK answered, for the next order.
    MoneyInFlight::getInstance()->ended();

    // A card channel: the custom fee is sent 1-based and the inputs joined; both are cleared once
    // the body is built.
    tagPayChannel& card = client->GetPayChannel(4);
    card.customInput[0].value = "1234abcd";
    card.customInput[1].value = "pw99";
    ASSERT_TRUE(client->RequestCreateOrder(4, 0, 0));
    EXPECT_TRUE(card.customInput[0].value.empty());
    EXPECT_TRUE(card.customInput[1].value.empty());
    EXPECT_EQ(lastOrderFile().find("card"), std::string::npos);
    EXPECT_NE(lastOrderFile().find("\"rch_method\":4,\"rch_custom_fee\":1,\"sign\""), std::string::npos);
    ASSERT_TRUE(pump([this] { return results.size() == 1; }));
    EXPECT_EQ(results[0].outcome, PayOutcome::Success);
    EXPECT_EQ(results[0].payWay, "HGCARD");
    EXPECT_EQ(results[0].account, kAccountUtf8);
    EXPECT_EQ(count(world.log(), "check failure"), 0u);
    EXPECT_EQ(world.log().find("1234abcd"), std::string::npos);
}

TEST_F(PayClientWorldTest, CardInputsOtherThanLettersAndDigitsAreRefused)
{
    startWorld();
    loadChannels();
    for (const char* value : {"12&card_pwd=x", "12 34", "卡1", "a=b"}) {
        tagPayChannel& card = client->GetPayChannel(4);
        card.customInput[0].value = value;
        card.customInput[1].value = "pw99";
        EXPECT_FALSE(client->RequestCreateOrder(4, 0, 0)) << value;
        EXPECT_TRUE(card.customInput[0].value.empty());
        EXPECT_TRUE(card.customInput[1].value.empty());
    }
    pump([] { return false; }, 50);
    EXPECT_EQ(count(world.log(), "create_order"), 0u);
}

TEST_F(PayClientWorldTest, CashierOutcomesOfCardChannels)
{
    // Scripted cashier replies: the decided JSON object with missing members, and bare words.
    startWorld(R"([{"path": "/pay/cashier", "json": {"result": "FAIL", "message": "card used"}, "times": 1},
                   {"path": "/pay/cashier", "json": {"result": "SUCCESS"}, "times": 1},
                   {"path": "/pay/cashier", "json": {"result": "MAYBE"}, "times": 1},
                   {"path": "/pay/cashier", "body": "  WAIT\n", "times": 1}])");
    loadChannels();
    RecordingScreen screen;
    std::vector<std::string> orderNumbers;
    for (int round = 0; round < 4; ++round) {
        if (round == 3) {
            // The reply that named no outcome holds the player; this round is about the next reply.
            reef::test::forgetMoneyInFlight();
        }
        ASSERT_TRUE(createPhoneCardOrder(1));
        client->setPayLayer(&screen);
        screen.pending = true;
        ASSERT_TRUE(waitForLog("GET /pay/cashier -> 200", static_cast<size_t>(round + 1)));
        ASSERT_TRUE(pump([&] { return !screen.pending; }));
        orderNumbers.push_back(client->GetOrderNo());
        if (round == 2) {
            // A reply that names no outcome leaves the order's outcome unknown.
            EXPECT_EQ(screen.tips, std::vector<std::string>{CTelHttpClient::kTextResultUnknown});
            EXPECT_TRUE(MoneyInFlight::getInstance()->isNotKnown());
            EXPECT_FALSE(MoneyInFlight::getInstance()->isBeingVerified());
        }
    }
    // Two definite outcomes, and a card being verified: the waiting layer shows and the card is still
    // out (the order list settles it).
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].outcome, PayOutcome::Failure);
    EXPECT_EQ(results[0].failText, "card used");
    EXPECT_EQ(results[1].outcome, PayOutcome::Success);
    EXPECT_EQ(results[1].payWay, "OFPAY");                  // the channel's provider
    EXPECT_EQ(results[1].orderNo, orderNumbers[1]);       // the current order
    EXPECT_EQ(results[1].amount, "50");                   // the current amount, in yuan
    EXPECT_EQ(results[2].outcome, PayOutcome::Waiting);
    EXPECT_EQ(screen.tips.size(), 1u);
    EXPECT_TRUE(MoneyInFlight::getInstance()->isNotKnown());
    EXPECT_TRUE(MoneyInFlight::getInstance()->isBeingVerified());
    EXPECT_EQ(MoneyInFlight::getInstance()->tradeNo(), client->GetTradeNo());
    EXPECT_EQ(count(world.log(), "check failure"), 0u);
}

TEST_F(PayClientWorldTest, ACardTheCashierIsVerifyingIsHeldUntilItsOrderIsListedSettled)
{
    // Each card channel with a cashier step: the cashier answers WAIT and leaves the order being paid
    // (card "S10"). No order goes while it is verified, whatever the records say of it meanwhile;
    // once they list it paid, the next order goes.
    for (int channelId : {3, 4, 5}) {
        SCOPED_TRACE("channel " + std::to_string(channelId));
        results.clear();
        recordScenes = 0;
        // The first list is the service's own; the second lists the order paid (it settled meanwhile).
        startWorld(R"([{"path": "/recharge/order_list", "times": 1},
                       {"path": "/recharge/order_list", "json": {"orders": [{"trade_no": "T00000001", "rch_method": )" +
                   std::to_string(channelId) + R"(, "status": 19}]}}])");
        loadChannels();
        // The world's log goes on across the cases.
        const size_t orders = count(world.log(), "POST /recharge/create_order");
        auto order = [&](const char* card) {
            tagPayChannel& channel = client->GetPayChannel(channelId);
            channel.customInput[0].value = card;
            channel.customInput[1].value = "pw";
            return client->RequestCreateOrder(channelId, 1000, 0);
        };
        RecordingScreen screen;
        ASSERT_TRUE(order("S10"));
        client->setPayLayer(&screen);
        screen.pending = true;
        ASSERT_TRUE(pump([&] { return !screen.pending; }));
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].outcome, PayOutcome::Waiting);
        EXPECT_TRUE(screen.tips.empty());
        MoneyInFlight* money = MoneyInFlight::getInstance();
        EXPECT_TRUE(money->isNotKnown());
        EXPECT_TRUE(money->isBeingVerified());
        EXPECT_FALSE(order("5555"));
        // Across a restart too.
        MoneyInFlight::destroyInstance();
        money = MoneyInFlight::getInstance();
        EXPECT_TRUE(money->isBeingVerified());
        EXPECT_FALSE(order("5555"));

        client->setRecordsScreen(&screen);
        ASSERT_TRUE(client->RequestOrderList());
        ASSERT_TRUE(pump([this] { return recordScenes == 1; }));
        ASSERT_EQ(client->GetOrderCount(), 1);
        EXPECT_EQ(client->GetOrder(0).status, 10);
        EXPECT_TRUE(money->isNotKnown());
        EXPECT_EQ(money->listedStatus(), 10);
        EXPECT_FALSE(order("5555"));

        client->setRecordsScreen(&screen);
        ASSERT_TRUE(client->RequestOrderList());
        ASSERT_TRUE(pump([this] { return recordScenes == 2; }));
        EXPECT_FALSE(money->isOut());
        EXPECT_FALSE(money->isBeingVerified());
        ASSERT_TRUE(order("5555"));
        client->setPayLayer(&screen);
        ASSERT_TRUE(pump([this] { return results.size() == 2; }));
        EXPECT_EQ(results[1].outcome, PayOutcome::Success);
        EXPECT_EQ(count(world.log(), "POST /recharge/create_order"), orders + 2);
        EXPECT_EQ(count(world.log(), "check failure"), 0u);
        reef::network::HttpClient::destroyInstance();
        CTelHttpClient::destroyInstance();
        reef::test::forgetMoneyInFlight();
        world.stop();
    }
}

TEST_F(PayClientWorldTest, FailuresClearThePendingFlag)
{
    // A card order's step that failed after it was sent leaves its outcome unknown (the service may
    // have carried it out); a refusal (4xx) or a reply that says there is no order is a failure.
    constexpr const char* kNetwork = "网络错误，请稍后再试";
    constexpr const char* kUnknown = CTelHttpClient::kTextResultUnknown;
    struct Case {
        const char* name;
        const char* rules;
        const char* tip;  // the tip shown (else a failure layer)
        bool cashier;     // the cashier is asked
    };
    const Case cases[] = {
        {"create 500", R"([{"path": "/recharge/create_order", "status": 500, "json": {"trade_no": "T9"}}])", kUnknown,
         false},
        {"create 404", R"([{"path": "/recharge/create_order", "fault": "404"}])", kNetwork, false},
        {"create not JSON", R"([{"path": "/recharge/create_order", "body": "oops"}])", nullptr, false},
        {"create wrong shape", R"([{"path": "/recharge/create_order", "json": ["trade_no", "T9"]}])", nullptr, false},
        {"no trade number", R"([{"path": "/recharge/create_order", "json": {"order_no": "O1", "trade_no": ""}}])",
         nullptr, false},
        {"cashier 500", R"([{"path": "/pay/cashier", "status": 500, "json": {"result": "SUCCESS"}}])", kUnknown, true},
        {"cashier 403", R"([{"path": "/pay/cashier", "status": 403, "body": "no"}])", kNetwork, true},
        {"cashier 399", R"([{"path": "/pay/cashier", "status": 399, "body": "no"}])", kUnknown, true},
        {"cashier 400", R"([{"path": "/pay/cashier", "status": 400, "body": "no"}])", kNetwork, true},
        {"cashier 499", R"([{"path": "/pay/cashier", "status": 499, "body": "no"}])", kNetwork, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        startWorld(c.rules);
        loadChannels();
        RecordingScreen screen;
        ASSERT_TRUE(createPhoneCardOrder(0));
        client->setPayLayer(&screen);
        screen.pending = true;
        ASSERT_TRUE(pump([&] { return !screen.pending; }));
        EXPECT_EQ(screen.tips, c.tip ? std::vector<std::string>{c.tip} : std::vector<std::string>{});
        EXPECT_FLOAT_EQ(screen.tipSeconds, c.tip ? 3.0f : 0.0f);
        EXPECT_EQ(MoneyInFlight::getInstance()->isNotKnown(), c.tip == kUnknown);
        ASSERT_EQ(results.size(), c.tip ? 0u : 1u);
        if (!c.tip) {
            EXPECT_EQ(results[0].outcome, PayOutcome::Failure);
        }
        if (c.cashier) {
            EXPECT_TRUE(waitForLog("GET /pay/cashier"));
        } else {
            pump([] { return false; }, 30);
            EXPECT_EQ(count(world.log(), "/pay/cashier"), 0u);
        }
        reef::network::HttpClient::destroyInstance();
        CTelHttpClient::destroyInstance();
        world.stop();
    }
}

TEST_F(PayClientWorldTest, AFailedOrderNeverPaysThePreviousOne)
{
    startWorld();
    loadChannels();
    RecordingScreen screen;
    ASSERT_TRUE(createPhoneCardOrder(0));
    client->setPayLayer(&screen);
    ASSERT_TRUE(pump([this] { return results.size() == 1; }));
    ASSERT_FALSE(client->GetTradeNo().empty());

    // The next order's reply carries no order: the cashier must not be asked about the last one.
    PayWorld second;
    ASSERT_TRUE(second.start(keys->publicKey, R"([{"path": "/recharge/create_order", "body": "not json"}])"));
    PaySettings settings = client->getSettings();
    settings.baseUrl = second.baseUrl();
    client->setSettings(settings);
    ASSERT_TRUE(createPhoneCardOrder(0));
    ASSERT_TRUE(pump([this] { return results.size() == 2; }));
    EXPECT_EQ(results[1].outcome, PayOutcome::Failure);
    EXPECT_TRUE(client->GetTradeNo().empty());
    pump([] { return false; }, 30);
    EXPECT_EQ(count(second.log(), "/pay/cashier"), 0u);
}

TEST_F(PayClientWorldTest, QueryValuesAreEncodedAndSignedRaw)
{
    // A trade number with URL syntax in it: sent percent-encoded, signed over the raw value. The
    // world then finds no such order, which shows the parameters and the signature passed.
    startWorld(R"([{"path": "/recharge/create_order", "json": {"order_no": "O1", "trade_no": "T 1&x=2+3"}}])");
    world.expectRefusals();
    loadChannels();
    RecordingScreen screen;
    ASSERT_TRUE(createPhoneCardOrder(0));
    client->setPayLayer(&screen);
    ASSERT_TRUE(waitForLog("check failure"));
    EXPECT_NE(world.log().find("check failure: GET /pay/cashier: unknown trade_no"), std::string::npos)
        << world.log();
    EXPECT_EQ(count(world.log(), "check failure"), 1u);
}

TEST_F(PayClientWorldTest, ChannelsSixAndNine)
{
    startWorld();
    loadChannels();
    RecordingScreen screen;
    ASSERT_TRUE(client->RequestCreateOrder(6, 3000, 0));
    client->setPayLayer(&screen);
    ASSERT_TRUE(waitForLog("POST /recharge/create_order -> 200"));
    ASSERT_TRUE(pump([this] { return !client->GetTradeNo().empty(); }));
    pump([] { return false; }, 30);
    EXPECT_EQ(count(world.log(), "/pay/cashier"), 0u);
    EXPECT_NE(client->RequestPayex().find("/pay/cashier?app_id=7251&client_ip=0.0.0.0&trade_no=" +
                                          client->GetTradeNo() + "&sign="),
              std::string::npos);

    ASSERT_TRUE(client->RequestCreateOrder(9, 300, 0));
    ASSERT_TRUE(pump([&] { return !screen.payUrls.empty(); }));
    EXPECT_EQ(screen.payUrls[0], "sms:10690000?body=" + client->GetTradeNo());
    EXPECT_EQ(count(world.log(), "check failure"), 0u);
}

TEST_F(PayClientWorldTest, ACardBeingChargedIsAwaitedAfterItsScreenWentAndItsResultKept)
{
    // The first order's cashier charges the card and answers late; the player leaves before it
    // does and orders again from a new screen. That order is not sent while the card is being
    // charged; the late reply is the first order's result, kept for the next pay screen.
    startWorld(R"([{"path": "/pay/cashier", "delay": 0.5, "times": 1}])");
    loadChannels();
    auto* first = new RecordingScreen();
    ASSERT_TRUE(createPhoneCardOrder(0));
    client->setPayLayer(first);
    first->pending = true;
    ASSERT_TRUE(waitForLog("status 0 -> 19"));  // the cashier is answering, slowly
    const std::string firstOrder = client->GetOrderNo();
    delete first;  // the player left the screen before the reply
    EXPECT_EQ(client->getPayLayer(), nullptr);
    EXPECT_TRUE(client->isOrderOutstanding());
    EXPECT_FALSE(createPhoneCardOrder(0));
    // Another player, free of money in flight, waits for the answer as well: the client follows one
    // order at a time. The answer is the first player's, kept for them.
    logInPlayer(kOtherUserId, u"friend");
    EXPECT_FALSE(MoneyInFlight::getInstance()->isOut());
    EXPECT_FALSE(createPhoneCardOrder(0));
    ASSERT_TRUE(pump([&] { return !client->isOrderOutstanding(); }));
    EXPECT_EQ(MoneyInFlight::getInstance()->keptOutcome(), MoneyInFlight::Outcome::None);
    logInPlayer(kUserId, kAccount);

    MoneyInFlight* money = MoneyInFlight::getInstance();
    ASSERT_TRUE(pump([&] { return !money->isOut(); }));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(money->keptOutcome(), MoneyInFlight::Outcome::Success);
    EXPECT_EQ(money->keptPayWay(), "OFPAY");
    EXPECT_EQ(money->keptOrderNo(), firstOrder);

    RecordingScreen second;
    ASSERT_TRUE(createPhoneCardOrder(0));
    client->setPayLayer(&second);
    second.pending = true;
    ASSERT_TRUE(pump([&] { return !second.pending; }));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, PayOutcome::Success);
    EXPECT_EQ(results[0].orderNo, client->GetOrderNo());
    EXPECT_NE(results[0].orderNo, firstOrder);
    EXPECT_TRUE(second.tips.empty());
    EXPECT_EQ(count(world.log(), "POST /recharge/create_order"), 2u);
}

TEST_F(PayClientWorldTest, AnOrderWhoseScreenWentBeforeItsCardWasChargedEndsWithIt)
{
    // The create step charges nothing: an order whose screen goes while it waits is over, its late
    // reply dropped, and the next screen may order.
    startWorld(R"([{"path": "/recharge/create_order", "delay": 0.5, "times": 1}])");
    loadChannels();
    auto* first = new RecordingScreen();
    ASSERT_TRUE(createPhoneCardOrder(0));
    client->setPayLayer(first);
    delete first;
    EXPECT_FALSE(client->isOrderOutstanding());
    EXPECT_FALSE(MoneyInFlight::getInstance()->isOut());
    ASSERT_TRUE(waitForLog("POST /recharge/create_order -> 200"));
    pump([] { return false; }, 30);
    EXPECT_EQ(count(world.log(), "/pay/cashier"), 0u);
    RecordingScreen second;
    ASSERT_TRUE(createPhoneCardOrder(0));
    client->setPayLayer(&second);
    ASSERT_TRUE(pump([this] { return results.size() == 1; }));
    EXPECT_EQ(results[0].outcome, PayOutcome::Success);
}

TEST_F(PayClientWorldTest, OneOrderAtATimeAndACreateReplyOfAnEarlierRequestIsDropped)
{
    startWorld(R"([{"path": "/recharge/create_order", "delay": 0.3, "times": 1}])");
    loadChannels();
    RecordingScreen screen;
    ASSERT_TRUE(createPhoneCardOrder(0));
    client->setPayLayer(&screen);
    screen.pending = true;
    // A second confirm while the first is outstanding sends nothing.
    EXPECT_TRUE(client->isOrderOutstanding());
    EXPECT_FALSE(createPhoneCardOrder(0));
    EXPECT_TRUE(client->GetPayChannel(3).customInput[0].value.empty());
    ASSERT_TRUE(pump([&] { return !screen.pending; }));
    EXPECT_FALSE(client->isOrderOutstanding());
    EXPECT_EQ(count(world.log(), "POST /recharge/create_order"), 1u);
    ASSERT_EQ(results.size(), 1u);

    // An order whose screen went is forgotten: the next screen orders, and the earlier order's
    // late create-order reply goes nowhere (no cashier step for it).
    reef::network::HttpClient::destroyInstance();
    CTelHttpClient::destroyInstance();
    world.stop();
    startWorld(R"([{"path": "/recharge/create_order", "delay": 0.3, "times": 1}])");
    loadChannels();
    const size_t cashiers = count(world.log(), "GET /pay/cashier");  // the log goes on from the first part
    auto* gone = new RecordingScreen();
    ASSERT_TRUE(createPhoneCardOrder(0));
    client->setPayLayer(gone);
    delete gone;
    RecordingScreen next;
    ASSERT_TRUE(createPhoneCardOrder(1));
    client->setPayLayer(&next);
    next.pending = true;
    ASSERT_TRUE(pump([&] { return !next.pending; }));
    ASSERT_TRUE(waitForLog("POST /recharge/create_order -> 200", 2));
    pump([] { return false; }, 30);
    EXPECT_EQ(count(world.log(), "GET /pay/cashier"), cashiers + 1);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].orderNo, client->GetOrderNo());
}

TEST_F(PayClientWorldTest, AFailedCreateStepIsNotKnownOnlyForTheCardChannelsAndOnlyPastTheRefusals)
{
    // The card channels (3, 4, 5) may charge once their order is sent: a create step that failed
    // with anything but a refusal (4xx) is not known. The wallet (7), the cashier-address (6) and
    // the pay-URL (9) channels charge nothing at this step: their failures are failures.
    constexpr const char* kNetwork = "网络错误，请稍后再试";
    struct Case {
        int channel;
        int status;
        bool unknown;
    };
    const Case cases[] = {
        {3, 399, true}, {3, 400, false}, {3, 499, false}, {3, 500, true}, {4, 500, true},  {5, 500, true},
        {6, 399, false}, {6, 500, false}, {7, 399, false}, {7, 500, false}, {9, 399, false}, {9, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("channel " + std::to_string(c.channel) + ", " + std::to_string(c.status));
        startWorld(R"([{"path": "/recharge/create_order", "status": )" + std::to_string(c.status) +
                   R"(, "body": "no", "times": 1}])");
        world.expectRefusals();
        loadChannels();
        tagPayChannel& channel = client->GetPayChannel(c.channel);
        ASSERT_EQ(channel.id, c.channel);
        for (int i = 0; i < channel.customInputCount && i < kMaxPayCustomInputs; ++i) {
            channel.customInput[i].value = "5555";
        }
        RecordingScreen screen;
        ASSERT_TRUE(client->RequestCreateOrder(c.channel, 5000, 0));
        client->setPayLayer(&screen);
        screen.pending = true;
        ASSERT_TRUE(pump([&] { return !screen.pending; }));
        EXPECT_EQ(screen.tips, std::vector<std::string>{c.unknown ? CTelHttpClient::kTextResultUnknown : kNetwork});
        EXPECT_EQ(MoneyInFlight::getInstance()->isNotKnown(), c.unknown);
        EXPECT_EQ(MoneyInFlight::getInstance()->isOut(), c.unknown);
        EXPECT_EQ(count(world.log(), "check failure"), 0u) << world.log();
        reef::network::HttpClient::destroyInstance();
        world.stop();
    }
}

TEST_F(PayClientWorldTest, ACardOrderOfUnknownOutcomeGoesAgainOnlyAfterTheOrderList)
{
    // The cashier charged the card but its reply names another order: the outcome is not known,
    // which the screen says (not a failure), and no order goes out until the order list has come.
    startWorld(R"([{"path": "/pay/cashier", "order": "other", "times": 1},
                   {"path": "/recharge/order_list", "status": 500, "body": "busy", "times": 1}])");
    loadChannels();
    RecordingScreen screen;
    ASSERT_TRUE(createPhoneCardOrder(0));
    client->setPayLayer(&screen);
    screen.pending = true;
    ASSERT_TRUE(pump([&] { return !screen.pending; }));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(screen.tips, std::vector<std::string>{CTelHttpClient::kTextResultUnknown});
    EXPECT_EQ(count(world.log(), "status 0 -> 19"), 1u) << "the world settled it";
    EXPECT_TRUE(MoneyInFlight::getInstance()->isNotKnown());
    EXPECT_FALSE(createPhoneCardOrder(0));

    // A failed order list brings no figures; the next one does.
    client->setRecordsScreen(&screen);
    ASSERT_TRUE(client->RequestOrderList());
    ASSERT_TRUE(waitForLog("GET /recharge/order_list -> 500"));
    pump([] { return false; }, 20);
    EXPECT_TRUE(MoneyInFlight::getInstance()->isNotKnown());
    EXPECT_FALSE(createPhoneCardOrder(0));
    ASSERT_TRUE(client->RequestOrderList());
    ASSERT_TRUE(pump([] { return !MoneyInFlight::getInstance()->isNotKnown(); }));
    ASSERT_EQ(client->GetOrderCount(), 1);
    EXPECT_EQ(client->GetOrder(0).status, 19);
    EXPECT_EQ(count(world.log(), "POST /recharge/create_order"), 1u);
    ASSERT_TRUE(createPhoneCardOrder(0));
    client->setPayLayer(&screen);
    ASSERT_TRUE(pump([this] { return results.size() == 1; }));
    EXPECT_EQ(results[0].outcome, PayOutcome::Success);
}

TEST_F(PayClientWorldTest, TheOrderListJudgesAPaymentNotKnownByItsOwnOrderOnly)
{
    // The first card is being paid (state 10) when the cashier's answer is lost; a later order of
    // the same player (made here past the hold) is paid. The list, newest first, holds both.
    startWorld(R"([{"path": "/pay/cashier", "status": 500, "body": "oops", "times": 1}])");
    world.expectRefusals();
    loadChannels();
    RecordingScreen screen;
    tagPayChannel& card = client->GetPayChannel(3);
    card.customInput[0].value = "S10";
    card.customInput[1].value = "pw";
    ASSERT_TRUE(client->RequestCreateOrder(3, 5000, 0));
    client->setPayLayer(&screen);
    screen.pending = true;
    ASSERT_TRUE(pump([&] { return !screen.pending; }));
    ASSERT_TRUE(MoneyInFlight::getInstance()->isNotKnown());
    const std::string held = reef::UserDefault::getInstance()->getStringForKey(MoneyInFlight::kDefaultsKey, "");
    reef::test::forgetMoneyInFlight();
    ASSERT_TRUE(createPhoneCardOrder(0));
    ASSERT_TRUE(pump([this] { return results.size() == 1; }));
    reef::UserDefault::getInstance()->setStringForKey(MoneyInFlight::kDefaultsKey, held);
    MoneyInFlight::destroyInstance();

    client->setRecordsScreen(&screen);
    ASSERT_TRUE(client->RequestOrderList());
    ASSERT_TRUE(pump([this] { return recordScenes == 1; }));
    ASSERT_EQ(client->GetOrderCount(), 2);
    EXPECT_EQ(client->GetOrder(0).status, 19);
    MoneyInFlight* money = MoneyInFlight::getInstance();
    EXPECT_TRUE(money->isNotKnown());
    EXPECT_EQ(money->listedStatus(), 10);
}

TEST_F(PayClientWorldTest, ACardOrderNeverNamedIsHeldOnlyByOrdersThatCanBeItsOwn)
{
    // The create step's answer is lost: the order has no number, and never reached the cashier. The
    // orders that can be its own are those of its channel and amount made since it went, measured
    // on the service's clock, with an hour's slack. It is held only while one of them is listed
    // neither settled nor unpaid (being paid, or a state the records do not know), and then in that
    // one's state; "--backdate-orders 40" keeps the order the world makes of it out of the window,
    // where seeded ones ("USER:CHANNEL:STATUS:AGE", 10 yuan; the list shows the last seeded first)
    // stand in for it.
    const std::string user = std::to_string(kUserId);
    auto seed = [&user](const char* order) { return std::vector<std::string>{"--seed-order", user + ":" + order}; };
    struct Case {
        const char* name;
        int channel;
        int amount;
        std::vector<std::string> args;
        const char* listRule;  // a scripted order list, or null for the service's own
        int held;              // the state the records list it in, or -1: free
    };
    const std::vector<std::string> backdated = {"--backdate-orders", "40"};
    auto with = [&backdated](std::initializer_list<std::vector<std::string>> parts, bool backdate = true) {
        std::vector<std::string> all = backdate ? backdated : std::vector<std::string>{};
        for (const auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    const Case cases[] = {
        {"its own being paid, another card paid meanwhile", 3, 1000, with({seed("3:10:0"), seed("3:19:0")}), nullptr,
         10},
        {"its own listed unpaid", 3, 1000, with({}, false), nullptr, -1},
        {"an unpaid and a paid one", 3, 1000, with({seed("3:19:0"), seed("3:0:0")}), nullptr, -1},
        {"an unpaid and a failed one", 3, 1000, with({seed("3:11:0"), seed("3:0:0")}), nullptr, -1},
        {"a completed one and an unpaid one", 3, 1000, with({seed("3:39:0"), seed("3:0:0")}), nullptr, -1},
        // Listed first, the unpaid one is not the one that holds.
        {"a paying one among unpaid and paid ones", 3, 1000, with({seed("3:19:0"), seed("3:10:0"), seed("3:0:0")}),
         nullptr, 10},
        // A state the records do not know may still be charged: it holds, between unpaid ones.
        {"a state the records do not know among unpaid ones", 3, 1000,
         with({seed("3:0:0"), seed("3:12:0"), seed("3:0:0")}), nullptr, 12},
        // A game card paid a minute before, then its own listed unpaid: nothing can still be charged.
        {"its own unpaid, a game card paid a minute before", 4, 3000, with({seed("4:19:60")}, false), nullptr, -1},
        {"every one settled", 3, 1000, with({seed("3:11:0"), seed("3:19:0")}), nullptr, -1},
        {"an unpaid one of the half hour before", 3, 1000, with({seed("3:0:1800")}), nullptr, -1},
        // Half an hour older than the request by the service's clock, beyond any second by which the
        // two clocks' readings may differ: it can be its own only within the hour's slack.
        {"a paying one of the half hour before", 3, 1000, with({seed("3:10:1800")}), nullptr, 10},
        {"a paying one of two hours before", 3, 1000, with({seed("3:10:7200")}), nullptr, -1},
        {"a paying one of another amount", 3, 2000, with({seed("3:10:0")}), nullptr, -1},
        {"a paying one of another channel", 3, 1000, with({seed("5:10:0")}), nullptr, -1},
        // The game card's order carries no amount (the card has its value): whatever is passed, any
        // amount can be its order's.
        {"a game card names no amount", 4, 3000, with({seed("4:10:0")}), nullptr, 10},
        {"a service five hours behind the device", 3, 1000, with({{"--calendar-offset", "-18000"}, seed("3:10:0")}),
         nullptr, 10},
        {"a service nine hours ahead of the device", 3, 1000, with({{"--calendar-offset", "32400"}, seed("3:10:0")}),
         nullptr, 10},
        {"nine hours ahead, two hours before", 3, 1000,
         with({{"--calendar-offset", "32400"}, seed("3:10:7200")}), nullptr, -1},
        {"a list that does not say when it answered", 3, 1000, with({}),
         R"({"path": "/recharge/order_list", "json": {"orders": [{"trade_no": "T9", "rch_method": 3,
             "total_fee": 1000, "status": 10, "generate_time": "20000101000000"}]}})",
         10},
        // Undated, an order counts whatever its age: a paying one holds, an unpaid one does not.
        {"a paying one without a readable date", 3, 1000, with({}),
         R"({"path": "/recharge/order_list", "json": {"now": "20300101000000", "orders": [
             {"trade_no": "T8", "rch_method": 3, "total_fee": 1000, "status": 0, "generate_time": "20300101000000"},
             {"trade_no": "T9", "rch_method": 3, "total_fee": 1000, "status": 10, "generate_time": "yesterday"}]}})",
         10},
        {"an unpaid one without a readable date", 3, 1000, with({}),
         R"({"path": "/recharge/order_list", "json": {"now": "20300101000000", "orders": [
             {"trade_no": "T9", "rch_method": 3, "total_fee": 1000, "status": 0, "generate_time": ""}]}})",
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        recordScenes = 0;
        std::string rules = R"([{"path": "/recharge/create_order", "status": 500, "body": "oops", "times": 1})";
        rules += c.listRule ? std::string(", ") + c.listRule + "]" : "]";
        startWorld(rules, c.args);
        world.expectRefusals();
        loadChannels();
        tagPayChannel& channel = client->GetPayChannel(c.channel);
        channel.customInput[0].value = "5555";
        channel.customInput[1].value = "pw";
        RecordingScreen screen;
        ASSERT_TRUE(client->RequestCreateOrder(c.channel, c.amount, 0));
        client->setPayLayer(&screen);
        screen.pending = true;
        ASSERT_TRUE(pump([&] { return !screen.pending; }));
        MoneyInFlight* money = MoneyInFlight::getInstance();
        ASSERT_TRUE(money->isNotKnown());
        ASSERT_TRUE(money->tradeNo().empty());
        client->setRecordsScreen(&screen);
        ASSERT_TRUE(client->RequestOrderList());
        ASSERT_TRUE(pump([this] { return recordScenes == 1; }));
        EXPECT_EQ(money->isOut(), c.held >= 0);
        if (c.held >= 0) {
            EXPECT_EQ(money->listedStatus(), c.held);
        }
        EXPECT_EQ(money->keptOutcome(), MoneyInFlight::Outcome::None);
        reef::network::HttpClient::destroyInstance();
        CTelHttpClient::destroyInstance();
        reef::test::forgetMoneyInFlight();
        world.stop();
    }
}

TEST_F(PayClientWorldTest, RedirectsAreFailuresAndAreNotFollowed)
{
    // Every status from 300 to 399 fails the order: the pending flag clears and the failure tip
    // shows. The redirect's target (another host over plain http) never hears the request: a
    // followed 307 would send the order body (card inputs, signature) again in the clear.
    PayWorld target;
    ASSERT_TRUE(target.start(keys->publicKey));
    struct Case {
        const char* path;
        int status;
    };
    const Case cases[] = {{"/recharge/create_order", 307}, {"/recharge/create_order", 308},
                          {"/pay/cashier", 300},           {"/pay/cashier", 301},
                          {"/pay/cashier", 302},           {"/pay/cashier", 307},
                          {"/pay/cashier", 399}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.status));
        results.clear();
        const std::string rules = std::string(R"([{"path": ")") + c.path + R"(", "fault": "redirect", "status": )" +
                                  std::to_string(c.status) + R"(, "location": ")" + target.baseUrl() + c.path +
                                  R"("}])";
        startWorld(rules);
        loadChannels();
        RecordingScreen screen;
        ASSERT_TRUE(createPhoneCardOrder(0));
        client->setPayLayer(&screen);
        screen.pending = true;
        ASSERT_TRUE(pump([&] { return !screen.pending; }));
        // The request went out: whether the service carried it out is not known.
        EXPECT_EQ(screen.tips, std::vector<std::string>{CTelHttpClient::kTextResultUnknown});
        EXPECT_FLOAT_EQ(screen.tipSeconds, 3.0f);
        EXPECT_TRUE(results.empty());
        EXPECT_FALSE(client->isOrderOutstanding());
        EXPECT_EQ(count(world.log(), std::string(c.path) + " -> " + std::to_string(c.status)), 1u);
        reef::network::HttpClient::destroyInstance();
        CTelHttpClient::destroyInstance();
        world.stop();
    }

    // The stand-in SDK's pay request follows none either: a 307 would send the signed order on.
    startWorld(R"([{"path": "/sdk/pay", "fault": "redirect", "status": 307, "location": ")" + target.baseUrl() +
               R"(/sdk/pay"}])");
    world.expectRefusals();  // the world knows no order T1; the redirect answers in its place
    StandInPaySdk standIn(world.baseUrl() + "/sdk/pay", keys->publicKey);
    std::vector<std::string> urls;
    standIn.setOpenUrlHandler([&urls](const std::string& url) { urls.push_back(url); });
    standIn.payOrder(buildSignedOrderString("trade_no=\"T1\"", keys->privateKey), "reedPay", nullptr);
    ASSERT_TRUE(pump([&] { return urls.size() == 1; }));
    // The order left: the endpoint may have settled it before it redirected.
    EXPECT_EQ(urls[0].rfind("reedPay://pay-result?resultStatus=8000&", 0), 0u) << urls[0];
    EXPECT_EQ(count(world.log(), "POST /sdk/pay -> 307"), 1u);
    EXPECT_EQ(target.log(), "");
}

TEST_F(PayClientWorldTest, TheStandInSdkCallsAPaymentWithoutAUsableAnswerBeingProcessedAndNamesItsOrder)
{
    // Once the order has left for the pay endpoint only a refusal (4xx) is a failure: anything else
    // that is not the answer leaves the payment being processed, for the order list to tell. Each
    // answer names the order, so that the bridge takes it for the payment it awaits.
    struct Case {
        const char* rule;
        const char* code;
    };
    const Case cases[] = {
        {R"({"path": "/sdk/pay", "status": 500, "body": "busy"})", "8000"},
        {R"({"path": "/sdk/pay", "status": 503, "body": "busy"})", "8000"},
        {R"({"path": "/sdk/pay", "body": "<html><body>gateway</body></html>"})", "8000"},
        {R"({"path": "/sdk/pay", "fault": "redirect", "status": 302, "location": "http://127.0.0.1:9/"})", "8000"},
        {R"({"path": "/sdk/pay", "fault": "redirect", "status": 399, "location": "http://127.0.0.1:9/"})", "8000"},
        {R"({"path": "/sdk/pay", "fault": "trickle", "every": 0.5})", "8000"},
        {R"({"path": "/sdk/pay", "status": 400, "body": "no"})", "7003"},
        {R"({"path": "/sdk/pay", "fault": "404"})", "7003"},
        {R"({"path": "/sdk/pay", "status": 499, "body": "no"})", "7003"},
    };
    const std::string order = "app_id=\"7251\"&trade_no=\"T1\"";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        startWorld(std::string("[") + c.rule + "]");
        world.expectRefusals();
        // The trickle ends at the HTTP client's total time, a second here (a fresh client each time).
        reef::network::HttpClient::getInstance()->setTimeoutForRead(1);
        StandInPaySdk standIn(world.baseUrl() + "/sdk/pay", keys->publicKey);
        std::vector<std::string> urls;
        standIn.setOpenUrlHandler([&urls](const std::string& url) { urls.push_back(url); });
        standIn.payOrder(buildSignedOrderString(order, keys->privateKey), "reedPay", nullptr);
        ASSERT_TRUE(pump([&] { return urls.size() == 1; }));
        EXPECT_EQ(urls[0].rfind(std::string("reedPay://pay-result?resultStatus=") + c.code + "&", 0), 0u) << urls[0];
        EXPECT_EQ(urls[0].substr(urls[0].find("&result=")), "&result=" + percentEncode(order)) << urls[0];
        reef::network::HttpClient::destroyInstance();
        world.stop();
    }
}

TEST_F(PayClientWorldTest, WithoutTheSigningKeyNothingIsSentAndTheMissingKeyIsLoggedOnce)
{
    startWorld();
    PaySettings settings = client->getSettings();
    settings.signKey.clear();
    client->setSettings(settings);
    reef::Director::getInstance();  // its console installs its own sink when first made
    {
        std::lock_guard<std::mutex> lock(s_logMutex);
        s_logLines.clear();
    }
    reef::setLogSink(keepLogLine);
    RecordingScreen screen;
    client->setRecordsScreen(&screen);
    EXPECT_FALSE(client->RequestPayConfig());
    EXPECT_FALSE(client->ensurePayConfig());
    EXPECT_FALSE(client->RequestOrderList());
    EXPECT_FALSE(client->RequestCreateOrder(7, 1000, 0));
    reef::setLogSink(nullptr);
    EXPECT_TRUE(client->isSignKeyMissing());
    EXPECT_EQ(screen.tips, std::vector<std::string>{CTelHttpClient::kTextNotSetUp});
    {
        std::lock_guard<std::mutex> lock(s_logMutex);
        EXPECT_EQ(std::count_if(s_logLines.begin(), s_logLines.end(),
                                [](const std::string& line) { return line.find("PaySignKey") != std::string::npos; }),
                  1);
    }
    pump([] { return false; }, 20);
    EXPECT_EQ(world.log(), "") << "nothing was sent";
}

TEST_F(PayClientWorldTest, AFailedPayConfigurationIsAskedForAgain)
{
    startWorld(R"([{"path": "/recharge/pay_config", "status": 500, "body": "busy", "times": 1}])");
    EXPECT_FALSE(client->isPayConfigReady());
    ASSERT_TRUE(client->RequestPayConfig());
    EXPECT_FALSE(client->ensurePayConfig()) << "on its way: not asked twice";
    ASSERT_TRUE(waitForLog("GET /recharge/pay_config -> 500"));
    pump([] { return false; }, 20);
    EXPECT_FALSE(client->isPayConfigReady());
    EXPECT_TRUE(client->GetPayChannels().empty());
    EXPECT_FALSE(client->ensurePayConfig());
    ASSERT_TRUE(pump([this] { return client->isPayConfigReady(); }));
    EXPECT_EQ(client->GetPayChannelId("ALIPAYMOBILE"), 7);
    EXPECT_TRUE(client->ensurePayConfig());
    pump([] { return false; }, 20);
    EXPECT_EQ(count(world.log(), "GET /recharge/pay_config"), 2u);
}

TEST_F(PayClientWorldTest, AFailedOrderListTellsTheScreenThatAskedForIt)
{
    startWorld(R"([{"path": "/recharge/order_list", "status": 503, "body": "busy", "times": 1}])");
    RecordingScreen screen;
    client->setRecordsScreen(&screen);
    ASSERT_TRUE(client->RequestOrderList());
    ASSERT_TRUE(pump([&] { return !screen.tips.empty(); }));
    EXPECT_EQ(screen.tips[0], "订单记录获取失败，请稍后再试");
    EXPECT_EQ(recordScenes, 0);
    ASSERT_TRUE(client->RequestOrderList());
    ASSERT_TRUE(pump([this] { return recordScenes == 1; }));
    EXPECT_EQ(screen.tips.size(), 1u);
}

TEST_F(PayClientWorldTest, WholeAlipayPaymentThroughTheStandInSdk)
{
    startWorld();
    StandInPaySdk standIn(world.baseUrl() + "/sdk/pay", keys->publicKey);
    std::vector<std::string> returnUrls;
    // The app's open-URL path: the handler hands the URL to the bridge.
    standIn.setOpenUrlHandler([&returnUrls](const std::string& url) {
        returnUrls.push_back(url);
        applyPayReturnUrl(url);
    });
    IPaySdk::setDefaultService(&standIn);
    resetPayResultStatus();
    reef::Director::getInstance();  // its console installs its own sink when first made
    reef::setLogSink(keepLogLine);

    loadChannels();
    int channel = client->GetPayChannelId("ALIPAYMOBILE");
    ASSERT_EQ(channel, 7);
    RecordingScreen screen;
    // What the Alipay screen does with the cashier reply.
    screen.onAlipay = [&screen](const std::string& orderString) {
        payWithAlipay(orderString);
        screen.pending = false;
    };
    ASSERT_TRUE(client->RequestCreateOrder(channel, 1999, 0));
    client->setPayLayer(&screen);
    screen.pending = true;
    ASSERT_TRUE(pump([] { return getPayResultStatus() != 0; }));
    IPaySdk::setDefaultService(nullptr);

    EXPECT_EQ(getPayResultStatus(), 1);
    ASSERT_EQ(returnUrls.size(), 1u);
    EXPECT_EQ(returnUrls[0].rfind("reedPay://pay-result?resultStatus=9000&memo=&result=", 0), 0u) << returnUrls[0];
    EXPECT_FALSE(screen.pending);
    EXPECT_EQ(screen.amountText, "19");
    ASSERT_EQ(screen.orderStrings.size(), 1u);
    EXPECT_NE(screen.orderStrings[0].find("trade_no=\"" + client->GetTradeNo() + "\""), std::string::npos);
    // The world checked the signature itself and settled the order.
    EXPECT_NE(world.log().find("order " + client->GetTradeNo() + " status 10 -> 39"), std::string::npos)
        << world.log();
    EXPECT_EQ(count(world.log(), "check failure"), 0u);
    resetPayResultStatus();

    // Keys never reach the log; reply bodies (the order string among them) show as sizes only.
    reef::setLogSink(nullptr);
    std::lock_guard<std::mutex> lock(s_logMutex);
    ASSERT_FALSE(s_logLines.empty());
    size_t sizeLines = 0;
    for (const std::string& line : s_logLines) {
        EXPECT_EQ(line.find(kSignKey), std::string::npos) << line;
        EXPECT_EQ(line.find(keys->privateKey.substr(40, 40)), std::string::npos) << line;
        EXPECT_EQ(line.find("subject="), std::string::npos) << line;
        EXPECT_EQ(line.find("\"order_no\""), std::string::npos) << line;
        sizeLines += line.find(" bytes") != std::string::npos;
    }
    EXPECT_GE(sizeLines, 3u);  // pay configuration, create order, cashier
    s_logLines.clear();
}

}  // namespace
