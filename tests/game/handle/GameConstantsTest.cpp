/*
 * Checks a few entries of the game's asset file lists and its font name against literal paths and
 * bytes, so a changed constant fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "handle/GameAssetConstants.h"
#include "handle/PlatformConstants.h"

namespace {

// Lists are indexed directly; a shorter list or a changed path or prefix fails the matching check.
TEST(GameConstants, AssetListsAndTexts)
{
    EXPECT_EQ(kMusicFiles[3], std::string(kAssetPrefix) + "music/bg3.mp3");
    EXPECT_EQ(kEffectFiles[17], "vesk/effect/wave.mp3");
    EXPECT_EQ(kEffectFiles[28], std::string(kAssetPrefix) + "effect/fishDie_man7.mp3");
    // Compares raw bytes, since the name is kept as an encoded byte string.
    EXPECT_EQ(std::string(kFontName), "\xcb\xce\xcc\xe5");
}

}  // namespace
