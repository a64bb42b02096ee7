/*
 * Owns the OpenAL device, context, a fixed pool of sources and a growable table of buffers indexed
 * by sound id. init acquires the device, generates buffers and sources, and groups the whole pool
 * into one source group. Buffer loading and queries take _mutexBufferLoad so they can run off the
 * main thread; playing picks a source from a group by round robin and attaches the sound's buffer.
 * SoundSource handles lock a pool entry until they are released. When OpenAL cannot start,
 * _functioning stays false and most calls do nothing.
 */
#include "audio/ios/SoundEngine.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "audio/ios/AudioNotices.h"
#include "audio/ios/AudioUtilities.h"
#include "audio/ios/SoundFileDecoder.h"
#include "audio/ios/SoundSource.h"
#include "audio/linux/AudioDevice.h"
#include "audio/linux/NotificationCenter.h"
#include "base/Log.h"

namespace audio {
namespace ios {

namespace {

// Applied only when the context is built in _initOpenAL, so setMixerSampleRate has to come before
// create to take effect.
float s_mixerSampleRate = kSoundEngineDefaultMixerRate;
bool s_mixerRateSet = false;
// The platform's mixer-rate extension; looked up once, absent on most systems.
using MixerOutputRateProc = ALvoid (*)(const ALdouble value);
MixerOutputRateProc s_mixerOutputRateProc = nullptr;
// The lookup happens once per process, even when it finds nothing.
bool s_mixerProcLookedUp = false;

constexpr float kTestGainLow = 0.0f;
constexpr float kTestGainHigh = 0.7f;

}  // namespace

void SoundEngine::setMixerSampleRate(float sampleRate)
{
    s_mixerSampleRate = sampleRate;
    s_mixerRateSet = true;
}

SoundEngine* SoundEngine::create()
{
    auto* engine = new (std::nothrow) SoundEngine();
    if (engine && engine->init()) {
        return engine;
    }
    delete engine;
    return nullptr;
}

// Returns true even when OpenAL fails, so the object still exists with _functioning false. The
// default group definition takes every usable source.
bool SoundEngine::init()
{
    _asynchLoadProgress = 0.0f;
    try {
        _buffers.resize(kSoundEngineInitialBuffers);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (_initOpenAL()) {
        int groups[1] = {_sourceTotal};
        _setUpSourceGroups(groups, 1);
        _functioning = true;
        _preMuteGain = masterGain();
        _mute = false;
        _enabled = true;
        _testGetGain();
    } else {
        _functioning = false;
    }
    return true;
}

bool SoundEngine::_initOpenAL()
{
    _context = nullptr;
    // Keeps any rate set earlier; otherwise it falls back to the default.
    if (!s_mixerRateSet) {
        s_mixerSampleRate = kSoundEngineDefaultMixerRate;
        s_mixerRateSet = true;
    }
    if (!s_mixerProcLookedUp) {
        s_mixerProcLookedUp = true;
        s_mixerOutputRateProc =
            reinterpret_cast<MixerOutputRateProc>(alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"));
    }
    if (s_mixerOutputRateProc) {
        s_mixerOutputRateProc(s_mixerSampleRate);
    }
    // Without a device the engine cannot function. A failed context still returns true, with no
    // buffers or sources generated.
    _device = standin::AudioDevice::acquire();
    if (!_device) {
        return false;
    }
    _context = alcCreateContext(_device, nullptr);
    if (_context) {
        alcMakeContextCurrent(_context);
        _generateBuffers(0, static_cast<int>(_buffers.size()) - 1);
        _generateSources();
    }
    // Clears any error left from setup so later checks see only their own calls.
    alGetError();
    return true;
}

// Generation stops at the first failure, so usable sources always occupy indices 0 to
// _sourceTotal-1 with no gaps; the source groups rely on this when they hand out indices in order.
void SoundEngine::_generateSources()
{
    _sourceTotal = 0;
    bool failed = false;
    for (int i = 0; i < kSoundEngineMaxSources; ++i) {
        SourceInfo& info = _sources[i];
        // Every slot is reset, including those after a failure, so none keeps a stale id.
        info = SourceInfo();
        if (failed) {
            continue;
        }
        alGetError();
        alGenSources(1, &info.sourceId);
        if (alGetError() == AL_NO_ERROR) {
            alSourcei(info.sourceId, AL_BUFFER, 0);
            if (alGetError() == AL_NO_ERROR) {
                info.usable = true;
                ++_sourceTotal;
                continue;
            }
        }
        info.sourceId = 0;
        failed = true;
    }
}

// Both bounds are inclusive. A slot whose name cannot be generated is marked failed, and playing
// it is refused.
void SoundEngine::_generateBuffers(int startIndex, int endIndex)
{
    for (int i = startIndex; i <= endIndex; ++i) {
        BufferInfo& info = _buffers[static_cast<size_t>(i)];
        alGetError();
        alGenBuffers(1, &info.bufferId);
        info.bufferData = nullptr;
        info.bufferState = alGetError() == AL_NO_ERROR ? kBufferStateEmpty : kBufferStateFailed;
    }
}

// Sets the gain to two values and reads back the second. _getGainWorks is true only if the value
// read back equals exactly what was written.
void SoundEngine::_testGetGain()
{
    if (_sourceTotal == 0) {
        return;
    }
    ALuint source = _sources[0].sourceId;
    alSourcef(source, AL_GAIN, kTestGainLow);
    alSourcef(source, AL_GAIN, kTestGainHigh);
    ALfloat readBack = 0.0f;
    alGetSourcef(source, AL_GAIN, &readBack);
    _getGainWorks = readBack == kTestGainHigh;
    alGetError();
}

// Handles are told the engine is going before it is freed.
SoundEngine::~SoundEngine()
{
    for (SoundSource* handle : _liveSources) {
        handle->detachFromEngine();
    }
    _liveSources.clear();
    if (_context) {
        // The context may have been taken away by an interruption; ours is needed to delete.
        alcMakeContextCurrent(_context);
        stopAllSounds();
        _freeSourceGroups();
        // A source must drop its buffer before sources and buffers can be deleted.
        for (SourceInfo& info : _sources) {
            if (info.usable) {
                alSourcei(info.sourceId, AL_BUFFER, 0);
                alDeleteSources(1, &info.sourceId);
                _lastErrorCode = alGetError();
            }
        }
        for (BufferInfo& info : _buffers) {
            if (info.bufferId) {
                alDeleteBuffers(1, &info.bufferId);
            }
        }
        alGetError();
        // The context is released as current before it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(_context);
        _context = nullptr;
    }
    standin::AudioDevice::release(_device);
    _device = nullptr;
}

// Buffers

bool SoundEngine::_resizeBuffers(int increment)
{
    size_t oldTotal = _buffers.size();
    try {
        _buffers.resize(oldTotal + static_cast<size_t>(increment));
    } catch (const std::bad_alloc&) {
        return false;
    }
    _generateBuffers(static_cast<int>(oldTotal), static_cast<int>(_buffers.size()) - 1);
    return true;
}

// The lock is recursive because replacing a loaded buffer calls unloadBuffer while holding it. Ids
// past the table grow it in whole steps: with 9 slots needed and a step of 8, (9 + 7) / 8 * 8 = 16
// new slots.
bool SoundEngine::loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (soundId < 0 || !_functioning) {
        return false;
    }
    const int total = static_cast<int>(_buffers.size());
    if (soundId >= total) {
        int needed = soundId - total + 1;
        int increment = (needed + kSoundEngineBufferIncrement - 1) / kSoundEngineBufferIncrement *
                        kSoundEngineBufferIncrement;
        if (!_resizeBuffers(increment)) {
            return false;
        }
    }
    BufferInfo& info = _buffers[static_cast<size_t>(soundId)];
    // Null data, as from a failed decode, marks the slot failed so later plays of it are refused.
    if (!soundData) {
        info.bufferState = kBufferStateFailed;
        return false;
    }
    // A slot holding data is emptied first; unloadBuffer also detaches it from any source using
    // it.
    if (info.bufferState != kBufferStateEmpty && !unloadBuffer(soundId)) {
        return false;
    }
    alGetError();
    alBufferData(info.bufferId, format, soundData, size, freq);
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR) {
        info.bufferState = kBufferStateFailed;
        return false;
    }
    info.format = format;
    info.sizeInBytes = size;
    info.frequencyInHertz = freq;
    info.bufferState = kBufferStateReady;
    return true;
}

// Decodes the whole file into memory, hands it to OpenAL, and frees the decoded copy whether or
// not the load worked.
bool SoundEngine::loadBuffer(int soundId, const std::string& filePath)
{
    if (filePath.empty()) {
        return false;
    }
    std::string path = AudioUtilities::fullPathFromRelativePath(filePath);
    uint32_t size = 0;
    uint32_t format = 0;
    uint32_t frequency = 0;
    void* data = DecodeSoundFile(path, &size, &format, &frequency);
    bool loaded = loadBufferFromData(soundId, data, static_cast<ALenum>(format), static_cast<ALsizei>(size),
                                     static_cast<ALsizei>(frequency));
    free(data);
    return loaded;
}

// Deletes the buffer and generates a fresh name for the same slot, so the sound id stays usable as
// an empty buffer. A source whose detach failed keeps its old attachedBufferId.
bool SoundEngine::unloadBuffer(int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (soundId < 0 || soundId >= static_cast<int>(_buffers.size())) {
        return false;
    }
    BufferInfo& info = _buffers[static_cast<size_t>(soundId)];
    // A buffer still attached to a source cannot be deleted: detach it everywhere first.
    for (SourceInfo& source : _sources) {
        if (source.usable && source.attachedBufferId == info.bufferId) {
            alGetError();
            alSourceStop(source.sourceId);
            alSourcei(source.sourceId, AL_BUFFER, 0);
            if (alGetError() == AL_NO_ERROR) {
                source.attachedBufferId = 0;
            }
        }
    }
    alGetError();
    alDeleteBuffers(1, &info.bufferId);
    info.bufferId = 0;
    alGenBuffers(1, &info.bufferId);
    _lastErrorCode = alGetError();
    info.format = 0;
    info.sizeInBytes = 0;
    info.frequencyInHertz = 0;
    if (_lastErrorCode != AL_NO_ERROR) {
        info.bufferState = kBufferStateFailed;
        return false;
    }
    info.bufferState = kBufferStateEmpty;
    return true;
}

// Only ready buffers count; callers must already hold _mutexBufferLoad.
bool SoundEngine::validBufferIdLocked(int soundId) const
{
    return soundId >= 0 && soundId < static_cast<int>(_buffers.size()) &&
           _buffers[static_cast<size_t>(soundId)].bufferState == kBufferStateReady;
}

bool SoundEngine::validateBufferId(int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return validBufferIdLocked(soundId);
}

// The factor is 1 / bytes per frame. For example, STEREO16 with 176400 bytes at 44100 Hz gives
// 0.25 * 176400 / 44100 = 1 second. An unknown format gives 0, and an invalid id gives -1.
float SoundEngine::bufferDurationInSeconds(int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (!validBufferIdLocked(soundId)) {
        return -1.0f;
    }
    const BufferInfo& info = _buffers[static_cast<size_t>(soundId)];
    float factor = 0.0f;
    switch (info.format) {
    case AL_FORMAT_MONO8:
        factor = 1.0f;
        break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
        factor = 0.5f;
        break;
    case AL_FORMAT_STEREO16:
        factor = 0.25f;
        break;
    default:
        break;
    }
    if (info.frequencyInHertz <= 0) {
        return 0.0f;
    }
    return factor * static_cast<float>(info.sizeInBytes) / static_cast<float>(info.frequencyInHertz);
}

ALsizei SoundEngine::bufferSizeInBytes(int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return validBufferIdLocked(soundId) ? _buffers[static_cast<size_t>(soundId)].sizeInBytes : -1;
}

ALsizei SoundEngine::bufferFrequencyInHertz(int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return validBufferIdLocked(soundId) ? _buffers[static_cast<size_t>(soundId)].frequencyInHertz : -1;
}

int SoundEngine::bufferTotal()
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return static_cast<int>(_buffers.size());
}

// Unlike the other queries, any state is reported, including empty and failed; -1 only for an id
// outside the table.
int SoundEngine::bufferState(int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (soundId < 0 || soundId >= static_cast<int>(_buffers.size())) {
        return -1;
    }
    return _buffers[static_cast<size_t>(soundId)].bufferState;
}

// Source groups

bool SoundEngine::_setUpSourceGroups(const int* definitions, int total)
{
    if (total < 0) {
        return false;
    }
    std::vector<SourceGroup> groups;
    try {
        groups.resize(static_cast<size_t>(total));
        int next = 0;
        for (int g = 0; g < total; ++g) {
            // Groups take the pool's sources in order; a count beyond what is left of the pool
            // gets only what is left, so no group names a source that does not exist.
            int wanted = definitions[g] > 0 ? definitions[g] : 0;
            int count = std::min(wanted, _sourceTotal - next);
            SourceGroup& group = groups[static_cast<size_t>(g)];
            group.totalSources = count;
            group.sourceStatuses.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                group.sourceStatuses[static_cast<size_t>(i)] = next++ << 1;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The new groups replace the old only once all are built.
    _sourceGroups.swap(groups);
    return true;
}

void SoundEngine::_freeSourceGroups()
{
    _sourceGroups.clear();
}

// Sounds are stopped before the groups go, since the new groups may map sources differently.
void SoundEngine::_redefineSourceGroups(const int* definitions, int total)
{
    if (!_sourceGroups.empty()) {
        stopAllSounds();
        _freeSourceGroups();
    }
    _setUpSourceGroups(definitions, total);
}

void SoundEngine::defineSourceGroups(const int* definitions, int total)
{
    // Null or empty definitions leave no groups, and every play request is then refused.
    if (!definitions || total <= 0) {
        _redefineSourceGroups(nullptr, 0);
        return;
    }
    _redefineSourceGroups(definitions, total);
}

// Numeric and boolean values become counts, and any other value becomes 0, so each group keeps its
// position in the list.
void SoundEngine::defineSourceGroups(const reef::ValueVector& definitions)
{
    std::vector<int> counts;
    for (const reef::Value& value : definitions) {
        switch (value.getType()) {
        case reef::Value::Type::BYTE:
        case reef::Value::Type::INTEGER:
        case reef::Value::Type::FLOAT:
        case reef::Value::Type::DOUBLE:
        case reef::Value::Type::BOOLEAN:
            counts.push_back(value.asInt());
            break;
        default:
            counts.push_back(0);
            break;
        }
    }
    defineSourceGroups(counts.data(), static_cast<int>(counts.size()));
}

void SoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible)
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return;
    }
    _sourceGroups[static_cast<size_t>(sourceGroupId)].nonInterruptible = isNonInterruptible;
}

void SoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled)
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return;
    }
    _sourceGroups[static_cast<size_t>(sourceGroupId)].enabled = enabled;
    if (enabled) {
        stopSourceGroup(sourceGroupId);
    }
}

bool SoundEngine::sourceGroupEnabled(int sourceGroupId) const
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return false;
    }
    return _sourceGroups[static_cast<size_t>(sourceGroupId)].enabled;
}

void SoundEngine::stopSourceGroup(int sourceGroupId)
{
    if (!_functioning || sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return;
    }
    for (int status : _sourceGroups[static_cast<size_t>(sourceGroupId)].sourceStatuses) {
        alSourceStop(_sources[status >> 1].sourceId);
    }
    alGetError();
}

// Round robin from startIndex: skips locked entries, and in a non-interruptible group also skips
// sources still playing. startIndex moves past the chosen entry. For example, with 4 entries,
// startIndex 3 and entry 3 locked, entry 0 is taken and startIndex becomes 1. After a full lap
// with no match it returns kSoundEngineNoSource.
int SoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId)
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return static_cast<int>(kSoundEngineNoSource);
    }
    SourceGroup& group = _sourceGroups[static_cast<size_t>(sourceGroupId)];
    if (group.totalSources == 0) {
        return static_cast<int>(kSoundEngineNoSource);
    }
    const int start = group.startIndex;
    group.currentIndex = start;
    do {
        int status = group.sourceStatuses[static_cast<size_t>(group.currentIndex)];
        if ((status & 1) == 0) {
            int sourceIndex = status >> 1;
            bool take = !group.nonInterruptible;
            if (!take) {
                ALint state = AL_INITIAL;
                alGetSourcei(_sources[sourceIndex].sourceId, AL_SOURCE_STATE, &state);
                take = state != AL_PLAYING;
            }
            if (take) {
                group.startIndex = group.currentIndex + 1 < group.totalSources ? group.currentIndex + 1 : 0;
                return sourceIndex;
            }
        }
        group.currentIndex = group.currentIndex + 1 < group.totalSources ? group.currentIndex + 1 : 0;
    } while (group.currentIndex != start);
    return static_cast<int>(kSoundEngineNoSource);
}

