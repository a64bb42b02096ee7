// The payment SDK bridge: the signed order string (format and signature), the result-status table,
// the return URL, results that reach the status on the main thread only, and the stand-in SDK's
// signature check.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <chrono>
#include <limits>
#include <thread>

#include "PaySupport.h"
#include "handle/MoneyInFlight.h"
#include "platform/UserDefault.h"
#include "support/FreshMoneyRecord.h"
#include "ui/AlipayBridge.h"
#include "ui/CTelHttpClient.h"
#include "ui/IPaySdk.h"
#include "ui/PercentEncoding.h"
#include "ui/StandInPaySdk.h"

using namespace pay_test;

namespace {

// An SDK that keeps what it was given; the test decides when and from where it calls back.
class FakeSdk : public IPaySdk {
public:
    void payOrder(const std::string& signedOrder, const std::string& scheme, ResultCallback callback) override
    {
        orders.push_back(signedOrder);
        schemes.push_back(scheme);
        lastCallback = std::move(callback);
    }
    std::vector<std::string> orders;
    std::vector<std::string> schemes;
    ResultCallback lastCallback;
};

// Verifies through the raw RSA operation on a digest made apart from the signer's digest-and-sign call.
bool verifiesWith(const std::string& publicKeyBase64, const std::string& data, const std::string& signature)
{
    // The key arrives as base64 DER; the buffer is sized to the text length, which always holds
    // the decoded bytes, and d2i_PUBKEY reads only as far as the DER structure's own length.
    std::string der(publicKeyBase64.size(), '\0');
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&der[0]),
                                 reinterpret_cast<const unsigned char*>(publicKeyBase64.data()),
                                 static_cast<int>(publicKeyBase64.size()));
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
    // A key that does not parse leaves key null, so context stays null and ok is false; freeing
    // the null context and key afterwards is a no-op in OpenSSL.
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &cursor, length);
    unsigned char digest[SHA_DIGEST_LENGTH];
    // The SHA-1 digest is computed here and checked with PKCS#1 v1.5 padding, so a pass means the
    // signer hashed exactly these bytes with SHA-1.
    SHA1(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    EVP_PKEY_CTX* context = key ? EVP_PKEY_CTX_new(key, nullptr) : nullptr;
    bool ok = context && EVP_PKEY_verify_init(context) == 1 &&
              EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1 &&
              EVP_PKEY_CTX_set_signature_md(context, EVP_sha1()) == 1 &&
              EVP_PKEY_verify(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                              digest, sizeof(digest)) == 1;
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(key);
    return ok;
}

std::string decodeBase64(const std::string& text)
{
    std::string out(text.size(), '\0');
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                 reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // EVP_DecodeBlock keeps the zero bytes that stand for "=" padding, so they are cut off here.
    // For a 172-character signature ending in one "=", it yields 43 × 3 = 129 bytes, padding is
    // 172 − 170 − 1 = 1, and 128 bytes remain.
    size_t padding = text.size() - text.find_last_not_of('=') - 1;
    out.resize(static_cast<size_t>(length) - padding);
    return out;
}

class PayBridgeTest : public ::testing::Test {
protected:
    // One key pair is generated for the whole suite and shared by every test; TearDownTestSuite
    // frees it.
    static void SetUpTestSuite() { keys = new KeyPair(KeyPair::generate()); }
    static void TearDownTestSuite()
    {
        delete keys;
        keys = nullptr;
    }

    // Each test starts with the suite's private key in the client settings, the fake installed as
    // the SDK, no money request out and a result status of 0.
    void SetUp() override
    {
        ASSERT_FALSE(keys->privateKey.empty());
        PaySettings settings;
        settings.rsaPrivateKey = keys->privateKey;
        // This writes into the client singleton; TearDown destroys it so the next test's
        // getInstance starts from fresh settings.
        CTelHttpClient::getInstance()->setSettings(settings);
        IPaySdk::setDefaultService(&sdk);
        reef::test::forgetMoneyInFlight();
        resetPayResultStatus();
    }
    void TearDown() override
    {
        IPaySdk::setDefaultService(nullptr);
        // The SDK pointer is cleared before the client is destroyed, so no later call can reach
        // the fake, which belongs to this test object.
        CTelHttpClient::destroyInstance();
        reef::test::forgetMoneyInFlight();
        resetPayResultStatus();
    }

