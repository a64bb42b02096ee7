// The settings tests' fresh install (no store file, both switches off, the engine at full volume) and
// the second process that reads back, in the same temporary home, what the first one stored.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "audio/SimpleAudioEngine.h"
#include "game/SoundSettings.h"
#include "platform/UserDefault.h"
#include "platform/linux/LinuxPaths.h"
#include "support/TemporaryHome.h"

extern char** environ;

namespace settings_test {

inline void freshInstall()
{
    reef::UserDefault::destroyInstance();
    std::error_code ignored;
    std::filesystem::remove(reef::LinuxPaths::configDirectory() + reef::UserDefault::kStoreFileName, ignored);
    ShakeScreenEnabled = false;
    GameEffectEnabled = false;
    audio::SimpleAudioEngine::getInstance()->setBackgroundMusicVolume(1.0f);
    audio::SimpleAudioEngine::getInstance()->setEffectsVolume(1.0f);
}

// Runs this test program again in the same home, with `childSwitch` set and only the tests `filter`
// names; its exit status, or -1 when it could not run or did not exit.
inline int runReadBackChild(const char* childSwitch, const std::string& filter)
{
    setenv(childSwitch, "1", 1);
    setenv(reef::test::kKeepHomeVariable, "1", 1);
    const std::string option = "--gtest_filter=" + filter;
    char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(option.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ);
    unsetenv(childSwitch);
    unsetenv(reef::test::kKeepHomeVariable);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace settings_test
