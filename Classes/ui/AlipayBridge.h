// The bridge to the wallet channel's payment SDK: signs the cashier's order string with the app's
// RSA key (SHA-1, PKCS #1 v1.5), hands it to the SDK with the app's URL scheme, and keeps the
// outcome in the pay-result status and in the money-in-flight record, whose kept outcome the pay
// screens show. "Being processed" (8000) leaves the payment not known until the order list shows it.
#pragma once

#include <cstdint>
#include <string>

#include "base/Value.h"
#include "ui/PayReplyReader.h"

// The app's URL scheme; the SDK reopens the app with it.
constexpr const char* kPayUrlScheme = "reedPay";

// The outcome: 0 none pending, 1 success, 2 processing, 3 failure or cancelled. Written on the
// main thread only. The payment it belongs to, and the outcome kept until a pay screen shows it,
// are in the money-in-flight record.
extern int32_t PayResultStatus;
constexpr int32_t kPayStatusNone = 0;
constexpr int32_t kPayStatusSuccess = 1;
constexpr int32_t kPayStatusProcessing = 2;
constexpr int32_t kPayStatusFailure = 3;

// Signs the order with the RSA key setting and starts the SDK's payment, awaiting the result of
// the order's trade number (the wallet payment in flight) for at most the settings' bound; does
// nothing and returns false when signing fails.
bool payWithAlipay(const std::string& orderString);
// Sets the status from the result dictionary's "resultStatus", for the payment awaited (if any).
// Main thread.
void onAlipayResult(const reef::ValueMap& result);
void setPayResultStatus(int32_t status);
int32_t getPayResultStatus();
// Clears the status.
void resetPayResultStatus();

// "9000" success (1), "8000" processing (2), anything else failure (3).
int32_t payResultStatusFromCode(const std::string& resultStatus);

// The order, then &sign="<signature, base64, percent-encoded>"&sign_type="RSA"; empty when the key
// cannot sign.
std::string buildSignedOrderString(const std::string& orderString, const std::string& privateKeyBase64);

// The app's open-URL handler calls this with a reopening URL: a URL of the scheme "reedPay" whose
// query holds "resultStatus" sets the status from that value, while the wallet payment in flight
// (sent, or not known after its bound) is the order the URL's "result" names. Returns whether the
// URL was taken; others change nothing. Main thread.
bool applyPayReturnUrl(const std::string& url);
// True from handing an order to the SDK until its result has been stored or the settings' bound
// (PaySettings::sdkResultSeconds) has run out; past the bound the payment is not known, and its
// result is still taken should it come.
bool isAwaitingPayResult();
