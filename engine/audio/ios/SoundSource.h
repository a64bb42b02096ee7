// A handle that owns one source of the sound engine's pool while it lives: no play request takes
// that source until the handle is released. Made only by SoundEngine::soundSourceForSound.
#pragma once

#include <AL/al.h>

#include "audio/ios/AudioInterruptProtocol.h"
#include "audio/ios/AudioTransportProtocol.h"
#include "base/Ref.h"

namespace audio {
namespace ios {

class SoundEngine;

class SoundSource : public reef::Ref, public AudioInterruptProtocol, public AudioTransportProtocol {
public:
    // Not autoreleased: the engine does that once the handle is set up.
    static SoundSource* create(ALuint sourceId, int sourceIndex, SoundEngine* engine);
    ~SoundSource() override;

    float pitch();
    void setPitch(float pitch);
    // While muted the setter only keeps the value, and the getter answers it.
    float gain();
    void setGain(float gain);
    // Left-right position: the x coordinate of the source.
    float pan();
    void setPan(float pan);
    bool looping();
    void setLooping(bool looping);
    bool isPlaying();

    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    // Attaches another loaded sound; false when that fails.
    bool setSoundId(int soundId);
    int soundId() const { return _soundId; }
    float durationInSeconds();

    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabledValue) override;

    ALenum lastError() const { return _lastError; }
    ALuint sourceId() const { return _sourceId; }
    int sourceIndex() const { return _sourceIndex; }

    // Used by the engine.
    void setSoundIdInternal(int soundId) { _soundId = soundId; }
    // The engine is going away: the handle keeps answering but no longer reaches it.
    void detachFromEngine() { _engine = nullptr; }

private:
    SoundSource(ALuint sourceId, int sourceIndex, SoundEngine* engine);
    // Keeps the OpenAL error of the call just made; true when there was none.
    bool recordError();

    ALenum _lastError = AL_NO_ERROR;
    ALuint _sourceId;
    int _sourceIndex;
    SoundEngine* _engine;  // not retained: the engine outlives its handles or detaches them
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool _enabled = true;
    bool _mute = false;
};

}  // namespace ios
}  // namespace audio
