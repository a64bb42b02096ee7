/*
 * Gives the file tests a private temporary root, with helpers to write, read, remove and inspect
 * files and to run shell commands. A global test environment creates the root before any test
 * runs, by calling tempRoot. tempRoot's one-time initializer points the XDG and resource variables
 * into the root. The environment removes the whole tree after the last test. fixturesDir builds
 * its fixtures once per process by running a Python script into the root.
 */
#include "FilesTestSupport.h"

#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace reef::test {

namespace {

// Callback for nftw: remove deletes a file or an empty folder, and a nonzero return stops the
// walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

// Sets the variables before any test (and so before any singleton) runs; each ctest entry is a
// process of its own, so every test gets a clean root.
class TempRootEnvironment : public ::testing::Environment {
public:
    void SetUp() override { tempRoot(); }
    void TearDown() override { removeTree(tempRoot()); }
};

// Registered during static initialization, so gtest owns the environment and runs its SetUp before
// the first test; the pointer is kept only to make the call.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TempRootEnvironment);

}  // namespace

const std::string& tempRoot()
{
    static const std::string root = [] {
        char pattern[] = "/tmp/reef-files-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) {
            abort();
        }
        std::string dir = std::string(made) + "/";
        setenv("XDG_DATA_HOME", (dir + "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (dir + "cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
        setenv("REEF_RESOURCE_DIR", (dir + "res").c_str(), 1);
        mkdir((dir + "res").c_str(), 0755);
        return dir;
    }();
    return root;
}

std::string resourceDir()
{
    return tempRoot() + "res/";
}

const std::string& fixturesDir()
{
    static const std::string dir = [] {
        const std::string folder = tempRoot() + "fixtures/";
        mkdir(folder.c_str(), 0755);
        const std::string script = std::string(REEF_TEST_DATA_DIR) + "/files/make_fixtures.py";
        if (!run("/usr/bin/python3 '" + script + "' '" + folder + "'")) {
            ADD_FAILURE() << "fixture script failed";
        }
        return folder;
    }();
    return dir;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    const size_t slash = path.rfind('/');
    // slash > 0 skips a path like "/x", whose folder is the root.
    if (slash != std::string::npos && slash > 0) {
        run("mkdir -p '" + path.substr(0, slash) + "'");
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void removeTree(const std::string& path)
{
    // FTW_DEPTH visits a folder's entries before the folder itself, so the folder is empty when it
    // is removed; FTW_PHYS removes links instead of following them.
    nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool run(const std::string& commandLine)
{
    const int status = system(commandLine.c_str());
    // -1 means the shell could not be started, and a command killed by a signal has not exited, so
    // both count as failure.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int fileMode(const std::string& path)
{
    struct stat st;
    // 07777 keeps the permission, setuid, setgid and sticky bits, so a regular file of mode
    // 0100644 gives 0644.
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

}  // namespace reef::test
