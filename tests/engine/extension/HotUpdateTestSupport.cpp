/*
 * Provides the shared hot-update test helpers around one temporary folder per test run. The first
 * writableRoot call creates a folder under /tmp with mkdtemp and exports it as XDG_DATA_HOME
 * before asking the file utilities for their writable path. A gtest global environment, registered
 * during static initialisation, deletes that folder after all tests. freshFolder empties named
 * subfolders below the root, makeZip builds an archive through a temporary file and returns its
 * bytes, and pumpUntil drives a scheduler in simulated 60 Hz frames until a predicate holds.
 */
#include "HotUpdateTestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <openssl/evp.h>

#include "base/Scheduler.h"
#include "platform/FileUtils.h"

namespace hotupdate_test {

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr auto kPumpPause = std::chrono::milliseconds(2);

// A function-local static, so it exists before any static initialiser uses it; empty means not yet
// created or mkdtemp failed, and in that case writableRoot tries again on its next call.
std::string& runFolder()
{
    static std::string folder;
    return folder;
}

// Points the writable folder at a temporary folder for the whole run and removes it at the end.
class WritableFolderEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (!runFolder().empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(runFolder(), ignored);
        }
    }
};

// Initialising a namespace-scope constant with an immediately called lambda registers the
// environment before main runs the tests; gtest takes ownership of the new'd environment.
const bool kEnvironmentAdded = [] {
    ::testing::AddGlobalTestEnvironment(new WritableFolderEnvironment());
    return true;
}();

}  // namespace

std::string writableRoot()
{
    if (runFolder().empty()) {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather
        // than a pointer to a literal.
        char pattern[] = "/tmp/reef_hotupdate_XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            runFolder() = pattern;
            // The final 1 overwrites any XDG_DATA_HOME inherited from the shell, so every run uses
            // its own folder.
            setenv("XDG_DATA_HOME", pattern, 1);
        }
    }
    return reef::FileUtils::getInstance()->getWritablePath();
}

std::string freshFolder(const std::string& name)
{
    std::string folder = writableRoot() + name + "/";
    std::error_code ignored;
    // The error_code overload turns a missing folder into a no-op, while create_directories still
    // throws if the folder cannot be made.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}

void writeFile(const std::string& path, const std::string& contents)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool fileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

std::string md5Hex(const std::string& contents)
{
    // EVP_MAX_MD_SIZE bounds any digest; MD5 fills 16 bytes, which become 32 lowercase hex
    // characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(contents.data(), contents.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    // Two hex digits plus the terminating NUL that snprintf writes.
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    char pattern[] = "/tmp/reef_zip_XXXXXX";
    // mkstemp only reserves a unique name; the descriptor is closed at once because minizip opens
    // the file again by name. An empty string is returned if even that fails.
    const int fd = mkstemp(pattern);
    if (fd < 0) {
        return std::string();
    }
    close(fd);
    zipFile zip = zipOpen(pattern, APPEND_STATUS_CREATE);
    for (const auto& entry : entries) {
        // Zero-initialised, so every entry carries zeroed timestamps and attributes.
        zip_fileinfo info{};
        zipOpenNewFileInZip(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, entry.second.data(), static_cast<unsigned>(entry.second.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    std::string bytes = readFile(pattern);
    std::remove(pattern);
    return bytes;
}

bool pumpUntil(reef::Scheduler* scheduler, const std::function<bool()>& done, int timeoutMs)
{
    // done() is tested before the deadline, so a condition that already holds returns true without
    // any update.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Each pass advances the scheduler by one 1/60 s frame whatever real time has passed; the
        // short sleep lets worker threads make progress between frames.
        scheduler->update(kFrameSeconds);
        std::this_thread::sleep_for(kPumpPause);
    }
    return true;
}

}  // namespace hotupdate_test