    // The wallet payment the pay client has out once the service named its order: the one whose
    // result the bridge takes.
    static void walletOrderNamed(const std::string& tradeNo)
    {
        MoneyInFlight* money = MoneyInFlight::getInstance();
        // A payment is marked sent, then named with order number "O-" + tradeNo for the same 1000.
        // Later tests check that name through keptOrderNo, for example "O-T1".
        money->sent(MoneyInFlight::Kind::WalletPayment, CTelHttpClient::kAlipayChannel, 1000);
        money->named("O-" + tradeNo, tradeNo, 1000);
    }

    static KeyPair* keys;
    FakeSdk sdk;
};

// The suite's static key pair starts as null until SetUpTestSuite fills it.
KeyPair* PayBridgeTest::keys = nullptr;

TEST_F(PayBridgeTest, SignedOrderStringHasTheExactFormatAndVerifies)
{
    // "&" and "=" inside the order are signed as they stand; only the signature is escaped.
    const std::string orders[] = {"", "app_id=\"7251\"&trade_no=\"T1\"&subject=\"金币\"&total_fee=\"1999\"",
                                  "a=b=c&&d"};
    // Expected shape: order + &sign=" + percent-escaped base64 + "&sign_type="RSA".
    const std::string tail = "\"&sign_type=\"RSA\"";
    for (const std::string& order : orders) {
        SCOPED_TRACE(order);
        std::string signedOrder = buildSignedOrderString(order, keys->privateKey);
        const std::string head = order + "&sign=\"";
        ASSERT_GT(signedOrder.size(), head.size() + tail.size());
        ASSERT_EQ(signedOrder.compare(0, head.size(), head), 0) << signedOrder;
        ASSERT_EQ(signedOrder.compare(signedOrder.size() - tail.size(), tail.size(), tail), 0) << signedOrder;
        std::string encoded = signedOrder.substr(head.size(), signedOrder.size() - head.size() - tail.size());
        // Between head and tail only base64 letters and digits plus "%" escapes may appear, so no
        // raw "+", "/" or "=" is left.
        EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%"),
                  std::string::npos);
        // 1024-bit signature: 128 bytes, 172 base64 characters, whose "+", "/" and "=" are escaped.
        std::string text = percentDecode(encoded);
        EXPECT_EQ(text.size(), 172u);
        // Each escape replaces one character with three, adding two. For example, three "+" and
        // one "=" make the encoded form 172 + 8 = 180 characters.
        EXPECT_EQ(encoded.size(), text.size() + 2 * (count(text, "+") + count(text, "/") + count(text, "=")));
        EXPECT_TRUE(verifiesWith(keys->publicKey, order, decodeBase64(text)));
        // Appending a single space must break verification, so the signature covers the order's
        // exact bytes.
        EXPECT_FALSE(verifiesWith(keys->publicKey, order + " ", decodeBase64(text)));
    }
}

TEST_F(PayBridgeTest, UnusableKeyLeavesTheSdkUncalled)
{
    std::string otherKeyPublicOnly = keys->publicKey;
    std::string truncated = keys->privateKey.substr(0, keys->privateKey.size() / 2);
    // The four keys are empty, not a key at all, a public key where a private one is needed, and
    // half of a valid private key.
    for (const std::string& key : {std::string(), std::string("not a key"), otherKeyPublicOnly, truncated}) {
        PaySettings settings;
        settings.rsaPrivateKey = key;
        CTelHttpClient::getInstance()->setSettings(settings);
        // The status is preset to 2 so the next checks show that a refused payment neither resets
        // it nor starts waiting.
        setPayResultStatus(2);
        EXPECT_FALSE(payWithAlipay("trade_no=\"T1\""));
        EXPECT_TRUE(sdk.orders.empty());
        EXPECT_EQ(getPayResultStatus(), 2);
        EXPECT_FALSE(isAwaitingPayResult());
    }
}

