/*
 * Turns pay-service replies into the header's records. Each JSON reader parses with JsonReader,
 * checks the top-level shape, then copies members by name through readMember. readMember writes
 * only when a member is present with the expected type, so absent or mistyped members keep the
 * record's existing value. Arrays are capped (channels by maxChannels, orders by kMaxPayOrders,
 * fees, inputs and options by their own limits), and extra elements are dropped. The return-URL
 * and order-string readers scan plain text instead of JSON.
 */
#include "ui/PayReplyReader.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "base/JsonReader.h"
#include "ui/PercentEncoding.h"

namespace {

// Reads a member when it is there with the expected type (is); leaves *out alone otherwise.
template <typename T, typename Is, typename Get>
bool readMember(const rapidjson::Value& object, const char* name, T* out, Is is, Get get)
{
    // A member with the wrong type counts as absent, so *out is left as it was.
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !(member->value.*is)()) {
        return false;
    }
    *out = static_cast<T>(get(member->value));
    return true;
}

bool readString(const rapidjson::Value& object, const char* name, std::string* out)
{
    return readMember(object, name, out, &rapidjson::Value::IsString, [](const rapidjson::Value& v) {
        // Building the string with an explicit length keeps any embedded NUL bytes.
        return std::string(v.GetString(), v.GetStringLength());
    });
}

bool readInt(const rapidjson::Value& object, const char* name, int32_t* out)
{
    // IsInt holds only for integral values within int range. A value written 5.0 is parsed as a
    // double and is not read.
    return readMember(object, name, out, &rapidjson::Value::IsInt, [](const rapidjson::Value& v) { return v.GetInt(); });
}

// Any number, integer or not.
bool readNumber(const rapidjson::Value& object, const char* name, float* out)
{
    // An integer such as 2 is also accepted and read as 2.0f.
    return readMember(object, name, out, &rapidjson::Value::IsNumber,
                      [](const rapidjson::Value& v) { return v.GetDouble(); });
}

bool readBool(const rapidjson::Value& object, const char* name, bool* out)
{
    return readMember(object, name, out, &rapidjson::Value::IsBool, [](const rapidjson::Value& v) { return v.GetBool(); });
}

const rapidjson::Value* findArray(const rapidjson::Value& object, const char* name)
{
    auto member = object.FindMember(name);
    // Null when the member is missing or is not an array.
    return member != object.MemberEnd() && member->value.IsArray() ? &member->value : nullptr;
}

// Calls read(element, index) for each of the array's first `limit` elements that is an object, and
// returns the array's length capped at the limit (other elements keep their default records).
template <typename Read>
int32_t readCapped(const rapidjson::Value& array, int32_t limit, Read read)
{
    // The count is the smaller of the size and the limit: 5 elements with limit 3 read indexes 0
    // to 2 and return 3. Non-object elements within that range still count but are not read.
    const auto count = std::min<rapidjson::SizeType>(array.Size(), static_cast<rapidjson::SizeType>(limit));
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        if (array[i].IsObject()) {
            read(array[i], static_cast<int>(i));
        }
    }
    return static_cast<int32_t>(count);
}

tagPayChannel readChannel(const rapidjson::Value& element)
{
    tagPayChannel channel;
    // A non-object element yields a default channel, and readPayConfig still appends it.
    if (!element.IsObject()) {
        return channel;
    }
    readInt(element, "id", &channel.id);
    readString(element, "name", &channel.name);
    readString(element, "provider", &channel.provider);
    readNumber(element, "exchangeRatio", &channel.exchangeRatio);
    readInt(element, "exchangeMinFee", &channel.exchangeMinFee);
    readBool(element, "needTotalFee", &channel.needTotalFee);
    readString(element, "notice", &channel.notice);
    readBool(element, "customFeeEnable", &channel.customFeeEnable);
    // customFeeEnable is read first, so fees are read only when that flag is present and true.
    const rapidjson::Value* fees = channel.customFeeEnable ? findArray(element, "customFee") : nullptr;
    if (fees) {
        channel.customFeeCount = readCapped(*fees, kMaxPayCustomFees, [&channel](const rapidjson::Value& fee, int i) {
            tagPayCustomFee& record = channel.customFee[i];
            readInt(fee, "id", &record.id);
            readString(fee, "name", &record.name);
            if (const rapidjson::Value* options = findArray(fee, "options")) {
                for (const rapidjson::Value& option : options->GetArray()) {
                    // Options stop at kMaxPayFeeOptions. Non-integer options are skipped without
                    // taking a slot.
                    if (record.optionCount == kMaxPayFeeOptions) {
                        break;
                    }
                    if (option.IsInt()) {
                        record.options[record.optionCount++] = option.GetInt();
                    }
                }
            }
        });
    }
    readBool(element, "customInputEnable", &channel.customInputEnable);
    // As with fees, inputs are read only when customInputEnable was found true.
    const rapidjson::Value* inputs = channel.customInputEnable ? findArray(element, "customInput") : nullptr;
    if (inputs) {
        channel.customInputCount =
            readCapped(*inputs, kMaxPayCustomInputs, [&channel](const rapidjson::Value& input, int i) {
                tagPayCustomInput& record = channel.customInput[i];
                readString(input, "name", &record.name);
                readString(input, "display", &record.display);
                readString(input, "type", &record.type);
                readBool(input, "required", &record.required);
            });
    }
    return channel;
}

