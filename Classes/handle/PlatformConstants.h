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

constexpr reef::Color3B kColorGreen(0, 255, 0);
constexpr reef::Color3B kColorCyan(0, 255, 255);
constexpr reef::Color3B kColorDarkMagenta(128, 0, 64);
constexpr reef::Color3B kColorSilver(192, 192, 192);

constexpr wchar_t kProductKey[] = L"vesk";
constexpr wchar_t kProductDataKey[] = L"vesk_data";