TEST_F(PayBridgeTest, ResultStatusTable)
{
    struct Case {
        const char* code;  // null: the dictionary has no "resultStatus"
        int32_t status;
    };
    // Only the exact codes "9000" and "8000" map to 1 and 2. Every other code, the empty one,
    // "90000" (no prefix match) and a missing key all map to 3.
    const Case cases[] = {{"9000", 1}, {"8000", 2}, {"7001", 3}, {"1234", 3}, {"", 3}, {"90000", 3}, {nullptr, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code ? c.code : "(missing)");
        resetPayResultStatus();
        reef::ValueMap result;
        if (c.code) {
            result["resultStatus"] = reef::Value(c.code);
        }
        onAlipayResult(result);
        EXPECT_EQ(getPayResultStatus(), c.status);
    }
}

TEST_F(PayBridgeTest, SdkResultReachesTheStatusOnTheMainThreadOnly)
{
    walletOrderNamed("T1");
    payWithAlipay("trade_no=\"T1\"");
    ASSERT_EQ(sdk.orders.size(), 1u);
    EXPECT_EQ(sdk.schemes[0], "reedPay");
    EXPECT_TRUE(isAwaitingPayResult());
    // The SDK calls back on a thread of its own; the status must not change there.
    std::thread sdkThread([this] {
        reef::ValueMap result;
        result["resultStatus"] = reef::Value("9000");
        sdk.lastCallback(result);
    });
    sdkThread.join();
    EXPECT_EQ(getPayResultStatus(), 0);
    // One scheduler tick on the test's own thread delivers the queued result.
    reef::Director::getInstance()->getScheduler()->update(1.0f / 30);
    EXPECT_EQ(getPayResultStatus(), 1);
    EXPECT_FALSE(isAwaitingPayResult());
}

TEST_F(PayBridgeTest, ReturnUrlTable)
{
    struct Case {
        const char* url;
        bool awaited;
        int32_t status;  // after the call, from a status of 0
    };
    // "result" is the paid order string: app_id="7251"&trade_no="T1", percent-encoded.
#define NAMES_T1 "&result=app_id%3D%227251%22%26trade_no%3D%22T1%22"
    // Each row gives the URL, whether T1 is being paid, and the expected status. Status 0 means
    // the URL was not taken.
    const Case cases[] = {
        {"reedPay://pay-result?resultStatus=9000" NAMES_T1, true, 1},
        {"reedPay://pay-result?resultStatus=8000" NAMES_T1, true, 2},
        {"reedPay://pay-result?resultStatus=7002" NAMES_T1, true, 3},
        {"reedPay://pay-result?resultStatus=" NAMES_T1, true, 3},
        {"reedPay://pay-result?memo=8000&resultStatus=9000" NAMES_T1, true, 1},
        {"reedPay://pay-result?resultStatus=8000&memo=9000" NAMES_T1, true, 2},
        {"reedPay://pay-result?result%53tatus=%39000" NAMES_T1, true, 1},
        {"reedPay://pay-result?memo=9000" NAMES_T1, true, 0},
        {"other://reedPay?resultStatus=9000" NAMES_T1, true, 0},
        {"http://x/reedPay://?resultStatus=9000" NAMES_T1, true, 0},
        {"reedPay://pay-result?resultStatus=9000" NAMES_T1, false, 0},
        // While T1 is awaited, a URL that names another order, or none, is not its result.
        {"reedPay://pay-result?resultStatus=9000&result=app_id%3D%227251%22%26trade_no%3D%22T0%22", true, 0},
        {"reedPay://pay-result?resultStatus=9000", true, 0},
        {"reedPay://pay-result?resultStatus=6001&result=", true, 0},
        {"reedPay://pay-result?resultStatus=9000&result=app_id%3D%227251%22", true, 0},
    };
#undef NAMES_T1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The money state and the status are reset for each row, so a row that was taken cannot
        // leave anything behind for the next one.
        reef::test::forgetMoneyInFlight();
        resetPayResultStatus();
        if (c.awaited) {
            walletOrderNamed("T1");
            payWithAlipay("trade_no=\"T1\"");
            ASSERT_TRUE(isAwaitingPayResult());
        }
        // The call returns true exactly when the URL was taken, which is when the status moved off
        // 0.
        EXPECT_EQ(applyPayReturnUrl(c.url), c.status != 0);
        EXPECT_EQ(getPayResultStatus(), c.status);
        // Success and failure end the payment; "being processed" leaves it not known; a URL not
        // taken leaves it sent.
        const MoneyInFlight::State states[] = {MoneyInFlight::State::Sent, MoneyInFlight::State::Free,
                                               MoneyInFlight::State::NotKnown, MoneyInFlight::State::Free};
        MoneyInFlight* money = MoneyInFlight::getInstance();
        // The states are indexed by status: 0 leaves the payment Sent, 1 and 3 end it (Free), and
        // 2 leaves it NotKnown. When nothing was awaited, nothing was ever sent, so it stays Free.
        EXPECT_EQ(money->state(), c.awaited ? states[c.status] : MoneyInFlight::State::Free);
        EXPECT_EQ(money->keptOutcome() != MoneyInFlight::Outcome::None, c.status != 0);
    }
}

