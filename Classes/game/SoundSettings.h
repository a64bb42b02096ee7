// The player's sound and effect settings: the five user-defaults keys, their first-run rule and the
// mirrors they feed (the audio engine's two volumes and the two process-wide switches). The game's
// settings panel and the lobby's settings panel both read and write through this class.
#pragma once

// Mirror of "ShakeScreenSW": the screen shakes on big catches only while it is set.
extern bool ShakeScreenEnabled;
// Mirror of "gAMEEffectSW": shown and stored by the settings panels; nothing else reads it.
extern bool GameEffectEnabled;

class SoundSettings {
public:
    // First-run marker: absent until a panel or the game start has written the defaults, then 0.
    static constexpr const char* kKeyFirstRun = "setMusic";
    static constexpr const char* kKeyMusicVolume = "BackGroundMusic";
    static constexpr const char* kKeyEffectsVolume = "SoundEffect";
    static constexpr const char* kKeyShake = "ShakeScreenSW";
    static constexpr const char* kKeyGameEffect = "gAMEEffectSW";

    // "setMusic" reads this while absent; the value written once the defaults are in place.
    static constexpr int kFirstRunUnset = -1;
    static constexpr int kFirstRunDone = 0;
    // Volumes run from 0 (silent) to 1 (full); both start full.
    static constexpr float kDefaultVolume = 1.0f;
    // A slider shows a volume as a whole percentage.
    static constexpr int kSliderFull = 100;

    // Reads the keys (writing the defaults on the first run) and applies them to the audio engine and
    // to both switches. Called when the game starts and again whenever a settings panel is built.
    static void load();

    // Each setter applies the value and writes its key at once.
    static void setShakeScreen(bool enabled);
    static void setGameEffect(bool enabled);
    static void setMusicVolume(float volume);
    static void setEffectsVolume(float volume);

    // The engine's volumes as slider percentages, truncated toward zero: the music product is taken
    // in double precision, the effects product in single precision (0.29 shows 28 and 29).
    static int musicSliderPercent();
    static int effectsSliderPercent();
};
