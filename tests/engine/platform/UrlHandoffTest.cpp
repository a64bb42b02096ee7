// Handing a URL from a second launch to the running client over the per-user local socket.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/UrlHandoff.h"

namespace {

using reef::UrlHandoff;

class UrlHandoffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/reef_handoff_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _folder = pattern;
        _path = _folder + "/handoff.sock";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    // Connects and writes raw bytes, as a sender that ignores the limit would.
    bool sendRaw(const std::string& bytes)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, _path.c_str(), sizeof(address.sun_path) - 1);
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        size_t sent = 0;
        while (ok && sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            ok = n > 0;
            sent += ok ? static_cast<size_t>(n) : 0;
        }
        shutdown(fd, SHUT_WR);
        close(fd);
        return ok;
    }

    // A connected socket to the listener that has sent nothing yet.
    int connectOnly()
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, _path.c_str(), sizeof(address.sun_path) - 1);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        return fd;
    }

    std::string _folder;
    std::string _path;
};

TEST_F(UrlHandoffTest, UrlsReachTheListeningClientWhole)
{
    UrlHandoff listener;
    EXPECT_FALSE(UrlHandoff::send(_path, "reedPay://safepay/?resultStatus=9000"));  // nobody listens yet
    ASSERT_TRUE(listener.listen(_path));
    struct stat info;
    ASSERT_EQ(lstat(_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);  // owner only

    const std::string longUrl = "reedPay://safepay/?pad=" + std::string(20000, 'x') + "&resultStatus=8000";
    EXPECT_TRUE(listener.poll().empty());
    ASSERT_TRUE(UrlHandoff::send(_path, "reedPay://safepay/?resultStatus=9000"));
    ASSERT_TRUE(UrlHandoff::send(_path, longUrl));
    EXPECT_EQ(listener.poll(), (std::vector<std::string>{"reedPay://safepay/?resultStatus=9000", longUrl}));

    // Longer than the limit: refused by the sender, and dropped by the receiver when sent anyway.
    const std::string tooLong(UrlHandoff::kMaxUrlBytes + 1, 'u');
    EXPECT_FALSE(UrlHandoff::send(_path, tooLong));
    sendRaw(tooLong);
    ASSERT_TRUE(UrlHandoff::send(_path, "reedPay://after"));
    EXPECT_EQ(listener.poll(), (std::vector<std::string>{"reedPay://after"}));

    listener.close();
    EXPECT_FALSE(std::filesystem::exists(_path));
}

TEST_F(UrlHandoffTest, ASenderThatIsSlowOrSilentNeverHoldsUpAPoll)
{
    UrlHandoff listener;
    ASSERT_TRUE(listener.listen(_path));
    // A sender that writes its URL in two parts, a poll apart, and one that never writes.
    const int slow = connectOnly();
    const int silent = connectOnly();
    const std::string first = "reedPay://safepay/?result";
    ASSERT_EQ(send(slow, first.data(), first.size(), MSG_NOSIGNAL), static_cast<ssize_t>(first.size()));
    EXPECT_TRUE(listener.poll().empty());
    EXPECT_EQ(listener.pendingSenders(), 2u);

    // Others are served while both are unfinished.
    ASSERT_TRUE(UrlHandoff::send(_path, "reedPay://other"));
    EXPECT_EQ(listener.poll(), (std::vector<std::string>{"reedPay://other"}));
    const std::string rest = "Status=9000";
    ASSERT_EQ(send(slow, rest.data(), rest.size(), MSG_NOSIGNAL), static_cast<ssize_t>(rest.size()));
    shutdown(slow, SHUT_WR);
    EXPECT_EQ(listener.poll(), (std::vector<std::string>{first + rest}));
    close(slow);

    // The silent one is dropped after its polls (three so far), and never blocks one of them.
    EXPECT_EQ(listener.pendingSenders(), 1u);
    for (unsigned i = 4; i < UrlHandoff::kMaxPendingPolls; ++i) {
        EXPECT_TRUE(listener.poll().empty());
    }
    EXPECT_EQ(listener.pendingSenders(), 1u);
    EXPECT_TRUE(listener.poll().empty());
    EXPECT_EQ(listener.pendingSenders(), 0u);
    close(silent);

    // Too many unfinished senders at once: the oldest goes, the newest are still read.
    std::vector<int> many;
    for (size_t i = 0; i <= UrlHandoff::kMaxPendingSenders; ++i) {
        many.push_back(connectOnly());
        EXPECT_TRUE(listener.poll().empty());  // taken at once: the listen queue never fills
    }
    EXPECT_EQ(listener.pendingSenders(), UrlHandoff::kMaxPendingSenders);
    const std::string last = "reedPay://last";
    ASSERT_EQ(send(many.back(), last.data(), last.size(), MSG_NOSIGNAL), static_cast<ssize_t>(last.size()));
    shutdown(many.back(), SHUT_WR);
    EXPECT_EQ(listener.poll(), (std::vector<std::string>{last}));
    for (int fd : many) {
        close(fd);
    }
    listener.close();
}

TEST_F(UrlHandoffTest, OneListenerPerPathAndStaleSocketsAreReplaced)
{
    UrlHandoff first;
    ASSERT_TRUE(first.listen(_path));
    UrlHandoff second;
    EXPECT_FALSE(second.listen(_path));
    EXPECT_TRUE(first.isListening());

    // A socket file left by a client that died: nobody answers there any more.
    first.close();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, _path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(fd);
    ASSERT_TRUE(std::filesystem::exists(_path));
    EXPECT_TRUE(second.listen(_path));
    second.close();

    // Anything but a socket at the path is left alone.
    std::ofstream(_path) << "a file";
    UrlHandoff third;
    EXPECT_FALSE(third.listen(_path));
    std::ifstream in(_path);
    std::string contents;
    std::getline(in, contents);
    EXPECT_EQ(contents, "a file");
}

// Sets (or, with null, unsets) environment variables for one test and puts them back after it.
class EnvironmentVariables {
public:
    explicit EnvironmentVariables(std::vector<const char*> names)
    {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            _kept.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
    }
    ~EnvironmentVariables()
    {
        for (const Kept& kept : _kept) {
            set(kept.name, kept.wasSet ? kept.value.c_str() : nullptr);
        }
    }
    static void set(const char* name, const char* value)
    {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

private:
    struct Kept {
        const char* name;
        bool wasSet;
        std::string value;
    };
    std::vector<Kept> _kept;
};

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

std::string nameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

TEST_F(UrlHandoffTest, SocketPathIsPerUserAndOnlyInPrivateFolders)
{
    EnvironmentVariables kept({UrlHandoff::kSocketVariable, "XDG_RUNTIME_DIR"});
    const std::string fallback = "/tmp/reef2d-" + std::to_string(getuid());
    const std::string settings = _folder + "/settings/";
    ASSERT_EQ(mkdir(settings.c_str(), 0700), 0);

    unsetenv(UrlHandoff::kSocketVariable);
    const std::string privateFolder = _folder + "/private";
    ASSERT_EQ(mkdir(privateFolder.c_str(), 0700), 0);
    const std::string openFolder = _folder + "/open";
    ASSERT_EQ(mkdir(openFolder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(openFolder.c_str(), 0777), 0);
    // Private runtime folders whose socket path is just as long as a socket address takes, and one
    // byte longer. The socket's name is 36 bytes, after a "/".
    const auto privateFolderOfLength = [this](size_t length) {
        const std::string folder = _folder + "/" + std::string(length - _folder.size() - 1, 'r');
        EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
        return folder;
    };
    const std::string longestFolder = privateFolderOfLength(UrlHandoff::kMaxSocketPathBytes - 37);
    const std::string tooLongFolder = privateFolderOfLength(UrlHandoff::kMaxSocketPathBytes - 36);
    struct Case {
        const char* runtime;  // null: unset
        std::string folder;
    };
    const Case cases[] = {
        {privateFolder.c_str(), privateFolder},
        {openFolder.c_str(), fallback},
        {"relative/folder", fallback},
        {nullptr, fallback},
        {longestFolder.c_str(), longestFolder},
        {tooLongFolder.c_str(), fallback},
    };
    std::string name;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runtime ? c.runtime : "(unset)");
        EnvironmentVariables::set("XDG_RUNTIME_DIR", c.runtime);
        const std::string path = UrlHandoff::socketPath(settings);
        EXPECT_EQ(folderOf(path), c.folder);
        EXPECT_LE(path.size(), UrlHandoff::kMaxSocketPathBytes);
        // The same name wherever it lies: "reef2d-handoff-", 16 hex digits, ".sock".
        EXPECT_EQ(nameOf(path).size(), 36u) << path;
        EXPECT_EQ(nameOf(path).rfind("reef2d-handoff-", 0), 0u) << path;
        if (name.empty()) {
            name = nameOf(path);
        }
        EXPECT_EQ(nameOf(path), name);
        // A client listens there: the path fits a socket address.
        UrlHandoff listener;
        EXPECT_TRUE(listener.listen(path));
    }

    // The variable wins; one longer than a socket path may be is not used, the folder's own socket
    // is (the longest that fits is taken).
    EnvironmentVariables::set("XDG_RUNTIME_DIR", privateFolder.c_str());
    setenv(UrlHandoff::kSocketVariable, _path.c_str(), 1);
    EXPECT_EQ(UrlHandoff::socketPath(settings), _path);
    const std::string longest = "/" + std::string(UrlHandoff::kMaxSocketPathBytes - 1, 's');
    setenv(UrlHandoff::kSocketVariable, longest.c_str(), 1);
    EXPECT_EQ(UrlHandoff::socketPath(settings), longest);
    const std::string tooLong = longest + "s";
    setenv(UrlHandoff::kSocketVariable, tooLong.c_str(), 1);
    EXPECT_EQ(UrlHandoff::socketPath(settings), privateFolder + "/" + name);
}

TEST_F(UrlHandoffTest, EachSettingsFolderHasASocketOfItsOwn)
{
    EnvironmentVariables kept({UrlHandoff::kSocketVariable, "XDG_RUNTIME_DIR"});
    unsetenv(UrlHandoff::kSocketVariable);
    const std::string runtime = _folder + "/runtime";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string first = _folder + "/first/reef2d";
    const std::string second = _folder + "/second/reef2d";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    const std::string alias = _folder + "/alias";
    ASSERT_EQ(symlink((_folder + "/first").c_str(), alias.c_str()), 0);

    const std::string firstPath = UrlHandoff::socketPath(first + "/");
    ASSERT_FALSE(firstPath.empty());
    EXPECT_NE(UrlHandoff::socketPath(second + "/"), firstPath);
    // One folder, however it is named, has one socket (as it has one lock).
    for (const std::string& sameFolder : {first, first + "/", first + "//", alias + "/reef2d/", first + "/./"}) {
        SCOPED_TRACE(sameFolder);
        EXPECT_EQ(UrlHandoff::socketPath(sameFolder), firstPath);
    }

    // A client of each folder listens at its own socket, and a URL sent for a folder reaches only
    // that folder's client.
    UrlHandoff firstClient;
    UrlHandoff secondClient;
    ASSERT_TRUE(firstClient.listen(UrlHandoff::socketPath(first + "/")));
    ASSERT_TRUE(secondClient.listen(UrlHandoff::socketPath(second + "/")));
    ASSERT_TRUE(UrlHandoff::send(UrlHandoff::socketPath(alias + "/reef2d/"), "reedPay://first"));
    ASSERT_TRUE(UrlHandoff::send(UrlHandoff::socketPath(second + "/"), "reedPay://second"));
    EXPECT_EQ(firstClient.poll(), (std::vector<std::string>{"reedPay://first"}));
    EXPECT_EQ(secondClient.poll(), (std::vector<std::string>{"reedPay://second"}));
}

}  // namespace
