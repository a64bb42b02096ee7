// Every payment test runs with its settings, secure store and writable folder in a temporary
// folder of its own, never in the user's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PayTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/reef_pay_home_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _folder = pattern;
        setenv("XDG_CONFIG_HOME", (_folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (_folder + "/data").c_str(), 1);
        unsetenv("REEF_PAY_SERVICE_URL");
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

private:
    std::string _folder;
};

::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new PayTestEnvironment);

}  // namespace
