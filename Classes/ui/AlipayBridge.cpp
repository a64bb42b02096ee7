#include "ui/AlipayBridge.h"

#include <chrono>

#include "base/Log.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "ui/CTelHttpClient.h"
#include "ui/IPaySdk.h"
#include "ui/PayReplyReader.h"
#include "ui/PercentEncoding.h"
#include "ui/RsaSha1.h"

int32_t PayResultStatus = kPayStatusNone;

namespace {

constexpr const char* kResultStatusKey = "resultStatus";
constexpr const char* kCodeSuccess = "9000";
constexpr const char* kCodeProcessing = "8000";

bool s_awaitingResult = false;
// Past this the payment handed to the SDK no longer holds a second one back (see PaySettings).
std::chrono::steady_clock::time_point s_awaitDeadline;
// The trade number of the payment handed to the SDK, and the one the current status belongs to.
std::string s_awaitedTradeNo;
std::string s_resultTradeNo;

// The status for the awaited payment.
void takeResult(int32_t status)
{
    s_awaitingResult = false;
    s_resultTradeNo = s_awaitedTradeNo;
    setPayResultStatus(status);
}

// The dictionary as logged: its status and memo. Its "result" repeats the order string and stays
// out of the log like every reply body.
std::string describe(const reef::ValueMap& result)
{
    std::string text = "{";
    for (const char* key : {"resultStatus", "memo"}) {
        auto entry = result.find(key);
        if (entry != result.end()) {
            text += std::string(" ") + key + " = \"" + entry->second.asString() + "\";";
        }
    }
    return text + " }";
}

}  // namespace

int32_t payResultStatusFromCode(const std::string& resultStatus)
{
    if (resultStatus == kCodeSuccess) {
        return kPayStatusSuccess;
    }
    if (resultStatus == kCodeProcessing) {
        return kPayStatusProcessing;
    }
    return kPayStatusFailure;
}

void setPayResultStatus(int32_t status)
{
    PayResultStatus = status;
}

int32_t getPayResultStatus()
{
    return PayResultStatus;
}

void resetPayResultStatus()
{
    PayResultStatus = kPayStatusNone;
    s_resultTradeNo.clear();
}

const std::string& getPayResultTradeNo()
{
    return s_resultTradeNo;
}

void forgetAwaitedPayment()
{
    s_awaitingResult = false;
    s_awaitedTradeNo.clear();
}

std::string tradeNoOfOrderString(const std::string& orderString)
{
    // Members are name="value" joined by "&"; the value holds no quote.
    const std::string key = "trade_no=\"";
    size_t at = 0;
    while ((at = orderString.find(key, at)) != std::string::npos) {
        if (at == 0 || orderString[at - 1] == '&') {
            const size_t start = at + key.size();
            const size_t end = orderString.find('"', start);
            return end == std::string::npos ? std::string() : orderString.substr(start, end - start);
        }
        at += key.size();
    }
    return std::string();
}

bool isAwaitingPayResult()
{
    return s_awaitingResult && std::chrono::steady_clock::now() < s_awaitDeadline;
}

bool awaitedPaymentTimedOut()
{
    return s_awaitingResult && std::chrono::steady_clock::now() >= s_awaitDeadline;
}

const std::string& getAwaitedTradeNo()
{
    return s_awaitedTradeNo;
}

std::string buildSignedOrderString(const std::string& orderString, const std::string& privateKeyBase64)
{
    std::string signature;
    if (!RsaSha1::sign(privateKeyBase64, orderString, &signature)) {
        return std::string();
    }
    // Base64's "+", "/" and "=" would be read as URL syntax by the SDK: only the signature is escaped.
    std::string encoded = percentEncode(RsaSha1::base64Encode(signature));
    return orderString + "&sign=\"" + encoded + "\"&sign_type=\"RSA\"";
}

void onAlipayResult(const reef::ValueMap& result)
{
    reef::log("reslut = %s", describe(result).c_str());
    auto entry = result.find(kResultStatusKey);
    std::string code = entry == result.end() ? std::string() : entry->second.asString();
    takeResult(payResultStatusFromCode(code));
}

bool payWithAlipay(const std::string& orderString)
{
    std::string signedOrder =
        buildSignedOrderString(orderString, CTelHttpClient::getInstance()->getSettings().rsaPrivateKey);
    if (signedOrder.empty()) {
        reef::log("payWithAlipay: the order could not be signed; the SDK is not called");
        return false;
    }
    const std::string tradeNo = tradeNoOfOrderString(orderString);
    const float bound = CTelHttpClient::getInstance()->getSettings().sdkResultSeconds;
    s_awaitingResult = true;
    s_awaitedTradeNo = tradeNo;
    s_awaitDeadline = std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<float>(bound));
    reef::Scheduler* scheduler = reef::Director::getInstance()->getScheduler();
    // The SDK may call back on any thread; the status is written on the main thread only, and only
    // while this payment is the one awaited.
    IPaySdk::defaultService()->payOrder(signedOrder, kPayUrlScheme, [scheduler, tradeNo](const reef::ValueMap& result) {
        scheduler->performFunctionInMainThread([result, tradeNo] {
            if (!s_awaitingResult || s_awaitedTradeNo != tradeNo) {
                reef::log("payment result dropped: its order is no longer awaited");
                return;
            }
            onAlipayResult(result);
        });
    });
    return true;
}

bool applyPayReturnUrl(const std::string& url)
{
    std::string code;
    if (!PayReplyReader::readReturnUrl(url, kPayUrlScheme, &code)) {
        return false;
    }
    if (!s_awaitingResult) {
        reef::log("pay return URL ignored: no payment is awaited");
        return false;
    }
    // While a known order is awaited, only a URL that names that order is its result: one that
    // names none could be any payment's (or no payment's) answer.
    std::string paidOrder;
    const bool named = PayReplyReader::readReturnUrlMember(url, kPayUrlScheme, "result", &paidOrder);
    const std::string tradeNo = named ? tradeNoOfOrderString(paidOrder) : std::string();
    if (!s_awaitedTradeNo.empty() && tradeNo != s_awaitedTradeNo) {
        reef::log(tradeNo.empty() ? "pay return URL ignored: it names no order"
                                  : "pay return URL ignored: it names another order than the one awaited");
        return false;
    }
    takeResult(payResultStatusFromCode(code));
    return true;
}
