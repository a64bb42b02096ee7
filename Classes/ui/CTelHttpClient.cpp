#include "ui/CTelHttpClient.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "2d/Scene.h"
#include "base/Log.h"
#include "director/Director.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/MD5.h"
#include "handle/MoneyInFlight.h"
#include "handle/SecureZero.h"
#include "handle/TextEncoding.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "platform/FileUtils.h"
#include "ui/CPayRecords.h"
#include "ui/IPayScreen.h"
#include "ui/PayReplyReader.h"
#include "ui/PercentEncoding.h"

using reef::network::HttpClient;
using reef::network::HttpRequest;
using reef::network::HttpResponse;

namespace {

CTelHttpClient* s_client = nullptr;
CTelHttpClient::Clock s_clock;

constexpr const char* kClientIp = "0.0.0.0";
constexpr const char* kCreateOrderHeader = "Content-Type: application/json; charset=uft-8";
constexpr const char* kLastOrderFile = "brevel.json";
constexpr const char* kDataError = "data error!----------------------";
constexpr int kSecondsPerDay = 86400;
constexpr int kOrderListDays = 30;
constexpr time_t kUnnamedOrderSlackSeconds = 3600;
constexpr const char* kOrderListPageIndex = "1";
constexpr const char* kOrderListPageSize = "100";
constexpr int kFenPerYuan = 100;

// GBK texts shown to the player.
constexpr const char kTextNetworkError[] =  // "network error, please try again later"
    "\xcd\xf8\xc2\xe7\xb4\xed\xce\xf3\xa3\xac\xc7\xeb\xc9\xd4\xba\xf3\xd4\xd9\xca\xd4";
constexpr const char kTextPayFailed[] = "\xd6\xa7\xb8\xb6\xca\xa7\xb0\xdc";  // "payment failed"
constexpr const char kTextOrderFailed[] = "\xb6\xa9\xb5\xa5\xb4\xb4\xbd\xa8\xca\xa7\xb0\xdc";  // "order not created"
// UTF-8: the order records could not be fetched.
constexpr const char kTextRecordsFailed[] = "订单记录获取失败，请稍后再试";

// Card numbers and passwords are letters and digits; anything else could add fields to the
// "name=value&..." text the service splits.
bool isCardText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// A date in the service's form (YYYYMMDDhhmmss) as seconds on a calendar without a zone, so that two
// dates of the same clock subtract to the seconds between them; false when the text is no such date.
bool calendarSeconds(const std::string& text, time_t* seconds)
{
    constexpr size_t kDateDigits = 14;
    if (text.size() != kDateDigits || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    auto field = [&text](size_t at, size_t digits) { return std::stoi(text.substr(at, digits)); };
    struct tm date {};
    date.tm_year = field(0, 4) - 1900;
    date.tm_mon = field(4, 2) - 1;
    date.tm_mday = field(6, 2);
    date.tm_hour = field(8, 2);
    date.tm_min = field(10, 2);
    date.tm_sec = field(12, 2);
    *seconds = timegm(&date);
    return true;
}

// The local time as YYYYMMDDhhmmss, the service's form of a date.
std::string localTimeText(time_t when)
{
    struct tm local {};
    localtime_r(&when, &local);
    char text[32];
    snprintf(text, sizeof(text), "%d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

void wipe(std::string& text)
{
    if (!text.empty()) {
        secureZero(&text[0], text.size());
    }
    text.clear();
}

}  // namespace

CTelHttpClient* CTelHttpClient::getInstance()
{
    if (!s_client) {
        s_client = new CTelHttpClient();
        s_client->m_settings = PaySettings::load();
        IPayScreen::setGoneListener(&CTelHttpClient::payScreenGone);
    }
    return s_client;
}

void CTelHttpClient::destroyInstance()
{
    delete s_client;
    s_client = nullptr;
}

void CTelHttpClient::payScreenGone(IPayScreen* screen)
{
    if (s_client && s_client->m_pPayLayer == screen) {
        s_client->m_pPayLayer = nullptr;
        // A card whose cashier step was sent may be charged: its reply is still awaited, and what
        // it says is kept for the next pay screen. Any other order goes with its screen before
        // money moved: its late replies are dropped, and a new screen may order.
        const bool charging = s_client->isCardChannel() && !s_client->m_tradeNo.empty();
        if (s_client->isOrderOutstanding() && !charging) {
            s_client->endOrder();
            s_client->orderMoney()->ended();
        }
    }
    if (s_client && s_client->m_recordsScreen == screen) {
        s_client->m_recordsScreen = nullptr;
    }
}

CTelHttpClient::CTelHttpClient() = default;

CTelHttpClient::~CTelHttpClient()
{
    wipe(m_settings.signKey);
    wipe(m_settings.rsaPrivateKey);
}

void CTelHttpClient::SortSignParams(SignParams& params)
{
    // std::string compares as unsigned bytes (char_traits<char>::lt), the order the service uses.
    std::stable_sort(params.begin(), params.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::string CTelHttpClient::MakeSign(SignParams params, const std::string& key)
{
    SortSignParams(params);
    std::string text;
    for (const auto& pair : params) {
        text += pair.first + "=" + pair.second + "&";
    }
    text += "key=" + key;
    MD5 md5;
    md5.update(text);
    wipe(text);
    std::string sign = md5.toString();
    std::transform(sign.begin(), sign.end(), sign.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return sign;
}

void CTelHttpClient::setClock(Clock clock)
{
    s_clock = std::move(clock);
}

std::string CTelHttpClient::formatDateTime(bool forward, int days)
{
    time_t offset = static_cast<time_t>(days) * kSecondsPerDay;
    const std::string text = localTimeText(forward ? now() + offset : now() - offset);
    reef::log("%s", text.c_str());
    return text;
}

std::string CTelHttpClient::signedUrl(const char* path, const SignParams& params) const
{
    std::string url = m_settings.baseUrl + path;
    char separator = '?';
    for (const auto& pair : params) {
        url += separator + pair.first + "=" + percentEncode(pair.second);
        separator = '&';
    }
    url += separator;
    url += "sign=" + MakeSign(params, m_settings.signKey);
    return url;
}

bool CTelHttpClient::sendRequest(const std::string& url, bool post, const char* tag,
                                 void (CTelHttpClient::*handler)(HttpClient*, HttpResponse*), const std::string& body,
                                 uint32_t serial)
{
    HttpClient* http = HttpClient::getInstance();
    if (!http) {
        reef::log("CTelHttpClient: no HTTP client for %s", tag);
        return false;
    }
    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setRequestType(post ? HttpRequest::Type::POST : HttpRequest::Type::GET);
    request->setTag(tag);
    // Requests carry the signing of orders and card inputs: a redirect (to plain http or another
    // host) is a failed reply, never a second request with the same body.
    request->setFollowRedirects(false);
    // The reply goes to the client alive when it arrives, never to one destroyed in between.
    request->setResponseCallback([handler, serial](HttpClient* client, HttpResponse* response) {
        if (s_client) {
            s_client->m_replySerial = serial;
            (s_client->*handler)(client, response);
        }
    });
    if (post) {
        request->setHeaders({kCreateOrderHeader});
        request->setRequestData(body.data(), body.size());
    }
    http->send(request);
    request->release();
    return true;
}

bool CTelHttpClient::replySucceeded(HttpResponse* response, bool logFailure) const
{
    HttpRequest* request = response->getHttpRequest();
    if (request && request->getTag()[0] != '\0') {
        reef::log("%s completed", request->getTag());
    }
    long code = response->getResponseCode();
    reef::log("response code: %ld", code);
    // A reply outside 2xx is a failure like a broken transfer: its body is the server's error page.
    constexpr long kFirstSuccess = 200;
    constexpr long kPastSuccess = 300;
    if (!response->isSucceeded() || code < kFirstSuccess || code >= kPastSuccess) {
        if (logFailure) {
            reef::log("response failed");
        }
        reef::log("error buffer: %s", response->getErrorBuffer());
        return false;
    }
    return true;
}

std::string CTelHttpClient::replyBody(HttpResponse* response) const
{
    const std::vector<char>* data = response->getResponseData();
    return std::string(data->begin(), data->end());
}

void CTelHttpClient::logBody(const char* prefix, const std::string& body) const
{
    // Replies carry order and trade numbers and the order string: logged in full only on request.
    if (m_settings.debugReplyBodies) {
        reef::log("%s%s", prefix, body.c_str());
    } else {
        reef::log("%s%zu bytes", prefix, body.size());
    }
}

void CTelHttpClient::clearPending()
{
    if (m_pPayLayer) {
        m_pPayLayer->setOrderPending(false);
    }
}

void CTelHttpClient::failPending()
{
    endOrder();
    orderMoney()->ended();
    if (m_pPayLayer) {
        m_pPayLayer->setOrderPending(false);
        float seconds = kFailureTipSeconds;
        m_pPayLayer->showTip(a2u(kTextNetworkError), seconds);
    }
}

void CTelHttpClient::outcomeUnknown(const char* step)
{
    reef::log("%s: the order's outcome is not known; no new order until the order list has come", step);
    endOrder();
    orderMoney()->notKnown();
    if (m_pPayLayer) {
        m_pPayLayer->setOrderPending(false);
        float seconds = kFailureTipSeconds;
        m_pPayLayer->showTip(kTextResultUnknown, seconds);
    }
}

bool CTelHttpClient::isCardChannel() const
{
    return kindOfChannel(m_curChannel) == MoneyInFlight::Kind::CardOrder;
}

MoneyInFlight::Kind CTelHttpClient::kindOfChannel(int channelId)
{
    switch (channelId) {
        case kAlipayChannel:
            return MoneyInFlight::Kind::WalletPayment;
        case kUrlOnlyChannel:
        case kPayUrlChannel:
            return MoneyInFlight::Kind::OtherPayment;
        default:
            return MoneyInFlight::Kind::CardOrder;
    }
}

bool CTelHttpClient::signKeyReady()
{
    if (!m_settings.signKey.empty()) {
        return true;
    }
    if (!m_signKeyMissingLogged) {
        m_signKeyMissingLogged = true;
        reef::log("CTelHttpClient: no %s setting: payments are not set up", PaySettings::kSignKeyKey);
    }
    return false;
}

void CTelHttpClient::clearCurrentOrder()
{
    m_orderNo.clear();
    m_tradeNo.clear();
    m_totalFee = 0;
    m_exchangeRatio = 0.0f;
    m_rchMethod = 0;
    m_rchMethodName.clear();
    m_rchCustomFee = 0;
    m_generateTime.clear();
}

void CTelHttpClient::clearCardInputs(tagPayChannel& channel)
{
    for (tagPayCustomInput& input : channel.customInput) {
        wipe(input.value);
    }
}

std::string CTelHttpClient::accountName() const
{
    // The whole account field (32 units), not only its first 16.
    return wa2u(ClientPlazz::getInstance()->GetAccounts(), kAccountBytes);
}

std::string CTelHttpClient::userIdText() const
{
    IClientUserItem* self = CClientKernel::getInstance()->GetSelfUserItem();
    if (!self) {
        reef::log("CTelHttpClient: no own user record; user id 0");
        return "0";
    }
    return std::to_string(self->GetUserID());
}

void CTelHttpClient::openResultLayer(const PayResultInfo& info)
{
    static const char* const kOutcomeTexts[] = {"SUCCESS", "WAIT", "FAIL"};
    reef::log("%s", kOutcomeTexts[static_cast<int>(info.outcome)]);
    // A result is shown over its own pay screen only, never over whatever scene runs by then: with
    // the screen gone it is kept for the next pay screen.
    reef::Node* parent = m_pPayLayer ? m_pPayLayer->resultParent() : nullptr;
    if (!parent) {
        reef::log("result kept: its pay screen is gone");
        static const MoneyInFlight::Outcome kKept[] = {MoneyInFlight::Outcome::Success, MoneyInFlight::Outcome::Waiting,
                                                       MoneyInFlight::Outcome::Failure};
        orderMoney()->keepOutcome(kKept[static_cast<int>(info.outcome)], info.payWay, info.failText);
        return;
    }
    reef::Node* layer = m_resultLayerFactory ? m_resultLayerFactory(info) : nullptr;
    if (layer) {
        parent->addChild(layer, kResultLayerZOrder, kResultLayerName);
    }
}

void CTelHttpClient::orderStepFailed(HttpResponse* response, const char* step)
{
    // A 4xx is the service's word that it did not take the request; anything else (no answer, a
    // 3xx, a 5xx) leaves open whether a card was charged.
    const long code = response->getResponseCode();
    if (isCardChannel() && !(code >= 400 && code < 500)) {
        outcomeUnknown(step);
    } else {
        failPending();
    }
}

bool CTelHttpClient::replyForAwaitedOrder(const char* what)
{
    if (m_replySerial == 0 || m_replySerial != m_awaitedSerial) {
        reef::log("%s reply dropped: it belongs to an order no longer awaited", what);
        return false;
    }
    return true;
}

void CTelHttpClient::orderListFailed()
{
    if (m_recordsScreen) {
        float seconds = kFailureTipSeconds;
        m_recordsScreen->showTip(m_settings.signKey.empty() ? kTextNotSetUp : kTextRecordsFailed, seconds);
    }
}

// Requests -------------------------------------------------------------------------------------

bool CTelHttpClient::RequestPayConfig()
{
    if (!PaySettings::isAllowedBaseUrl(m_settings.baseUrl)) {
        reef::log("RequestPayConfig: the pay service URL %s", PaySettings::refusalOf(m_settings.baseUrl));
        m_payConfigState = PayConfigState::Failed;
        return false;
    }
    if (!signKeyReady()) {
        m_payConfigState = PayConfigState::Failed;
        return false;
    }
    std::string url = signedUrl("/recharge/pay_config", {{"app_id", m_settings.appId}});
    reef::log("%s", url.c_str());
    const bool sent = sendRequest(url, false, "GET Config", &CTelHttpClient::onPayConfigResponse);
    if (m_payConfigState != PayConfigState::Ready) {
        m_payConfigState = sent ? PayConfigState::Pending : PayConfigState::Failed;
    }
    return sent;
}

bool CTelHttpClient::ensurePayConfig()
{
    if (m_payConfigState == PayConfigState::NotAsked || m_payConfigState == PayConfigState::Failed) {
        reef::log("pay configuration not ready: asked again");
        RequestPayConfig();
    }
    return isPayConfigReady();
}

bool CTelHttpClient::RequestOrderList()
{
    if (!PaySettings::isAllowedBaseUrl(m_settings.baseUrl)) {
        reef::log("RequestOrderList: the pay service URL %s", PaySettings::refusalOf(m_settings.baseUrl));
        orderListFailed();
        return false;
    }
    if (!signKeyReady()) {
        orderListFailed();
        return false;
    }
    m_listPlayer = MoneyInFlight::getInstance()->player();
    SignParams params = {
        {"app_id", m_settings.appId},
        {"begin_time", formatDateTime(false, orderListDays())},
        {"end_time", formatDateTime(false, 0)},
        {"page_index", kOrderListPageIndex},
        {"page_size", kOrderListPageSize},
        {"platform_user", userIdText()},
    };
    std::string url = signedUrl("/recharge/order_list", params);
    reef::log("RequestPay : %s  ", url.c_str());
    if (!sendRequest(url, false, "Get Records", &CTelHttpClient::onOrderListResponse)) {
        orderListFailed();
        return false;
    }
    return true;
}

bool CTelHttpClient::RequestCreateOrder(int channelId, int totalFee, int customFeeIndex)
{
    tagPayChannel& channel = GetPayChannel(channelId);
    MoneyInFlight* money = MoneyInFlight::getInstance();
    if (money->isOut()) {
        // One money request at a time: a second confirm must not pay twice, and one whose outcome
        // is not known may have been carried out.
        reef::log("RequestCreateOrder: %s; nothing sent",
                  money->isNotKnown() ? "an earlier request's outcome is not known yet"
                                      : "a money request is still outstanding");
        clearCardInputs(channel);
        return false;
    }
    if (isOrderOutstanding()) {
        // The replies of another player's order (a card being charged after its screen went) are
        // still awaited; the client follows one order at a time.
        reef::log("RequestCreateOrder: another player's order is still awaited; nothing sent");
        clearCardInputs(channel);
        return false;
    }
    if (!signKeyReady()) {
        clearCardInputs(channel);
        return false;
    }
    m_signParams.clear();
    m_curChannel = static_cast<int16_t>(channelId);
    // A reply that never comes must not leave the previous order's numbers for the next cashier step.
    clearCurrentOrder();
    if (!PaySettings::isAllowedBaseUrl(m_settings.baseUrl)) {
        reef::log("RequestCreateOrder: the pay service URL %s", PaySettings::refusalOf(m_settings.baseUrl));
        clearCardInputs(channel);
        return false;
    }
    std::string customInput;
    if (channel.customInputEnable) {
        for (int i = 0; i < channel.customInputCount && i < kMaxPayCustomInputs; ++i) {
            if (!isCardText(channel.customInput[i].value)) {
                reef::log("RequestCreateOrder: input \"%s\" refused: letters and digits only",
                          channel.customInput[i].name.c_str());
                wipe(customInput);
                clearCardInputs(channel);
                return false;
            }
            if (i > 0) {
                customInput += "&";
            }
            customInput += channel.customInput[i].name + "=" + channel.customInput[i].value;
        }
    }

    const std::string userId = userIdText();
    const std::string account = accountName();
    rapidjson::StringBuffer bodyBuffer;
    rapidjson::StringBuffer savedBuffer;  // the same object without the card inputs, for the last-order file
    rapidjson::Writer<rapidjson::StringBuffer> body(bodyBuffer);
    rapidjson::Writer<rapidjson::StringBuffer> saved(savedBuffer);
    body.StartObject();
    saved.StartObject();
    auto addText = [&](const char* name, const std::string& value, bool keep) {
        body.Key(name);
        body.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        if (keep) {
            saved.Key(name);
            saved.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        }
        m_signParams.emplace_back(name, value);
    };
    auto addInt = [&](const char* name, int value) {
        body.Key(name);
        body.Int(value);
        saved.Key(name);
        saved.Int(value);
        m_signParams.emplace_back(name, std::to_string(value));
    };
    addText("app_id", m_settings.appId, true);
    addText("client_ip", kClientIp, true);
    addText("platform_user", userId, true);
    addText("target_id", userId, true);
    addText("target_username", account, true);
    addInt("rch_method", channelId);
    if (channel.needTotalFee) {
        addInt("total_fee", totalFee);
    }
    if (channel.customFeeEnable) {
        addInt("rch_custom_fee", customFeeIndex + 1);
    }
    if (channel.customInputEnable) {
        addText("rch_custom_input", customInput, false);
    }
    SortSignParams(m_signParams);
    std::string sign = MakeSign(m_signParams, m_settings.signKey);
    body.Key("sign");
    body.String(sign.c_str(), static_cast<rapidjson::SizeType>(sign.size()));
    saved.Key("sign");
    saved.String(sign.c_str(), static_cast<rapidjson::SizeType>(sign.size()));
    body.EndObject();
    saved.EndObject();

    std::string json(bodyBuffer.GetString(), bodyBuffer.GetSize());
    // The card inputs are in the request body now; no other copy is kept.
    secureZero(const_cast<char*>(bodyBuffer.GetString()), bodyBuffer.GetSize());
    wipe(customInput);
    clearCardInputs(channel);
    for (auto& pair : m_signParams) {
        if (pair.first == "rch_custom_input") {
            wipe(pair.second);
        }
    }

    std::string path = reef::FileUtils::getInstance()->getWritablePath() + kLastOrderFile;
    if (FILE* file = fopen(path.c_str(), "wb")) {
        fwrite(savedBuffer.GetString(), 1, savedBuffer.GetSize(), file);
        fclose(file);
    } else {
        reef::log("RequestCreateOrder: cannot write %s", path.c_str());
    }
    const uint32_t serial = ++m_orderSerial == 0 ? ++m_orderSerial : m_orderSerial;
    bool sent = sendRequest(m_settings.baseUrl + "/recharge/create_order", true, "POST PayIndent",
                            &CTelHttpClient::onCreateOrderResponse, json, serial);
    wipe(json);
    // Replies of an earlier order that come late are not this order's.
    m_awaitedSerial = sent ? serial : 0;
    if (sent) {
        m_orderPlayer = money->player();
        // A channel whose order carries no amount leaves it to the service (a game card's value):
        // the record names none, and any amount can be its order's.
        money->sent(kindOfChannel(channelId), channelId, channel.needTotalFee ? totalFee : 0);
    }
    return sent;
}

bool CTelHttpClient::RequestPay()
{
    if (!PaySettings::isAllowedBaseUrl(m_settings.baseUrl)) {
        reef::log("RequestPay: the pay service URL %s", PaySettings::refusalOf(m_settings.baseUrl));
        return false;
    }
    if (!signKeyReady()) {
        return false;
    }
    std::string url =
        signedUrl("/pay/cashier", {{"app_id", m_settings.appId}, {"client_ip", kClientIp}, {"trade_no", m_tradeNo}});
    reef::log("RequestPay : %s  ", url.c_str());
    return sendRequest(url, false, "GET Pay", &CTelHttpClient::onPayResponse, std::string(), m_awaitedSerial);
}

std::string CTelHttpClient::RequestPayex()
{
    std::string url =
        signedUrl("/pay/cashier", {{"app_id", m_settings.appId}, {"client_ip", kClientIp}, {"trade_no", m_tradeNo}});
    reef::log("RequestPayex : %s  ", url.c_str());
    return url;
}

// Lookups --------------------------------------------------------------------------------------

int CTelHttpClient::GetPayChannelId(const std::string& provider)
{
    for (const tagPayChannel& channel : m_payChannels) {
        if (channel.provider == provider) {
            return channel.id;
        }
    }
    reef::log("%s", kDataError);
    return 0;
}

tagPayChannel& CTelHttpClient::GetPayChannel(int channelId)
{
    for (tagPayChannel& channel : m_payChannels) {
        if (channel.id == channelId) {
            return channel;
        }
    }
    reef::log("%s", kDataError);
    m_missingChannel = tagPayChannel();
    return m_missingChannel;
}

tagPayOrder CTelHttpClient::GetOrder(int index) const
{
    if (index < 0 || index >= m_orderCount) {
        return tagPayOrder();
    }
    return m_orders[index];
}

// Replies --------------------------------------------------------------------------------------

void CTelHttpClient::onPayConfigResponse(HttpClient*, HttpResponse* response)
{
    if (!replySucceeded(response, true)) {
        if (m_payConfigState != PayConfigState::Ready) {
            m_payConfigState = PayConfigState::Failed;
        }
        return;
    }
    std::string body = replyBody(response);
    reef::log("Http Test, dump data: ");
    logBody("", body);
    const size_t cap = static_cast<size_t>(std::max(m_settings.maxChannels, 0));
    if (PayReplyReader::readPayConfig(body, &m_payChannels, cap)) {
        m_payConfigState = PayConfigState::Ready;
    } else {
        reef::log("pay configuration: the reply is not a JSON array");
        if (m_payConfigState != PayConfigState::Ready) {
            m_payConfigState = PayConfigState::Failed;
        }
    }
}

void CTelHttpClient::onOrderListResponse(HttpClient*, HttpResponse* response)
{
    if (!replySucceeded(response, true)) {
        orderListFailed();
        return;
    }
    std::string body = replyBody(response);
    reef::log("Http Test, dump data: ");
    logBody("", body);
    if (!PayReplyReader::readOrderList(body, m_orders, &m_orderCount, &m_listNow)) {
        // An error page answered 200 is no list: the last one shown would pass for the current one.
        reef::log("order list: the reply has no \"orders\" array");
        orderListFailed();
        return;
    }
    // The list is its player's own word on their orders: what became of a payment not known.
    MoneyInFlight* money = MoneyInFlight::of(m_listPlayer);
    money->unreadableEnded();
    if (money->isPayment() && money->isNotKnown()) {
        judgeHeldPayment(money);
    }
    // The records replace the screen that asked for them, never whatever scene runs by the time a
    // late reply comes (the table chooser, the game).
    if (!m_recordsScreen || !m_recordsScreen->resultParent()) {
        reef::log("order list: the screen that asked for it is gone; the records are not opened");
        return;
    }
    m_recordsScreen = nullptr;
    reef::Scene* records = m_recordsSceneFactory ? m_recordsSceneFactory() : nullptr;
    if (records) {
        reef::Director::getInstance()->replaceScene(records);
    }
}

void CTelHttpClient::onCreateOrderResponse(HttpClient*, HttpResponse* response)
{
    if (!replyForAwaitedOrder("create order")) {
        return;
    }
    if (!replySucceeded(response, true)) {
        orderStepFailed(response, "create order");
        return;
    }
    std::string body = replyBody(response);
    logBody("", body);
    // The current order was cleared when this one was requested: what the reply lacks stays empty.
    PayReplyReader::CreatedOrder order;
    if (PayReplyReader::readCreatedOrder(body, &order)) {
        m_orderNo = order.orderNo;
        m_tradeNo = order.tradeNo;
        m_totalFee = order.totalFee;
        m_exchangeRatio = order.exchangeRatio;
        m_rchMethod = order.rchMethod;
        m_rchMethodName = order.rchMethodName;
        m_rchCustomFee = order.rchCustomFee;
        m_generateTime = order.generateTime;
        orderMoney()->named(m_orderNo, m_tradeNo, m_totalFee);
        if (m_curChannel == kAlipayChannel && m_pPayLayer) {
            m_pPayLayer->onOrderCreated(m_orderNo, std::to_string(m_totalFee / kFenPerYuan));
        }
    } else {
        reef::log("create order: the reply is not a JSON object");
    }
    if (m_tradeNo.empty()) {
        // No order to pay: the cashier would be asked about nothing.
        reef::log("create order: the reply has no trade number");
        endOrder();
        orderMoney()->ended();
        clearPending();
        PayResultInfo info;
        info.outcome = PayOutcome::Failure;
        info.failText = a2u(kTextOrderFailed);
        openResultLayer(info);
        return;
    }
    if (m_curChannel == kUrlOnlyChannel) {
        // Only the cashier's address is built: nothing more goes out for this order.
        endOrder();
        orderMoney()->ended();
        RequestPayex();
    } else if (!RequestPay()) {
        failPending();
    }
}

PayResultInfo CTelHttpClient::cashierOutcome(const std::string& body, bool* known) const
{
    PayReplyReader::CashierReply reply = PayReplyReader::readCashierReply(body);
    PayResultInfo info;
    *known = true;
    if (reply.result == "SUCCESS") {
        info.outcome = PayOutcome::Success;
    } else if (reply.result == "WAIT") {
        info.outcome = PayOutcome::Waiting;
    } else if (reply.result == "FAIL") {
        info.outcome = PayOutcome::Failure;
    } else {
        *known = false;
    }
    // Members a reply leaves out come from the current order and its channel.
    info.failText = reply.message && !reply.message->empty() ? *reply.message : a2u(kTextPayFailed);
    if (reply.payWay) {
        info.payWay = *reply.payWay;
    } else {
        auto channel = std::find_if(m_payChannels.begin(), m_payChannels.end(),
                                    [this](const tagPayChannel& c) { return c.id == m_curChannel; });
        info.payWay = channel != m_payChannels.end() ? channel->provider : std::string();
    }
    info.orderNo = reply.orderNo.value_or(m_orderNo);
    info.account = accountName();
    info.amount = std::to_string(reply.totalFee.value_or(m_totalFee) / kFenPerYuan);
    return info;
}

void CTelHttpClient::onPayResponse(HttpClient*, HttpResponse* response)
{
    if (!replyForAwaitedOrder("cashier")) {
        return;
    }
    if (!replySucceeded(response, false)) {
        orderStepFailed(response, "cashier");
        return;
    }
    endOrder();
    std::string body = replyBody(response);
    logBody("", body);
    if (m_curChannel == kPayUrlChannel) {
        orderMoney()->ended();
        if (m_pPayLayer) {
            m_pPayLayer->onPayUrl(PayReplyReader::readPayUrl(body));
        }
        return;
    }
    if (m_curChannel == kAlipayChannel) {
        // The payment goes on in the wallet's SDK, whose result ends it.
        if (m_pPayLayer) {
            m_pPayLayer->startAlipay(body);
        }
        return;
    }
    bool known = false;
    PayResultInfo info = cashierOutcome(body, &known);
    PayReplyReader::CashierReply reply = PayReplyReader::readCashierReply(body);
    if (reply.orderNo && *reply.orderNo != m_orderNo) {
        // An outcome of another order says nothing about this one, which may have been charged.
        reef::log("cashier: the reply names another order");
        outcomeUnknown("cashier");
        return;
    }
    if (!known) {
        reef::log("cashier: the reply names no outcome");
        outcomeUnknown("cashier");
        return;
    }
    if (info.outcome == PayOutcome::Waiting) {
        // The card is being verified and may still be charged: no other order goes until the records
        // list this one settled (or it is given up).
        reef::log("cashier: the order is being verified; it stays out until the records settle it");
        orderMoney()->beingVerified();
    } else {
        orderMoney()->ended();
    }
    openResultLayer(info);
    clearPending();
}

bool CTelHttpClient::isAnotherPlayersOrderAwaited() const
{
    return isOrderOutstanding() && m_orderPlayer != MoneyInFlight::getInstance()->player();
}

time_t CTelHttpClient::now()
{
    return s_clock ? s_clock() : time(nullptr);
}

bool CTelHttpClient::isFinalOrderStatus(int32_t status)
{
    return status == kStatusPayFailed || status == kStatusPaid || status == kStatusRechargeFailed ||
           status == kStatusComplete;
}

std::string CTelHttpClient::listedStateText(int32_t status)
{
    return "订单记录显示：" + CPayRecords::getStatusText(status) + "，结果确认前暂不能再次支付";
}

int CTelHttpClient::orderListDays() const
{
    // A day more than the payment's age, against a clock or zone that differs from the service's.
    MoneyInFlight* money = MoneyInFlight::getInstance();
    if (!money->isPayment() || !money->isNotKnown() || money->sentAt() <= 0) {
        return kOrderListDays;
    }
    const time_t age = std::max<time_t>(now() - money->sentAt(), 0);
    // The age is below the time since the epoch, so the days fit.
    return static_cast<int>(std::max<time_t>(age / kSecondsPerDay + 2, kOrderListDays));
}

const tagPayOrder* CTelHttpClient::listedOrderOf(const MoneyInFlight& payment) const
{
    const tagPayOrder* end = m_orders + m_orderCount;
    const tagPayOrder* order =
        std::find_if(m_orders, end, [&payment](const tagPayOrder& o) { return o.trade_no == payment.tradeNo(); });
    return order != end ? order : nullptr;
}

std::vector<const tagPayOrder*> CTelHttpClient::candidateOrdersOf(const MoneyInFlight& payment) const
{
    // "Made since it went" is measured on each side's own clock: an order's age is the list's "now"
    // less its generate_time (both the service's calendar), the request's age is this client's clock
    // now less when it went. Neither the device's zone nor a clock set wrong moves the window; the
    // slack covers whole seconds and a change of summer time at the service.
    time_t listNow = 0;
    const bool placed = calendarSeconds(m_listNow, &listNow);
    const time_t requestAge = std::max<time_t>(now() - payment.sentAt(), 0);
    std::vector<const tagPayOrder*> candidates;
    for (int i = 0; i < m_orderCount; ++i) {
        const tagPayOrder& order = m_orders[i];
        if (order.rch_method != payment.channel() || (payment.amount() != 0 && order.total_fee != payment.amount())) {
            continue;
        }
        // A list without its time, or an order without a date, cannot be placed: it counts.
        time_t made = 0;
        if (!placed || !calendarSeconds(order.generate_time, &made) ||
            listNow - made <= requestAge + kUnnamedOrderSlackSeconds) {
            candidates.push_back(&order);
        }
    }
    return candidates;
}

void CTelHttpClient::judgeHeldPayment(MoneyInFlight* payment)
{
    const tagPayOrder* holding = nullptr;
    if (!payment->tradeNo().empty()) {
        const tagPayOrder* order = listedOrderOf(*payment);
        if (order != nullptr && isFinalOrderStatus(order->status)) {
            reef::log("order list: it lists the order whose outcome was not known as settled");
            payment->ended();
            return;
        }
        holding = order;
    } else {
        // A payment never named never reached the cashier step (which asks by the trade number), so
        // whichever of the orders that can be its own it is, it can still be charged only while one
        // of them is listed neither settled nor unpaid: being paid, or in a state the records do not
        // know. None such (or none at all: the service never made it) frees it.
        const std::vector<const tagPayOrder*> orders = candidateOrdersOf(*payment);
        auto charging = std::find_if(orders.begin(), orders.end(), [](const tagPayOrder* o) {
            return !isFinalOrderStatus(o->status) && o->status != kStatusUnpaid;
        });
        if (charging == orders.end()) {
            reef::log("order list: none of the %zu orders that can be the unnamed payment's is being paid; it is "
                      "no longer out",
                      orders.size());
            payment->ended();
            return;
        }
        holding = *charging;
    }
    if (payment->sentAt() > 0 &&
        static_cast<double>(now() - payment->sentAt()) >= m_settings.unpaidGiveUpSeconds) {
        reef::log("order list: the order whose outcome was not known is still not paid past %.0f s; given up",
                  m_settings.unpaidGiveUpSeconds);
        payment->ended();
        payment->keepOutcome(MoneyInFlight::Outcome::GivenUp, "", "");
        return;
    }
    if (holding != nullptr) {
        reef::log("order list: the order whose outcome was not known is listed as %d; still held", holding->status);
        payment->listedAs(holding->status);
    } else {
        reef::log("order list: the order whose outcome was not known is not listed; still held");
        payment->listedAs(MoneyInFlight::kNotListed);
    }
}
