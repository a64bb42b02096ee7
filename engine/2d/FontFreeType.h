// The font of TrueType and other outline font files, rendered with FreeType: single glyphs as 8-bit
// coverage, with a stroked outline in a second channel, or as a signed distance field, copied into the
// page buffers of its glyph atlas.
#pragma once

#include <string>
#include <vector>

#include "2d/Font.h"
#include "math/Rect.h"

namespace reef {

class FontFreeType : public Font {
public:
    // Pixels of distance field kept around every side of a glyph.
    static constexpr int DistanceMapSpread = 3;

    // Not autoreleased: the caller owns the one reference and hands it to the atlas. Null when the file
    // cannot be read or FreeType refuses the face, its character map or the size.
    static FontFreeType* create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);
    // Closes the shared FreeType library. While fonts still hold faces the close waits for the last one.
    static void shutdownFreeType();
    // How many fonts share the cached bytes of the file (0 when none).
    static int getFontDataReferenceCount(const std::string& fontName);

    ~FontFreeType() override;

    // A new atlas over this font; for a fixed glyph set every glyph is rendered up front. The font's own
    // reference goes to the atlas.
    FontAtlas* createFontAtlas() override;
    // Element i + 1 holds the kerning of units i and i + 1 (element 0 stays 0).
    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
    int getFontMaxHeight() const override;
    int getFontAscender() const;
    int getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const;

    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    float getOutlineSize() const { return _outlineSize; }
    const std::string& getFontName() const { return _fontName; }

    // The glyph's pixels (width x height, one byte a pixel, two with an outline), valid until the next
    // call; null for a unit the face cannot draw or a blank glyph. outRect is the glyph box from the pen
    // (y up is negative), pixels.
    const unsigned char* getGlyphBitmap(unsigned short theChar, long& outWidth, long& outHeight, Rect& outRect,
                                        int& xAdvance);
    // Copies a bitmap from getGlyphBitmap into a page buffer of FontAtlas::kPageSize square at (posX, posY);
    // what would fall outside the page is dropped.
    void renderCharAt(unsigned char* dest, int posX, int posY, const unsigned char* bitmap, long bitmapWidth,
                      long bitmapHeight);

    // The signed distance image ((width + 6) x (height + 6) bytes) of an 8-bit coverage image.
    static std::vector<unsigned char> buildDistanceMap(const unsigned char* image, int width, int height);

private:
    FontFreeType(bool distanceFieldEnabled, int outline);

    bool loadFontFace(const std::string& fontName, int fontSize);
    // The stroked outer border of the glyph as an 8-bit image; false when it cannot be made.
    bool getOutlineBitmap(unsigned short theChar, std::vector<unsigned char>& image, long& width, long& rows);

    void* _fontRef = nullptr;     // FT_Face
    void* _stroker = nullptr;     // FT_Stroker
    std::string _fontName;
    bool _dataReferenced = false;  // whether this font counts in the data cache entry of its name
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.0f;  // pixels
    std::vector<unsigned char> _glyphImage;  // the last glyph, one byte (or two with an outline) a pixel
};

}  // namespace reef