TEST_F(PayBridgeTest, AResultCountsOnlyForThePaymentStillAwaited)
{
    walletOrderNamed("T1");
    payWithAlipay("app_id=\"7251\"&trade_no=\"T1\"&total_fee=\"100\"");
    // The first callback is copied now because the second payOrder overwrites lastCallback.
    IPaySdk::ResultCallback first = sdk.lastCallback;
    // A new order: whatever the first payment still reports is not its result.
    walletOrderNamed("T2");
    payWithAlipay("app_id=\"7251\"&trade_no=\"T2\"&total_fee=\"100\"");
    // T1's late success arrives while T2 is awaited and is dropped: the status stays 0 and T2 is
    // still awaited.
    first({{"resultStatus", reef::Value("9000")}});
    reef::Director::getInstance()->getScheduler()->update(1.0f / 30);
    EXPECT_EQ(getPayResultStatus(), 0);
    EXPECT_TRUE(isAwaitingPayResult());
    // "8000" for T2 is taken as status 2, which leaves the payment not known rather than ended.
    sdk.lastCallback({{"resultStatus", reef::Value("8000")}});
    reef::Director::getInstance()->getScheduler()->update(1.0f / 30);
    EXPECT_EQ(getPayResultStatus(), 2);
    EXPECT_EQ(MoneyInFlight::getInstance()->tradeNo(), "T2");
    EXPECT_TRUE(MoneyInFlight::getInstance()->isNotKnown());

    // The trade number is the quoted value of the exact key trade_no, and the value may contain
    // spaces and "&". The key out_trade_no does not match, and an unclosed quote or an empty
    // string gives "".
    const std::pair<const char*, const char*> orders[] = {
        {"trade_no=\"T9\"", "T9"}, {"a=\"1\"&trade_no=\"T 9&x\"&b=\"2\"", "T 9&x"},
        {"out_trade_no=\"X\"&trade_no=\"T3\"", "T3"}, {"out_trade_no=\"X\"", ""}, {"trade_no=\"T4", ""},
        {"", ""}};
    for (const auto& [order, trade] : orders) {
        EXPECT_EQ(tradeNoOfOrderString(order), trade) << order;
    }
}

