#include <gtest/gtest.h>

#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AudioTestSupport.h"
#include "audio/ios/AudioManager.h"
#include "audio/ios/AudioNotices.h"
#include "audio/ios/LongAudioSource.h"
#include "audio/ios/SoundEngine.h"
#include "audio/linux/AudioPlayer.h"
#include "audio/linux/AudioSession.h"
#include "audio/linux/NotificationCenter.h"

using namespace audio::ios;
using audio::standin::AudioSession;

namespace {

// Waits for playback that runs in real time; false when the condition did not come within the bound.
template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds bound = std::chrono::milliseconds(3000))
{
    auto deadline = std::chrono::steady_clock::now() + bound;
    // The condition is tested before the deadline, so one that already holds returns true at once
    // without sleeping. Polling every 10 ms gives about 300 checks within the default 3000 ms
    // bound.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The fixture's two pointers are not owned by the test; the manager keeps the music channel and
// ends it with itself.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = AudioManager::sharedManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->soundEngine()->functioning());
        music = manager->backgroundMusic();
    }
    // Ending in TearDown keeps the session and context state of one test from reaching the next
    // when several run in one process.
    void TearDown() override { AudioManager::end(); }

    AudioManager* manager = nullptr;
    LongAudioSource* music = nullptr;
};

}  // namespace

TEST_F(AudioManagerTest, BackgroundMusicPlaysPausesResumesAndStops)
{
    manager->playBackgroundMusic(audiotest::fixture("second.wav"), true);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    // A looping request shows up on the player as a loop count of -1.
    EXPECT_EQ(music->audioSourcePlayer()->numberOfLoops(), -1);

    manager->pauseBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_TRUE(music->paused());
    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    manager->stopBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // Stop is not a pause, so resume has nothing to continue; rewind restarts the loaded file
    // instead.
    manager->resumeBackgroundMusic();  // nothing after stop
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->rewindBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, LoopingMusicKeepsPlayingWhereOnePassEnds)
{
    // short_music lasts 0.1 s.
    manager->playBackgroundMusic(audiotest::fixture("short_music.wav"), false);
    // The one-pass play ends before the listener is set, so it must not add to the count below.
    EXPECT_TRUE(waitFor([&] { return !manager->isBackgroundMusicPlaying(); }));

    int finished = 0;
    manager->setBackgroundMusicCompletionListener(this, [&finished] { ++finished; });
    manager->playBackgroundMusic(audiotest::fixture("short_music.wav"), true);
    // At 0.1 s per pass, 350 ms covers at least three passes, so a still-playing channel and a
    // zero count show the loop restarting rather than completing.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(finished, 0);

    // Back to one pass while playing: it ends and tells the listener.
    music->setNumberOfLoops(0);
    EXPECT_TRUE(waitFor([&] { return !manager->isBackgroundMusicPlaying(); }));
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioManagerTest, PlayingTheLoadedFileAgainStartsItFromTheBeginning)
{
    manager->playBackgroundMusic(audiotest::fixture("second.wav"), true);
    audio::standin::AudioPlayer* player = music->audioSourcePlayer();
    player->setCurrentTime(0.6);
    EXPECT_GT(player->currentTime(), 0.5);
    // The same file again reuses the player, as the pointer check shows, and seeks it back near
    // the start: 0.6 s drops below 0.3 s.
    manager->playBackgroundMusic(audiotest::fixture("second.wav"), true);
    EXPECT_EQ(music->audioSourcePlayer(), player);
    EXPECT_LT(player->currentTime(), 0.3);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, MusicVolumeIsItsOwnAndMuteSilencesBoth)
{
    manager->playBackgroundMusic(audiotest::fixture("second.wav"), true);
    music->setVolume(0.4f);
    // The music volume and the engine's master gain are separate: setting one leaves the other as
    // it was.
    manager->soundEngine()->setMasterGain(0.1f);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.4f);
    EXPECT_FLOAT_EQ(manager->soundEngine()->masterGain(), 0.1f);

    manager->setMute(true);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.0f);
    // Seeded with -1 so the check proves that the listener gain was actually read back as 0.
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    // A volume set while muted waits for the unmute.
    music->setVolume(0.5f);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.0f);
    // Paused music does not come back while muted.
    manager->pauseBackgroundMusic();
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    // Unmuting restores the remembered 0.5 and the unchanged master gain of 0.1; the music still
    // needs an explicit resume.
    manager->setMute(false);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.5f);
    EXPECT_FLOAT_EQ(manager->soundEngine()->masterGain(), 0.1f);
    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, DisablingSilencesMusicAndEffectsUntilEnabled)
{
    SoundEngine* engine = manager->soundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, audiotest::fixture("tone_16_mono.wav")));
    manager->playBackgroundMusic(audiotest::fixture("second.wav"), true);
    manager->setEnabled(false);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // Disabled, the effect engine refuses requests outright instead of failing for lack of a
    // source.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundEngineRequestRefused);
    manager->playBackgroundMusic(audiotest::fixture("second.wav"), true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->setEnabled(true);
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundEngineRequestRefused);
    manager->playBackgroundMusic(audiotest::fixture("second.wav"), true);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, InterruptionPausesAndItsEndResumes)
{
    SoundEngine* engine = manager->soundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, audiotest::fixture("tone_16_mono.wav")));
    manager->playBackgroundMusic(audiotest::fixture("second.wav"), true);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    AudioSession* session = AudioSession::sharedInstance();

    // An end with no interruption changes nothing.
    session->raiseInterruptionEnd();
    manager->endInterruption();
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    session->raiseInterruptionBegin();
    EXPECT_TRUE(manager->interrupted());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // During the interruption the manager clears the current OpenAL context and marks the session
    // inactive.
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(manager->audioSessionActive());

    session->raiseInterruptionEnd();
    EXPECT_FALSE(manager->interrupted());
    EXPECT_TRUE(manager->audioSessionActive());
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    // Effects work again after the end, so the engine's context is current once more.
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundEngineNoSource);
}

