#include "ui/StandInPaySdk.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "base/Log.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "platform/UserDefault.h"
#include "ui/CTelHttpClient.h"
#include "ui/PayReplyReader.h"
#include "ui/PaySettings.h"
#include "ui/PercentEncoding.h"
#include "ui/RsaSha1.h"

using reef::network::HttpClient;
using reef::network::HttpRequest;
using reef::network::HttpResponse;

namespace {

constexpr const char* kSignMarker = "&sign=\"";
constexpr const char* kSignTail = "\"&sign_type=\"RSA\"";
constexpr const char* kReturnHost = "pay-result";
constexpr const char* kPayHeader = "Content-Type: text/plain; charset=utf-8";

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The service installed by the app, and the stand-in that serves when none is.
IPaySdk* s_installed = nullptr;
std::unique_ptr<StandInPaySdk> s_standIn;

}  // namespace

// The interface's default service is defined with the stand-in, so that the interface needs no
// header of the implementation it falls back to.
IPaySdk* IPaySdk::defaultService()
{
    if (s_installed) {
        return s_installed;
    }
    if (!s_standIn) {
        s_standIn.reset(StandInPaySdk::createFromSettings());
    }
    return s_standIn.get();
}

void IPaySdk::setDefaultService(IPaySdk* service)
{
    s_installed = service;
}

StandInPaySdk::StandInPaySdk(std::string endpoint, std::string publicKeyBase64)
    : _endpoint(std::move(endpoint)), _publicKey(std::move(publicKeyBase64))
{
}

StandInPaySdk* StandInPaySdk::createFromSettings()
{
    std::string endpoint = CTelHttpClient::getInstance()->getSettings().baseUrl + kDefaultEndpointPath;
    std::string publicKey;
    if (reef::UserDefault* defaults = reef::UserDefault::getInstance()) {
        endpoint = defaults->getStringForKey(kEndpointKey, endpoint);
        publicKey = defaults->getStringForKey(kPublicKeyKey, "");
    }
    return new StandInPaySdk(endpoint, publicKey);
}

bool StandInPaySdk::splitSignedOrder(const std::string& signedOrder, std::string* order, std::string* signature)
{
    size_t marker = signedOrder.rfind(kSignMarker);
    if (marker == std::string::npos || !endsWith(signedOrder, kSignTail)) {
        return false;
    }
    size_t start = marker + std::char_traits<char>::length(kSignMarker);
    size_t end = signedOrder.size() - std::char_traits<char>::length(kSignTail);
    if (end < start) {
        return false;
    }
    *order = signedOrder.substr(0, marker);
    return RsaSha1::base64Decode(percentDecode(signedOrder.substr(start, end - start)), signature);
}

std::string StandInPaySdk::orderOf(const std::string& signedOrder)
{
    const size_t marker = signedOrder.rfind(kSignMarker);
    return marker == std::string::npos ? signedOrder : signedOrder.substr(0, marker);
}

void StandInPaySdk::payOrder(const std::string& signedOrder, const std::string& scheme, ResultCallback callback)
{
    // Every answer names the order it is about, the failures' too: the app takes a result only for
    // the order it awaits.
    const std::string asked = orderOf(signedOrder);
    std::string order;
    std::string signature;
    if (!splitSignedOrder(signedOrder, &order, &signature) || !RsaSha1::verify(_publicKey, order, signature)) {
        reef::log("StandInPaySdk: the order string's signature does not verify");
        finish(scheme, callback, kCodeSignRefused, "sign check failed", asked);
        return;
    }
    if (!PaySettings::isAllowedBaseUrl(_endpoint)) {
        reef::log("StandInPaySdk: the pay endpoint %s", PaySettings::refusalOf(_endpoint));
        finish(scheme, callback, kCodeNetworkError, "pay endpoint refused", asked);
        return;
    }
    HttpClient* http = HttpClient::getInstance();
    if (!http) {
        finish(scheme, callback, kCodeNetworkError, "no HTTP client", asked);
        return;
    }
    auto* request = new HttpRequest();
    request->setUrl(_endpoint);
    request->setRequestType(HttpRequest::Type::POST);
    request->setTag("SDK Pay");
    request->setHeaders({kPayHeader});
    request->setRequestData(signedOrder.data(), signedOrder.size());
    // The body is a signed order: a redirect (to plain http or another host) is a failed reply,
    // never a second request with the same body.
    request->setFollowRedirects(false);
    request->setResponseCallback([this, scheme, callback, asked](HttpClient*, HttpResponse* response) {
        const std::vector<char>* data = response->getResponseData();
        std::string body(data->begin(), data->end());
        constexpr long kOk = 200;
        constexpr long kFirstRefusal = 400;
        constexpr long kLastRefusal = 499;
        Reply reply;
        const long code = response->getResponseCode();
        if (response->isSucceeded() && code >= kFirstRefusal && code <= kLastRefusal) {
            reef::log("StandInPaySdk: the pay endpoint refused the order (code %ld)", code);
            finish(scheme, callback, kCodeRefused, "refused", asked);
            return;
        }
        if (!response->isSucceeded() || code != kOk || !readReply(body, &reply)) {
            // The order left for the endpoint, which may have settled it: the outcome is for the
            // order list to tell.
            reef::log("StandInPaySdk: the pay endpoint gave no result (code %ld); the outcome is not known", code);
            finish(scheme, callback, kCodeProcessing, "result not known", asked);
            return;
        }
        // The endpoint's own copy of the order when it names the same trade, else the order asked about.
        const std::string trade = tradeNoOfOrderString(asked);
        const bool sameOrder = !reply.result.empty() && tradeNoOfOrderString(reply.result) == trade;
        finish(scheme, callback, reply.code, reply.memo, sameOrder ? reply.result : asked);
    });
    http->send(request);
    request->release();
}

void StandInPaySdk::finish(const std::string& scheme, const ResultCallback& callback, const std::string& code,
                           const std::string& memo, const std::string& result)
{
    // The real SDK reports after it has returned from the pay call: so does the stand-in.
    OpenUrlHandler openUrl = _openUrl;
    reef::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [openUrl, scheme, callback, code, memo, result] {
            if (openUrl) {
                // The paid order string comes back too, so that the app knows which order it was.
                openUrl(scheme + "://" + kReturnHost + "?resultStatus=" + percentEncode(code) +
                        "&memo=" + percentEncode(memo) + "&result=" + percentEncode(result));
            } else if (callback) {
                reef::ValueMap dictionary;
                dictionary["resultStatus"] = reef::Value(code);
                dictionary["memo"] = reef::Value(memo);
                dictionary["result"] = reef::Value(result);
                callback(dictionary);
            }
        });
}
