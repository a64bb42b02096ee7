// Renders a text with a system or installed font into a premultiplied RGBA bitmap: the Linux side of
// the device's text drawing, on Pango and Cairo with font names resolved through fontconfig.
#pragma once

#include <string>

#include "base/Data.h"

namespace reef {

struct FontDefinition;

class TextRenderer {
public:
    // Bitmap sides are reported as signed 16-bit values; larger bitmaps are refused.
    static constexpr int kMaxBitmapSide = 32767;
    // Families tried for glyphs the requested font lacks (Chinese above all).
    static const char* const kFallbackFamilies;

    // alignment: low nibble horizontal (1 left, 2 right, 3 centre), high nibble vertical (1 top,
    // 2 bottom, 3 centre). Returns width x height x 4 bytes of premultiplied RGBA (rows top first) and
    // sets the out values, or an empty Data (out values untouched) for null text, no usable font, no
    // drawing surface or a bitmap beyond kMaxBitmapSide.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, int alignment,
                                      int& width, int& height, bool& hasPremultipliedAlpha);

    // The font family a font name stands for: a font file's own family (the file is made known to
    // fontconfig), else the name reduced to its last path component without extension, mapped for the
    // few names the game's assets use that Linux does not install.
    static std::string resolveFamily(const std::string& fontName);

private:
    TextRenderer() = delete;
};

}  // namespace reef
