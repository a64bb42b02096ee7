// The settings of the payment web service and of the order signer: the service's base URL and
// application id (user defaults), the MD5 signing key and the RSA private key (the secure store).
// Keys are never in the source or a log.
#pragma once

#include <string>

#include "handle/MoneyInFlight.h"

struct PaySettings {
    // Names of the settings in the user defaults and the secure store.
    static constexpr const char* kBaseUrlKey = "PayServiceBaseUrl";
    static constexpr const char* kAppIdKey = "PayAppId";
    static constexpr const char* kSignKeyKey = "PaySignKey";
    static constexpr const char* kRsaPrivateKeyKey = "PayRsaPrivateKey";
    // When set to true, reply bodies of the service are logged in full (else only sizes and codes).
    static constexpr const char* kDebugReplyBodiesKey = "PayDebugReplyBodies";
    // Environment variable that overrides the base URL (the demo and the tests point it at the world).
    static constexpr const char* kBaseUrlEnvironment = "REEF_PAY_SERVICE_URL";
    static constexpr const char* kDefaultAppId = "7251";
    // The most pay channels kept from the pay configuration (each is a large record).
    static constexpr const char* kMaxChannelsKey = "PayMaxChannels";
    static constexpr int kDefaultMaxChannels = 64;
    // Seconds a payment handed to the wallet's SDK stays outstanding without a result; until then
    // no second payment starts. Past it the player is told to look the result up in the records.
    static constexpr const char* kSdkResultTimeoutKey = "PaySdkResultTimeout";
    static constexpr float kDefaultSdkResultSeconds = 120.0f;
    // The range a stored value is clamped to (a day at most, as the HTTP bound); zero, a negative
    // value or one that is not a number gives the default.
    static constexpr float kMinSdkResultSeconds = static_cast<float>(MoneyInFlight::kMinAwaitSeconds);
    static constexpr float kMaxSdkResultSeconds = static_cast<float>(MoneyInFlight::kMaxAwaitSeconds);
    // Seconds a payment whose outcome is not known is held while the order records list its order
    // as not paid yet (unpaid, being paid, or a state the records do not know) or do not list it:
    // past it the next order list gives it up and the next pay screen says to look in the records.
    // A day: a card check or a wallet payment being processed settles at the service within minutes
    // or hours, and a player is held a day at most. Clamped to a minute .. 30 days (the order list's
    // usual window); zero, negative or not a number gives the default.
    static constexpr const char* kUnpaidGiveUpKey = "PayUnpaidGiveUpSeconds";
    static constexpr double kDefaultUnpaidGiveUpSeconds = 86400.0;
    static constexpr double kMinUnpaidGiveUpSeconds = 60.0;
    static constexpr double kMaxUnpaidGiveUpSeconds = 30 * 86400.0;

    std::string baseUrl;        // scheme and host, no trailing slash
    std::string appId = kDefaultAppId;
    std::string signKey;        // 32 lower-case hex characters; appended to every signature
    std::string rsaPrivateKey;  // PKCS #8 DER of the order signer's key, base64 on one line
    bool debugReplyBodies = false;
    int maxChannels = kDefaultMaxChannels;
    float sdkResultSeconds = kDefaultSdkResultSeconds;
    double unpaidGiveUpSeconds = kDefaultUnpaidGiveUpSeconds;

    // Reads the settings from the user defaults, the secure store and the environment.
    static PaySettings load();
    // The SDK result bound for a stored value, clamped as above.
    static float sdkResultSecondsFrom(float stored);
    // The give-up bound for a stored value, clamped as above.
    static double unpaidGiveUpSecondsFrom(double stored);

    // True for an https URL with a host, and for plain http only to the loopback host (the local
    // world): the service is never spoken to in the clear over a network. The host is the one the
    // URL names after any "user@" part, so "http://127.0.0.1:80@remote.example/" is remote.
    static bool isAllowedBaseUrl(const std::string& url);
    // Why a URL is not allowed, for the log: "is not set" for an empty one, else that it must be https.
    static const char* refusalOf(const std::string& url);
};
