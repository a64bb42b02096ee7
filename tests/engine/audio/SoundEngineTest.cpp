/*
 * Drives SoundEngine directly. Each test creates an engine, loads the 16-bit mono tone into buffer
 * record kTone, and at the end drains the autorelease pool before releasing the engine. The tests
 * cover how sources are handed out within a group: rotation in interruptible groups, refusal in
 * non-interruptible ones, and skipping a source held by a SoundSource handle. They also cover how
 * group definitions split the fixed pool of kSoundEngineMaxSources sources, how the buffer table
 * grows, and the two failure values: kSoundEngineRequestRefused for invalid requests and
 * kSoundEngineNoSource when a valid group has no free source. Source states are read straight from
 * OpenAL to confirm what the engine did.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/ios/SoundEngine.h"
#include "audio/ios/SoundSource.h"
#include "base/AutoreleasePool.h"

using namespace audio::ios;

namespace {

// Buffer record that SetUp loads the tone into and that play() uses.
constexpr int kTone = 0;

// Asks OpenAL itself for the state, so the tests do not rely on the engine's own report.
ALint sourceState(ALuint source)
{
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = SoundEngine::create();
        ASSERT_NE(engine, nullptr);
        ASSERT_TRUE(engine->functioning());
        // A working device must give the whole pool; the rotation test implies 32 sources, since
        // its 33rd play wraps around.
        ASSERT_EQ(engine->sourceTotal(), kSoundEngineMaxSources);
        ASSERT_TRUE(engine->loadBuffer(kTone, audiotest::fixture("tone_16_mono.wav")));
    }
    void TearDown() override
    {
        // Draining the pool first releases autoreleased objects, such as handles from
        // soundSourceForSound, while their engine still exists.
        reef::PoolManager::getInstance()->getCurrentPool()->clear();
        engine->release();
    }
    // Plays kTone with fixed parameters, looping by default so that a source is still busy when
    // the test inspects it.
    ALuint play(bool loop = true, int group = 0) { return engine->playSound(kTone, group, 1.0f, 0.0f, 1.0f, loop); }

    SoundEngine* engine = nullptr;
};

}  // namespace

// In group 0 the n-th play gets the n-th source of the pool, and once the pool is used up the
// plays start again from source 0.
TEST_F(SoundEngineTest, InterruptibleGroupHandsSourcesOutInRotation)
{
    std::vector<ALuint> names;
    for (int i = 0; i < kSoundEngineMaxSources; ++i) {
        names.push_back(play());
        EXPECT_EQ(names.back(), engine->sourceInfo(i).sourceId);
    }
    // The 33rd play takes the first source again and cuts its sound off, though it still plays.
    EXPECT_EQ(sourceState(names[0]), AL_PLAYING);
    EXPECT_EQ(play(), names[0]);
    EXPECT_EQ(play(), names[1]);
}

TEST_F(SoundEngineTest, NonInterruptibleGroupFailsWhenEverySourcePlays)
{
    // A non-interruptible group never cuts a playing sound off. The first 32 plays get distinct
    // sources, and the 33rd answers kSoundEngineNoSource instead of reusing one.
    engine->setSourceGroupNonInterruptible(0, true);
    std::set<ALuint> names;
    for (int i = 0; i < kSoundEngineMaxSources; ++i) {
        names.insert(play());
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kSoundEngineMaxSources));
    EXPECT_EQ(play(), kSoundEngineNoSource);
    // A stopped source is free again.
    ALuint freed = engine->sourceInfo(7).sourceId;
    engine->stopSound(freed);
    EXPECT_EQ(play(), freed);
}

TEST_F(SoundEngineTest, SourceHeldByAHandleIsSkippedUntilReleased)
{
    // The handle binds a source of group 0 to kTone. Retaining it and then draining the pool
    // leaves the test's reference as the only one.
    SoundSource* handle = engine->soundSourceForSound(kTone, 0);
    ASSERT_NE(handle, nullptr);
    handle->retain();
    reef::PoolManager::getInstance()->getCurrentPool()->clear();
    const ALuint held = handle->sourceId();
    EXPECT_EQ(handle->soundId(), kTone);
    // Each status entry holds the source index shifted left by one; bit 0 is set while a handle
    // holds that source.
    EXPECT_EQ(engine->sourceGroup(0).sourceStatuses[0] & 1, 1);

    // Sixty-four plays go around the pool twice, and none of them may land on the held source.
    for (int i = 0; i < 2 * kSoundEngineMaxSources; ++i) {
        EXPECT_NE(play(), held);
    }
    handle->release();
    // Releasing the last reference clears the held bit, and the following round of 32 plays
    // reaches that source again.
    EXPECT_EQ(engine->sourceGroup(0).sourceStatuses[0] & 1, 0);
    std::set<ALuint> names;
    for (int i = 0; i < kSoundEngineMaxSources; ++i) {
        names.insert(play());
    }
    EXPECT_EQ(names.count(held), 1u);
}

TEST_F(SoundEngineTest, RefusedRequestsAndMissingSourcesAnswerTheirFailureValues)
{
    // Puts every source in group 0 and none in group 1. The last case therefore tests a valid
    // group that has no sources, which answers kSoundEngineNoSource rather than a refusal.
    int groups[] = {kSoundEngineMaxSources, 0};
    engine->defineSourceGroups(groups, 2);
    struct Case {
        const char* what;
        int soundId;
        int group;
        ALuint expected;
    } cases[] = {
        {"negative sound id", -1, 0, kSoundEngineRequestRefused},
        {"sound id never loaded", 5, 0, kSoundEngineRequestRefused},
        {"sound id past the table", 1000, 0, kSoundEngineRequestRefused},
        {"group past the end", kTone, 2, kSoundEngineRequestRefused},
        {"negative group", kTone, -1, kSoundEngineRequestRefused},
        {"group without sources", kTone, 1, kSoundEngineNoSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine->playSound(c.soundId, c.group, 1.0f, 0.0f, 1.0f, false), c.expected);
    }

    // A disabled engine refuses every play, and re-enabling it restores plays without reloading
    // anything.
    engine->setEnabled(false);
    EXPECT_EQ(play(), kSoundEngineRequestRefused);
    engine->setEnabled(true);
    EXPECT_NE(play(), kSoundEngineRequestRefused);
}

TEST_F(SoundEngineTest, SetSourceGroupEnabledTrueClosesTheGroup)
{
    ALuint playing = play();
    ASSERT_EQ(sourceState(playing), AL_PLAYING);
    // True closes: the group's sources stop and plays are refused until it is called with false.
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_EQ(sourceState(playing), AL_STOPPED);
    EXPECT_EQ(play(), kSoundEngineRequestRefused);
    EXPECT_EQ(play(), kSoundEngineRequestRefused);
    engine->setSourceGroupEnabled(0, false);
    EXPECT_FALSE(engine->sourceGroupEnabled(0));
    EXPECT_NE(play(), kSoundEngineRequestRefused);
    // Out of range: ignored.
    engine->setSourceGroupEnabled(3, true);
    // Asking about a group out of range answers false.
    EXPECT_FALSE(engine->sourceGroupEnabled(3));
}

TEST_F(SoundEngineTest, SourceGroupsTakeThePoolInOrderAndNeverPastIt)
{
    // Groups take consecutive sources from the pool in order. Group 0 gets 4; "six" is not a
    // number, so group 1 gets 0; group 2 asks for 30 but only 32 − 4 = 28 remain.
    reef::ValueVector definitions{reef::Value(4), reef::Value("six"), reef::Value(30)};
    engine->defineSourceGroups(definitions);
    ASSERT_EQ(engine->sourceGroupTotal(), 3);
    EXPECT_EQ(engine->sourceGroup(0).totalSources, 4);
    EXPECT_EQ(engine->sourceGroup(1).totalSources, 0);  // not a number: 0
    // 30 asked, 28 left in the pool.
    EXPECT_EQ(engine->sourceGroup(2).totalSources, 28);
    // Group 2 starts where group 0 ended, at source 4, and its 28 entries run to source 4 + 27 =
    // 31. Each entry is stored shifted as in the held-bit test.
    EXPECT_EQ(engine->sourceGroup(2).sourceStatuses.front(), 4 << 1);
    EXPECT_EQ(engine->sourceGroup(2).sourceStatuses.back(), 31 << 1);
    // The first play in group 2 takes its first source, pool index 4.
    EXPECT_EQ(play(true, 2), engine->sourceInfo(4).sourceId);
    for (int i = 0; i < 4; ++i) {
        play(true, 0);
    }
    // Group 0 owns only sources 0 to 3. After four plays have used them, the fifth rotates back to
    // source 0 and never reaches into group 2.
    EXPECT_EQ(play(true, 0), engine->sourceInfo(0).sourceId);
}

TEST_F(SoundEngineTest, BufferTableGrowsBySixteensToFitTheId)
{
    std::string file = audiotest::fixture("tone_8_mono.wav");
    // The table starts at 64 records and grows in steps of 16 until the id fits. Id 64 gives 80;
    // id 100 needs 80 → 96 → 112.
    EXPECT_EQ(engine->bufferTotal(), 64);
    EXPECT_TRUE(engine->loadBuffer(64, file));
    EXPECT_EQ(engine->bufferTotal(), 80);
    EXPECT_TRUE(engine->loadBuffer(100, file));
    EXPECT_EQ(engine->bufferTotal(), 112);
    EXPECT_TRUE(engine->validateBufferId(100));
    EXPECT_NE(engine->playSound(100, 0, 1.0f, 0.0f, 1.0f, false), kSoundEngineRequestRefused);

    SoundEngine* second = nullptr;
    engine->release();
    engine = nullptr;
    second = SoundEngine::create();
    ASSERT_NE(second, nullptr);
    // A fresh engine starts at 64 again, so id 80 grows it through 80, which is still too small,
    // to 96.
    EXPECT_TRUE(second->loadBuffer(80, file));
    EXPECT_EQ(second->bufferTotal(), 96);
    engine = second;
}

TEST_F(SoundEngineTest, ReloadingAPlayingSoundStopsAndDetachesItsSources)
{
    ALuint source = play();
    ASSERT_EQ(sourceState(source), AL_PLAYING);
    EXPECT_NEAR(engine->bufferDurationInSeconds(kTone), 0.2f, 1e-6);

    // Reloading a record that a source is playing stops that source and detaches it. Source 0 was
    // the one play() used, so its attached buffer becomes 0.
    ASSERT_TRUE(engine->loadBuffer(kTone, audiotest::fixture("second.wav")));
    EXPECT_NE(sourceState(source), AL_PLAYING);
    EXPECT_EQ(engine->sourceInfo(0).attachedBufferId, 0u);
    EXPECT_NEAR(engine->bufferDurationInSeconds(kTone), 1.0f, 1e-6);
    // 88200 bytes at 44100 Hz lasting 1.0 s means 2 bytes per frame.
    EXPECT_EQ(engine->bufferSizeInBytes(kTone), 88200);
    EXPECT_EQ(engine->bufferFrequencyInHertz(kTone), 44100);
}

TEST_F(SoundEngineTest, FailedLoadsMarkTheRecordAndUnloadEmptiesIt)
{
    EXPECT_FALSE(engine->loadBuffer(3, audiotest::fixture("tone_24.wav")));
    EXPECT_EQ(engine->bufferState(3), kBufferStateFailed);
    EXPECT_EQ(engine->playSound(3, 0, 1.0f, 0.0f, 1.0f, false), kSoundEngineRequestRefused);
    EXPECT_FALSE(engine->loadBuffer(-1, audiotest::fixture("tone_8_mono.wav")));
    EXPECT_FALSE(engine->loadBuffer(4, ""));

    EXPECT_TRUE(engine->unloadBuffer(kTone));
    EXPECT_EQ(engine->bufferState(kTone), kBufferStateEmpty);
    EXPECT_EQ(play(), kSoundEngineRequestRefused);
    EXPECT_FALSE(engine->unloadBuffer(500));
}

TEST_F(SoundEngineTest, DurationsFollowFormatSizeAndRate)
{
    std::vector<unsigned char> pcm(88200, 0x80);
    struct Case {
        ALenum format;
        float seconds;
    } cases[] = {
        {AL_FORMAT_MONO8, 2.0f},
        {AL_FORMAT_MONO16, 1.0f},
        {AL_FORMAT_STEREO8, 1.0f},
        {AL_FORMAT_STEREO16, 0.5f},
    };
    for (const Case& c : cases) {
        // The same 88200 bytes are reloaded into record 9 as each format, at 44100 Hz. Bytes per
        // frame are 1, 2, 2 and 4, so the durations are 2.0, 1.0, 1.0 and 0.5 s.
        ASSERT_TRUE(engine->loadBufferFromData(9, pcm.data(), c.format, 88200, 44100));
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(9), c.seconds);
    }
    // Null data of size 0 fails and marks the record failed. The queries on a failed record, or on
    // an in-table record that was never loaded such as 63, answer -1.
    EXPECT_FALSE(engine->loadBufferFromData(9, nullptr, AL_FORMAT_MONO8, 0, 44100));
    EXPECT_EQ(engine->bufferState(9), kBufferStateFailed);
    EXPECT_EQ(engine->bufferDurationInSeconds(9), -1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(9), -1);
    EXPECT_EQ(engine->bufferFrequencyInHertz(63), -1);
}

TEST_F(SoundEngineTest, MasterGainSurvivesMuteAndIsTheListenerGain)
{
    // While muted, the listener gain is 0 but masterGain() still reports the stored value.
    // Unmuting applies whatever was stored last, here 0.25.
    engine->setMasterGain(0.5f);
    engine->setMute(true);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    // Set while muted: kept for later.
    engine->setMasterGain(0.25f);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.25f);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.25f);
    EXPECT_TRUE(engine->getGainWorks());
}

TEST_F(SoundEngineTest, PauseAndResumeActOnTheNamedSource)
{
    ALuint source = play();
    engine->resumeSound(source);  // playing: nothing to resume
    EXPECT_EQ(sourceState(source), AL_PLAYING);
    engine->pauseSound(source);
    EXPECT_EQ(sourceState(source), AL_PAUSED);
    engine->resumeSound(source);
    EXPECT_EQ(sourceState(source), AL_PLAYING);
    engine->pauseAllSounds();
    EXPECT_EQ(sourceState(source), AL_PAUSED);
    engine->resumeAllSounds();
    EXPECT_EQ(sourceState(source), AL_PLAYING);
    engine->stopAllSounds();
    EXPECT_EQ(sourceState(source), AL_STOPPED);
    engine->resumeSound(source);  // stopped does not resume
    EXPECT_EQ(sourceState(source), AL_STOPPED);
    // Failure values reach no source.
    engine->stopSound(kSoundEngineNoSource);
    engine->pauseSound(kSoundEngineRequestRefused);
}

TEST_F(SoundEngineTest, HandleKeepsGainPitchPanAndMute)
{
    SoundSource* handle = engine->soundSourceForSound(kTone, 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_FLOAT_EQ(handle->gain(), 1.0f);
    EXPECT_FLOAT_EQ(handle->pitch(), 1.0f);
    EXPECT_FALSE(handle->looping());
    handle->setPan(-0.5f);
    EXPECT_FLOAT_EQ(handle->pan(), -0.5f);
    handle->setGain(0.6f);
    // The handle's gain survives muting: a gain set while muted is what gain() reports, both
    // during the mute and after unmuting.
    handle->setMute(true);
    EXPECT_FLOAT_EQ(handle->gain(), 0.6f);
    handle->setGain(0.3f);
    handle->setMute(false);
    EXPECT_FLOAT_EQ(handle->gain(), 0.3f);
    EXPECT_NEAR(handle->durationInSeconds(), 0.2f, 1e-6);

    EXPECT_TRUE(handle->play());
    EXPECT_TRUE(handle->isPlaying());
    // Disabling the handle stops its sound and makes play() fail. lastError() stays AL_NO_ERROR,
    // so this refusal is not an OpenAL error.
    handle->setEnabled(false);
    EXPECT_FALSE(handle->isPlaying());
    EXPECT_FALSE(handle->play());
    EXPECT_EQ(handle->lastError(), AL_NO_ERROR);
    // A sound id outside the table is refused.
    EXPECT_FALSE(handle->setSoundId(5000));
    EXPECT_EQ(engine->soundSourceForSound(5000, 0), nullptr);
}

TEST_F(SoundEngineTest, HandleOutlivingItsEngineStaysHarmless)
{
    SoundSource* handle = engine->soundSourceForSound(kTone, 0);
    ASSERT_NE(handle, nullptr);
    handle->retain();
    // The engine goes away while the test still holds the handle. The new engine only gives
    // TearDown something to release; the handle must refuse work and report -1.
    engine->release();
    engine = SoundEngine::create();
    EXPECT_FALSE(handle->setSoundId(kTone));
    EXPECT_EQ(handle->durationInSeconds(), -1.0f);
    handle->release();
}

TEST(SoundEngineWithoutDevice, GoesOnSilentAndEveryCallIsHarmless)
{
    // The wave driver cannot open a folder for its output: no device, as without a sound card.
    std::filesystem::remove(audiotest::waveOutputPath());
    std::filesystem::create_directory(audiotest::waveOutputPath());
    SoundEngine* engine = SoundEngine::create();
    // Removing the folder right after creation lets engines created later open the output file
    // again.
    std::filesystem::remove(audiotest::waveOutputPath());
    ASSERT_NE(engine, nullptr);
    // Without a device the engine still exists but reports no sources. Loads and plays fail, and
    // the calls that follow must simply return.
    EXPECT_FALSE(engine->functioning());
    EXPECT_EQ(engine->sourceTotal(), 0);
    EXPECT_FALSE(engine->loadBuffer(0, audiotest::fixture("tone_16_mono.wav")));
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundEngineRequestRefused);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    engine->setMasterGain(0.5f);
    engine->setMute(true);
    engine->stopAllSounds();
    engine->pauseAllSounds();
    engine->resumeAllSounds();
    engine->setSourceGroupEnabled(0, true);
    engine->release();
}
