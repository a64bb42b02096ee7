// The client of the payment web service that sells game gold: MD5-signed requests for the pay
// configuration, the order list, order creation and the cashier; it keeps the channels, the last
// order list and the current order for the recharge screens. Main thread only.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "handle/MoneyInFlight.h"
#include "ui/PayResultLayers.h"
#include "ui/PaySettings.h"
#include "ui/PayTypes.h"

namespace reef {
class Node;
class Scene;
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network
}  // namespace reef

class IPayScreen;

class CTelHttpClient {
public:
    using SignParams = std::vector<std::pair<std::string, std::string>>;
    // Makes the result layer for an outcome (null: none). The client adds it to the running scene.
    using ResultLayerFactory = std::function<reef::Node*(const PayResultInfo& info)>;
    // Makes the order-records scene that an order-list reply replaces the running scene with.
    using RecordsSceneFactory = std::function<reef::Scene*()>;

    // Local z-order and name of a result layer in the running scene.
    static constexpr int kResultLayerZOrder = PayResultLayers::kZOrder;
    static constexpr const char* kResultLayerName = PayResultLayers::kName;
    // Seconds a failure tip stays up.
    static constexpr float kFailureTipSeconds = 3.0f;
    // The channels whose replies differ: the wallet channel, the one whose cashier URL is only
    // built, and the one whose cashier answers with a pay URL.
    static constexpr int kAlipayChannel = 7;
    static constexpr int kUrlOnlyChannel = 6;
    static constexpr int kPayUrlChannel = 9;
    // UTF-8 texts the pay screens show: a card order whose outcome is not known (the order records
    // tell), and a client without its signing key.
    static constexpr const char* kTextResultUnknown = "支付结果暂未确认，请在订单记录中查看";
    static constexpr const char* kTextNotSetUp = "支付功能未设置，暂不能充值";
    // A stored money record could not be read: a payment or bank request of the player may have
    // been carried out (their next order list or bank figures end the hold).
    static constexpr const char* kTextRecordUnreadable = "上次充值或银行操作的结果未知，请在订单记录或银行中查看";
    // The card cashier answered that the order is being verified: no order goes until the records
    // list it settled.
    static constexpr const char* kTextBeingVerified = "订单正在验证中，请在订单记录中查看结果，确认前暂不能再次支付";
    // A payment whose order stayed unpaid past its bound is no longer waited for.
    static constexpr const char* kTextGivenUp = "订单长时间未完成支付，已不再等待，请在订单记录中查看其状态";
    // The order states of the records: the final ones (paid, complete, failed) end a payment whose
    // outcome is not known; unpaid, being paid and any state the records do not know keep it.
    static constexpr int32_t kStatusUnpaid = 0;
    static constexpr int32_t kStatusPaying = 10;
    static constexpr int32_t kStatusPayFailed = 11;
    static constexpr int32_t kStatusPaid = 19;
    static constexpr int32_t kStatusRechargeFailed = 21;
    static constexpr int32_t kStatusComplete = 39;
    static bool isFinalOrderStatus(int32_t status);
    // What a pay screen says of a payment whose order the records list in a state that is not final.
    static std::string listedStateText(int32_t status);

    // The client, created on first use with the settings of PaySettings::load; it lives until the
    // app ends.
    static CTelHttpClient* getInstance();
    // Drops the client (tests); the next getInstance makes a fresh one.
    static void destroyInstance();

    virtual ~CTelHttpClient();

    void setSettings(const PaySettings& settings) { m_settings = settings; }
    const PaySettings& getSettings() const { return m_settings; }
    void setResultLayerFactory(ResultLayerFactory factory) { m_resultLayerFactory = std::move(factory); }
    void setRecordsSceneFactory(RecordsSceneFactory factory) { m_recordsSceneFactory = std::move(factory); }

