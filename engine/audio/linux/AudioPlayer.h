// A music player: decodes a whole sound file and plays it with its own volume, loop count, pause,
// resume and stop. It mixes into the shared output device through an OpenAL context of its own, so
// the effects' listener gain and mute never reach it, and it works whatever context is current.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>

namespace audio {
namespace standin {

class AudioPlayerDelegate;

class AudioPlayer {
public:
    // Null, with *error set, when the file cannot be decoded or no output device exists.
    static std::unique_ptr<AudioPlayer> createWithContentsOfFile(const std::string& path, std::string* error);
    ~AudioPlayer();

    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Queues the sound for the loop count; playing does it when needed. True when ready.
    bool prepareToPlay();
    // Starts or continues from the current position.
    bool play();
    // Holds the position; play continues from it.
    void pause();
    // Ends playback, keeping the position as the platform's player does.
    void stop();
    bool isPlaying() const;

    // Position within the sound, in seconds.
    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;

    float volume() const { return _volume; }
    void setVolume(float volume);

    // -1 repeats for ever, 0 plays once, n plays n + 1 times.
    long numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(long loops);

    void setDelegate(AudioPlayerDelegate* delegate) { _delegate = delegate; }
    AudioPlayerDelegate* delegate() const { return _delegate; }

    // Notices a playback that ran to its end since the last call and tells the delegate. Main thread.
    void update();

    // Called by the audio session.
    void interruptionBegan();
    void interruptionEnded();

private:
    AudioPlayer() = default;
    bool queueForLoops();

    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    ALuint _buffer = 0;
    ALuint _source = 0;
    bool _prepared = false;
    bool _playing = false;  // play was asked and neither pause, stop nor the end came since
    double _duration = 0.0;
    float _volume = 1.0f;
    long _numberOfLoops = 0;
    AudioPlayerDelegate* _delegate = nullptr;
};

}  // namespace standin
}  // namespace audio
