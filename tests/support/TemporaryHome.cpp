/*
 * Registers a gtest global environment that makes a fresh /tmp folder before any test and points
 * the XDG config, data and cache variables into it. The folder is deleted after all tests. If the
 * keep-home variable is set, it does nothing.
 */
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class TemporaryHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (getenv(reef::test::kKeepHomeVariable) != nullptr) {
            return;
        }
        char pattern[] = "/tmp/reef_test_home_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _folder = pattern;
        setenv("XDG_CONFIG_HOME", (_folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (_folder + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (_folder + "/cache").c_str(), 1);
    }
    void TearDown() override
    {
        // Empty when SetUp returned early, so a child process never removes its parent's home.
        if (!_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(_folder, ignored);
        }
    }

private:
    std::string _folder;
};

::testing::Environment* const s_home = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

}  // namespace
