// The payment return through the app's URL scheme: a URL of the scheme "reedPay" carries the wallet's
// result status, which becomes the pay-result status while a pay screen awaits an outcome.
//
// Accepted forms (the status text is percent-decoded as UTF-8 before it is read):
//   reedPay://safepay/?resultStatus=9000&...            a query parameter "resultStatus"
//   reedPay://safepay/?{"memo":{"ResultStatus":"9000"}}  a JSON object, percent-encoded as a whole
// "9000" gives success, "8000" processing, any other or no status failure.
#pragma once

#include <cstdint>
#include <string>

class PayReturnUrl {
public:
    // The app's URL scheme, compared exactly.
    static constexpr const char* kScheme = "reedPay";
    static constexpr const char* kSuccessText = "9000";
    static constexpr const char* kProcessingText = "8000";

    // The pay-result status the URL stands for (1, 2 or 3), or 0 when the URL is not of the scheme.
    static int32_t statusOf(const std::string& url);
    // Stores statusOf(url) as the pay-result status when the URL is of the scheme and a payment is
    // awaited; true when it stored one. Anything else is logged and changes nothing.
    static bool apply(const std::string& url);

    // Percent escapes replaced by their bytes; a malformed escape is kept as it stands.
    static std::string percentDecode(const std::string& text);
};