tagPayOrder readOrder(const rapidjson::Value& element)
{
    tagPayOrder order;
    if (!element.IsObject()) {
        return order;
    }
    readString(element, "order_no", &order.order_no);
    readString(element, "trade_no", &order.trade_no);
    readInt(element, "app_id", &order.app_id);
    readString(element, "platform_user", &order.platform_user);
    readString(element, "target_id", &order.target_id);
    readString(element, "target_username", &order.target_username);
    readInt(element, "total_fee", &order.total_fee);
    readNumber(element, "rch_exchange_ratio", &order.rch_exchange_ratio);
    // The provider may be an integer or a string. The integer is tried first, and only when that
    // fails does the string go to rch_method_provider_text.
    if (!readInt(element, "rch_method_provider", &order.rch_method_provider)) {
        readString(element, "rch_method_provider", &order.rch_method_provider_text);
    }
    readInt(element, "rch_method", &order.rch_method);
    readString(element, "rch_method_name", &order.rch_method_name);
    readInt(element, "rch_custom_fee", &order.rch_custom_fee);
    readInt(element, "actual_total_fee", &order.actual_total_fee);
    readInt(element, "actual_rch_amount", &order.actual_rch_amount);
    readInt(element, "status", &order.status);
    readString(element, "generate_time", &order.generate_time);
    readString(element, "client_ip", &order.client_ip);
    readString(element, "from_ip", &order.from_ip);
    readBool(element, "rch_auto_convert", &order.rch_auto_convert);
    return order;
}

// All-blank text gives an empty string; " ok\n" gives "ok".
std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool parseObject(const std::string& body, rapidjson::Document* document)
{
    return reef::JsonReader::parse(body, document) && document->IsObject();
}

}  // namespace

bool PayReplyReader::readPayConfig(const std::string& body, std::vector<tagPayChannel>* channels, size_t maxChannels)
{
    rapidjson::Document document;
    // The config must be a top-level array; an object or bad JSON gives false and appends nothing.
    if (!reef::JsonReader::parse(body, &document) || !document.IsArray()) {
        return false;
    }
    for (const rapidjson::Value& element : document.GetArray()) {
        // The cap counts channels already in the vector, which is appended to and never cleared.
        if (channels->size() >= maxChannels) {
            break;
        }
        channels->push_back(readChannel(element));
    }
    return true;
}

bool PayReplyReader::readOrderList(const std::string& body, tagPayOrder (&orders)[kMaxPayOrders], int16_t* count,
                                   std::string* now)
{
    rapidjson::Document document;
    // Needs an object with an "orders" array; otherwise false, and orders and count are untouched.
    const rapidjson::Value* list = parseObject(body, &document) ? findArray(document, "orders") : nullptr;
    if (!list) {
        return false;
    }
    // Every slot is reset first, so slots past the new count and skipped non-object elements hold
    // defaults rather than earlier records.
    for (tagPayOrder& order : orders) {
        order = tagPayOrder();
    }
    *count = static_cast<int16_t>(
        readCapped(*list, kMaxPayOrders, [&orders](const rapidjson::Value& order, int i) { orders[i] = readOrder(order); }));
    if (now) {
        now->clear();
        // now is cleared before reading, so a missing or non-string "now" leaves it empty.
        readString(document, "now", now);
    }
    return true;
}

