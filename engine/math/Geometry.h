// Readers of the text forms "{x,y}" (a point or a size) and "{{x,y},{w,h}}" (a rectangle) that
// sprite-sheet property lists store. Malformed text gives the zero value; nothing is read past
// the end of the text.
#pragma once

#include <string>
#include <vector>

#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace reef {

// Splits "{a,b}" into exactly two non-empty parts. Text before the first '{' and after the first
// '}' is ignored. On failure parts is left empty.
bool splitWithForm(const std::string& text, std::vector<std::string>& parts);

// "{x,y}" to a point; Vec2::ZERO when malformed.
Vec2 pointFromString(const std::string& text);
// "{w,h}" to a size; Size::ZERO when malformed.
Size sizeFromString(const std::string& text);
// "{{x,y},{w,h}}" to a rectangle; Rect::ZERO when malformed.
Rect rectFromString(const std::string& text);

}  // namespace reef
