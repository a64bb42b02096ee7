// A payment client against a world of its own for each test: the suite's player logged in and one key
// pair made for the suite; the client's result layers and records scene are recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PaySupport.h"
#include "handle/MoneyInFlight.h"
#include "network/HttpClient.h"
#include "support/FreshMoneyRecord.h"
#include "ui/CTelHttpClient.h"

namespace pay_test {

class PayClientFixture : public ::testing::Test {
protected:
    // From a suite's SetUpTestSuite: its player and its key pair.
    static void startSuite(uint64_t userId, const char16_t* account)
    {
        keys = new KeyPair(KeyPair::generate());
        logInPlayer(userId, account);
    }
    static void TearDownTestSuite()
    {
        reef::network::HttpClient::destroyInstance();
        delete keys;
        keys = nullptr;
    }

    // Starts the world and a fresh client pointed at it, with no money record.
    void startWorld(const std::string& rules = "[]", const std::vector<std::string>& extra = {})
    {
        ASSERT_FALSE(keys->privateKey.empty());
        ASSERT_TRUE(world.start(keys->publicKey, rules, extra));
        CTelHttpClient::destroyInstance();
        reef::test::forgetMoneyInFlight();
        client = CTelHttpClient::getInstance();
        PaySettings settings;
        settings.baseUrl = world.baseUrl();
        settings.signKey = kSignKey;
        settings.rsaPrivateKey = keys->privateKey;
        client->setSettings(settings);
        client->setResultLayerFactory([this](const PayResultInfo& info) {
            results.push_back(info);
            return nullptr;
        });
        client->setRecordsSceneFactory([this] {
            ++recordScenes;
            return nullptr;
        });
    }

    void TearDown() override
    {
        // Replies still on their way belong to this test: they are dropped, not handed to the next.
        CTelHttpClient::setClock(nullptr);
        reef::network::HttpClient::destroyInstance();
        CTelHttpClient::destroyInstance();
        reef::test::forgetMoneyInFlight();
        world.stop();
    }

    static inline KeyPair* keys = nullptr;
    PayWorld world;
    CTelHttpClient* client = nullptr;
    std::vector<PayResultInfo> results;
    int recordScenes = 0;
};

}  // namespace pay_test
