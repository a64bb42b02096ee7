// Shared set-up of the font and label tests: one headless GL context, the director attached to a view
// of 96 x 64 design points (one point per pixel), frames drawn through the main loop, pixel read-back,
// the installed TrueType fonts and the bitmap-font fixtures made by Pillow.
#pragma once

#include "support/HeadlessDirector.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "base/Types.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace reef {

// Sizes in these tests are whole or half points: exact comparison is meant.
inline bool operator==(const Size& a, const Size& b) { return a.width == b.width && a.height == b.height; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << "(" << s.width << " x " << s.height << ")"; }
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }

class Director;
class FontAtlas;
class Scene;

namespace test {

// Owns a font atlas made by a font (which hands it over with one reference).
struct AtlasDeleter {
    void operator()(FontAtlas* atlas) const;
};
using AtlasPtr = std::unique_ptr<FontAtlas, AtlasDeleter>;

// The shared headless director (see support/HeadlessDirector.h).
inline Director* fontsDirector() { return headlessDirector(); }

// Pixels of the rectangle [x0, x1) x [y0, y1) whose alpha or colour differs from the clear colour.
int inkedPixels(int x0, int y0, int x1, int y1);
// Channels within tolerance of each other.
bool near(const Color4B& a, const Color4B& b, int tolerance = 3);

// A Latin-only TrueType font and the Chinese one; empty when not installed.
const std::string& latinFont();
const std::string& chineseFont();

// Folder of the bitmap-font fixtures (ends with "/"); empty when they could not be made.
const std::string& fixturesDir();
std::string fixture(const std::string& name);

}  // namespace test
}  // namespace reef