TEST_F(PayBridgeTest, AResultOrReturnUrlIsThePaymentsOwnPlayersWhoeverIsLoggedIn)
{
    constexpr uint64_t kDemo = 4321;
    constexpr uint64_t kFriend = 100002;
    reef::test::beOwnUser(kDemo);
    walletOrderNamed("T1");
    ASSERT_TRUE(payWithAlipay("trade_no=\"T1\""));
    IPaySdk::ResultCallback demosPayment = sdk.lastCallback;
    // The friend logs in on the device and pays too; then demo's SDK answers.
    reef::test::beOwnUser(kFriend);
    walletOrderNamed("T2");
    ASSERT_TRUE(payWithAlipay("trade_no=\"T2\""));
    // Demo's callback arrives while the friend is logged in. It still settles demo's own request,
    // found through MoneyInFlight::of, and leaves the friend's request out.
    demosPayment({{"resultStatus", reef::Value("9000")}});
    reef::Director::getInstance()->getScheduler()->update(1.0f / 30);
    MoneyInFlight* demo = MoneyInFlight::of(kDemo);
    MoneyInFlight* other = MoneyInFlight::of(kFriend);
    EXPECT_FALSE(demo->isOut());
    EXPECT_EQ(demo->keptOutcome(), MoneyInFlight::Outcome::Success);
    EXPECT_EQ(demo->keptOrderNo(), "O-T1");
    EXPECT_TRUE(other->isOut());
    EXPECT_EQ(other->keptOutcome(), MoneyInFlight::Outcome::None);
    // Demo is back when the friend's return URL comes: it is the friend's result.
    reef::test::beOwnUser(kDemo);
    // Code 6001 is taken here because the URL names T2, which is awaited. It is recorded as a
    // Failure on the friend's record, even though demo is the one logged in again.
    EXPECT_TRUE(applyPayReturnUrl("reedPay://pay-result?resultStatus=6001&result=trade_no%3D%22T2%22"));
    EXPECT_FALSE(other->isOut());
    EXPECT_EQ(other->keptOutcome(), MoneyInFlight::Outcome::Failure);
    EXPECT_EQ(other->keptOrderNo(), "O-T2");
    EXPECT_EQ(demo->keptOrderNo(), "O-T1");
}

TEST_F(PayBridgeTest, AResultPastTheBoundIsStillThePaymentsAndIsKeptForThePayScreens)
{
    PaySettings settings = CTelHttpClient::getInstance()->getSettings();
    // 1.0 is the lowest value the next test's clamp allows (0.5 becomes 1.0), so the 1100 ms sleep
    // is enough to pass the bound.
    settings.sdkResultSeconds = 1.0f;  // the shortest bound
    CTelHttpClient::getInstance()->setSettings(settings);
    walletOrderNamed("T1");
    ASSERT_TRUE(payWithAlipay("trade_no=\"T1\""));
    EXPECT_TRUE(isAwaitingPayResult());
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // Past the bound: no longer awaited as sent, not known, and still the one money request out.
    EXPECT_FALSE(isAwaitingPayResult());
    MoneyInFlight* money = MoneyInFlight::getInstance();
    EXPECT_TRUE(money->isNotKnown());
    // Its own late result is the evidence: taken, and kept until a pay screen shows it.
    sdk.lastCallback({{"resultStatus", reef::Value("9000")}});
    reef::Director::getInstance()->getScheduler()->update(1.0f / 30);
    EXPECT_EQ(getPayResultStatus(), 1);
    EXPECT_FALSE(money->isOut());
    EXPECT_EQ(money->keptOutcome(), MoneyInFlight::Outcome::Success);
    EXPECT_EQ(money->keptOrderNo(), "O-T1");
}

TEST_F(PayBridgeTest, TheSdkBoundReadFromTheUserDefaultsIsClampedToADay)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Values from 1 to 86400 are kept. Positive values below 1 rise to 1, and larger values,
    // including infinity, fall to 86400. Zero, negatives, −infinity and NaN fall back to the
    // default of 120.
    const std::pair<float, float> cases[] = {
        {120.0f, 120.0f}, {30.0f, 30.0f},     {1.0f, 1.0f},         {0.5f, 1.0f},         {86400.0f, 86400.0f},
        {86401.0f, 86400.0f}, {9.3e9f, 86400.0f}, {kInf, 86400.0f}, {0.0f, 120.0f},       {-5.0f, 120.0f},
        {-kInf, 120.0f},  {kNaN, 120.0f},
    };
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    ASSERT_NE(defaults, nullptr);
    for (const auto& [stored, seconds] : cases) {
        SCOPED_TRACE(stored);
        defaults->setFloatForKey(PaySettings::kSdkResultTimeoutKey, stored);
        PaySettings settings = CTelHttpClient::getInstance()->getSettings();
        // Only the bound is replaced from the loaded settings; the rest of the current settings,
        // including the private key, stay as they are.
        settings.sdkResultSeconds = PaySettings::load().sdkResultSeconds;
        EXPECT_EQ(settings.sdkResultSeconds, seconds);
        // The payment's deadline is that far off: not passed at once, whatever was stored.
        CTelHttpClient::getInstance()->setSettings(settings);
        walletOrderNamed("T1");
        ASSERT_TRUE(payWithAlipay("trade_no=\"T1\""));
        // Whatever was stored, the clamped deadline has not passed at the moment the payment is
        // sent.
        EXPECT_TRUE(isAwaitingPayResult());
    }
    // The stored bound is removed so later tests load the default again.
    defaults->deleteValueForKey(PaySettings::kSdkResultTimeoutKey);
}

