/*
 * Wraps one player per source and keeps its own volume, loop count and pause flags. The flags let
 * the source replay its settings onto a newly created player. The paused and stopped flags decide
 * what resume does. The player reports a finished sound back through the player delegate methods.
 * That report is forwarded to the source's own delegate.
 */
#include "audio/ios/LongAudioSource.h"

#include <new>

#include "audio/ios/AudioManager.h"
#include "audio/ios/AudioUtilities.h"
#include "audio/ios/LongAudioSourceDelegate.h"
#include "audio/linux/AudioPlayer.h"
#include "base/Log.h"

namespace audio {
namespace ios {

LongAudioSource* LongAudioSource::create()
{
    return new (std::nothrow) LongAudioSource();
}

LongAudioSource::~LongAudioSource() = default;

void LongAudioSource::load(const std::string& filePath)
{
    if (_state == 1 && filePath == _filePath) {
        // rewind plays again when enabled, so reloading the current file restarts it from the
        // beginning.
        pause();
        rewind();
    } else {
        // The old player is dropped before the new one is made. A failed open therefore leaves no
        // player rather than the previous file.
        _player.reset();
        _filePath = filePath;
        std::string fullPath = AudioUtilities::fullPathFromRelativePath(filePath);
        std::string error;
        _player = standin::AudioPlayer::createWithContentsOfFile(fullPath, &error);
        if (_player) {
            _player->prepareToPlay();
            _player->setDelegate(this);
            if (_delegate) {
                _delegate->audioSourceFileDidChange(this);
            }
        } else {
            reef::log("LongAudioSource: cannot play %s: %s", fullPath.c_str(), error.c_str());
        }
    }
    // Stored volume and loops are applied after either branch, so a new player takes the source's
    // settings.
    if (_player) {
        _player->setVolume(_volume);
        _player->setNumberOfLoops(_numberOfLoops);
    }
    _state = 1;
}

void LongAudioSource::play()
{
    // A disabled source ignores play and keeps its flags unchanged.
    if (!_enabled) {
        return;
    }
    _systemPaused = false;
    _paused = false;
    _stopped = false;
    if (_player) {
        _player->play();
    }
}

void LongAudioSource::stop()
{
    _paused = false;
    // Setting _stopped makes a later resume do nothing until play or rewind clears it.
    _stopped = true;
    if (_player) {
        _player->stop();
    }
}

void LongAudioSource::pause()
{
    _paused = true;
    if (_player) {
        _player->pause();
    }
}

void LongAudioSource::rewind()
{
    _paused = false;
    if (_player) {
        _player->setCurrentTime(0.0);
        if (_enabled) {
            _player->play();
        }
    }
    _stopped = false;
}

void LongAudioSource::resume()
{
    // Only a pause can be resumed; after stop, play or rewind is needed.
    if (_stopped) {
        return;
    }
    _paused = false;
    if (_player) {
        _player->play();
    }
}

bool LongAudioSource::isPlaying()
{
    if (_state == 0 || !_player) {
        return false;
    }
    _player->update();
    return _player && _player->isPlaying();
}

void LongAudioSource::setVolume(float volume)
{
    // The volume is always stored, so it is used by the next load or unmute. It reaches the player
    // only while loaded and unmuted, so a muted player stays at 0.
    _volume = volume;
    if (_state == 1 && !_mute && _player) {
        _player->setVolume(volume);
    }
}

void LongAudioSource::setNumberOfLoops(long loops)
{
    if (_player) {
        _player->setNumberOfLoops(loops);
    }
    _numberOfLoops = loops;
}

void LongAudioSource::setMute(bool muteValue)
{
    if (muteValue == _mute) {
        return;
    }
    if (_player) {
        // Unmuting restores the stored volume, not the player's previous value.
        _player->setVolume(muteValue ? 0.0f : _volume);
    }
    _mute = muteValue;
}

void LongAudioSource::setEnabled(bool enabledValue)
{
    if (enabledValue == _enabled) {
        return;
    }
    _enabled = enabledValue;
    // Position is reset directly rather than through rewind, because rewind would start playing.
    if (!enabledValue) {
        pause();
        if (_player) {
            _player->setCurrentTime(0.0);
        }
    }
}

void LongAudioSource::audioPlayerDidFinishPlaying(standin::AudioPlayer* /*player*/, bool /*successfully*/)
{
    if (_delegate) {
        _delegate->audioSourceDidFinishPlaying(this);
    }
}

void LongAudioSource::audioPlayerBeginInterruption(standin::AudioPlayer* /*player*/) {}

void LongAudioSource::audioPlayerEndInterruption(standin::AudioPlayer* /*player*/)
{
    // Background music resumes after an interruption only when no manager exists or the manager
    // still wants music; other sources always resume.
    if (_backgroundMusic && AudioManager::sharedManagerIfExists() &&
        !AudioManager::sharedManagerIfExists()->willPlayBackgroundMusic()) {
        return;
    }
    if (_player) {
        _player->play();
    }
}

}  // namespace ios
}  // namespace audio
