// The first login screen of a run asks the world's payment service for the pay configuration, with
// the settings the payment client reads itself; later login and registration screens do not.
#include <gtest/gtest.h>

#include <string>

#include "LoginTestSupport.h"
#include "game/pay/PaySupport.h"
#include "network/HttpClient.h"
#include "ui/CTelHttpClient.h"
#include "ui/LoginLayer.h"
#include "ui/PaySettings.h"
#include "ui/RegisterLayer.h"

namespace {

using login_test::LoginScreenTest;

// The world's log line for a pay-configuration request answered with 200; the first check counts
// it so that exactly one served request is needed.
constexpr const char* kPayConfigLine = "GET /recharge/pay_config -> 200";

class LoginPayConfigTest : public LoginScreenTest {
protected:
    void SetUp() override
    {
        LoginScreenTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The world is started with a newly generated public key; an empty key stops set-up before
        // any world is started.
        const pay_test::KeyPair keys = pay_test::KeyPair::generate();
        ASSERT_FALSE(keys.publicKey.empty());
        ASSERT_TRUE(world.start(keys.publicKey));
        ::setenv(PaySettings::kBaseUrlEnvironment, world.baseUrl().c_str(), 1);
        // The payment client reads its sign key from the secure store, which the base set-up has
        // just pointed at the temporary home.
        reef::SecureStore::getInstance()->setString(PaySettings::kSignKeyKey, pay_test::kSignKey);
        // The HTTP client singleton is dropped so that its next use starts after the base URL
        // variable above is set.
        CTelHttpClient::destroyInstance();
        // Another test replaces the request with a counter, so the default request is put back
        // before this screen is shown.
        BaseLoginLayer::restoreDefaultPayConfigRequest();
    }
    void TearDown() override
    {
        // The base tear-down runs first: it closes the kernel and empties the scene before the
        // HTTP clients and the world go away.
        LoginScreenTest::TearDown();
        reef::network::HttpClient::destroyInstance();
        CTelHttpClient::destroyInstance();
        ::unsetenv(PaySettings::kBaseUrlEnvironment);
        world.stop();
    }

    pay_test::PayWorld world;
};

TEST_F(LoginPayConfigTest, OnlyTheFirstLoginScreenOfARunFetchesThePayConfiguration)
{
    // Set as at the start of a run; showing the first login screen is expected to clear it.
    FirstLoginScreen = true;
    show<LoginLayer>(LoginLayer::scene());
    ASSERT_TRUE(pay_test::pump([&] { return pay_test::count(world.log(), kPayConfigLine) == 1; })) << world.log();
    EXPECT_FALSE(FirstLoginScreen);

    // A registration screen and a second login screen follow; neither may send the request again.
    show<RegisterLayer>(RegisterLayer::scene());
    show<LoginLayer>(LoginLayer::scene());
    // The condition never holds, so this runs its full 30 rounds, giving a second request time to
    // reach the world.
    pay_test::pump([] { return false; }, 30);
    // Only the path is counted, so a second request would show here whatever status it got.
    EXPECT_EQ(pay_test::count(world.log(), "/recharge/pay_config"), 1u) << world.log();
    EXPECT_EQ(pay_test::count(world.log(), "check failure"), 0u) << world.log();
}

}  // namespace
