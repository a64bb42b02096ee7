/*
 * Turns a return URL of the app scheme into a pay-result status and stores it while a payment is
 * awaited. statusOf checks the scheme, finds the query, and reads the status from either a
 * percent-encoded JSON object or a plain key=value pair. apply then stores the status, but only
 * when statusOf recognised the scheme and the awaited flag is set. percentDecode is used for the
 * whole query, for keys and for values.
 */
#include "ui/PayReturnUrl.h"

#include <rapidjson/document.h>

#include <cstring>

#include "base/Log.h"
#include "base/String.h"
#include "ui/PayResultStatus.h"

namespace {

// Names the wallet gives the status member: the query form and the JSON form.
constexpr const char* kStatusKeys[] = {"resultStatus", "ResultStatus"};
// The JSON form may wrap the status in this member.
constexpr const char* kMemoKey = "memo";

bool isStatusKey(const std::string& key)
{
    for (const char* name : kStatusKeys) {
        if (key == name) {
            return true;
        }
    }
    return false;
}

// The status member of a JSON object (at the root or in "memo"), when it is a string.
bool statusFromJson(const std::string& text, std::string& status)
{
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        return false;
    }
    // The root comes first, so a status at the root wins over one inside "memo".
    const rapidjson::Value* scopes[2] = {&document, nullptr};
    const auto memo = document.FindMember(kMemoKey);
    if (memo != document.MemberEnd() && memo->value.IsObject()) {
        scopes[1] = &memo->value;
    }
    for (const rapidjson::Value* scope : scopes) {
        if (scope == nullptr) {
            continue;
        }
        for (const char* name : kStatusKeys) {
            const auto member = scope->FindMember(name);
            if (member != scope->MemberEnd() && member->value.IsString()) {
                status.assign(member->value.GetString(), member->value.GetStringLength());
                return true;
            }
        }
    }
    return false;
}

// The status text of the query, empty when it names none.
std::string statusFromQuery(const std::string& query)
{
    const std::string decoded = PayReturnUrl::percentDecode(query);
    std::string status;
    // The JSON form is tried only when the decoded query starts with '{'; a JSON body without a
    // status still falls through to the pair scan on the raw query.
    if (!decoded.empty() && decoded.front() == '{' && statusFromJson(decoded, status)) {
        return status;
    }
    size_t start = 0;
    // The query is split on the raw '&' before decoding, so an encoded "%26" inside a value cannot
    // split it. For "a=1&resultStatus=9000", the first pair fails the key test and the second
    // returns "9000". An empty query gives one empty pair and then stops.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos && isStatusKey(PayReturnUrl::percentDecode(pair.substr(0, equals)))) {
            return PayReturnUrl::percentDecode(pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return std::string();
}

}  // namespace

std::string PayReturnUrl::percentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two more characters and two hex digits: "%20" becomes a space, but a
        // trailing "%2" or "%4G" is copied as it stands.
        const int high = text[i] == '%' && i + 2 < text.size() ? reef::StringUtils::hexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? reef::StringUtils::hexDigitValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

int32_t PayReturnUrl::statusOf(const std::string& url)
{
    const size_t schemeLength = std::strlen(kScheme);
    if (url.size() <= schemeLength || url.compare(0, schemeLength, kScheme) != 0 || url[schemeLength] != ':') {
        return kPayResultNone;
    }
    const size_t question = url.find('?', schemeLength);
    const std::string status = question == std::string::npos ? std::string() : statusFromQuery(url.substr(question + 1));
    if (status == kSuccessText) {
        return kPayResultSuccess;
    }
    if (status == kProcessingText) {
        return kPayResultProcessing;
    }
    // Any other text ends here, including the empty text from a URL with no '?'.
    return kPayResultFailed;
}

bool PayReturnUrl::apply(const std::string& url)
{
    const int32_t status = statusOf(url);
    if (status == kPayResultNone) {
        reef::log("open URL ignored: not of the scheme %s", kScheme);
        return false;
    }
    // The scheme test comes first, so the log tells a foreign URL apart from a return that arrived
    // when nothing was awaited.
    if (!isPayResultAwaited()) {
        reef::log("open URL ignored: no payment is awaited");
        return false;
    }
    reef::log("payment return: status %d", status);
    setPayResultStatus(status);
    return true;
}
