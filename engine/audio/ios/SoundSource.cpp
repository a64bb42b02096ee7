/*
 * Wraps one OpenAL source of the engine's pool: property setters and transport calls go straight
 * to OpenAL and keep the error each call raised, while mute and enable are kept here. Muting
 * stores the gain and sets the source to 0; gain reads and writes then use the stored value until
 * unmuted. The engine pointer is used only to attach sounds, read durations and, on destruction,
 * give the source back.
 */
#include "audio/ios/SoundSource.h"

#include <AL/alc.h>

#include <new>

#include "audio/ios/AudioNotices.h"
#include "audio/ios/SoundEngine.h"
#include "audio/linux/NotificationCenter.h"

namespace audio {
namespace ios {

SoundSource* SoundSource::create(ALuint sourceId, int sourceIndex, SoundEngine* engine)
{
    return new (std::nothrow) SoundSource(sourceId, sourceIndex, engine);
}

SoundSource::SoundSource(ALuint sourceId, int sourceIndex, SoundEngine* engine)
    : _sourceId(sourceId), _sourceIndex(sourceIndex), _engine(engine)
{
    // Clears any earlier error so the one kept below belongs to this read; the gain found is the
    // value restored after an unmute.
    alGetError();
    alGetSourcef(_sourceId, AL_GAIN, &_preMuteGain);
    recordError();
}

SoundSource::~SoundSource()
{
    // Null once the engine has detached this handle.
    if (_engine) {
        _engine->_soundSourcePreRelease(this);
    }
}

bool SoundSource::recordError()
{
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

float SoundSource::pitch()
{
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    recordError();
    return value;
}

void SoundSource::setPitch(float pitch)
{
    alSourcef(_sourceId, AL_PITCH, pitch);
    recordError();
}

float SoundSource::gain()
{
    if (_mute) {
        return _preMuteGain;
    }
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    recordError();
    return value;
}

void SoundSource::setGain(float gain)
{
    if (_mute) {
        _preMuteGain = gain;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    recordError();
}

float SoundSource::pan()
{
    ALfloat position[3] = {0.0f, 0.0f, 0.0f};
    alGetSourcefv(_sourceId, AL_POSITION, position);
    recordError();
    return position[0];
}

void SoundSource::setPan(float pan)
{
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    recordError();
}

bool SoundSource::looping()
{
    ALint value = AL_FALSE;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    recordError();
    return value == AL_TRUE;
}

void SoundSource::setLooping(bool looping)
{
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    recordError();
}

bool SoundSource::isPlaying()
{
    ALint state = AL_INITIAL;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    recordError();
    return state == AL_PLAYING;
}

bool SoundSource::play()
{
    if (!_enabled) {
        return false;
    }
    // Cleared first so a stale error does not make a good start look failed.
    alGetError();
    alSourcePlay(_sourceId);
    if (recordError()) {
        return true;
    }
    // A failed start with no current context is announced, so listeners can learn the OpenAL
    // context is gone.
    if (!alcGetCurrentContext()) {
        standin::NotificationCenter::defaultCenter()->postNotification(kAudioNoticeBadAlContext);
    }
    return false;
}

bool SoundSource::pause()
{
    alSourcePause(_sourceId);
    return recordError();
}

bool SoundSource::stop()
{
    alSourceStop(_sourceId);
    return recordError();
}

bool SoundSource::rewind()
{
    alSourceRewind(_sourceId);
    return recordError();
}

bool SoundSource::setSoundId(int soundId)
{
    return _engine && _engine->_soundSourceAttachToBuffer(this, soundId);
}

float SoundSource::durationInSeconds()
{
    return _engine ? _engine->bufferDurationInSeconds(_soundId) : -1.0f;
}

void SoundSource::setMute(bool muteValue)
{
    if (muteValue == _mute) {
        return;
    }
    if (muteValue) {
        // gain() still reads OpenAL here because _mute is not yet set.
        _preMuteGain = gain();
        alSourcef(_sourceId, AL_GAIN, 0.0f);
        recordError();
        _mute = true;
    } else {
        // The flag is cleared first; otherwise setGain would only store the value again.
        _mute = false;
        setGain(_preMuteGain);
    }
}

void SoundSource::setEnabled(bool enabledValue)
{
    if (enabledValue == _enabled) {
        return;
    }
    _enabled = enabledValue;
    // Disabling stops the source at once; enabling only lets later play calls through.
    if (!enabledValue) {
        stop();
    }
}

}  // namespace ios
}  // namespace audio
