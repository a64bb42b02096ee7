/*
 * Plays one decoded sound through an OpenAL source that lives in a context of the player's own.
 * createWithContentsOfFile decodes the whole file to 16-bit frames through ExtAudioFile, puts them
 * in one AL buffer and registers the player with the audio session; the destructor unregisters it.
 * Each source and buffer call runs inside a ThreadContextScope so that it reaches this player's
 * context. queueForLoops turns the loop count into a looping or queued source and is reached from
 * prepareToPlay, play, setCurrentTime and setNumberOfLoops, while update turns a source that has
 * stopped into the delegate's finish call.
 */
#include "audio/linux/AudioPlayer.h"

#include <AL/alext.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/linux/AudioDevice.h"
#include "audio/linux/AudioPlayerDelegate.h"
#include "audio/linux/AudioSession.h"
#include "audio/linux/ExtAudioFile.h"

namespace audio {
namespace standin {

namespace {

// Matches the AL_FORMAT_MONO16 and AL_FORMAT_STEREO16 buffers that the decoded samples are handed
// to.
constexpr uint32_t kBytesPerSample = 2;
// Finite loop counts are played by queueing the sound once per pass; larger counts are cut here so
// that a huge count cannot exhaust memory (at a few seconds a pass this is hours of music).
constexpr long kMaxQueuedPasses = 1024;

// Makes the player's context current for this thread only, leaving the process-wide current
// context (the effects engine's) untouched, and puts the thread's earlier choice back at the end.
class ThreadContextScope {
public:
    explicit ThreadContextScope(ALCcontext* context)
    {
        // The entry points are looked up once per process. When either one is missing, no context
        // is switched, and the calls that follow use whatever context is current.
        static auto setThreadContext =
            reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
        static auto getThreadContext =
            reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
        _set = setThreadContext;
        if (_set && getThreadContext) {
            _previous = getThreadContext();
            _set(context);
        }
    }
    // Restores the context the thread had before, so nested or sequential scopes leave the thread
    // as they found it.
    ~ThreadContextScope()
    {
        if (_set) {
            _set(_previous);
        }
    }
    ThreadContextScope(const ThreadContextScope&) = delete;
    ThreadContextScope& operator=(const ThreadContextScope&) = delete;

private:
    PFNALCSETTHREADCONTEXTPROC _set = nullptr;
    ALCcontext* _previous = nullptr;
};

}  // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::createWithContentsOfFile(const std::string& path, std::string* error)
{
    // Every failure leaves through here, so *error is only written on failure and only when the
    // caller passed a place for it.
    auto fail = [error](const char* text) -> std::unique_ptr<AudioPlayer> {
        if (error) {
            *error = text;
        }
        return nullptr;
    };

    std::unique_ptr<ExtAudioFile> file = ExtAudioFile::open(path);
    if (!file) {
        return fail("the file cannot be opened");
    }
    AudioStreamDescription format = file->fileDataFormat();
    const uint32_t channels = format.channelsPerFrame;
    // Only mono and stereo have 16-bit AL formats. The rate is handed to alBufferData as an
    // ALsizei, so it must fit in 32 bits.
    if (channels < 1 || channels > 2 || format.sampleRate < 1.0 || format.sampleRate > INT32_MAX) {
        return fail("the file's layout cannot be played");
    }
    AudioStreamDescription client;
    client.sampleRate = format.sampleRate;
    client.formatId = kAudioFormatLinearPCM;
    client.formatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    client.bitsPerChannel = kBytesPerSample * 8;
    client.channelsPerFrame = channels;
    client.framesPerPacket = 1;
    client.bytesPerFrame = client.bytesPerPacket = kBytesPerSample * channels;
    if (!file->setClientDataFormat(client)) {
        return fail("the file cannot be decoded to 16-bit samples");
    }
    const uint64_t frames = static_cast<uint64_t>(file->fileLengthFrames());
    // The byte size also goes to alBufferData as an ALsizei. For example, stereo at 44100 Hz has 4
    // bytes per frame, so the limit is 536870911 frames, about 12174 seconds or 3.4 hours.
    if (frames * client.bytesPerFrame > static_cast<uint64_t>(INT32_MAX)) {
        return fail("the file is too long");
    }
    std::vector<short> samples(frames * channels);
    uint32_t read = static_cast<uint32_t>(frames);
    // An empty decode is refused as well as a failed one. read may come back lower than the
    // header's frame count, and only the frames actually read are used from here on.
    if (!file->read(&read, samples.data(), static_cast<uint32_t>(samples.size() * kBytesPerSample)) || read == 0) {
        return fail("the file cannot be decoded");
    }

    ALCdevice* device = AudioDevice::acquire();
    if (!device) {
        return fail("no audio output device");
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        AudioDevice::release(device);
        return fail("no audio context");
    }
    std::unique_ptr<AudioPlayer> player(new AudioPlayer());
    player->_device = device;
    player->_context = context;
    // The duration comes from the frames actually decoded. For example, 88200 frames at 44100 Hz
    // give 2.0 seconds.
    player->_duration = static_cast<double>(read) / format.sampleRate;
    {
        ThreadContextScope scope(context);
        // Clears any pending error so that the check below reflects only the calls in this block.
        alGetError();
        alGenBuffers(1, &player->_buffer);
        alBufferData(player->_buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                     static_cast<ALsizei>(read * client.bytesPerFrame), static_cast<ALsizei>(format.sampleRate));
        alGenSources(1, &player->_source);
        // Music is not placed in space: it sits on the listener.
        alSourcei(player->_source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(player->_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(player->_source, AL_GAIN, player->_volume);
        if (alGetError() != AL_NO_ERROR) {
            // The player already owns the device and context here, so dropping it releases them
            // and any AL names already generated.
            return fail("the sound cannot be handed to the output");  // the destructor cleans up
        }
    }
    AudioSession::sharedInstance()->addPlayer(player.get());
    return player;
}

AudioPlayer::~AudioPlayer()
{
    AudioSession::sharedInstance()->removePlayer(this);
    if (_context) {
        {
            ThreadContextScope scope(_context);
            if (_source) {
                alSourceStop(_source);
                // The buffer is detached from the source first, because a buffer still attached to
                // a source cannot be deleted.
                alSourcei(_source, AL_BUFFER, 0);
                alDeleteSources(1, &_source);
            }
            if (_buffer) {
                alDeleteBuffers(1, &_buffer);
            }
        }
        alcDestroyContext(_context);
    }
    AudioDevice::release(_device);
}

bool AudioPlayer::queueForLoops()
{
    ThreadContextScope scope(_context);
    alGetError();
    // Stopping and detaching the buffer clears any earlier loop setup before the new one is
    // applied.
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    // Negative means for ever: the single buffer is set to loop. A count n instead queues the
    // buffer n + 1 times. For example, 2 queues 3 passes, and 5000 is cut to 1024.
    if (_numberOfLoops < 0) {
        alSourcei(_source, AL_LOOPING, AL_TRUE);
        alSourcei(_source, AL_BUFFER, static_cast<ALint>(_buffer));
    } else {
        alSourcei(_source, AL_LOOPING, AL_FALSE);
        long passes = _numberOfLoops + 1 < kMaxQueuedPasses ? _numberOfLoops + 1 : kMaxQueuedPasses;
        std::vector<ALuint> queue(static_cast<size_t>(passes), _buffer);
        alSourceQueueBuffers(_source, static_cast<ALsizei>(queue.size()), queue.data());
    }
    // _prepared stays false after an AL error, so the next play or seek tries to queue again.
    _prepared = alGetError() == AL_NO_ERROR;
    return _prepared;
}

bool AudioPlayer::prepareToPlay()
{
    return _prepared || queueForLoops();
}

bool AudioPlayer::play()
{
    if (!prepareToPlay()) {
        return false;
    }
    ThreadContextScope scope(_context);
    alGetError();
    alSourcePlay(_source);
    // _playing is what update watches. It is true only when the play call raised no error.
    _playing = alGetError() == AL_NO_ERROR;
    return _playing;
}

void AudioPlayer::pause()
{
    ThreadContextScope scope(_context);
    ALint state = AL_INITIAL;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    // Only a playing source is paused, so a source that has stopped or never started keeps its
    // state. _playing is cleared in every case, so update reports no end after a pause.
    if (state == AL_PLAYING) {
        alSourcePause(_source);
    }
    _playing = false;
}

void AudioPlayer::stop()
{
    pause();
}

bool AudioPlayer::isPlaying() const
{
    ThreadContextScope scope(_context);
    ALint state = AL_INITIAL;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    // Asks the source itself rather than _playing, so a sound that ran out already reads as not
    // playing.
    return state == AL_PLAYING;
}

double AudioPlayer::currentTime() const
{
    ThreadContextScope scope(_context);
    ALfloat offset = 0.0f;
    alGetSourcef(_source, AL_SEC_OFFSET, &offset);
    // Queued passes count on from the first; the position within the sound is what is asked.
    return _duration > 0.0 ? std::fmod(static_cast<double>(offset), _duration) : 0.0;
}

void AudioPlayer::setCurrentTime(double seconds)
{
    if (!prepareToPlay()) {
        return;
    }
    // The negated comparison also catches NaN. Anything outside [0, duration), including exactly
    // the duration, starts from 0. For example, with a 3-second sound both 3.0 and -1 become 0.
    if (seconds < 0.0 || !(seconds < _duration)) {
        seconds = 0.0;
    }
    ThreadContextScope scope(_context);
    alSourcef(_source, AL_SEC_OFFSET, static_cast<ALfloat>(seconds));
}

double AudioPlayer::duration() const
{
    return _duration;
}

void AudioPlayer::setVolume(float volume)
{
    // Clamped to [0, 1]. For example, 1.5 becomes 1.0 and -0.2 becomes 0.
    _volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    ThreadContextScope scope(_context);
    alSourcef(_source, AL_GAIN, _volume);
}

void AudioPlayer::setNumberOfLoops(long loops)
{
    // Every value below -1 means for ever, the same as -1.
    if (loops < -1) {
        loops = -1;
    }
    if (loops == _numberOfLoops && _prepared) {
        return;
    }
    _numberOfLoops = loops;
    // An unprepared player only stores the count; it is queued at the next prepare or play.
    if (!_prepared) {
        return;
    }
    // Re-queue for the new count, keeping the position and whether it plays.
    bool wasPlaying = isPlaying();
    double position = currentTime();
    queueForLoops();
    setCurrentTime(position);
    if (wasPlaying) {
        play();
    }
}

void AudioPlayer::update()
{
    if (!_playing) {
        return;
    }
    ALint state = AL_INITIAL;
    {
        ThreadContextScope scope(_context);
        alGetSourcei(_source, AL_SOURCE_STATE, &state);
    }
    // A source reaches stopped only after its last queued pass has played out, or through an
    // explicit stop. Clearing _playing first means the delegate hears of each end once.
    if (state == AL_STOPPED) {
        _playing = false;
        if (_delegate) {
            _delegate->audioPlayerDidFinishPlaying(this, true);
        }
    }
}

void AudioPlayer::interruptionBegan()
{
    // The pause also clears _playing, so update does not mistake the interruption for the end of
    // the sound.
    pause();
    if (_delegate) {
        _delegate->audioPlayerBeginInterruption(this);
    }
}

void AudioPlayer::interruptionEnded()
{
    // Playback is not resumed here; only the delegate is told, and it may resume.
    if (_delegate) {
        _delegate->audioPlayerEndInterruption(this);
    }
}

}  // namespace standin
}  // namespace audio