    // Requests. Each returns false (and sends nothing) when the base URL is not allowed or, for an
    // order, when a card input holds anything but letters and digits, another money request of the
    // player is out or not known (see MoneyInFlight: a card order whose create or cashier step
    // failed after it was sent stays not known until an order list lists its order in a final state
    // or gives it up), or another player's order is still awaited.
    bool RequestPayConfig();
    // Asks for the pay configuration again unless it has arrived or is on its way; true when it
    // is ready now. The recharge screens call it as they open, so a failed fetch does not leave
    // them on an empty configuration for the rest of the run.
    bool ensurePayConfig();
    bool isPayConfigReady() const { return m_payConfigState == PayConfigState::Ready; }
    // True when the last pay-configuration request failed and none is on its way.
    bool isPayConfigFailed() const { return m_payConfigState == PayConfigState::Failed; }
    // True when the signing key setting is empty: no request can be signed, none is sent.
    bool isSignKeyMissing() const { return m_settings.signKey.empty(); }
    bool RequestOrderList();
    bool RequestCreateOrder(int channelId, int totalFee, int customFeeIndex);
    bool RequestPay();
    // Builds and logs the cashier URL of the current order; sends nothing. Returns the URL.
    std::string RequestPayex();

    // The pay screen that placed the current order (the screens set it right after creating one).
    void setPayLayer(IPayScreen* screen) { m_pPayLayer = screen; }
    IPayScreen* getPayLayer() const { return m_pPayLayer; }
    // True from an order's request until its last reply has been handled (or its screen went before
    // a card's cashier step was sent).
    bool isOrderOutstanding() const { return m_awaitedSerial != 0; }
    // True while the order outstanding is another player's than the one logged in now (a card being
    // charged after its screen went): no order of this player goes until its answer came.
    bool isAnotherPlayersOrderAwaited() const;
    // The screen whose records button asked for the order list: it hears of a failed request, and
    // the reply opens the records only while that screen is still the running one.
    void setRecordsScreen(IPayScreen* screen) { m_recordsScreen = screen; }

    int GetPayChannelId(const std::string& provider);
    tagPayChannel& GetPayChannel(int channelId);
    const std::vector<tagPayChannel>& GetPayChannels() const { return m_payChannels; }
    int16_t GetOrderCount() const { return m_orderCount; }
    tagPayOrder GetOrder(int index) const;

    // The current order, as the last create-order reply gave it.
    const std::string& GetOrderNo() const { return m_orderNo; }
    const std::string& GetTradeNo() const { return m_tradeNo; }
    int32_t GetTotalFee() const { return m_totalFee; }
    float GetExchangeRatio() const { return m_exchangeRatio; }
    int32_t GetRchMethod() const { return m_rchMethod; }
    const std::string& GetRchMethodName() const { return m_rchMethodName; }
    int32_t GetRchCustomFee() const { return m_rchCustomFee; }
    const std::string& GetGenerateTime() const { return m_generateTime; }
    int16_t GetCurChannel() const { return m_curChannel; }

    // Reply handlers, bound as the requests' callbacks; they run on the main thread.
    void onPayConfigResponse(reef::network::HttpClient* client, reef::network::HttpResponse* response);
    void onOrderListResponse(reef::network::HttpClient* client, reef::network::HttpResponse* response);
    void onCreateOrderResponse(reef::network::HttpClient* client, reef::network::HttpResponse* response);
    void onPayResponse(reef::network::HttpClient* client, reef::network::HttpResponse* response);

    // Sorts the pairs by name in ascending byte order.
    static void SortSignParams(SignParams& params);
    // The signature: the pairs sorted by name as name=value joined by "&", then "&key=" and the
    // key, MD5, 32 upper-case hex characters. Values are taken raw, as they are before URL encoding.
    static std::string MakeSign(SignParams params, const std::string& key);
    // The local time now plus (forward) or minus days x 86400 s as YYYYMMDDhhmmss.
    static std::string formatDateTime(bool forward, int days);
    // The clock formatDateTime reads (tests fix it); null puts the system's back.
    using Clock = std::function<time_t()>;
    static void setClock(Clock clock);
    // The pay outcome a cashier reply of a card channel carries (see the reply's rules), with the
    // texts of its screen.
    PayResultInfo cashierOutcome(const std::string& body, bool* known) const;

private:
    enum class PayConfigState { NotAsked, Pending, Ready, Failed };

    CTelHttpClient();

    // Hears of every pay screen as it goes (from the client's making on): the client forgets the
    // screen if it is the current one.
    static void payScreenGone(IPayScreen* screen);

