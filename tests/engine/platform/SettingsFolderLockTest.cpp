// One client per settings folder: a second lock of the same folder is refused while the first is
// held, and taken once it is let go; another folder has a lock of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/linux/SettingsFolderLock.h"

namespace {

TEST(SettingsFolderLockTest, OneHolderPerFolderUntilItLetsGo)
{
    char pattern[] = "/tmp/reef_settings_lock_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string first = std::string(pattern) + "/one/";
    const std::string second = std::string(pattern) + "/two/";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);

    reef::SettingsFolderLock running;
    ASSERT_TRUE(running.acquire(first));
    reef::SettingsFolderLock another;
    EXPECT_FALSE(another.acquire(first));
    EXPECT_FALSE(another.isHeld());
    EXPECT_TRUE(another.heldElsewhere());
    EXPECT_TRUE(another.acquire(second));
    another.release();
    running.release();
    EXPECT_TRUE(another.acquire(first));
    // A folder that cannot hold the lock file is refused, not taken for free.
    reef::SettingsFolderLock nowhere;
    EXPECT_FALSE(nowhere.acquire(std::string(pattern) + "/missing/"));
    EXPECT_FALSE(nowhere.heldElsewhere()) << "a lock file that cannot be made is not another client";
    another.release();
    std::filesystem::remove_all(pattern);
}

}  // namespace
