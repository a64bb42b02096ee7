// The payment SDK of the wallet channel as the app calls it: a default service whose pay-order
// operation takes the signed order string, the app's URL scheme and a result callback.
#pragma once

#include <functional>
#include <string>

#include "base/Value.h"

class IPaySdk {
public:
    // Receives the result dictionary ("resultStatus", "memo", "result"), on a thread of the SDK's choosing.
    using ResultCallback = std::function<void(const reef::ValueMap& result)>;

    virtual ~IPaySdk() = default;

    // Starts paying the order; the outcome comes back through the callback or, when the SDK
    // finishes elsewhere, through the app being reopened with a URL of the scheme.
    virtual void payOrder(const std::string& signedOrder, const std::string& scheme, ResultCallback callback) = 0;

    // The service in use: the one installed, else the stand-in built from the settings (made on
    // first use). Never null.
    static IPaySdk* defaultService();
    // Installs a service (not owned; null goes back to the stand-in).
    static void setDefaultService(IPaySdk* service);
};
