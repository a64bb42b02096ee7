/*
 * Builds the shared particle fixtures once per process. It makes a temporary folder with mkdtemp,
 * fills it by running a Python script, puts it first in the FileUtils search paths and removes it
 * at exit. TestEmitter::create initialises an emitter straight from an in-memory dictionary with
 * no file path. gravityDictionary supplies the base values that each test edits.
 */
#include "ParticleTestSupport.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "platform/FileUtils.h"

namespace reef {
namespace test {

namespace {

void removeFixtures()
{
    if (!particleFixturesDir().empty()) {
        // The error_code overload keeps a failed removal from throwing while the process is
        // exiting.
        std::error_code ignored;
        std::filesystem::remove_all(particleFixturesDir(), ignored);
    }
}

}  // namespace

const std::string& particleFixturesDir()
{
    // The lambda runs once, on the first call, so any failure leaves the folder name empty for the
    // rest of the process.
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "reef-particles-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated
        // copy of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        if (made == nullptr) {
            return std::string();
        }
        const std::string out = std::string(made) + "/";
        const std::string script = std::string(REEF_TEST_DATA_DIR) + "/particles/make_fixtures.py";
        const int status = std::system(("/usr/bin/python3 '" + script + "' '" + out + "'").c_str());
        // std::system returns -1 when no shell could start; otherwise the wait status must show a
        // normal exit with code 0.
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return std::string();
        }
        FileUtils* fileUtils = FileUtils::getInstance();
        std::vector<std::string> paths = fileUtils->getSearchPaths();
        // Prepended so that fixture names resolve before any other search path.
        paths.insert(paths.begin(), out);
        fileUtils->setSearchPaths(paths);
        return out;
    }();
    // Registered after dir is built, so this handler runs at exit before dir is destroyed and can
    // still read it.
    static const bool cleanupRegistered = [] { return atexit(removeFixtures) == 0; }();
    (void)cleanupRegistered;
    return dir;
}

TestEmitter* TestEmitter::create(ValueMap dictionary)
{
    // nothrow new gives null instead of throwing, and deleting null is harmless, so one path
    // handles both a failed allocation and a refused dictionary.
    auto* emitter = new (std::nothrow) TestEmitter();
    if (emitter != nullptr && emitter->initWithDictionary(dictionary, "")) {
        emitter->autorelease();
        return emitter;
    }
    delete emitter;
    return nullptr;
}

ValueMap gravityDictionary()
{
    ValueMap d;
    d["maxParticles"] = Value(10);
    // A duration of -1 means emission never ends, and a finish size of -1 keeps the start size, as
    // the tests check.
    d["duration"] = Value(-1.0f);
    d["particleLifespan"] = Value(2.0f);
    d["emitterType"] = Value(0);
    d["blendFuncSource"] = Value(770);
    d["blendFuncDestination"] = Value(771);
    d["startColorRed"] = Value(1.0f);
    d["startColorGreen"] = Value(1.0f);
    d["startColorBlue"] = Value(1.0f);
    d["startColorAlpha"] = Value(1.0f);
    d["finishColorRed"] = Value(1.0f);
    d["finishColorGreen"] = Value(1.0f);
    d["finishColorBlue"] = Value(1.0f);
    d["finishColorAlpha"] = Value(1.0f);
    d["startParticleSize"] = Value(4.0f);
    d["finishParticleSize"] = Value(-1.0f);
    return d;
}

}  // namespace test
}  // namespace reef
