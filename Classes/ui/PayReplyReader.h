// Reads what the payment service and the payment SDK send back (JSON reply bodies and the return
// URL) into the client's records. A member that is missing or of another type leaves its field at
// the default; arrays are read only up to the records' caps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/PayTypes.h"

class PayReplyReader {
public:
    // The order a create-order reply describes.
    struct CreatedOrder {
        std::string orderNo;
        std::string tradeNo;
        int32_t totalFee = 0;
        float exchangeRatio = 0.0f;
        int32_t rchMethod = 0;
        std::string rchMethodName;
        int32_t rchCustomFee = 0;
        std::string generateTime;
    };

    // A card channel's cashier reply: the outcome word and the members it carried.
    struct CashierReply {
        std::string result;  // "SUCCESS", "FAIL", "WAIT" or anything else
        std::optional<std::string> message;
        std::optional<std::string> payWay;
        std::optional<std::string> orderNo;
        std::optional<int32_t> totalFee;
    };

    // Appends one channel per element of a JSON array (the default record for an element that is
    // not an object) until the list holds maxChannels; false, with nothing appended, when the body
    // is not an array.
    static bool readPayConfig(const std::string& body, std::vector<tagPayChannel>* channels, size_t maxChannels);
    // Replaces the orders with those of the body's "orders" array (at most kMaxPayOrders) and sets
    // *count, and *now (when given) to the service's time of answering, its "now" text (empty when
    // the body has none); false, with nothing changed, when the body is not an object with such an array.
    static bool readOrderList(const std::string& body, tagPayOrder (&orders)[kMaxPayOrders], int16_t* count,
                              std::string* now = nullptr);
    // False when the body is not a JSON object (*order untouched).
    static bool readCreatedOrder(const std::string& body, CreatedOrder* order);
    // The "spurl" of a JSON object; empty otherwise.
    static std::string readPayUrl(const std::string& body);
    // A JSON object's "result" and other members, or, for a body that is not JSON, the body trimmed
    // of blanks as the outcome word.
    static CashierReply readCashierReply(const std::string& body);
    // The percent-decoded value of "resultStatus" in the query of a URL "<scheme>://...?...";
    // false when the URL has another scheme or no such member.
    static bool readReturnUrl(const std::string& url, const std::string& scheme, std::string* resultStatus);
    // The same for any member of the query (the return URL's "result" holds the paid order string).
    static bool readReturnUrlMember(const std::string& url, const std::string& scheme, const std::string& name,
                                    std::string* value);
};

// The trade_no="..." of a wallet order string (the cashier's, the SDK's paid copy); empty when it
// names none.
std::string tradeNoOfOrderString(const std::string& orderString);
