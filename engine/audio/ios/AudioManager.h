// The process-wide owner of the audio side: chooses the audio-session category from a mode, owns
// the effects engine, plays background music on two long-audio channels, and keeps audio working
// across audio-session interruptions and lost OpenAL contexts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "audio/ios/AudioInterruptProtocol.h"
#include "audio/ios/LongAudioSourceDelegate.h"
#include "audio/linux/AudioSessionDelegate.h"
#include "base/Ref.h"

namespace audio {
namespace ios {

class LongAudioSource;
class SoundEngine;

enum AudioManagerMode {
    kAudioManagerFxOnly = 0,                       // ambient: effects only, no music
    kAudioManagerFxPlusMusic = 1,                  // solo ambient with music
    kAudioManagerFxPlusMusicIfNoOtherAudio = 2,    // music only when no other app plays (the default)
    kAudioManagerMediaPlayback = 3,                // playback category with music
    kAudioManagerPlayAndRecord = 4,                // play-and-record category with music
};

enum AudioManagerResignBehavior {
    kAudioManagerResignDoNothing = 0,
    kAudioManagerResignPauseAndResume = 1,  // playing channels are paused and continue on return
    kAudioManagerResignStop = 2,            // every channel stops
};

enum AudioManagerState {
    kAudioManagerStateUninitialised = 0,
    kAudioManagerStateInitialising = 1,
    kAudioManagerStateInitialised = 2,
};

// Long-audio channels.
constexpr int kAudioManagerBackgroundMusicChannel = 0;
constexpr int kAudioManagerChannelCount = 2;

class AudioManager : public reef::Ref,
                     public AudioInterruptProtocol,
                     public LongAudioSourceDelegate,
                     public standin::AudioSessionDelegate {
public:
    // Creates the manager on the first call with the configured mode (2 when never configured) and
    // posts "kAudioNotice_AudioManagerInitialised". Any thread; serialised by a class lock.
    static AudioManager* sharedManager();
    // The manager when it exists, without creating one.
    static AudioManager* sharedManagerIfExists();
    // The mode for the first sharedManager.
    static void configure(int mode);
    // Starts the manager on a background thread when none has been started yet.
    static void initAsynchronously(int mode);
    static int sharedManagerState();
    // Releases the shared manager; the state stays initialised.
    static void end();

    ~AudioManager() override;

    void setMode(int mode);
    int mode() const { return _mode; }
    const std::string& audioSessionCategory() const { return _audioSessionCategory; }
    bool audioSessionSetCategory(const std::string& category);
    // Any thread.
    bool audioSessionSetActive(bool active);
    bool audioSessionActive() const { return _audioSessionActive; }
    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;

    LongAudioSource* audioSourceForChannel(int channel) const;
    LongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();

    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabledValue) override;

    // Called when the background music finishes; the listener is not retained.
    void setBackgroundMusicCompletionListener(const void* listener, const std::function<void()>& selector);
    void audioSourceDidFinishPlaying(LongAudioSource* audioSource) override;

    void setResignBehavior(int resignBehavior, bool autoHandle);
    int resignBehavior() const { return _resignBehavior; }
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    // Audio-session interruptions.
    void beginInterruption() override;
    void endInterruption() override;
    void audioSessionInterrupted();
    void audioSessionResumed();
    bool interrupted() const { return _interrupted; }
    void badAlContextHandler();

    SoundEngine* soundEngine() const { return _soundEngine; }
    LongAudioSource* backgroundMusic() const { return _backgroundMusic; }
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }

private:
    explicit AudioManager(int mode);
    bool init();
    // Retries session activation off the main thread; see audioSessionResumed.
    void startActivationRetries();
    void cancelActivationRetries();

    SoundEngine* _soundEngine = nullptr;
    LongAudioSource* _backgroundMusic = nullptr;
    LongAudioSource* _audioSourceChannels[kAudioManagerChannelCount] = {nullptr, nullptr};
    std::string _audioSessionCategory;
    int _mode;
    std::function<void()> _backgroundMusicCompletionSelector;
    const void* _backgroundMusicCompletionListener = nullptr;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    std::atomic<bool> _audioSessionActive{false};
    bool _enabled = true;
    bool _isObservingAppEvents = false;
    int _resignBehavior = kAudioManagerResignDoNothing;

    std::thread _activationRetry;
    std::mutex _retryMutex;
    std::condition_variable _retryWake;
    bool _retryCancelled = false;
};

}  // namespace ios
}  // namespace audio
