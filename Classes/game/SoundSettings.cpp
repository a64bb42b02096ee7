/*
 * Keeps three places in step: the user-defaults store, the audio engine's two volumes and the two
 * global switch flags. load copies the stored values into the flags and the engine, first writing
 * defaults when the first-run key still reads as unset. Each setter changes its flag or engine
 * volume, then writes its key. The slider helpers read volumes back from the engine, not from the
 * store.
 */
#include "game/SoundSettings.h"

#include "audio/SimpleAudioEngine.h"
#include "platform/UserDefault.h"

bool ShakeScreenEnabled = false;
bool GameEffectEnabled = false;

namespace {

audio::SimpleAudioEngine* audioEngine()
{
    return audio::SimpleAudioEngine::getInstance();
}

}  // namespace

void SoundSettings::load()
{
    reef::UserDefault* store = reef::UserDefault::getInstance();
    audio::SimpleAudioEngine* audio = audioEngine();
    // Without a store nothing is read, and the flags and volumes keep their current values.
    if (store == nullptr) {
        return;
    }
    // An absent key reads as kFirstRunUnset; writing kFirstRunDone makes every later load skip
    // this block.
    if (store->getIntegerForKey(kKeyFirstRun, kFirstRunUnset) == kFirstRunUnset) {
        store->setIntegerForKey(kKeyFirstRun, kFirstRunDone);
        store->setFloatForKey(kKeyMusicVolume, kDefaultVolume);
        store->setFloatForKey(kKeyEffectsVolume, kDefaultVolume);
        store->setIntegerForKey(kKeyShake, 0);
        store->setIntegerForKey(kKeyGameEffect, 0);
    }
    // The switches always mirror what is stored, on the first run as well as later.
    ShakeScreenEnabled = store->getIntegerForKey(kKeyShake, 0) != 0;
    GameEffectEnabled = store->getIntegerForKey(kKeyGameEffect, 0) != 0;
    // A missing audio engine still leaves the flags loaded; only the volumes go unapplied.
    if (audio != nullptr) {
        audio->setBackgroundMusicVolume(store->getFloatForKey(kKeyMusicVolume, kDefaultVolume));
        audio->setEffectsVolume(store->getFloatForKey(kKeyEffectsVolume, kDefaultVolume));
    }
}

void SoundSettings::setShakeScreen(bool enabled)
{
    ShakeScreenEnabled = enabled;
    if (reef::UserDefault* store = reef::UserDefault::getInstance()) {
        store->setIntegerForKey(kKeyShake, enabled ? 1 : 0);
    }
}

void SoundSettings::setGameEffect(bool enabled)
{
    GameEffectEnabled = enabled;
    if (reef::UserDefault* store = reef::UserDefault::getInstance()) {
        store->setIntegerForKey(kKeyGameEffect, enabled ? 1 : 0);
    }
}

void SoundSettings::setMusicVolume(float volume)
{
    if (audio::SimpleAudioEngine* audio = audioEngine()) {
        audio->setBackgroundMusicVolume(volume);
    }
    // The engine and the store are each skipped on their own when missing, so a volume may be
    // heard yet not kept, or kept yet not heard.
    if (reef::UserDefault* store = reef::UserDefault::getInstance()) {
        store->setFloatForKey(kKeyMusicVolume, volume);
    }
}

void SoundSettings::setEffectsVolume(float volume)
{
    if (audio::SimpleAudioEngine* audio = audioEngine()) {
        audio->setEffectsVolume(volume);
    }
    if (reef::UserDefault* store = reef::UserDefault::getInstance()) {
        store->setFloatForKey(kKeyEffectsVolume, volume);
    }
}

int SoundSettings::musicSliderPercent()
{
    audio::SimpleAudioEngine* audio = audioEngine();
    const double volume = audio != nullptr ? audio->getBackgroundMusicVolume() : 0.0;
    // A null engine reads as 0; otherwise a volume of 0.755 gives 75.5, which truncates to 75.
    return static_cast<int>(volume * static_cast<double>(kSliderFull));
}

int SoundSettings::effectsSliderPercent()
{
    audio::SimpleAudioEngine* audio = audioEngine();
    const float volume = audio != nullptr ? audio->getEffectsVolume() : 0.0f;
    return static_cast<int>(volume * static_cast<float>(kSliderFull));
}
