// The game's asset constants: the label font, the asset folder, the music and sound-effect lists,
// the digit texts, and two working texts that screens fill just before they build an image.
#pragma once

#include <string>

// "宋体" in GBK: the system font given to labels made in code.
constexpr char kFontName[] = "\xcb\xce\xcc\xe5";
// The folder in front of every asset path the game builds.
constexpr char kAssetPrefix[] = "vesk/";

// An asset's path: the asset folder, then the path given.
inline std::string assetPath(const std::string& path) { return kAssetPrefix + path; }

constexpr int kMusicFileCount = 6;
constexpr int kEffectFileCount = 29;
constexpr int kDigitTextCount = 6;
constexpr int kEmptyNameCount = 6;

// Working texts: a screen stores an image path here and reads it back at once; between two uses
// the contents mean nothing.
inline std::string kEmptyText;
inline std::string kEmptyNames[kEmptyNameCount];

inline const std::string kMusicFiles[kMusicFileCount] = {
    std::string(kAssetPrefix) + "music/bg0.mp3", std::string(kAssetPrefix) + "music/bg1.mp3",
    std::string(kAssetPrefix) + "music/bg2.mp3", std::string(kAssetPrefix) + "music/bg3.mp3",
    std::string(kAssetPrefix) + "music/bg4.mp3", std::string(kAssetPrefix) + "music/bg5.mp3",
};

inline const std::string kEffectFiles[kEffectFileCount] = {
    std::string(kAssetPrefix) + "effect/Awards.mp3",
    std::string(kAssetPrefix) + "effect/blast.mp3",
    std::string(kAssetPrefix) + "effect/CatchFish0.mp3",
    std::string(kAssetPrefix) + "effect/CatchFish1.mp3",
    std::string(kAssetPrefix) + "effect/CatchFish2.mp3",
    std::string(kAssetPrefix) + "effect/Coin.mp3",
    std::string(kAssetPrefix) + "effect/fire.mp3",
    std::string(kAssetPrefix) + "effect/Fireworks.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_Bat.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_Crab.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_Haizhe.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_Shell.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_Star.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_Split.mp3",
    std::string(kAssetPrefix) + "effect/GunCut.mp3",
    std::string(kAssetPrefix) + "effect/SmallGame.mp3",
    std::string(kAssetPrefix) + "effect/SunflowerBulletFire.mp3",
    std::string(kAssetPrefix) + "effect/wave.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_girl0.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_girl1.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_girl2.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_man0.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_man1.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_man2.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_man3.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_man4.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_man5.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_man6.mp3",
    std::string(kAssetPrefix) + "effect/fishDie_man7.mp3",
};

inline const std::string kDigitTexts[kDigitTextCount] = {"1", "2", "3", "4", "5", "6"};
