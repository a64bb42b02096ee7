#include "ui/AlipayBridge.h"

#include "base/Log.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "handle/MoneyInFlight.h"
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

// The status for the awaited payment of this record. "Being processed" says nothing definite: the
// payment stays not known until the order list shows it or its own result comes.
void takeResult(MoneyInFlight* money, int32_t status)
{
    setPayResultStatus(status);
    if (money == nullptr || money->kind() != MoneyInFlight::Kind::WalletPayment || !money->isOut()) {
        return;
    }
    if (status == kPayStatusProcessing) {
        money->notKnown();
        money->keepOutcome(MoneyInFlight::Outcome::Waiting, "", "");
        return;
    }
    money->ended();
    money->keepOutcome(status == kPayStatusSuccess ? MoneyInFlight::Outcome::Success : MoneyInFlight::Outcome::Failure,
                       "", "");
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
}

bool isAwaitingPayResult()
{
    MoneyInFlight* money = MoneyInFlight::getInstance();
    return money->kind() == MoneyInFlight::Kind::WalletPayment && money->state() == MoneyInFlight::State::Sent;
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

namespace {

// The SDK's result for the payment of this record (null: the logged-in player's).
void takeResultOf(MoneyInFlight* money, const reef::ValueMap& result)
{
    reef::log("reslut = %s", describe(result).c_str());
    auto entry = result.find(kResultStatusKey);
    std::string code = entry == result.end() ? std::string() : entry->second.asString();
    takeResult(money, payResultStatusFromCode(code));
}

}  // namespace

void onAlipayResult(const reef::ValueMap& result)
{
    takeResultOf(MoneyInFlight::getInstance(), result);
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
    MoneyInFlight::getInstance()->awaitFor(CTelHttpClient::getInstance()->getSettings().sdkResultSeconds);
    reef::Scheduler* scheduler = reef::Director::getInstance()->getScheduler();
    // The SDK may call back on any thread; the status is written on the main thread only, and only
    // while this payment is the one awaited.
    IPaySdk::defaultService()->payOrder(signedOrder, kPayUrlScheme, [scheduler, tradeNo](const reef::ValueMap& result) {
        scheduler->performFunctionInMainThread([result, tradeNo] {
            // The payment's own player, whoever is logged in by now.
            MoneyInFlight* money = MoneyInFlight::walletPaymentOf(tradeNo);
            if (money == nullptr) {
                reef::log("payment result dropped: its order is no longer awaited");
                return;
            }
            takeResultOf(money, result);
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
    MoneyInFlight* current = MoneyInFlight::getInstance();
    // Only a URL that names an awaited order is its result: one that names none could be any
    // payment's (or no payment's) answer.
    std::string paidOrder;
    const bool named = PayReplyReader::readReturnUrlMember(url, kPayUrlScheme, "result", &paidOrder);
    const std::string tradeNo = named ? tradeNoOfOrderString(paidOrder) : std::string();
    MoneyInFlight* money = MoneyInFlight::walletPaymentOf(tradeNo);
    if (money == nullptr) {
        const bool awaited = current->kind() == MoneyInFlight::Kind::WalletPayment && current->isOut();
        reef::log(!awaited           ? "pay return URL ignored: no payment is awaited"
                  : tradeNo.empty() ? "pay return URL ignored: it names no order"
                                    : "pay return URL ignored: it names another order than the one awaited");
        return false;
    }
    takeResult(money, payResultStatusFromCode(code));
    return true;
}
