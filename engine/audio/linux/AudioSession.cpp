/*
 * Keeps the process-wide audio session state behind one mutex: delegate, category, activity,
 * pending activation failures and the music players that registered. Interruptions snapshot the
 * playing players under the lock, then call the players and the delegate outside it. The players
 * paused by an interruption are remembered until it ends, and each is told of the end in turn.
 * removePlayer also drops a player from that list, so a player destroyed during an interruption is
 * never called.
 */
#include "audio/linux/AudioSession.h"

#include <algorithm>

#include "audio/linux/AudioDevice.h"
#include "audio/linux/AudioPlayer.h"
#include "audio/linux/AudioSessionDelegate.h"

namespace audio {
namespace standin {

namespace {
const char* const kSpeakerRoute = "Speaker";
}

AudioSession* AudioSession::sharedInstance()
{
    // Created on first use; the initialisation of a function-local static is thread-safe.
    static AudioSession session;
    return &session;
}

void AudioSession::setDelegate(AudioSessionDelegate* delegate)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _delegate = delegate;
}

AudioSessionDelegate* AudioSession::delegate() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _delegate;
}

bool AudioSession::setCategory(const std::string& category)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _category = category;
    return true;
}

std::string AudioSession::category() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _category;
}

bool AudioSession::setActive(bool active)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Only activations use up pending failures; deactivation always succeeds. For example, after
    // failNextActivations(2) the next two setActive(true) calls return false and the third
    // succeeds, whatever setActive(false) calls come in between.
    if (active && _failingActivations > 0) {
        --_failingActivations;
        return false;
    }
    _active = active;
    return true;
}

bool AudioSession::isActive() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _active;
}

std::string AudioSession::audioRoute() const
{
    return kSpeakerRoute;
}

void AudioSession::raiseInterruptionBegin()
{
    std::vector<AudioPlayer*> playing;
    AudioSessionDelegate* delegate = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A second begin while one is in progress does nothing, so the saved list of paused
        // players is not overwritten with an empty one.
        if (_interrupted) {
            return;
        }
        _interrupted = true;
        _active = false;
        for (AudioPlayer* player : _players) {
            // isPlaying is asked while the session lock is held, so a player cannot unregister in
            // the middle of the scan.
            if (player->isPlaying()) {
                playing.push_back(player);
            }
        }
        _interruptedPlayers = playing;
        delegate = _delegate;
    }
    // Players and the delegate are called outside the lock, so they may call back into the session
    // without deadlocking on the mutex.
    for (AudioPlayer* player : playing) {
        player->interruptionBegan();
    }
    AudioDevice::setOutputPaused(true);
    if (delegate) {
        delegate->beginInterruption();
    }
}

void AudioSession::raiseInterruptionEnd()
{
    AudioSessionDelegate* delegate = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_interrupted) {
            return;
        }
        _interrupted = false;
        delegate = _delegate;
    }
    AudioDevice::setOutputPaused(false);
    if (delegate) {
        delegate->endInterruption();
    }
    // Players may go away while earlier ones are told, so each is looked up again.
    for (;;) {
        AudioPlayer* player = nullptr;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_interruptedPlayers.empty()) {
                break;
            }
            // Each player is taken off the list under the lock before it is called, so a player
            // removed meanwhile by its destructor is not reached.
            player = _interruptedPlayers.front();
            _interruptedPlayers.erase(_interruptedPlayers.begin());
        }
        player->interruptionEnded();
    }
}

bool AudioSession::isInterrupted() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _interrupted;
}

void AudioSession::failNextActivations(int count)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Negative counts become 0, meaning no pending failures.
    _failingActivations = count > 0 ? count : 0;
}

void AudioSession::addPlayer(AudioPlayer* player)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _players.push_back(player);
}

void AudioSession::removePlayer(AudioPlayer* player)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _players.erase(std::remove(_players.begin(), _players.end(), player), _players.end());
    _interruptedPlayers.erase(std::remove(_interruptedPlayers.begin(), _interruptedPlayers.end(), player),
                              _interruptedPlayers.end());
}

}  // namespace standin
}  // namespace audio
