// The platform side of the audio facade: a process-wide object that sends background music to the
// audio manager, effects to the sound engine, and effect files to the buffer manager.
#pragma once

#include <AL/al.h>

#include <string>

#include "audio/ios/AudioInterruptProtocol.h"
#include "base/Ref.h"

namespace audio {
namespace ios {

class SoundSource;

// Effect ids that name no source.
constexpr ALuint kEffectIdLoadFailed = 0xFEEDBAB;  // the sound cannot be loaded, or it was refused
constexpr ALuint kEffectIdNoSource = 0xFEEDFAC;    // no source was free, or it would not start

class SimpleAudioEngine : public reef::Ref, public AudioInterruptProtocol {
public:
    // The instance, made on first use together with the audio manager and a buffer manager.
    static SimpleAudioEngine* sharedEngine();
    // Ends the audio manager, releases the buffer manager and the instance; the next sharedEngine
    // builds everything again.
    static void end();

    ~SimpleAudioEngine() override;

    void preloadBackgroundMusic(const std::string& filePath);
    // Loops.
    void playBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();

    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float effectsVolume();
    void setEffectsVolume(float volume);

    ALuint playEffect(const std::string& filePath, bool loop);
    // The source name playing the effect, or one of the two failure ids.
    ALuint playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(ALuint soundId);
    void pauseEffect(ALuint soundId);
    void resumeEffect(ALuint soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);

    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabledValue) override;

    // A handle holding a source of group 0 for the file's sound (loaded when needed); null when
    // the file cannot be loaded or no source is free.
    SoundSource* soundSourceForFile(const std::string& filePath);

private:
    SimpleAudioEngine() = default;
    bool init();

    bool _mute = false;
    bool _enabled = true;
};

}  // namespace ios
}  // namespace audio
