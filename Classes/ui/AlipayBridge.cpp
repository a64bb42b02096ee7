#include "ui/AlipayBridge.h"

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
}

bool isAwaitingPayResult()
{
    return s_awaitingResult;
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
    s_awaitingResult = false;
    setPayResultStatus(payResultStatusFromCode(code));
}

void payWithAlipay(const std::string& orderString)
{
    std::string signedOrder =
        buildSignedOrderString(orderString, CTelHttpClient::getInstance()->getSettings().rsaPrivateKey);
    if (signedOrder.empty()) {
        reef::log("payWithAlipay: the order could not be signed; the SDK is not called");
        return;
    }
    s_awaitingResult = true;
    reef::Scheduler* scheduler = reef::Director::getInstance()->getScheduler();
    // The SDK may call back on any thread; the status is written on the main thread only.
    IPaySdk::defaultService()->payOrder(signedOrder, kPayUrlScheme, [scheduler](const reef::ValueMap& result) {
        scheduler->performFunctionInMainThread([result] { onAlipayResult(result); });
    });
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
    s_awaitingResult = false;
    setPayResultStatus(payResultStatusFromCode(code));
    return true;
}
