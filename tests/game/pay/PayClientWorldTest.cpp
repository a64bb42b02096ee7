// The payment web-service client against the world's payment service: signatures (with known
// answers), the create-order body, the order list, the failure paths, and a whole payment of the
// wallet channel through the stand-in SDK and the return URL.
#include <gtest/gtest.h>

#include <mutex>

#include "PaySupport.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/LogonMessages.h"
#include "handle/UserInfo.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "base/Log.h"
#include "ui/AlipayBridge.h"
#include "ui/CTelHttpClient.h"
#include "ui/IPaySdk.h"
#include "ui/StandInPaySdk.h"

using namespace pay_test;

namespace {

constexpr uint64_t kUserId = 4321;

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
    };
    for (const auto& [url, allowed] : cases) {
        EXPECT_EQ(PaySettings::isAllowedBaseUrl(url), allowed) << url;
    }
    PaySettings settings;
    settings.baseUrl = "http://pay.example.com";
    CTelHttpClient::getInstance()->setSettings(settings);
    EXPECT_FALSE(CTelHttpClient::getInstance()->RequestPayConfig());
    EXPECT_FALSE(CTelHttpClient::getInstance()->RequestCreateOrder(7, 1000, 0));
    CTelHttpClient::destroyInstance();
}

class PayClientWorldTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        keys = new KeyPair(KeyPair::generate());
        logInPlayer(kUserId, kAccount);
    }
    static void TearDownTestSuite()
    {
        reef::network::HttpClient::destroyInstance();
        delete keys;
        keys = nullptr;
    }

    // Starts the world and a fresh client pointed at it; the client's result layers and records
    // scene are recorded instead of shown.
    void startWorld(const std::string& rules = "[]", const std::vector<std::string>& extra = {})
    {
        ASSERT_FALSE(keys->privateKey.empty());
        ASSERT_TRUE(world.start(keys->publicKey, rules, extra));
        CTelHttpClient::destroyInstance();
        client = CTelHttpClient::getInstance();
        PaySettings settings;
        settings.baseUrl = world.baseUrl();
        settings.signKey = kSignKey;
        settings.rsaPrivateKey = keys->privateKey;
        client->setSettings(settings);
        client->setResultLayerFactory([this](const PayResultInfo& info) {
            results.push_back(info);
            return nullptr;
        });
        client->setRecordsSceneFactory([this] {
            ++recordScenes;
            return nullptr;
        });
    }

    void TearDown() override
    {
        // Replies still on their way belong to this test: they are dropped, not handed to the next.
        reef::network::HttpClient::destroyInstance();
        CTelHttpClient::destroyInstance();
        world.stop();
    }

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

    static KeyPair* keys;
    PayWorld world;
    CTelHttpClient* client = nullptr;
    std::vector<PayResultInfo> results;
    int recordScenes = 0;
};

KeyPair* PayClientWorldTest::keys = nullptr;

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

TEST_F(PayClientWorldTest, OrderListKeepsTheFirstHundredAndSurvivesABadReply)
{
    startWorld(R"([{"path": "/recharge/order_list", "body": "<html>busy</html>", "times": 1}])",
               {"--seed-orders", std::to_string(kUserId) + ":120"});
    // The first reply is not JSON: the records scene still opens and there are no orders.
    ASSERT_TRUE(client->RequestOrderList());
    ASSERT_TRUE(pump([this] { return recordScenes == 1; }));
    EXPECT_EQ(client->GetOrderCount(), 0);
    ASSERT_TRUE(client->RequestOrderList());
    ASSERT_TRUE(pump([this] { return recordScenes == 2; }));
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
                   {"path": "/pay/cashier", "body": "  WAIT\n", "times": 1},
                   {"path": "/pay/cashier", "json": {"result": "MAYBE"}, "times": 1}])");
    loadChannels();
    RecordingScreen screen;
    std::vector<std::string> orderNumbers;
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(createPhoneCardOrder(1));
        client->setPayLayer(&screen);
        screen.pending = true;
        ASSERT_TRUE(waitForLog("GET /pay/cashier -> 200", static_cast<size_t>(round + 1)));
        ASSERT_TRUE(pump([&] { return !screen.pending; }));
        orderNumbers.push_back(client->GetOrderNo());
    }
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].outcome, PayOutcome::Failure);
    EXPECT_EQ(results[0].failText, "card used");
    EXPECT_EQ(results[1].outcome, PayOutcome::Success);
    EXPECT_EQ(results[1].payWay, "OFPAY");                  // the channel's provider
    EXPECT_EQ(results[1].orderNo, orderNumbers[1]);       // the current order
    EXPECT_EQ(results[1].amount, "50");                   // the current amount, in yuan
    EXPECT_EQ(results[2].outcome, PayOutcome::Waiting);
    EXPECT_TRUE(screen.tips.empty());
    EXPECT_EQ(count(world.log(), "check failure"), 0u);
}

TEST_F(PayClientWorldTest, FailuresClearThePendingFlag)
{
    struct Case {
        const char* name;
        const char* rules;
        bool tip;        // the network tip (else a failure layer)
        bool cashier;    // the cashier is asked
    };
    const Case cases[] = {
        {"create 500", R"([{"path": "/recharge/create_order", "status": 500, "json": {"trade_no": "T9"}}])", true, false},
        {"create 404", R"([{"path": "/recharge/create_order", "fault": "404"}])", true, false},
        {"create not JSON", R"([{"path": "/recharge/create_order", "body": "oops"}])", false, false},
        {"create wrong shape", R"([{"path": "/recharge/create_order", "json": ["trade_no", "T9"]}])", false, false},
        {"no trade number", R"([{"path": "/recharge/create_order", "json": {"order_no": "O1", "trade_no": ""}}])",
         false, false},
        {"cashier 500", R"([{"path": "/pay/cashier", "status": 500, "json": {"result": "SUCCESS"}}])", true, true},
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
        EXPECT_EQ(screen.tips.size(), c.tip ? 1u : 0u);
        EXPECT_FLOAT_EQ(screen.tipSeconds, c.tip ? 3.0f : 0.0f);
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
    ASSERT_TRUE(createPhoneCardOrder(0));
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
    loadChannels();
    ASSERT_TRUE(createPhoneCardOrder(0));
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

TEST_F(PayClientWorldTest, ReplyAfterTheScreenWentTouchesNothing)
{
    startWorld();
    loadChannels();
    auto* screen = new RecordingScreen();
    ASSERT_TRUE(createPhoneCardOrder(0));
    client->setPayLayer(screen);
    screen->pending = true;
    delete screen;  // the player left the screen before the reply
    EXPECT_EQ(client->getPayLayer(), nullptr);
    ASSERT_TRUE(pump([this] { return results.size() == 1; }));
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
    EXPECT_EQ(returnUrls[0], "reedPay://pay-result?resultStatus=9000&memo=");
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