// Changes only the first entry for that pool index; groups are built so that no index appears
// twice.
void SoundEngine::_lockSource(int sourceIndex, bool lock)
{
    for (SourceGroup& group : _sourceGroups) {
        for (int& status : group.sourceStatuses) {
            if ((status >> 1) == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
                return;
            }
        }
    }
}

// Playing

ALuint SoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop)
{
    if (!_enabled || !_functioning || sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal() ||
        _sourceGroups[static_cast<size_t>(sourceGroupId)].enabled) {
        return kSoundEngineRequestRefused;
    }
    ALuint bufferId = 0;
    {
        // Only the buffer lookup holds the load lock; choosing and starting the source happen
        // outside it.
        std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
        if (!validBufferIdLocked(soundId)) {
            return kSoundEngineRequestRefused;
        }
        bufferId = _buffers[static_cast<size_t>(soundId)].bufferId;
    }
    int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == static_cast<int>(kSoundEngineNoSource)) {
        return kSoundEngineNoSource;
    }
    SourceInfo& source = _sources[sourceIndex];
    alGetError();
    ALint state = AL_INITIAL;
    alGetSourcei(source.sourceId, AL_SOURCE_STATE, &state);
    // A source taken from another sound is stopped before its buffer is replaced.
    if (state == AL_PLAYING) {
        alSourceStop(source.sourceId);
    }
    alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(bufferId));
    alSourcef(source.sourceId, AL_PITCH, pitch);
    alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.sourceId, AL_GAIN, gain);
    // Pan is the source's X position.
    alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    alGetError();
    alSourcePlay(source.sourceId);
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        source.attachedBufferId = bufferId;
        // On success the id returned is the OpenAL source name, which the stop, pause and resume
        // calls take directly.
        return source.sourceId;
    }
    _lastErrorCode = error;
    // A failed start with no current context is posted as a notice.
    if (!alcGetCurrentContext()) {
        standin::NotificationCenter::defaultCenter()->postNotification(kAudioNoticeBadAlContext);
    }
    return kSoundEngineNoSource;
}

