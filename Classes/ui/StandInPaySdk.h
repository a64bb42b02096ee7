// The stand-in for the wallet's closed payment SDK: it checks the signed order string with the
// payment service's public key, asks the service's pay endpoint to settle the order, and returns
// the result through the app's open-URL path (a "<scheme>://pay-result?resultStatus=..." URL), as
// the real SDK does when it finishes in the wallet app. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "ui/IPaySdk.h"

class StandInPaySdk : public IPaySdk {
public:
    // Settings (user defaults): the pay endpoint and the service's public key (SubjectPublicKeyInfo
    // DER, base64). The endpoint defaults to the payment service's base URL + kDefaultEndpointPath.
    static constexpr const char* kEndpointKey = "PaySdkEndpoint";
    static constexpr const char* kPublicKeyKey = "PayServicePublicKey";
    static constexpr const char* kDefaultEndpointPath = "/sdk/pay";
    // Result codes of the stand-in's own failures, before the order left or refused by the endpoint
    // (a 4xx); like every code but "9000" and "8000" they mean failure. Once the order has left,
    // anything but the endpoint's answer or refusal (no answer, a 3xx or 5xx, a body that is not
    // the answer) is "being processed": the endpoint may have settled it.
    static constexpr const char* kCodeSignRefused = "7001";
    static constexpr const char* kCodeNetworkError = "7002";
    static constexpr const char* kCodeRefused = "7003";
    static constexpr const char* kCodeProcessing = "8000";

    using OpenUrlHandler = std::function<void(const std::string& url)>;

    StandInPaySdk(std::string endpoint, std::string publicKeyBase64);
    // Built from the settings. Its results go to the result callback until the app installs its
    // open-URL handler.
    static StandInPaySdk* createFromSettings();

    // Where results go: the app's open-URL handler. Null sends them to the result callback instead.
    void setOpenUrlHandler(OpenUrlHandler handler) { _openUrl = std::move(handler); }

    void payOrder(const std::string& signedOrder, const std::string& scheme, ResultCallback callback) override;

    // Splits "<order>&sign=\"<encoded>\"&sign_type=\"RSA\"" into the order and the raw signature;
    // false when the text has another form.
    static bool splitSignedOrder(const std::string& signedOrder, std::string* order, std::string* signature);
    // The order part of a signed order string (all of it when it carries no signature).
    static std::string orderOf(const std::string& signedOrder);

    // What the pay endpoint answers: a JSON object with a string "resultStatus", and "memo" and
    // "result" when they are strings. False (the outputs untouched) for any other body.
    struct Reply {
        std::string code;
        std::string memo;
        std::string result;
    };
    static bool readReply(const std::string& body, Reply* reply);

private:
    // Hands the result over on the main thread: as a return URL, or to the callback.
    void finish(const std::string& scheme, const ResultCallback& callback, const std::string& code,
                const std::string& memo, const std::string& result);

    std::string _endpoint;
    std::string _publicKey;
    OpenUrlHandler _openUrl;
};