TEST_F(AudioManagerTest, EffectFailingForLostContextRestoresItAtOnce)
{
    SoundEngine* engine = manager->soundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, audiotest::fixture("tone_16_mono.wav")));
    AudioSession::sharedInstance()->raiseInterruptionBegin();
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    // The failed start posts the bad-context notice; the manager resumes and the next play works.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundEngineNoSource);
    EXPECT_FALSE(manager->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundEngineNoSource);
    AudioSession::sharedInstance()->raiseInterruptionEnd();
}

TEST_F(AudioManagerTest, ResumingNeverWaitsForTheSessionOnTheCallingThread)
{
    SoundEngine* engine = manager->soundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, audiotest::fixture("tone_16_mono.wav")));
    AudioSession* session = AudioSession::sharedInstance();
    session->raiseInterruptionBegin();
    // The session refuses the first three activations, as it does while another app holds audio.
    session->failNextActivations(3);
    session->raiseInterruptionEnd();
    // Back on this thread at once: effects work although the session is not active yet.
    EXPECT_FALSE(manager->audioSessionActive());
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundEngineNoSource);
    // The retries in the background activate it later.
    EXPECT_TRUE(waitFor([&] { return manager->audioSessionActive(); }));
    EXPECT_TRUE(session->isActive());
}

TEST_F(AudioManagerTest, EndingDuringActivationRetriesStopsThem)
{
    AudioSession* session = AudioSession::sharedInstance();
    session->raiseInterruptionBegin();
    session->failNextActivations(100);
    session->raiseInterruptionEnd();
    // With 100 refusals queued, this call must return without waiting out the retries.
    AudioManager::end();  // joins the retry thread without waiting out its retries
    manager = AudioManager::sharedManager();
    EXPECT_NE(manager, nullptr);
    session->failNextActivations(0);
}

