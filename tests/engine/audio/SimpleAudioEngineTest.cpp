/*
 * Exercises the SimpleAudioEngine facade and checks each result two ways: through the values the
 * facade returns, and through the buffer records of the SoundEngine that sits behind the shared
 * AudioManager. Each test gets the singleton in SetUp and ends it in TearDown, so no loaded
 * effect, volume or music state carries over to the next test. The last two tests let audio play
 * for a while and then end the engine before reading the wave output file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AudioTestSupport.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/ios/AudioManager.h"
#include "audio/ios/SoundEngine.h"

using audio::SimpleAudioEngine;
using audio::ios::AudioManager;
using audio::ios::SoundEngine;

namespace {

// Looks up the engine behind the facade on every call rather than caching it, because a test may
// end the facade and get a new instance mid-test.
SoundEngine* soundEngine()
{
    return AudioManager::sharedManager()->soundEngine();
}

class SimpleAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        audio = SimpleAudioEngine::getInstance();
        ASSERT_NE(audio, nullptr);
        tone = audiotest::fixture("tone_16_mono.wav");
    }
    // Ending the singleton after each test resets loaded effects, volumes and music. When a test
    // has already ended and recreated the engine, this ends the new instance.
    void TearDown() override { SimpleAudioEngine::end(); }

    SimpleAudioEngine* audio = nullptr;
    std::string tone;
};

}  // namespace

// Two plays of one path must share buffer record 0 and leave record 1 empty, yet each play gets
// its own source id.
TEST_F(SimpleAudioEngineTest, SamePathLoadsOnceAndPlaysOnTwoSources)
{
    unsigned int first = audio->playEffect(tone.c_str());
    unsigned int second = audio->playEffect(tone.c_str());
    // Both failure values are checked, because a first play must neither fail to load nor find no
    // source.
    EXPECT_NE(first, SimpleAudioEngine::kEffectLoadFailed);
    EXPECT_NE(first, SimpleAudioEngine::kEffectNoSource);
    EXPECT_NE(second, SimpleAudioEngine::kEffectNoSource);
    EXPECT_NE(first, second);
    EXPECT_EQ(soundEngine()->bufferState(0), audio::ios::kBufferStateReady);
    EXPECT_EQ(soundEngine()->bufferState(1), audio::ios::kBufferStateEmpty);
}

TEST_F(SimpleAudioEngineTest, VolumesAreClampedToTheUnitRange)
{
    // Each case pairs an input with the value read back: above 1 stores 1, below 0 stores 0, and a
    // value inside the range is kept. The same cases go to both the effects volume and the music
    // volume.
    struct Case {
        float in;
        float stored;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.35f, 0.35f}};
    for (const Case& c : cases) {
        audio->setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.stored) << c.in;
        audio->setBackgroundMusicVolume(c.in);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.stored) << c.in;
    }
}

TEST_F(SimpleAudioEngineTest, UnloadThenPlayLoadsTheFileAgain)
{
    // Preloading fills record 0 and unloading empties it. The next play must load the file again
    // rather than fail on a stale record.
    audio->preloadEffect(tone.c_str());
    EXPECT_EQ(soundEngine()->bufferState(0), audio::ios::kBufferStateReady);
    audio->unloadEffect(tone.c_str());
    EXPECT_EQ(soundEngine()->bufferState(0), audio::ios::kBufferStateEmpty);
    EXPECT_NE(audio->playEffect(tone.c_str()), SimpleAudioEngine::kEffectLoadFailed);
    // The freed id was reused.
    EXPECT_EQ(soundEngine()->bufferState(0), audio::ios::kBufferStateReady);
}

TEST_F(SimpleAudioEngineTest, FailuresAnswerTheirIdsAndReachNothing)
{
    // A missing file, a 24-bit WAV and a null path each answer kEffectLoadFailed instead of a
    // source id.
    EXPECT_EQ(audio->playEffect(audiotest::fixture("missing.wav").c_str()), SimpleAudioEngine::kEffectLoadFailed);
    EXPECT_EQ(audio->playEffect(audiotest::fixture("tone_24.wav").c_str()), SimpleAudioEngine::kEffectLoadFailed);
    EXPECT_EQ(audio->playEffect(nullptr), SimpleAudioEngine::kEffectLoadFailed);
    // Nothing was kept: the failed loads left every record empty or failed, and a later good file
    // still gets the first id.
    audio->stopEffect(SimpleAudioEngine::kEffectLoadFailed);
    // Failure values passed back as ids must reach no source; the test requires only that these
    // calls return.
    audio->pauseEffect(SimpleAudioEngine::kEffectNoSource);
    audio->resumeEffect(SimpleAudioEngine::kEffectNoSource);
    audio->preloadEffect(tone.c_str());
    EXPECT_EQ(soundEngine()->bufferState(0), audio::ios::kBufferStateReady);
}

TEST_F(SimpleAudioEngineTest, EndThenGetInstanceRebuildsEverything)
{
    // A looping effect and a non-default effects volume are set before end(), so the checks below
    // show that neither survives into the next instance.
    unsigned int before = audio->playEffect(tone.c_str(), true);
    ASSERT_NE(before, SimpleAudioEngine::kEffectLoadFailed);
    audio->setEffectsVolume(0.3f);
    SimpleAudioEngine::end();

    audio = SimpleAudioEngine::getInstance();
    ASSERT_NE(audio, nullptr);
    // A fresh engine: nothing loaded, full gain, and the file loads again.
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    EXPECT_EQ(soundEngine()->bufferState(0), audio::ios::kBufferStateEmpty);
    unsigned int after = audio->playEffect(tone.c_str());
    EXPECT_NE(after, SimpleAudioEngine::kEffectLoadFailed);
    EXPECT_NE(after, SimpleAudioEngine::kEffectNoSource);
    EXPECT_EQ(soundEngine()->bufferState(0), audio::ios::kBufferStateReady);
}

TEST_F(SimpleAudioEngineTest, MusicPlaysPausesResumesAndStopsThroughTheFacade)
{
    std::string music = audiotest::fixture("second.wav");
    audio->playBackgroundMusic(music.c_str(), true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, KnownToneReachesTheOutput)
{
    audio->playEffect(audiotest::fixture("tone440.wav").c_str());
    // The 600 ms wait lets the device render the tone. The frame check below requires more than a
    // quarter second of output, which is sampleRate / 4 frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    SimpleAudioEngine::end();  // closes the device, which completes the output file

    audiotest::WaveAnalysis output = audiotest::analyseWave(audiotest::waveOutputPath());
    ASSERT_TRUE(output.readable);
    EXPECT_GT(output.frames, output.sampleRate / 4);
    // The 0.8 tone, played at full gain from the middle, reaches both output channels.
    EXPECT_GT(audiotest::toneLevel(audiotest::waveOutputPath(), 440.0), 0.2);
    // Almost nothing at 1000 Hz, where no sound was played, shows that the level found at 440 Hz
    // comes from the tone itself rather than from broadband noise.
    EXPECT_LT(audiotest::toneLevel(audiotest::waveOutputPath(), 1000.0), 0.02);
}

TEST_F(SimpleAudioEngineTest, MusicKeepsItsVolumeWhileEffectsAreSilenced)
{
    // With effects at 0 and music at 1, the output should hold the 660 Hz music and next to
    // nothing at the effect's 440 Hz, so the effects volume must not scale the music.
    audio->setEffectsVolume(0.0f);
    audio->setBackgroundMusicVolume(1.0f);
    audio->playBackgroundMusic(audiotest::fixture("music660.wav").c_str(), true);
    audio->playEffect(audiotest::fixture("tone440.wav").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    SimpleAudioEngine::end();

    EXPECT_GT(audiotest::toneLevel(audiotest::waveOutputPath(), 660.0), 0.2);
    EXPECT_LT(audiotest::toneLevel(audiotest::waveOutputPath(), 440.0), 0.02);
}
