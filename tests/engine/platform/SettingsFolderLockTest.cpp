// One client per settings folder: a second lock of the same folder is refused while the first is
// held, and taken once it is let go; another folder has a lock of its own. A link where the lock
// file goes is never followed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SettingsFolderLockTest, ALinkAtTheLockFileIsNeverFollowed)
{
    char pattern[] = "/tmp/reef_settings_link_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string outside = root + "/outside/";
    std::filesystem::create_directories(outside);
    const std::string existing = outside + "kept.txt";
    std::ofstream(existing) << "the user's own file\n";
    ASSERT_EQ(chmod(existing.c_str(), 0644), 0);

    struct Case {
        const char* name;
        std::string target;  // what the link at the lock file's name points at
        bool targetExists;
    };
    const Case cases[] = {
        {"dangling", outside + "made-through-the-link", false},
        {"to an existing file", existing, true},
        {"relative, dangling", "../outside/made-relative", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = root + "/" + std::to_string(&c - cases) + "/";
        std::filesystem::create_directories(folder);
        const std::string lockFile = folder + reef::SettingsFolderLock::kFileName;
        ASSERT_EQ(symlink(c.target.c_str(), lockFile.c_str()), 0);

        reef::SettingsFolderLock lock;
        EXPECT_FALSE(lock.acquire(folder));
        EXPECT_FALSE(lock.isHeld());
        EXPECT_TRUE(lock.foundLink());
        EXPECT_FALSE(lock.heldElsewhere()) << "a link is not another client";
        // The link stays as it was, and nothing is made or changed where it points.
        EXPECT_TRUE(std::filesystem::is_symlink(lockFile));
        EXPECT_EQ(std::filesystem::read_symlink(lockFile).string(), c.target);
        const std::string resolved = c.target[0] == '/' ? c.target : folder + c.target;
        if (c.targetExists) {
            EXPECT_EQ(contentsOf(resolved), "the user's own file\n");
            struct stat info;
            ASSERT_EQ(stat(resolved.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0644u);
        } else {
            EXPECT_FALSE(std::filesystem::exists(resolved));
        }
        // Once the link is gone, the folder's own file is made and locked.
        ASSERT_EQ(unlink(lockFile.c_str()), 0);
        EXPECT_TRUE(lock.acquire(folder));
        EXPECT_FALSE(lock.foundLink());
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(lockFile)));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), std::filesystem::directory_iterator()), 1)
        << "only the user's own file is outside";
    std::filesystem::remove_all(root);
}

}  // namespace
