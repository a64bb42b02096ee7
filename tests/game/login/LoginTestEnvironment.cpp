// The login screens start the login music: the tests give OpenAL Soft its silent "null" driver (no
// sound card is needed) and end the audio engine before the process exits, so that no mixer thread
// is still running when the leak checker stops the world.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/SimpleAudioEngine.h"

namespace {

class LoginTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ::setenv("ALSOFT_DRIVERS", "null", 1); }
    void TearDown() override { audio::SimpleAudioEngine::end(); }
};

::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new LoginTestEnvironment);

}  // namespace