    // Builds "<base><path>?a=v&...&sign=S" with percent-encoded values; the signature is over the raw values.
    std::string signedUrl(const char* path, const SignParams& params) const;
    // Sends the request; its reply reaches the handler with m_replySerial set to the serial given.
    bool sendRequest(const std::string& url, bool post, const char* tag,
                     void (CTelHttpClient::*handler)(reef::network::HttpClient*, reef::network::HttpResponse*),
                     const std::string& body = std::string(), uint32_t serial = 0);
    // True when the reply being handled belongs to the order being awaited and its pay screen is
    // still there; otherwise logs why it is dropped (and forgets an order whose screen went).
    bool replyForAwaitedOrder(const char* what);
    // The order is over: later replies of it are dropped.
    void endOrder() { m_awaitedSerial = 0; }
    // The steps every reply starts with; false when the request failed or the status is not 2xx.
    bool replySucceeded(reef::network::HttpResponse* response, bool logFailure) const;
    std::string replyBody(reef::network::HttpResponse* response) const;
    void logBody(const char* prefix, const std::string& body) const;
    // Clears the pay screen's pending flag and shows the failure tip.
    void failPending();
    // A card order's step failed after it was sent: the outcome is not known. Ends the order, clears
    // the pending flag and says where the result shows.
    void outcomeUnknown(const char* step);
    // An order step's failed reply: a failure where the service refused the request (a 4xx) or the
    // channel's cashier does not charge; otherwise an outcome not known.
    void orderStepFailed(reef::network::HttpResponse* response, const char* step);
    // The channels whose cashier step itself charges (the card channels).
    bool isCardChannel() const;
    static MoneyInFlight::Kind kindOfChannel(int channelId);
    // The order of the last order list that is the named payment's (by its trade number); null when
    // the list does not hold it.
    const tagPayOrder* listedOrderOf(const MoneyInFlight& payment) const;
    // The orders of the last order list that can be the order of a payment never named (its create
    // step's answer was lost): of its channel and amount, made since it went by the service's clock.
    std::vector<const tagPayOrder*> candidateOrdersOf(const MoneyInFlight& payment) const;
    // What the order list says of the list's player's payment whose outcome is not known.
    void judgeHeldPayment(MoneyInFlight* payment);
    // Days back the order list asks for: 30, or enough to hold the date of the player's payment
    // whose outcome is not known.
    int orderListDays() const;
    // The money record of the order being awaited (its player may no longer be the one logged in).
    MoneyInFlight* orderMoney() const { return MoneyInFlight::of(m_orderPlayer); }
    static time_t now();
    // False (logged once) when the signing key setting is empty.
    bool signKeyReady();
    void clearPending();
    void clearCurrentOrder();
    void clearCardInputs(tagPayChannel& channel);
    // Opens the result layer over the pay screen's scene; with the screen gone the outcome is kept
    // in the money-in-flight record for the next pay screen.
    void openResultLayer(const PayResultInfo& info);
    void orderListFailed();
    std::string accountName() const;
    std::string userIdText() const;

    PaySettings m_settings;
    ResultLayerFactory m_resultLayerFactory;
    RecordsSceneFactory m_recordsSceneFactory;

    IPayScreen* m_pPayLayer = nullptr;
    IPayScreen* m_recordsScreen = nullptr;
    PayConfigState m_payConfigState = PayConfigState::NotAsked;
    bool m_signKeyMissingLogged = false;
    // Every order gets a serial; its replies carry it back, and only the awaited one's are taken.
    uint32_t m_orderSerial = 0;
    uint32_t m_awaitedSerial = 0;
    uint32_t m_replySerial = 0;  // serial of the reply being handled
    // The players whose order and whose order list are awaited.
    uint64_t m_orderPlayer = 0;
    uint64_t m_listPlayer = 0;
    std::vector<tagPayChannel> m_payChannels;
    std::string m_orderNo;
    std::string m_tradeNo;
    int32_t m_totalFee = 0;
    float m_exchangeRatio = 0.0f;
    int32_t m_rchMethod = 0;
    std::string m_rchMethodName;
    int32_t m_rchCustomFee = 0;
    std::string m_generateTime;
    int16_t m_curChannel = 0;
    SignParams m_signParams;
    tagPayOrder m_orders[kMaxPayOrders];
    int16_t m_orderCount = 0;
    // The service's time of answering the last order list ("now", its form of a date; empty when the
    // answer did not say).
    std::string m_listNow;
    tagPayChannel m_missingChannel;  // returned for an id no channel has; reset on every miss
};
