// Payment return URLs: only the scheme "reedPay", the result status read as a value, and only while a
// payment is awaited.
#include <gtest/gtest.h>

#include <string>

#include "ui/PayResultStatus.h"
#include "ui/PayReturnUrl.h"

namespace {

// Marks cases in which apply must leave the status as it was; no case stores -1 as a status.
constexpr int32_t kUnchanged = -1;

// The table reads: a value of 9000 stores 1, 8000 stores 2, and any other value or a missing one
// stores 3. URLs with another scheme, and calls made while no payment is awaited, store nothing.
TEST(PayReturnUrl, StatusComesFromTheResultValueOfReedPayUrlsWhileAPaymentIsAwaited)
{
    // Puts resultStatus after a query thousands of characters long, so the long-URL case still
    // finds it.
    const std::string padding(5000, 'x');
    struct Case {
        const char* name;
        std::string url;
        bool awaited;
        int32_t stored;  // kUnchanged: the status keeps its earlier value
    };
    const Case cases[] = {
        {"success", "reedPay://safepay/?resultStatus=9000", true, 1},
        {"processing", "reedPay://safepay/?resultStatus=8000", true, 2},
        {"cancelled", "reedPay://safepay/?resultStatus=6001", true, 3},
        {"no status", "reedPay://safepay/", true, 3},
        {"9000 elsewhere is no success", "reedPay://safepay/?memo=9000&resultStatus=4000", true, 3},
        {"9000 in the path is no success", "reedPay://9000/?resultStatus=8000", true, 2},
        {"longer value", "reedPay://safepay/?resultStatus=90000", true, 3},
        {"escaped digits", "reedPay://safepay/?resultStatus=%39%30%30%30", true, 1},
        {"escaped name", "reedPay://safepay/?%72esultStatus=8000", true, 2},
        {"JSON form", "reedPay://safepay/?%7B%22memo%22%3A%7B%22ResultStatus%22%3A%229000%22%7D%7D", true, 1},
        {"JSON form, number is no text", "reedPay://safepay/?%7B%22resultStatus%22%3A9000%7D", true, 3},
        {"long URL", "reedPay://safepay/?pad=" + padding + "&resultStatus=8000", true, 2},
        {"malformed escape", "reedPay://safepay/?resultStatus=90%G0", true, 3},
        {"other scheme", "https://example.test/?reedPay&resultStatus=9000", true, kUnchanged},
        {"scheme in other case", "reedpay://safepay/?resultStatus=9000", true, kUnchanged},
        {"scheme as prefix", "reedPayX://safepay/?resultStatus=9000", true, kUnchanged},
        {"escaped scheme", "%72eedPay://safepay/?resultStatus=9000", true, kUnchanged},
        {"no payment awaited", "reedPay://safepay/?resultStatus=9000", false, kUnchanged},
    };
    // 0 differs from every stored value in the table, so a status that was left alone is told
    // apart from one that was written.
    constexpr int32_t kEarlier = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both globals are set again for each case, so no case sees the status or the awaited flag
        // of the one before.
        setPayResultStatus(kEarlier);
        setPayResultAwaited(c.awaited);
        // apply returns true exactly when it wrote a status.
        EXPECT_EQ(PayReturnUrl::apply(c.url), c.stored != kUnchanged);
        EXPECT_EQ(getPayResultStatus(), c.stored == kUnchanged ? kEarlier : c.stored);
    }
    // Puts the globals back, so later tests in the process see no awaited payment and no status.
    setPayResultAwaited(false);
    resetPayResultStatus();
}

}  // namespace
