/*
 * Owns the process-wide audio manager: a sound engine for effects plus a fixed array of long
 * sources, one of them the background-music channel, all tied to the shared audio session.
 * Class-level state (instance, configured mode, start state) sits behind one recursive lock. The
 * manager follows app resign and return notices and session interruptions, switching the session
 * category and OpenAL context; when reactivation is refused it retries on a worker thread that
 * cancelActivationRetries stops and joins.
 */
#include "audio/ios/AudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <new>

#include "audio/ios/AsynchInitialiser.h"
#include "audio/ios/AudioNotices.h"
#include "audio/ios/LongAudioSource.h"
#include "audio/ios/SoundEngine.h"
#include "audio/linux/AudioPlayer.h"
#include "audio/linux/AudioSession.h"
#include "audio/linux/NotificationCenter.h"
#include "audio/linux/OperationQueue.h"
#include "base/Log.h"
#include "base/Macros.h"

namespace audio {
namespace ios {

using standin::AudioSession;
using standin::NotificationCenter;

namespace {

// Recursive because initAsynchronously calls configure while already holding it.
std::recursive_mutex s_classLock;
AudioManager* s_sharedManager = nullptr;
int s_configuredMode = kAudioManagerFxPlusMusicIfNoOtherAudio;
bool s_configured = false;
// Moves from Uninitialised to Initialising in initAsynchronously and to Initialised when
// sharedManager builds a manager; a failed build leaves it where it was.
int s_managerState = kAudioManagerStateUninitialised;

// One queue for all background starts, so end can wait for them.
standin::OperationQueue& initQueue()
{
    static standin::OperationQueue queue;
    return queue;
}

// After an interruption the session may refuse activation for a while (another app still holds
// the audio); activation is asked again this many times, this far apart.
constexpr int kActivationRetries = 10;
// Ten tries half a second apart give the session about five seconds to accept activation.
constexpr auto kActivationRetryInterval = std::chrono::milliseconds(500);

}  // namespace

AudioManager* AudioManager::sharedManager()
{
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    if (!s_sharedManager) {
        // A mode set by configure or initAsynchronously wins; without one the manager starts in
        // the mode that checks for other audio.
        int mode = s_configured ? s_configuredMode : kAudioManagerFxPlusMusicIfNoOtherAudio;
        auto* manager = new (std::nothrow) AudioManager(mode);
        // A manager whose init fails is deleted at once and not stored, so the next call tries
        // again from scratch.
        if (!manager || !manager->init()) {
            delete manager;
            return nullptr;
        }
        s_sharedManager = manager;
        s_managerState = kAudioManagerStateInitialised;
        // Posted while the class lock is still held, so observers run on the building thread.
        NotificationCenter::defaultCenter()->postNotification(kAudioNoticeAudioManagerInitialised);
    }
    return s_sharedManager;
}

AudioManager* AudioManager::sharedManagerIfExists()
{
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    return s_sharedManager;
}

void AudioManager::configure(int mode)
{
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    s_configuredMode = mode;
    s_configured = true;
}

void AudioManager::initAsynchronously(int mode)
{
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    // Only the first request starts anything; later ones, and any after a synchronous start set
    // the state, return without changing the mode.
    if (s_managerState != kAudioManagerStateUninitialised) {
        return;
    }
    s_managerState = kAudioManagerStateInitialising;
    configure(mode);
    auto* initialiser = new (std::nothrow) AsynchInitialiser();
    if (initialiser) {
        initQueue().addOperation(initialiser);
        initialiser->release();
    }
}

int AudioManager::sharedManagerState()
{
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    return s_managerState;
}

void AudioManager::end()
{
    // A start still running on the background thread finishes first, so it cannot make a
    // manager after this one is gone.
    initQueue().waitUntilAllOperationsAreFinished();
    // The pointer is taken and cleared under the lock but released outside it, so teardown never
    // runs with the class lock held.
    AudioManager* manager = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(s_classLock);
        manager = s_sharedManager;
        s_sharedManager = nullptr;
    }
    if (manager) {
        manager->release();
    }
}

AudioManager::AudioManager(int mode) : _mode(mode) {}

// setMode runs before the sound engine exists, so the session category is settled first; a failed
// channel returns false with the objects made so far still in their fields.
bool AudioManager::init()
{
    AudioSession::sharedInstance()->setDelegate(this);
    _backgroundMusicCompletionSelector = nullptr;
    _isObservingAppEvents = false;
    _mute = false;
    _resigned = false;
    _interrupted = false;
    _enabled = true;
    _audioSessionActive = false;
    setMode(_mode);
    _soundEngine = SoundEngine::create();
    if (!_soundEngine) {
        return false;
    }
    for (int channel = 0; channel < kAudioManagerChannelCount; ++channel) {
        _audioSourceChannels[channel] = LongAudioSource::create();
        if (!_audioSourceChannels[channel]) {
            return false;
        }
        // Only the music channel is flagged as music, and it alone is given this manager as
        // delegate.
        _audioSourceChannels[channel]->setBackgroundMusic(channel == kAudioManagerBackgroundMusicChannel);
    }
    _backgroundMusic = _audioSourceChannels[kAudioManagerBackgroundMusicChannel];
    _backgroundMusic->setDelegate(this);
    // A bad OpenAL context notice goes to badAlContextHandler, which acts only during an
    // interruption.
    NotificationCenter::defaultCenter()->addObserver(this, kAudioNoticeBadAlContext,
                                                     [this] { badAlContextHandler(); });
    return true;
}

AudioManager::~AudioManager()
{
    // Retries are stopped and joined first, since the worker thread captures this.
    cancelActivationRetries();
    if (_backgroundMusic) {
        _backgroundMusic->stop();
    }
    REEF_SAFE_RELEASE_NULL(_soundEngine);
    NotificationCenter::defaultCenter()->removeObserver(this);
    AudioSession* session = AudioSession::sharedInstance();
    // Cleared only if it still points here, so a newer delegate is left alone.
    if (session->delegate() == this) {
        session->setDelegate(nullptr);
    }
    audioSessionSetActive(false);
    for (LongAudioSource*& channel : _audioSourceChannels) {
        if (channel) {
            channel->setDelegate(nullptr);
        }
        REEF_SAFE_RELEASE_NULL(channel);
    }
    _backgroundMusic = nullptr;
}

void AudioManager::setMode(int mode)
{
    _mode = mode;
    // Explicit modes fix the category and whether music may play; any other value picks ambient
    // without music when other audio is playing, else solo ambient with music. For example a
    // default-mode start while another app plays music gives _willPlayBackgroundMusic false, so
    // playBackgroundMusic loads but never plays.
    switch (mode) {
    case kAudioManagerFxOnly:
        _audioSessionCategory = standin::kAudioSessionCategoryAmbient;
        _willPlayBackgroundMusic = false;
        break;
    case kAudioManagerFxPlusMusic:
        _audioSessionCategory = standin::kAudioSessionCategorySoloAmbient;
        _willPlayBackgroundMusic = true;
        break;
    case kAudioManagerMediaPlayback:
        _audioSessionCategory = standin::kAudioSessionCategoryPlayback;
        _willPlayBackgroundMusic = true;
        break;
    case kAudioManagerPlayAndRecord:
        _audioSessionCategory = standin::kAudioSessionCategoryPlayAndRecord;
        _willPlayBackgroundMusic = true;
        break;
    default:
        if (isOtherAudioPlaying()) {
            _audioSessionCategory = standin::kAudioSessionCategoryAmbient;
            _willPlayBackgroundMusic = false;
        } else {
            _audioSessionCategory = standin::kAudioSessionCategorySoloAmbient;
            _willPlayBackgroundMusic = true;
        }
        break;
    }
    audioSessionSetCategory(_audioSessionCategory);
}

bool AudioManager::audioSessionSetCategory(const std::string& category)
{
    return AudioSession::sharedInstance()->setCategory(category);
}

bool AudioManager::audioSessionSetActive(bool active)
{
    if (AudioSession::sharedInstance()->setActive(active)) {
        _audioSessionActive = active;
        return true;
    }
    return false;
}

bool AudioManager::isOtherAudioPlaying() const
{
    return AudioSession::sharedInstance()->isOtherAudioPlaying();
}

bool AudioManager::isDeviceMuted() const
{
    return AudioSession::sharedInstance()->audioRoute().empty();
}

LongAudioSource* AudioManager::audioSourceForChannel(int channel) const
{
    // Negative channels or those at or past kAudioManagerChannelCount give null, and
    // audioSourceLoad then loads nothing.
    if (channel < 0 || channel >= kAudioManagerChannelCount) {
        return nullptr;
    }
    return _audioSourceChannels[channel];
}

LongAudioSource* AudioManager::audioSourceLoad(const std::string& filePath, int channel)
{
    LongAudioSource* source = audioSourceForChannel(channel);
    if (source) {
        source->load(filePath);
    }
    return source;
}

void AudioManager::preloadBackgroundMusic(const std::string& filePath)
{
    _backgroundMusic->load(filePath);
}

void AudioManager::playBackgroundMusic(const std::string& filePath, bool loop)
{
    _backgroundMusic->load(filePath);
    // A looping request becomes -1 loops and a single play 0; the file is loaded even when music
    // is disallowed or muted.
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    if (_willPlayBackgroundMusic && !_mute) {
        _backgroundMusic->play();
    }
}

void AudioManager::stopBackgroundMusic()
{
    _backgroundMusic->stop();
}

void AudioManager::pauseBackgroundMusic()
{
    _backgroundMusic->pause();
}

void AudioManager::resumeBackgroundMusic()
{
    // Resumes only a paused track, never one stopped or not yet started, and not while music is
    // disallowed or muted.
    if (_willPlayBackgroundMusic && !_mute && _backgroundMusic->paused()) {
        _backgroundMusic->resume();
    }
}

void AudioManager::rewindBackgroundMusic()
{
    _backgroundMusic->rewind();
}

bool AudioManager::isBackgroundMusicPlaying()
{
    return _backgroundMusic->isPlaying();
}

void AudioManager::setMute(bool muteValue)
{
    if (muteValue == _mute) {
        return;
    }
    _mute = muteValue;
    // A change goes to the sound engine first, then to each channel in order.
    _soundEngine->setMute(muteValue);
    for (LongAudioSource* channel : _audioSourceChannels) {
        channel->setMute(muteValue);
    }
}

void AudioManager::setEnabled(bool enabledValue)
{
    if (enabledValue == _enabled) {
        return;
    }
    _enabled = enabledValue;
    _soundEngine->setEnabled(enabledValue);
    for (LongAudioSource* channel : _audioSourceChannels) {
        channel->setEnabled(enabledValue);
    }
}

void AudioManager::setBackgroundMusicCompletionListener(const void* listener, const std::function<void()>& selector)
{
    _backgroundMusicCompletionListener = listener;
    _backgroundMusicCompletionSelector = selector;
}

void AudioManager::audioSourceDidFinishPlaying(LongAudioSource* /*audioSource*/)
{
    if (_backgroundMusicCompletionSelector) {
        _backgroundMusicCompletionSelector();
    }
}

void AudioManager::setResignBehavior(int resignBehavior, bool autoHandle)
{
    // Observers are added once, on the first call with autoHandle; later calls only change the
    // behaviour, and a false autoHandle never removes them.
    if (!_isObservingAppEvents && autoHandle) {
        NotificationCenter* center = NotificationCenter::defaultCenter();
        center->addObserver(this, kApplicationWillResignActiveNotification, [this] { applicationWillResignActive(); });
        center->addObserver(this, kApplicationDidBecomeActiveNotification, [this] { applicationDidBecomeActive(); });
        center->addObserver(this, kApplicationWillTerminateNotification, [this] { applicationWillTerminate(); });
        _isObservingAppEvents = true;
    }
    _resignBehavior = resignBehavior;
}

void AudioManager::applicationWillResignActive()
{
    _resigned = true;
    // While resigned the session falls back to ambient; applicationDidBecomeActive restores the
    // category through setMode.
    audioSessionSetCategory(standin::kAudioSessionCategoryAmbient);
    switch (_resignBehavior) {
    case kAudioManagerResignStop:
        for (LongAudioSource* channel : _audioSourceChannels) {
            channel->stop();
        }
        break;
    case kAudioManagerResignPauseAndResume:
        for (LongAudioSource* channel : _audioSourceChannels) {
            // Each channel records whether it was playing, and its time when it has a player, so
            // only those are resumed on return.
            bool playing = channel->isPlaying();
            channel->setSystemPaused(playing);
            if (playing && channel->audioSourcePlayer()) {
                channel->setSystemPauseLocation(channel->audioSourcePlayer()->currentTime());
            }
            // Paused rather than stopped, so that resume on return continues them.
            channel->pause();
        }
        break;
    default:
        break;
    }
}

void AudioManager::applicationDidBecomeActive()
{
    // Ignored unless a resign was seen first.
    if (!_resigned) {
        return;
    }
    _resigned = false;
    setMode(_mode);
    // setMode re-reads the mode, so in the default mode other audio that started meanwhile turns
    // music off and no channel is resumed, effects channels included.
    if (_resignBehavior == kAudioManagerResignPauseAndResume && _willPlayBackgroundMusic) {
        for (LongAudioSource* channel : _audioSourceChannels) {
            if (channel->systemPaused()) {
                channel->resume();
                channel->setSystemPaused(false);
            }
        }
    }
}

void AudioManager::applicationWillTerminate()
{
    stopBackgroundMusic();
}

void AudioManager::beginInterruption()
{
    audioSessionInterrupted();
}

void AudioManager::endInterruption()
{
    audioSessionResumed();
}

void AudioManager::audioSessionInterrupted()
{
    if (_interrupted) {
        return;
    }
    _interrupted = true;
    cancelActivationRetries();
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        alcMakeContextCurrent(nullptr);
        // Reads and so clears any error left by the context switch, so it is not reported by a
        // later OpenAL call.
        alGetError();
    }
}

