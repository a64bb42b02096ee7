/*
 * Forwards every game audio call to the shared platform engine, skipping the call (or returning
 * false, 0 or kEffectLoadFailed) when that engine is unavailable. File names go through fullPath
 * before they reach the platform, and both volume setters pass through clampVolume, so the
 * platform never sees a volume outside 0..1. The facade holds no state besides the single instance
 * in s_instance; all playback state lives on the platform side.
 */
#include "audio/SimpleAudioEngine.h"

#include <new>

#include "audio/ios/SimpleAudioEngine.h"
#include "platform/FileUtils.h"

namespace audio {

namespace {

// The only facade, shared by every caller and set by getInstance, cleared by end.
SimpleAudioEngine* s_instance = nullptr;

// Looked up on each call rather than cached, so every method sees an engine that was ended and
// rebuilt in between.
ios::SimpleAudioEngine* platform()
{
    return ios::SimpleAudioEngine::sharedEngine();
}

// The full path of an asset through the engine's search paths; the name as given when the file
// utilities are not available, so that absolute paths still work.
std::string fullPath(const char* filePath)
{
    std::string name = filePath ? filePath : "";
    reef::FileUtils* files = reef::FileUtils::getInstance();
    return files ? files->fullPathForFilename(name) : name;
}

// For example 1.5 gives 1, -0.2 gives 0 and 0.4 stays 0.4; the upper bound is tested first, then
// anything not at least 0 falls to 0.
float clampVolume(float volume)
{
    // A value that is not a number becomes 0 like any value below the range.
    return volume > 1.0f ? 1.0f : (volume >= 0.0f ? volume : 0.0f);
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance()
{
    if (!s_instance) {
        // A failed allocation leaves s_instance null, so the next call tries again.
        s_instance = new (std::nothrow) SimpleAudioEngine();
    }
    return s_instance;
}

void SimpleAudioEngine::end()
{
    // The facade goes before the platform engine; deleting a null instance does nothing, so end
    // also works when getInstance was never called or failed.
    delete s_instance;
    s_instance = nullptr;
    ios::SimpleAudioEngine::end();
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath)
{
    if (auto* p = platform()) {
        p->preloadBackgroundMusic(fullPath(filePath));
    }
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop)
{
    if (auto* p = platform()) {
        p->playBackgroundMusic(fullPath(filePath), loop);
    }
}

void SimpleAudioEngine::stopBackgroundMusic(bool /*releaseData*/)
{
    if (auto* p = platform()) {
        p->stopBackgroundMusic();
    }
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    if (auto* p = platform()) {
        p->pauseBackgroundMusic();
    }
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    if (auto* p = platform()) {
        p->resumeBackgroundMusic();
    }
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    if (auto* p = platform()) {
        p->rewindBackgroundMusic();
    }
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    auto* p = platform();
    // Without a platform engine the answer is false.
    return p && p->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    auto* p = platform();
    return p && p->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume()
{
    auto* p = platform();
    return p ? p->backgroundMusicVolume() : 0.0f;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    if (auto* p = platform()) {
        p->setBackgroundMusicVolume(clampVolume(volume));
    }
}

float SimpleAudioEngine::getEffectsVolume()
{
    auto* p = platform();
    return p ? p->effectsVolume() : 0.0f;
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    if (auto* p = platform()) {
        p->setEffectsVolume(clampVolume(volume));
    }
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain)
{
    auto* p = platform();
    // Without a platform engine the load-failure id is returned, so callers treat a missing engine
    // like a sound that cannot be loaded.
    return p ? p->playEffect(fullPath(filePath), loop, pitch, pan, gain) : kEffectLoadFailed;
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId)
{
    if (auto* p = platform()) {
        p->pauseEffect(soundId);
    }
}

void SimpleAudioEngine::pauseAllEffects()
{
    if (auto* p = platform()) {
        p->pauseAllEffects();
    }
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId)
{
    if (auto* p = platform()) {
        p->resumeEffect(soundId);
    }
}

void SimpleAudioEngine::resumeAllEffects()
{
    if (auto* p = platform()) {
        p->resumeAllEffects();
    }
}

void SimpleAudioEngine::stopEffect(unsigned int soundId)
{
    if (auto* p = platform()) {
        p->stopEffect(soundId);
    }
}

void SimpleAudioEngine::stopAllEffects()
{
    if (auto* p = platform()) {
        p->stopAllEffects();
    }
}

void SimpleAudioEngine::preloadEffect(const char* filePath)
{
    if (auto* p = platform()) {
        p->preloadEffect(fullPath(filePath));
    }
}

void SimpleAudioEngine::unloadEffect(const char* filePath)
{
    if (auto* p = platform()) {
        p->unloadEffect(fullPath(filePath));
    }
}

}  // namespace audio
