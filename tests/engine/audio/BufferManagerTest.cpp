/*
 * Checks how BufferManager maps sound files to buffer ids in a fresh SoundEngine, and how it loads
 * batches off the calling thread. Each fixture test creates an engine and a manager over it, loads
 * fixtures with create set, and releases both afterwards. The tests follow which ids are handed
 * out, which are reused after a release or a failed load, and what the engine reports for each
 * buffer. Path resolution against the REEF_RESOURCE_DIR bundle folder is checked separately.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/ios/AudioNotices.h"
#include "audio/ios/AudioUtilities.h"
#include "audio/ios/BufferLoadRequest.h"
#include "audio/ios/BufferManager.h"
#include "audio/ios/SoundEngine.h"
#include "audio/linux/NotificationCenter.h"

using namespace audio::ios;

namespace {

class BufferManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = SoundEngine::create();
        ASSERT_NE(engine, nullptr);
        manager = BufferManager::create(engine);
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        manager->release();
        engine->release();
    }
    // Passing true lets the lookup take a new id and load the file; false, as in
    // LookupWithoutCreateAllocatesNothing, only reports an existing id or -1.
    int load(const char* name) { return manager->bufferForFile(audiotest::fixture(name), true); }

    SoundEngine* engine = nullptr;
    BufferManager* manager = nullptr;
};

}  // namespace

TEST_F(BufferManagerTest, IdsCountUpAndFreedIdsComeBackLastFirst)
{
    EXPECT_EQ(load("tone_8_mono.wav"), 0);
    EXPECT_EQ(load("tone_8_stereo.wav"), 1);
    EXPECT_EQ(load("tone_16_mono.wav"), 2);
    // Asking again gives the loaded id.
    EXPECT_EQ(load("tone_8_stereo.wav"), 1);

    // Releasing frees id 1, empties the engine's buffer, and the next new file takes that id back.
    manager->releaseBufferForFile(audiotest::fixture("tone_8_stereo.wav"));
    EXPECT_EQ(engine->bufferState(1), kBufferStateEmpty);
    EXPECT_EQ(load("tone_16_stereo.wav"), 1);

    // Freed 0 then 2; the next two loads take 2 then 0, the last freed id first, so nextBufferId
    // stays 3.
    manager->releaseBufferForFile(audiotest::fixture("tone_8_mono.wav"));
    manager->releaseBufferForFile(audiotest::fixture("tone_16_mono.wav"));
    EXPECT_EQ(load("second.wav"), 2);
    // Files with upper-case or no extensions still load and get ids.
    EXPECT_EQ(load("CAPITALS.WAV"), 0);
    EXPECT_EQ(manager->nextBufferId(), 3);
    // Releasing a file that is not loaded does nothing.
    manager->releaseBufferForFile(audiotest::fixture("tone_8_mono.wav"));
    EXPECT_EQ(load("noextension"), 3);
}

TEST_F(BufferManagerTest, LookupWithoutCreateAllocatesNothing)
{
    EXPECT_EQ(manager->bufferForFile(audiotest::fixture("tone_8_mono.wav"), false), -1);
    // A lookup that misses without create leaves the id counter at 0.
    EXPECT_EQ(manager->nextBufferId(), 0);
    EXPECT_EQ(load("tone_8_mono.wav"), 0);
}

TEST_F(BufferManagerTest, FailedLoadGivesItsIdBack)
{
    EXPECT_EQ(load("tone_24.wav"), -1);
    EXPECT_EQ(load("missing.wav"), -1);
    // Both failures reused the one id they took.
    EXPECT_EQ(manager->nextBufferId(), 1);
    EXPECT_EQ(load("tone_8_mono.wav"), 0);
    EXPECT_EQ(load("tone_24.wav"), -1);
    EXPECT_EQ(load("tone_16_mono.wav"), 1);
}

TEST(AudioUtilities, RelativePathsResolveAgainstTheBundle)
{
    std::string bundle = audiotest::tempDir() + "bundle/";
    std::filesystem::create_directories(bundle + "effect");
    std::filesystem::copy_file(audiotest::fixture("tone_8_mono.wav"), bundle + "effect/Coin.wav");
    setenv("REEF_RESOURCE_DIR", bundle.c_str(), 1);

    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"effect/Coin.wav", bundle + "effect/Coin.wav"},
        {"effect/Missing.wav", "effect/Missing.wav"},
        {"other/Coin.wav", "other/Coin.wav"},
        {"/abs/effect/Coin.wav", "/abs/effect/Coin.wav"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // A relative path becomes a bundle path only when the file exists there; missing files,
        // other folders, absolute and empty paths come back unchanged.
        EXPECT_EQ(AudioUtilities::fullPathFromRelativePath(c.in), c.out) << c.in;
    }
    // Cleared so later tests in the process resolve without a bundle.
    unsetenv("REEF_RESOURCE_DIR");
}

TEST_F(BufferManagerTest, BatchLoadsInTheBackgroundAndTellsWhenDone)
{
    std::atomic<int> completions{0};
    int observer = 0;
    audio::standin::NotificationCenter::defaultCenter()->addObserver(&observer, kAudioNoticeAsynchLoadComplete,
                                                                     [&completions] { ++completions; });
    std::vector<BufferLoadRequest*> requests{BufferLoadRequest::create(70, audiotest::fixture("tone_8_mono.wav")),
                                             BufferLoadRequest::create(2, audiotest::fixture("tone_24.wav")),
                                             BufferLoadRequest::create(3, audiotest::fixture("second.wav"))};
    BufferManager::loadBuffersAsynchronously(engine, requests);
    for (BufferLoadRequest* request : requests) {
        request->release();  // the loader keeps its own references
    }
    // Blocks until the background batch is done, so the checks below see the final engine state.
    BufferManager::waitForAsynchronousLoads();
    audio::standin::NotificationCenter::defaultCenter()->removeObserver(&observer);

    // One notice for the whole batch, even though one of the three requests failed.
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(engine->validateBufferId(70));
    EXPECT_EQ(engine->bufferTotal(), 80);
    // The failed request marks only its own buffer failed; the others load, second.wav at 1.0 s.
    EXPECT_EQ(engine->bufferState(2), kBufferStateFailed);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), 1.0f);
}