void SoundEngine::stopSound(ALuint sourceId)
{
    if (_functioning) {
        alSourceStop(sourceId);
        alGetError();
    }
}

void SoundEngine::pauseSound(ALuint sourceId)
{
    if (_functioning) {
        alSourcePause(sourceId);
        alGetError();
    }
}

// Only paused sources restart, so stopped or fresh sources stay silent.
void SoundEngine::resumeSound(ALuint sourceId)
{
    if (!_functioning) {
        return;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) {
        alSourcePlay(sourceId);
    }
    alGetError();
}

void SoundEngine::stopAllSounds()
{
    for (const SourceInfo& info : _sources) {
        if (info.usable) {
            stopSound(info.sourceId);
        }
    }
}

void SoundEngine::pauseAllSounds()
{
    for (const SourceInfo& info : _sources) {
        if (info.usable) {
            pauseSound(info.sourceId);
        }
    }
}

void SoundEngine::resumeAllSounds()
{
    for (const SourceInfo& info : _sources) {
        if (info.usable) {
            resumeSound(info.sourceId);
        }
    }
}

// The handle is registered and its pool entry locked before attaching, so releasing it on failure
// undoes both. It is returned autoreleased, with pitch 1, centred pan, gain 1 and no looping.
SoundSource* SoundEngine::soundSourceForSound(int soundId, int sourceGroupId)
{
    if (!_functioning) {
        return nullptr;
    }
    int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == static_cast<int>(kSoundEngineNoSource)) {
        return nullptr;
    }
    SoundSource* handle = SoundSource::create(_sources[sourceIndex].sourceId, sourceIndex, this);
    if (!handle) {
        return nullptr;
    }
    _liveSources.push_back(handle);
    _lockSource(sourceIndex, true);
    if (!_soundSourceAttachToBuffer(handle, soundId)) {
        handle->release();  // unlocks the entry
        return nullptr;
    }
    handle->setPitch(1.0f);
    handle->setPan(0.0f);
    handle->setGain(1.0f);
    handle->setLooping(false);
    handle->autorelease();
    return handle;
}