void AudioManager::audioSessionResumed()
{
    if (!_interrupted) {
        return;
    }
    _interrupted = false;
    // The session may refuse activation for a while; the retries run on a thread of their own so
    // that the main thread never waits for them, and effects come back at once either way.
    if (!audioSessionSetActive(true)) {
        startActivationRetries();
    }
    // Restored only if no context is current, using the sound engine's own context.
    if (!alcGetCurrentContext()) {
        alcMakeContextCurrent(_soundEngine->openALContext());
        alGetError();
    }
}

void AudioManager::startActivationRetries()
{
    cancelActivationRetries();
    {
        std::lock_guard<std::mutex> lock(_retryMutex);
        _retryCancelled = false;
    }
    // Each try first waits up to the interval for cancellation; a cancel ends the thread without
    // trying again, a success ends it early, and after ten failed tries the failure is only
    // logged.
    _activationRetry = std::thread([this] {
        for (int attempt = 0; attempt < kActivationRetries; ++attempt) {
            {
                std::unique_lock<std::mutex> lock(_retryMutex);
                if (_retryWake.wait_for(lock, kActivationRetryInterval, [this] { return _retryCancelled; })) {
                    return;
                }
            }
            if (audioSessionSetActive(true)) {
                return;
            }
        }
        reef::log("AudioManager: the audio session could not be activated after an interruption");
    });
}

void AudioManager::cancelActivationRetries()
{
    if (!_activationRetry.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_retryMutex);
        // Set under the mutex before the wake-up, so the waiting predicate cannot miss it.
        _retryCancelled = true;
    }
    _retryWake.notify_all();
    _activationRetry.join();
}

void AudioManager::badAlContextHandler()
{
    // audioSessionResumed then clears _interrupted, so the handler acts once per interruption.
    if (_interrupted && !alcGetCurrentContext()) {
        audioSessionResumed();
    }
}

}  // namespace ios
}  // namespace audio
