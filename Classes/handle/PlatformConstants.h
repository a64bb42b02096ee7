// The platform's constants: small numbers, product keys, addresses and the text colours.
#pragma once

#include "base/Types.h"
#include "math/Vec2.h"

constexpr float kTenth = 0.1f;
constexpr reef::Vec2 kHalfPoint(0.5f, 0.5f);
constexpr float kZeroTriple[3] = {0.0f, 0.0f, 0.0f};

constexpr wchar_t kPlatformBrand[] = L"ostrelqipai";
constexpr wchar_t kPlazaKey[] = L"QVGamePlaza";
constexpr wchar_t kGameKey[] = L"QVGame";
// The platform's web and game server. Loopback by default, so that nothing built in points at a
// host this build does not run; the screens may be pointed elsewhere by their own settings.
constexpr wchar_t kWebAddress[] = L"http://127.0.0.1:81/";
constexpr wchar_t kServerAddress[] = L"127.0.0.1";
constexpr wchar_t kWebAddressCopy[] = L"http://127.0.0.1:81/";

// The chairs of a fish table, numbered 0 to GAME_PLAYER - 1.
constexpr int GAME_PLAYER = 4;

// The four text colours, one after another so that the game can index them by chair number.
inline constexpr reef::Color3B kChairColors[GAME_PLAYER] = {
    reef::Color3B(0, 255, 0), reef::Color3B(0, 255, 255), reef::Color3B(128, 0, 64), reef::Color3B(192, 192, 192)};
inline constexpr const reef::Color3B& kColorGreen = kChairColors[0];
inline constexpr const reef::Color3B& kColorCyan = kChairColors[1];
inline constexpr const reef::Color3B& kColorDarkMagenta = kChairColors[2];
inline constexpr const reef::Color3B& kColorSilver = kChairColors[3];

constexpr wchar_t kProductKey[] = L"vesk";
constexpr wchar_t kProductDataKey[] = L"vesk_data";
