/*
 * Tests the persistent key-value store together with the older XML file it takes entries from.
 * SetUp fetches the store singleton and works out both file paths. TearDown destroys the store,
 * secure-store and file-utility singletons and deletes both files, so each test starts with no
 * saved values. reopen() rebuilds the singleton so that reads go through the saved file.
 * writeLegacy() seeds the XML file, whose entries the store takes over when they are read, written
 * or deleted. capturedLog() collects stdout to check logged errors, and inChildProcess() forks to
 * show that values cross process boundaries.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "FilesTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "platform/linux/SecureStore.h"

using reef::SecureStore;
using reef::UserDefault;
using namespace reef::test;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ud = UserDefault::getInstance();
        ASSERT_NE(ud, nullptr);
        legacy = UserDefault::getXMLFilePath();
        // The store file lives under the config directory, apart from the legacy XML file, which
        // the first test expects under the cache directory.
        storeFile = tempRoot() + "config/reef2d/" + UserDefault::kStoreFileName;
    }
    void TearDown() override
    {
        // The instances go first, then the files, so that the next test's getInstance builds fresh
        // objects that find no saved data.
        UserDefault::destroyInstance();
        SecureStore::destroyInstance();
        reef::FileUtils::destroyInstance();
        remove(legacy.c_str());
        remove(storeFile.c_str());
    }
    // Makes the next read come from the file, as a new process would.
    void reopen()
    {
        UserDefault::destroyInstance();
        ud = UserDefault::getInstance();
    }
    void writeLegacy(const std::string& entries) { writeFile(legacy, "<userDefaultRoot>" + entries + "</userDefaultRoot>"); }
    // Returns whatever body printed to stdout; the store's parse errors are checked this way.
    std::string capturedLog(const std::function<void()>& body)
    {
        ::testing::internal::CaptureStdout();
        body();
        return ::testing::internal::GetCapturedStdout();
    }

    UserDefault* ud = nullptr;
    std::string legacy;
    std::string storeFile;
};

// Runs body in a child process and returns its exit status.
int inChildProcess(const std::function<int()>& body)
{
    // Pending output is flushed so the child starts with an empty buffer and nothing buffered is
    // written twice.
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // _exit skips static destructors and gtest's own teardown in the child. Only the low 8
        // bits of body's result survive as the status, which is enough for the 42 read back later.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal reports -1, which no checked value equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(UserDefaultTest, DefaultsUntilSetThenStoredValues)
{
    EXPECT_EQ(legacy, tempRoot() + "cache/reef2d/UserDefault.xml");
    EXPECT_EQ(ud->getIntegerForKey("volume", 7), 7);
    EXPECT_EQ(ud->getFloatForKey("speed", 1.5f), 1.5f);
    // With no default given, a missing string reads as empty.
    EXPECT_EQ(ud->getStringForKey("name"), "");
    EXPECT_EQ(ud->getStringForKey("name", "guest"), "guest");

    ud->setIntegerForKey("volume", -3);
    ud->setFloatForKey("speed", 0.1f);
    // Non-ASCII bytes and the XML special characters <, & and > must come back unchanged after the
    // value is saved and reread.
    ud->setStringForKey("name", "\xe9\xb1\xbc<&>");
    EXPECT_EQ(ud->getIntegerForKey("volume", 7), -3);
    EXPECT_EQ(ud->getFloatForKey("speed", 1.5f), 0.1f);
    EXPECT_EQ(ud->getStringForKey("name", "guest"), "\xe9\xb1\xbc<&>");

    reopen();
    EXPECT_EQ(ud->getIntegerForKey("volume", 7), -3);
    EXPECT_EQ(ud->getFloatForKey("speed", 1.5f), 0.1f);
    EXPECT_EQ(ud->getStringForKey("name"), "\xe9\xb1\xbc<&>");

    ud->deleteValueForKey("name");
    EXPECT_EQ(ud->getStringForKey("name", "gone"), "gone");
    reopen();
    EXPECT_EQ(ud->getStringForKey("name", "gone"), "gone");
    // A null key falls back to the default on reads and must not crash on writes.
    EXPECT_EQ(ud->getIntegerForKey(nullptr, 4), 4);
    ud->setIntegerForKey(nullptr, 1);
}

TEST_F(UserDefaultTest, DoublesReadWholeNumbersExactly)
{
    // Stored as a whole number, a text or a real, a whole number beyond a float's 24 bits comes back
    // as it was; other kinds of value read as the float getter reads them.
    ud->setIntegerForKey("whole", 67108863);
    ud->setStringForKey("text", "1073741823");
    // The value 9007199254740993 is 2^53 + 1, which has no exact double, so it reads as
    // 9007199254740992.
    ud->setStringForKey("huge", "9007199254740993");
    // A leading space and a value far beyond 64 bits still parse as a double.
    ud->setStringForKey("negative", " -18446744073709551615");
    // Text that is not a number reads as 0, not as the default.
    ud->setStringForKey("word", "lots");
    ud->setFloatForKey("real", 0.5f);
    writeLegacy("<old>16777217</old>");
    struct Case {
        const char* key;
        double value;
    };
    const Case cases[] = {{"whole", 67108863.0},  {"text", 1073741823.0},
                          {"huge", 9007199254740992.0},  // the nearest double, as a text's digits round
                          {"negative", -18446744073709551615.0}, {"word", 0.0}, {"real", 0.5},
                          {"old", 16777217.0},     {"unset", 7.0}};
    // The first round reads the values just set and the seeded legacy file. The second round reads
    // after reopen(), from the saved store.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(ud->getDoubleForKey(c.key, 7.0), c.value);
        }
        reopen();  // the legacy entry moved into the store reads the same
    }
    // After the migration, the entry is gone from the legacy file.
    EXPECT_EQ(readFile(legacy).find("<old>"), std::string::npos);
    EXPECT_EQ(ud->getDoubleForKey(nullptr, 3.0), 3.0);
}

TEST_F(UserDefaultTest, LegacyEntriesMoveIntoTheStoreOnce)
{
    writeLegacy("<score>42</score><bad>abc</bad><ratio>0.5</ratio><nick>old</nick><other>1</other>");
    EXPECT_EQ(ud->getIntegerForKey("score", 7), 42);
    // A single read is enough to remove the entry from the legacy file.
    EXPECT_EQ(readFile(legacy).find("score"), std::string::npos);
    EXPECT_EQ(ud->getIntegerForKey("bad", 7), 0);  // not a number: atoi gives 0
    EXPECT_EQ(ud->getFloatForKey("ratio", 2.0f), 0.5f);
    EXPECT_EQ(ud->getStringForKey("nick", "x"), "old");

    reopen();
    EXPECT_EQ(ud->getIntegerForKey("score", 7), 42);
    EXPECT_EQ(ud->getIntegerForKey("bad", 7), 0);
    EXPECT_EQ(ud->getStringForKey("nick"), "old");
    // An entry that is never asked for stays in the legacy file.
    EXPECT_NE(readFile(legacy).find("<other>1</other>"), std::string::npos);
}

TEST_F(UserDefaultTest, LegacyEntryWithoutTextAndWritesOfLegacyKeys)
{
    ud->setIntegerForKey("empty", 5);
    writeLegacy("<empty/><stale>9</stale><keep>1</keep>");
    // The stored 5 wins over the empty legacy element, which is dropped rather than read as 0.
    EXPECT_EQ(ud->getIntegerForKey("empty", 1), 5);  // removed, then answered by the store
    EXPECT_EQ(readFile(legacy).find("empty"), std::string::npos);

    // Writing a key that still sits in the legacy file removes it there, so the old 9 cannot come
    // back later.
    ud->setIntegerForKey("stale", 3);
    EXPECT_EQ(readFile(legacy).find("stale"), std::string::npos);
    EXPECT_EQ(ud->getIntegerForKey("stale", 0), 3);

    // Deleting a key clears it from the legacy file as well as from the store.
    ud->deleteValueForKey("keep");
    EXPECT_EQ(readFile(legacy).find("keep"), std::string::npos);
    EXPECT_EQ(ud->getIntegerForKey("keep", 8), 8);
}

TEST_F(UserDefaultTest, EmptiedOrBrokenLegacyFiles)
{
    // A root with no entries counts as fully migrated.
    writeLegacy("");
    ud->getIntegerForKey("any", 0);
    EXPECT_EQ(access(legacy.c_str(), F_OK), -1);  // nothing left to migrate: deleted

    ud->setIntegerForKey("n", 11);
    writeFile(legacy, "   \n\t ");
    // A whitespace-only file fails to parse and is logged. The read is still answered by the
    // store.
    EXPECT_NE(capturedLog([&] { EXPECT_EQ(ud->getIntegerForKey("n", 0), 11); }).find("read root node error"),
              std::string::npos);
    EXPECT_EQ(readFile(legacy), "   \n\t ");  // left in place

    writeFile(legacy, "");
    // An empty file gives a different log message. Unlike an empty root, it is kept in place.
    EXPECT_NE(capturedLog([&] { EXPECT_EQ(ud->getIntegerForKey("n", 0), 11); }).find("can not read xml file"),
              std::string::npos);
    EXPECT_EQ(access(legacy.c_str(), F_OK), 0);
}

TEST_F(UserDefaultTest, ValuesPersistAcrossProcesses)
{
    // The parent drops its instance before forking, so the child builds its own and the parent
    // later rereads what the child saved.
    UserDefault::destroyInstance();
    ASSERT_EQ(inChildProcess([] {
                  UserDefault::getInstance()->setStringForKey("from_child", "hello");
                  UserDefault::getInstance()->setIntegerForKey("count", 41);
                  return 0;
              }),
              0);
    ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getStringForKey("from_child"), "hello");
    EXPECT_EQ(ud->getIntegerForKey("count", 0), 41);

    ud->setIntegerForKey("count", 42);
    EXPECT_EQ(inChildProcess([] {
                  // The child discards the instance it inherited, so the 42 it returns can only
                  // come from the saved file.
                  UserDefault::destroyInstance();
                  return UserDefault::getInstance()->getIntegerForKey("count", 0);
              }),
              42);
}

TEST_F(UserDefaultTest, StoreFilesAreOwnerOnlyAndSeparate)
{
    ud->setStringForKey("account", "player");
    SecureStore* secure = SecureStore::getInstance();
    ASSERT_NE(secure, nullptr);
    const std::string secret = "p@ss w0rd \xe9\xb1\xbc";
    std::string log = capturedLog([&] { EXPECT_TRUE(secure->setString("List_pwd_0", secret)); });

    // Both store files must be readable by the owner only, and their directory must be closed to
    // others.
    EXPECT_EQ(fileMode(storeFile), 0600);
    EXPECT_EQ(fileMode(secure->getPath()), 0600);
    EXPECT_EQ(fileMode(tempRoot() + "config/reef2d"), 0700);
    EXPECT_NE(secure->getPath(), storeFile);
    // The secret goes to the secure store's own file and never appears in the plain store.
    EXPECT_EQ(readFile(storeFile).find("p@ss"), std::string::npos);

    std::string value;
    SecureStore::destroyInstance();
    secure = SecureStore::getInstance();
    log += capturedLog([&] {
        EXPECT_TRUE(secure->getString("List_pwd_0", &value));
        EXPECT_EQ(value, secret);
        EXPECT_FALSE(secure->getString("List_pwd_1", &value));
        EXPECT_TRUE(secure->deleteString("List_pwd_0"));
        EXPECT_FALSE(secure->getString("List_pwd_0", &value));
    });
    // Neither the write, the reads nor the delete may print the secret.
    EXPECT_EQ(log.find("p@ss"), std::string::npos);
    SecureStore::destroyInstance();
    // A fresh instance must also miss the key, which shows the delete was saved.
    EXPECT_FALSE(SecureStore::getInstance()->getString("List_pwd_0", &value));
    // TearDown deletes only the plain store file, so the secure store's file is removed here.
    remove(SecureStore::getInstance()->getPath().c_str());
}
