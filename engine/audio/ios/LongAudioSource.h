// One channel of long audio (the background music): a music player for one file at a time with
// its own volume, loop count, mute and enable switches, pause, resume, stop and rewind.
#pragma once

#include <memory>
#include <string>

#include "audio/ios/AudioInterruptProtocol.h"
#include "audio/linux/AudioPlayerDelegate.h"
#include "base/Ref.h"

namespace audio {
namespace standin {
class AudioPlayer;
}

namespace ios {

class LongAudioSourceDelegate;

class LongAudioSource : public reef::Ref, public AudioInterruptProtocol, public standin::AudioPlayerDelegate {
public:
    // Null when out of memory.
    static LongAudioSource* create();
    ~LongAudioSource() override;

    // Loads the file (or, for the file already loaded, pauses and rewinds it so it plays again
    // from the start); a file the player cannot open leaves the source loaded but silent.
    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    // Back to the start and playing (only moved to the start while disabled).
    void rewind();
    // Continues after pause; nothing after stop.
    void resume();
    bool isPlaying();

    float volume() const { return _volume; }
    void setVolume(float volume);
    long numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(long loops);

    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return _enabled; }
    // Disabling pauses the source and rewinds it to the start without playing: a disabled source
    // stays silent until it is enabled and played again.
    void setEnabled(bool enabledValue) override;

    standin::AudioPlayer* audioSourcePlayer() const { return _player.get(); }
    const std::string& audioSourceFilePath() const { return _filePath; }
    LongAudioSourceDelegate* delegate() const { return _delegate; }
    void setDelegate(LongAudioSourceDelegate* delegate) { _delegate = delegate; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    bool paused() const { return _paused; }
    bool stopped() const { return _stopped; }
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool systemPaused) { _systemPaused = systemPaused; }
    double systemPauseLocation() const { return _systemPauseLocation; }
    void setSystemPauseLocation(double seconds) { _systemPauseLocation = seconds; }
    // 0 nothing loaded, 1 loaded.
    int state() const { return _state; }

    // The player's calls.
    void audioPlayerDidFinishPlaying(standin::AudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(standin::AudioPlayer* player) override;
    void audioPlayerEndInterruption(standin::AudioPlayer* player) override;

private:
    LongAudioSource() = default;

    std::unique_ptr<standin::AudioPlayer> _player;
    std::string _filePath;
    long _numberOfLoops = 0;
    float _volume = 1.0f;
    LongAudioSourceDelegate* _delegate = nullptr;  // not retained
    bool _mute = false;
    bool _enabled = true;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    bool _systemPaused = false;
    double _systemPauseLocation = 0.0;
    int _state = 0;
};

}  // namespace ios
}  // namespace audio
