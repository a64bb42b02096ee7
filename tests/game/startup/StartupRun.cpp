/*
 * Prepares one start-up run in the test process and undoes it afterwards. The director reads a
 * clock the test owns, HTTP replies arrive through the director's scheduler, and start-up failures
 * are collected instead of ending the process. The writable folder is emptied, and file lookups go
 * to a fresh asset folder. runFrames moves the shared clock one frame interval forward before each
 * drawn frame. runUntil checks its condition before every frame and sleeps briefly so replies from
 * outside can arrive. The destructor restores the globals the constructor and start() changed.
 */
#include "StartupRun.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "2d/Scene.h"
#include "director/Director.h"
#include "engine/extension/HotUpdateTestSupport.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "support/HeadlessDirector.h"
#include "ui/StartupFailure.h"
#include "ui/UpdateManager.h"

namespace {

// Real time given to outside replies per frame.
constexpr auto kFramePause = std::chrono::milliseconds(2);
constexpr long kMicrosecondsPerSecond = 1000000;

// The clock lives at file scope and is never reset, so game time keeps growing across runs in one
// process.
std::shared_ptr<reef::Director::TimeOfDay> s_now = std::make_shared<reef::Director::TimeOfDay>();

}  // namespace

StartupRun::StartupRun()
{
    reef::Director* director = reef::test::headlessDirector();
    director->setClock([](reef::Director::TimeOfDay* out) {
        *out = *s_now;
        // The clock always reports success and hands back the test's current time.
        return true;
    });
    reef::network::HttpClient::getInstance()->setScheduler(director->getScheduler());
    StartupFailure::reset();
    // The handler captures this; the destructor clears it before the run is gone.
    StartupFailure::setHandler([this](const std::string& reason) { _failures.push_back(reason); });
    // An empty writable folder: no manifest of an earlier update is found there.
    reef::FileUtils* files = reef::FileUtils::getInstance();
    std::error_code ignored;
    // Errors go to ignored, so a missing folder yields no entries rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator(hotupdate_test::writableRoot(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    _assets = hotupdate_test::freshFolder("assets");
    // Saved so the destructor can restore the search paths that were in place before.
    _savedSearchPaths = files->getSearchPaths();
    files->setSearchPaths({_assets});
}

StartupRun::~StartupRun()
{
    // Replies still on their way are dropped with the client.
    reef::network::HttpClient::destroyInstance();
    reef::FileUtils* files = reef::FileUtils::getInstance();
    files->setSearchPaths(_savedSearchPaths);
    StartupFailure::setHandler(nullptr);
    StartupFailure::reset();
    reef::Director::getInstance()->setClock(nullptr);
    // Removed so that a later run which never calls start() or pointAtClosedPort() does not reach
    // this run's host.
    unsetenv(UpdateManager::kDownloadHostVariable);
}

bool StartupRun::start()
{
    if (!_host.start()) {
        return false;
    }
    // The last argument 1 overwrites any value left by an earlier call.
    setenv(UpdateManager::kDownloadHostVariable, _host.url("").c_str(), 1);
    return true;
}

void StartupRun::pointAtClosedPort()
{
    // Port 1 on loopback: nothing listens there, and a connection is refused at once.
    setenv(UpdateManager::kDownloadHostVariable, "http://127.0.0.1:1", 1);
}

void StartupRun::addAsset(const std::string& relativePath, const std::string& contents)
{
    hotupdate_test::writeFile(_assets + relativePath, contents);
}

std::string StartupRun::sceneName()
{
    reef::Scene* scene = reef::Director::getInstance()->getRunningScene();
    return scene != nullptr ? scene->getName() : std::string();
}

void StartupRun::runFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        // Carries whole seconds over: 990000 + 33333 = 1023333 adds 1 second and leaves 23333
        // microseconds.
        long micro = s_now->microseconds + kFrameMicroseconds;
        s_now->seconds += micro / kMicrosecondsPerSecond;
        s_now->microseconds = static_cast<int32_t>(micro % kMicrosecondsPerSecond);
        reef::test::drawFrame();
    }
}

bool StartupRun::runUntil(reef::Scene* first, const std::function<bool()>& done, int maxFrames)
{
    reef::test::drawFrame(first);
    return runUntil(done, maxFrames);
}

bool StartupRun::runUntil(const std::function<bool()>& done, int maxFrames)
{
    // The condition is checked before each frame and once more after the last one, so with
    // maxFrames 0 it is only checked once.
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) {
            return true;
        }
        runFrames(1);
        // Game time comes from the clock, but replies from outside need real time to arrive.
        std::this_thread::sleep_for(kFramePause);
    }
    return done();
}

// fontconfig keeps its configuration for the life of the process (the system-font labels load it).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