// Only the id's range is checked, so an empty or failed slot's buffer can still be attached.
bool SoundEngine::_soundSourceAttachToBuffer(SoundSource* soundSource, int soundId)
{
    ALuint bufferId = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
        // An id outside the table has no buffer to attach; refused rather than read past the table.
        if (soundId < 0 || soundId >= static_cast<int>(_buffers.size())) {
            return false;
        }
        bufferId = _buffers[static_cast<size_t>(soundId)].bufferId;
    }
    ALuint sourceId = soundSource->sourceId();
    alGetError();
    if (soundSource->isPlaying()) {
        soundSource->stop();
    }
    alSourcei(sourceId, AL_BUFFER, static_cast<ALint>(bufferId));
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        _lastErrorCode = error;
        return false;
    }
    _sources[soundSource->sourceIndex()].attachedBufferId = bufferId;
    soundSource->setSoundIdInternal(soundId);
    return true;
}

// Called as a handle is released; it drops the handle from the live list and frees its pool entry
// for round robin again.
void SoundEngine::_soundSourcePreRelease(SoundSource* soundSource)
{
    _liveSources.erase(std::remove(_liveSources.begin(), _liveSources.end(), soundSource), _liveSources.end());
    _lockSource(soundSource->sourceIndex(), false);
}