TEST_F(AudioManagerTest, ModesChooseCategoryAndWhetherMusicPlays)
{
    struct Case {
        int mode;
        const char* category;
        bool music;
    } cases[] = {
        {kAudioManagerFxOnly, audio::standin::kAudioSessionCategoryAmbient, false},
        {kAudioManagerFxPlusMusic, audio::standin::kAudioSessionCategorySoloAmbient, true},
        // No other app plays on this platform, so mode 2 allows music.
        {kAudioManagerFxPlusMusicIfNoOtherAudio, audio::standin::kAudioSessionCategorySoloAmbient, true},
        {kAudioManagerMediaPlayback, audio::standin::kAudioSessionCategoryPlayback, true},
        {kAudioManagerPlayAndRecord, audio::standin::kAudioSessionCategoryPlayAndRecord, true},
        {42, audio::standin::kAudioSessionCategorySoloAmbient, true},
    };
    for (const Case& c : cases) {
        manager->setMode(c.mode);
        // Streaming the mode identifies the failing case; 42 checks that an unknown mode falls
        // back to solo ambient with music.
        EXPECT_EQ(manager->audioSessionCategory(), c.category) << c.mode;
        EXPECT_EQ(AudioSession::sharedInstance()->category(), c.category) << c.mode;
        EXPECT_EQ(manager->willPlayBackgroundMusic(), c.music) << c.mode;
    }
    // Effects only: the music loads but does not start.
    manager->setMode(kAudioManagerFxOnly);
    manager->playBackgroundMusic(audiotest::fixture("second.wav"), true);
    // In effects-only mode the channel reaches state 1 with the file loaded, but the music does
    // not start.
    EXPECT_EQ(music->state(), 1);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, ResignWithPauseBehaviourContinuesOnReturn)
{
    // Without a resign behaviour, leaving and coming back changes nothing.
    manager->playBackgroundMusic(audiotest::fixture("second.wav"), true);
    // With no resign behaviour set, resigning leaves the music playing.
    manager->applicationWillResignActive();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    manager->applicationDidBecomeActive();

    manager->setResignBehavior(kAudioManagerResignPauseAndResume, false);
    manager->applicationWillResignActive();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // The pause is marked as system-made, so becoming active can resume it and then clear the
    // mark.
    EXPECT_TRUE(music->systemPaused());
    manager->applicationDidBecomeActive();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(music->systemPaused());
}

TEST_F(AudioManagerTest, UnplayableMusicFileLeavesTheChannelSilent)
{
    manager->playBackgroundMusic(audiotest::fixture("garbage.wav"), true);
    EXPECT_EQ(music->state(), 1);
    // An unreadable file leaves the channel without a player, in state 1.
    EXPECT_EQ(music->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // These calls make no expectations; the test passes if each runs with no player behind the
    // channel.
    manager->pauseBackgroundMusic();
    manager->resumeBackgroundMusic();
    manager->rewindBackgroundMusic();
    manager->stopBackgroundMusic();
}

TEST(AudioManagerStart, AsynchronousStartEndsInitialised)
{
    // The state is process-wide and end() does not reset it, as the last check shows, so the test
    // runs only in a process that has not yet started a manager.
    if (AudioManager::sharedManagerState() != kAudioManagerStateUninitialised) {
        GTEST_SKIP() << "a manager was started earlier in this process";
    }
    std::atomic<int> notices{0};
    int observer = 0;
    audio::standin::NotificationCenter::defaultCenter()->addObserver(
        &observer, kAudioNoticeAudioManagerInitialised, [&notices] { ++notices; });
    AudioManager::initAsynchronously(kAudioManagerFxOnly);
    // Initialisation runs off this thread, so the test polls the shared state until it reads
    // initialised.
    EXPECT_TRUE(waitFor([] { return AudioManager::sharedManagerState() == kAudioManagerStateInitialised; }));
    // A second request while one has run does nothing.
    AudioManager::initAsynchronously(kAudioManagerFxPlusMusic);
    AudioManager* manager = AudioManager::sharedManager();
    ASSERT_NE(manager, nullptr);
    // The second request is ignored: the mode stays effects-only and the initialised notice
    // arrives only once.
    EXPECT_EQ(manager->mode(), kAudioManagerFxOnly);
    EXPECT_EQ(notices, 1);
    audio::standin::NotificationCenter::defaultCenter()->removeObserver(&observer);
    AudioManager::end();
    EXPECT_EQ(AudioManager::sharedManagerState(), kAudioManagerStateInitialised);
}
