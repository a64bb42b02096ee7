// The app's audio session: its category, whether it is active, whether other apps play audio, and
// interruptions. A desktop has no phone calls, so interruptions come only from raiseInterruption*
// (tests, scripted runs); other audio is never playing and the route is always the speaker.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace audio {
namespace standin {

class AudioPlayer;
class AudioSessionDelegate;

// Categories the app can choose, named as the platform names them.
constexpr const char* kAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
constexpr const char* kAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
constexpr const char* kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
constexpr const char* kAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

class AudioSession {
public:
    static AudioSession* sharedInstance();

    // Set from the main thread; the session holds the delegate without owning it.
    void setDelegate(AudioSessionDelegate* delegate);
    AudioSessionDelegate* delegate() const;

    bool setCategory(const std::string& category);
    std::string category() const;

    // May be called from any thread. False while an activation failure is pending (see below).
    bool setActive(bool active);
    bool isActive() const;

    bool isOtherAudioPlaying() const { return false; }
    // The current output route's name; empty would mean no route.
    std::string audioRoute() const;

    // Starts an interruption: every playing music player is paused and told, the output device is
    // held (effects fall silent), then the delegate is told.
    // Nothing when an interruption is already in progress.
    void raiseInterruptionBegin();
    // Ends it: the output goes on, the delegate is told, then the players that were paused.
    void raiseInterruptionEnd();
    bool isInterrupted() const;

    // Makes the next `count` activation requests fail, as the platform refuses activation while
    // another app still holds the audio. For tests.
    void failNextActivations(int count);

    // Music players register while they exist, so that interruptions reach them.
    void addPlayer(AudioPlayer* player);
    void removePlayer(AudioPlayer* player);

private:
    AudioSession() = default;

    mutable std::mutex _mutex;
    AudioSessionDelegate* _delegate = nullptr;
    std::string _category;
    bool _active = false;
    bool _interrupted = false;
    int _failingActivations = 0;
    std::vector<AudioPlayer*> _players;
    std::vector<AudioPlayer*> _interruptedPlayers;
};

}  // namespace standin
}  // namespace audio
