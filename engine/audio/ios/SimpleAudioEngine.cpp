/*
 * Routes a process-wide audio facade to three module-level pointers: background music to the audio
 * manager, effect playback and gain to that manager's sound engine, and effect files to a buffer
 * manager that turns paths into sound ids. sharedEngine builds the instance and fills the
 * pointers. end tears them down, after which every call becomes a no-op until sharedEngine builds
 * them again. Effects all play on one source group.
 */
#include "audio/ios/SimpleAudioEngine.h"

#include <mutex>
#include <new>

#include "audio/ios/AudioManager.h"
#include "audio/ios/BufferManager.h"
#include "audio/ios/LongAudioSource.h"
#include "audio/ios/SoundEngine.h"
#include "base/Macros.h"

namespace audio {
namespace ios {

namespace {
// Guards creating the instance and handing it over in end.
std::mutex s_classLock;
SimpleAudioEngine* s_sharedEngine = nullptr;
// Set by init, cleared when the engine goes: the manager and its sound engine belong to the audio
// manager; the buffer manager is owned here.
AudioManager* s_audioManager = nullptr;
SoundEngine* s_soundEngine = nullptr;
BufferManager* s_bufferManager = nullptr;
// Sound group that effects play on.
constexpr int kEffectSourceGroup = 0;
}  // namespace

// A failed build leaves no instance, so the next call tries again from scratch.
SimpleAudioEngine* SimpleAudioEngine::sharedEngine()
{
    std::lock_guard<std::mutex> lock(s_classLock);
    if (!s_sharedEngine) {
        auto* engine = new (std::nothrow) SimpleAudioEngine();
        if (!engine || !engine->init()) {
            delete engine;
            return nullptr;
        }
        s_sharedEngine = engine;
    }
    return s_sharedEngine;
}

// Runs under s_classLock from sharedEngine. The buffer manager is created against the audio
// manager's sound engine, so effect ids it returns index that engine's buffers.
bool SimpleAudioEngine::init()
{
    s_audioManager = AudioManager::sharedManager();
    if (!s_audioManager) {
        return false;
    }
    s_soundEngine = s_audioManager->soundEngine();
    s_bufferManager = BufferManager::create(s_soundEngine);
    _mute = false;
    _enabled = true;
    return s_bufferManager != nullptr;
}

// Order matters: loads finish first, then s_audioManager is cleared so the music calls stop
// forwarding, then the manager and buffer manager go. The instance is taken out under the lock and
// released outside it.
void SimpleAudioEngine::end()
{
    // Background loads hold the sound engine; they finish before it goes.
    BufferManager::waitForAsynchronousLoads();
    s_audioManager = nullptr;
    AudioManager::end();
    REEF_SAFE_RELEASE_NULL(s_bufferManager);
    SimpleAudioEngine* engine = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_classLock);
        engine = s_sharedEngine;
        s_sharedEngine = nullptr;
    }
    if (engine) {
        engine->release();
    }
}

// Clears all three pointers so any call made on the facade after the instance goes does nothing.
SimpleAudioEngine::~SimpleAudioEngine()
{
    s_audioManager = nullptr;
    s_soundEngine = nullptr;
    s_bufferManager = nullptr;
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath)
{
    if (s_audioManager) {
        s_audioManager->preloadBackgroundMusic(filePath);
    }
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath)
{
    playBackgroundMusic(filePath, true);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop)
{
    if (s_audioManager) {
        s_audioManager->playBackgroundMusic(filePath, loop);
    }
}

void SimpleAudioEngine::stopBackgroundMusic()
{
    if (s_audioManager) {
        s_audioManager->stopBackgroundMusic();
    }
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    if (s_audioManager) {
        s_audioManager->pauseBackgroundMusic();
    }
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    if (s_audioManager) {
        s_audioManager->resumeBackgroundMusic();
    }
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    if (s_audioManager) {
        s_audioManager->rewindBackgroundMusic();
    }
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    return s_audioManager && s_audioManager->isBackgroundMusicPlaying();
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    return s_audioManager && s_audioManager->willPlayBackgroundMusic();
}

float SimpleAudioEngine::backgroundMusicVolume()
{
    // Reads the volume from the audio manager's background-music player; 0 when there is no
    // manager.
    return s_audioManager ? s_audioManager->backgroundMusic()->volume() : 0.0f;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    if (s_audioManager) {
        s_audioManager->backgroundMusic()->setVolume(volume);
    }
}

float SimpleAudioEngine::effectsVolume()
{
    // Effects volume is the sound engine's master gain, which while muted is the gain that will
    // come back on unmute.
    return s_soundEngine ? s_soundEngine->masterGain() : 0.0f;
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    if (s_soundEngine) {
        s_soundEngine->setMasterGain(volume);
    }
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop)
{
    // Neutral defaults: pitch 1, centred pan, full gain.
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

// Returns kEffectIdLoadFailed when the managers are gone or the file yields id -1; otherwise it
// returns whatever the sound engine returns for the play request.
ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain)
{
    if (!s_bufferManager || !s_soundEngine) {
        return kEffectIdLoadFailed;
    }
    int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) {
        return kEffectIdLoadFailed;
    }
    return s_soundEngine->playSound(soundId, kEffectSourceGroup, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(ALuint soundId)
{
    if (s_soundEngine) {
        s_soundEngine->stopSound(soundId);
    }
}

void SimpleAudioEngine::pauseEffect(ALuint soundId)
{
    if (s_soundEngine) {
        s_soundEngine->pauseSound(soundId);
    }
}

void SimpleAudioEngine::resumeEffect(ALuint soundId)
{
    if (s_soundEngine) {
        s_soundEngine->resumeSound(soundId);
    }
}

void SimpleAudioEngine::pauseAllEffects()
{
    if (s_soundEngine) {
        s_soundEngine->pauseAllSounds();
    }
}

void SimpleAudioEngine::resumeAllEffects()
{
    if (s_soundEngine) {
        s_soundEngine->resumeAllSounds();
    }
}

void SimpleAudioEngine::stopAllEffects()
{
    if (s_soundEngine) {
        s_soundEngine->stopAllSounds();
    }
}

// Uses the same lookup as playEffect so the sound is decoded now; the id is not needed.
void SimpleAudioEngine::preloadEffect(const std::string& filePath)
{
    if (s_bufferManager) {
        s_bufferManager->bufferForFile(filePath, true);
    }
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath)
{
    if (s_bufferManager) {
        s_bufferManager->releaseBufferForFile(filePath);
    }
}

// The flag is recorded even when no manager exists, and a repeated value sends nothing.
void SimpleAudioEngine::setMute(bool muteValue)
{
    if (muteValue == _mute) {
        return;
    }
    _mute = muteValue;
    if (s_audioManager) {
        s_audioManager->setMute(muteValue);
    }
}

void SimpleAudioEngine::setEnabled(bool enabledValue)
{
    if (enabledValue == _enabled) {
        return;
    }
    _enabled = enabledValue;
    if (s_audioManager) {
        s_audioManager->setEnabled(enabledValue);
    }
}

// Loads the file if needed, then asks the sound engine for a handle on the effects group; null on
// either failure.
SoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& filePath)
{
    if (!s_bufferManager || !s_soundEngine) {
        return nullptr;
    }
    int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) {
        return nullptr;
    }
    return s_soundEngine->soundSourceForSound(soundId, kEffectSourceGroup);
}

}  // namespace ios
}  // namespace audio