bool PayReplyReader::readCreatedOrder(const std::string& body, CreatedOrder* order)
{
    rapidjson::Document document;
    // The record is not reset, so members the reply lacks keep whatever *order held before.
    if (!parseObject(body, &document)) {
        return false;
    }
    readString(document, "order_no", &order->orderNo);
    readString(document, "trade_no", &order->tradeNo);
    readInt(document, "total_fee", &order->totalFee);
    readNumber(document, "rch_exchange_ratio", &order->exchangeRatio);
    readInt(document, "rch_method", &order->rchMethod);
    readString(document, "rch_method_name", &order->rchMethodName);
    readInt(document, "rch_custom_fee", &order->rchCustomFee);
    readString(document, "generate_time", &order->generateTime);
    return true;
}

std::string PayReplyReader::readPayUrl(const std::string& body)
{
    std::string url;
    rapidjson::Document document;
    if (parseObject(body, &document)) {
        // The URL stays empty when the body is not an object or "spurl" is missing or not a
        // string.
        readString(document, "spurl", &url);
    }
    return url;
}

PayReplyReader::CashierReply PayReplyReader::readCashierReply(const std::string& body)
{
    CashierReply reply;
    rapidjson::Document document;
    if (!parseObject(body, &document)) {
        // A body that is not a JSON object is taken whole, trimmed, as the result text.
        reply.result = trimmed(body);
        return reply;
    }
    readString(document, "result", &reply.result);
    std::string text;
    // Each optional member is assigned only when present with the right type.
    if (readString(document, "message", &text)) {
        reply.message = text;
    }
    if (readString(document, "pay_way", &text)) {
        reply.payWay = text;
    }
    if (readString(document, "order_no", &text)) {
        reply.orderNo = text;
    }
    int32_t fee = 0;
    if (readInt(document, "total_fee", &fee)) {
        reply.totalFee = fee;
    }
    return reply;
}

bool PayReplyReader::readReturnUrl(const std::string& url, const std::string& scheme, std::string* resultStatus)
{
    return readReturnUrlMember(url, scheme, "resultStatus", resultStatus);
}

bool PayReplyReader::readReturnUrlMember(const std::string& url, const std::string& scheme, const std::string& name,
                                         std::string* value)
{
    // The URL must begin with the scheme followed by "://" and contain a '?', or false comes back
    // with *value untouched.
    const std::string prefix = scheme + "://";
    size_t query = url.find('?');
    if (url.compare(0, prefix.size(), prefix) != 0 || query == std::string::npos) {
        return false;
    }
    // The status is the value of the query's "resultStatus", not a number found anywhere in the text.
    // Each member is looked at once, within its own bounds: the reader is linear in the URL.
    size_t start = query + 1;
    // Using <= lets the last member, after the final '&', be read. For the query "a=1&b=2" and
    // name "b", member "a=1" does not match, start moves past '&', and "b=2" gives "2".
    while (start <= url.size()) {
        size_t end = url.find('&', start);
        if (end == std::string::npos) {
            end = url.size();
        }
        const auto equals = std::find(url.begin() + static_cast<std::ptrdiff_t>(start),
                                      url.begin() + static_cast<std::ptrdiff_t>(end), '=');
        // A member without '=' is skipped. Names are percent-decoded before comparing, so an
        // encoded name still matches.
        if (equals != url.begin() + static_cast<std::ptrdiff_t>(end)) {
            const size_t at = static_cast<size_t>(equals - url.begin());
            if (percentDecode(url.substr(start, at - start)) == name) {
                *value = percentDecode(url.substr(at + 1, end - at - 1));
                return true;
            }
        }
        // Past the last member, start becomes size()+1 and the loop ends.
        start = end + 1;
    }
    return false;
}

std::string tradeNoOfOrderString(const std::string& orderString)
{
    // Members are name="value" joined by "&"; the value holds no quote.
    const std::string key = "trade_no=\"";
    size_t at = 0;
    while ((at = orderString.find(key, at)) != std::string::npos) {
        // A match counts only at the start or right after '&'. In out_trade_no="A"&trade_no="B"
        // the first hit is passed over and "B" comes back. A missing closing quote gives an empty
        // string.
        if (at == 0 || orderString[at - 1] == '&') {
            const size_t start = at + key.size();
            const size_t end = orderString.find('"', start);
            return end == std::string::npos ? std::string() : orderString.substr(start, end - start);
        }
        // Moves past this hit so the search continues after it.
        at += key.size();
    }
    return std::string();
}