// Gain and switches

float SoundEngine::masterGain() const
{
    // While muted the listener gain is 0, so the stored gain is reported instead.
    if (_mute) {
        return _preMuteGain;
    }
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

// While muted, the gain is only stored and applied on unmute. For example, muting at 0.8, then
// setting 0.5, then unmuting puts the listener at 0.5.
void SoundEngine::setMasterGain(float gain)
{
    if (_mute) {
        _preMuteGain = gain;
        return;
    }
    alListenerf(AL_GAIN, gain);
}

void SoundEngine::setMute(bool muteValue)
{
    if (muteValue == _mute) {
        return;
    }
    if (muteValue) {
        _preMuteGain = masterGain();
        _mute = true;
        alListenerf(AL_GAIN, 0.0f);
    } else {
        _mute = false;
        setMasterGain(_preMuteGain);
    }
}

void SoundEngine::setEnabled(bool enabledValue)
{
    if (enabledValue == _enabled) {
        return;
    }
    // Disabling stops everything at once, and playSound refuses new sounds until re-enabled.
    _enabled = enabledValue;
    if (!enabledValue) {
        stopAllSounds();
    }
}

// Shares the buffer lock so progress written by a loading thread is read consistently.
float SoundEngine::asynchLoadProgress()
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return _asynchLoadProgress;
}

void SoundEngine::setAsynchLoadProgress(float progress)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    _asynchLoadProgress = progress;
}

}  // namespace ios
}  // namespace audio
