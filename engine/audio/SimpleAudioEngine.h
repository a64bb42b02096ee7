// The one object through which game code plays background music and sound effects. Every request
// resolves the file through the engine's search paths and goes on to the platform audio engine.
#pragma once

#include <string>

namespace audio {

class SimpleAudioEngine {
public:
    // Effect ids that name no source: the sound cannot be loaded (or the request was refused),
    // and no source was free (or it would not start).
    static constexpr unsigned int kEffectLoadFailed = 0xFEEDBAB;
    static constexpr unsigned int kEffectNoSource = 0xFEEDFAC;

    // The facade, made on first use (null only when out of memory).
    static SimpleAudioEngine* getInstance();
    // Deletes the facade and ends the platform side; the next getInstance builds everything again.
    static void end();

    virtual ~SimpleAudioEngine();

    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    // The argument is ignored.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    // Clamped to 0..1.
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    // Clamped to 0..1.
    virtual void setEffectsVolume(float volume);
    // The id of the source playing the effect, or one of the two failure ids.
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                    float gain = 1.0f);
    // An id reaches the source that played the effect: once that source plays a later effect, the
    // old id acts on the later one. Failure ids reach nothing.
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

protected:
    SimpleAudioEngine() = default;
};

}  // namespace audio