TEST_F(PayBridgeTest, TheUnpaidGiveUpBoundReadFromTheUserDefaultsIsClampedToAMinuteAndThirtyDays)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Values from 60 to 2592000 (30 × 86400) are kept. Positive values below 60 rise to 60, values
    // above 2592000, including infinity, fall to it, and zero, negatives and NaN give the default
    // of 86400.
    const std::pair<float, double> cases[] = {
        {86400.0f, 86400.0},   {3600.0f, 3600.0},     {60.0f, 60.0},       {59.0f, 60.0},
        {0.5f, 60.0},          {2592000.0f, 2592000.0}, {2592001.0f, 2592000.0}, {kInf, 2592000.0},
        {0.0f, 86400.0},       {-5.0f, 86400.0},      {kNaN, 86400.0},
    };
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    ASSERT_NE(defaults, nullptr);
    // With no stored value, the default of 86400 applies.
    EXPECT_EQ(PaySettings::load().unpaidGiveUpSeconds, 86400.0);
    for (const auto& [stored, seconds] : cases) {
        SCOPED_TRACE(stored);
        defaults->setFloatForKey(PaySettings::kUnpaidGiveUpKey, stored);
        EXPECT_EQ(PaySettings::load().unpaidGiveUpSeconds, seconds);
    }
    defaults->deleteValueForKey(PaySettings::kUnpaidGiveUpKey);
}

TEST_F(PayBridgeTest, StandInRefusesAnOrderWhoseSignatureDoesNotVerify)
{
    KeyPair other = KeyPair::generate();
    std::vector<std::string> urls;
    StandInPaySdk standIn("http://127.0.0.1:9/sdk/pay", keys->publicKey);
    standIn.setOpenUrlHandler([&urls](const std::string& url) { urls.push_back(url); });
    std::string order = "trade_no=\"T1\"";
    std::string forged = buildSignedOrderString(order, other.privateKey);
    std::string altered = buildSignedOrderString(order, keys->privateKey);
    // The leading "x" changes the signed content while leaving the signature that was made for the
    // unchanged order.
    altered.insert(0, "x");
    for (const std::string& signedOrder : {forged, altered, order}) {
        standIn.payOrder(signedOrder, "reedPay", nullptr);
    }
    // The refusals come asynchronously, so the test pumps until all three URLs have arrived.
    ASSERT_TRUE(pump([&] { return urls.size() == 3; }));
    // Each refusal names the order it answers for (the forged and the altered signature, and an
    // order string with no signature at all).
    const std::string named = "&result=" + percentEncode(order);
    EXPECT_EQ(urls[0], "reedPay://pay-result?resultStatus=7001&memo=sign%20check%20failed" + named);
    // The result parameter names the order string without its signature: plain order for the
    // forged signature and the unsigned order, and "x" + order for the altered one.
    EXPECT_EQ(urls[1], "reedPay://pay-result?resultStatus=7001&memo=sign%20check%20failed&result=" +
                           percentEncode("x" + order));
    EXPECT_EQ(urls[2], "reedPay://pay-result?resultStatus=7001&memo=sign%20check%20failed" + named);
}

}  // namespace
