// Plays the game's short sounds through OpenAL: a table of loaded buffers addressed by sound id, a
// fixed pool of at most 32 sources handed out through source groups in rotation, and a master gain
// (the listener's) with mute and enable switches.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/ios/AudioInterruptProtocol.h"
#include "base/Ref.h"
#include "base/Value.h"

namespace audio {
namespace ios {

class SoundSource;

// Answers of playSound in place of a source name.
constexpr ALuint kSoundEngineRequestRefused = 0xFEEDBAB;  // disabled, bad sound id or group
constexpr ALuint kSoundEngineNoSource = 0xFEEDFAC;        // no source free, or it would not start

// Upper bound of the source pool.
constexpr int kSoundEngineMaxSources = 32;
// Entries of the buffer table at start, and the step it grows by.
constexpr int kSoundEngineInitialBuffers = 64;
constexpr int kSoundEngineBufferIncrement = 16;
// Mixer rate used unless set before the first engine starts, in hertz.
constexpr float kSoundEngineDefaultMixerRate = 44100.0f;

enum BufferState { kBufferStateEmpty = 0, kBufferStateReady = 1, kBufferStateFailed = 2 };

class SoundEngine : public reef::Ref, public AudioInterruptProtocol {
public:
    struct BufferInfo {
        ALuint bufferId = 0;
        int bufferState = kBufferStateEmpty;
        void* bufferData = nullptr;  // never kept: OpenAL holds its own copy
        ALenum format = 0;
        ALsizei sizeInBytes = 0;
        ALsizei frequencyInHertz = 0;
    };
    struct SourceInfo {
        bool usable = false;
        ALuint sourceId = 0;
        ALuint attachedBufferId = 0;
    };
    struct SourceGroup {
        int startIndex = 0;    // where the next search starts
        int currentIndex = 0;  // where the current search is
        int totalSources = 0;
        bool enabled = false;  // set by setSourceGroupEnabled with true: the group is closed
        bool nonInterruptible = false;
        std::vector<int> sourceStatuses;  // pool index << 1, low bit set while a handle holds it
    };

    // Takes effect for engines started later.
    static void setMixerSampleRate(float sampleRate);

    // A started engine (functioning() false when no device opened), or null when out of memory.
    static SoundEngine* create();
    ~SoundEngine() override;

    // Buffers.
    bool loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq);
    bool loadBuffer(int soundId, const std::string& filePath);
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId);
    float bufferDurationInSeconds(int soundId);
    ALsizei bufferSizeInBytes(int soundId);
    ALsizei bufferFrequencyInHertz(int soundId);
    int bufferTotal();
    int bufferState(int soundId);

    // Source groups.
    void defineSourceGroups(const int* definitions, int total);
    // Elements that are not numbers count as 0.
    void defineSourceGroups(const reef::ValueVector& definitions);
    int sourceGroupTotal() const { return static_cast<int>(_sourceGroups.size()); }
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // True CLOSES the group (stops its sources and makes plays on it refused); false opens it again.
    // The name reads the other way round, but callers rely on it as it stands.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    // The closed flag set above.
    bool sourceGroupEnabled(int sourceGroupId) const;
    void stopSourceGroup(int sourceGroupId);

    // Playing.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    void stopSound(ALuint sourceId);
    void pauseSound(ALuint sourceId);
    void resumeSound(ALuint sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    // A handle that holds one source of the group for the sound until it is released; autoreleased.
    SoundSource* soundSourceForSound(int soundId, int sourceGroupId);

    // Gain and switches.
    float masterGain() const;
    void setMasterGain(float gain);
    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabledValue) override;

    ALCcontext* openALContext() const { return _context; }
    ALenum lastErrorCode() const { return _lastErrorCode; }
    bool functioning() const { return _functioning; }
    bool getGainWorks() const { return _getGainWorks; }
    int sourceTotal() const { return _sourceTotal; }
    float asynchLoadProgress();
    void setAsynchLoadProgress(float progress);
    // The pool entry of an index, for handles and tests.
    const SourceInfo& sourceInfo(int sourceIndex) const { return _sources[sourceIndex]; }
    const SourceGroup& sourceGroup(int sourceGroupId) const { return _sourceGroups[sourceGroupId]; }
    void _dumpSourceGroupsInfo() {}

    // Used by SoundSource.
    bool _soundSourceAttachToBuffer(SoundSource* soundSource, int soundId);
    void _soundSourcePreRelease(SoundSource* soundSource);
    void _lockSource(int sourceIndex, bool lock);

    // The lock that serialises loads with table reads; also taken by the background loader.
    std::recursive_mutex& bufferLoadMutex() { return _mutexBufferLoad; }

private:
    SoundEngine() = default;
    bool init();
    bool _initOpenAL();
    void _generateSources();
    void _generateBuffers(int startIndex, int endIndex);
    void _testGetGain();
    bool _resizeBuffers(int increment);
    bool _setUpSourceGroups(const int* definitions, int total);
    void _redefineSourceGroups(const int* definitions, int total);
    void _freeSourceGroups();
    int _getSourceIndexForSourceGroup(int sourceGroupId);
    bool validBufferIdLocked(int soundId) const;

    std::vector<BufferInfo> _buffers;
    SourceInfo _sources[kSoundEngineMaxSources];
    std::vector<SourceGroup> _sourceGroups;
    ALCcontext* _context = nullptr;
    ALCdevice* _device = nullptr;
    float _preMuteGain = 1.0f;
    std::recursive_mutex _mutexBufferLoad;
    bool _mute = false;
    bool _enabled = true;
    ALenum _lastErrorCode = AL_NO_ERROR;
    bool _functioning = false;
    float _asynchLoadProgress = 0.0f;
    bool _getGainWorks = false;
    int _sourceTotal = 0;
    // Handles alive on this engine; told when the engine goes first so they stop using it.
    std::vector<SoundSource*> _liveSources;
};

}  // namespace ios
}  // namespace audio
