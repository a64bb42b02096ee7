// The base of the fonts labels draw with: a font builds the glyph atlas labels read their letters from
// and answers the kerning of a text.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace reef {

class FontAtlas;

// Which glyphs an atlas is prepared with: DYNAMIC renders glyphs when a text first needs them, the
// others render their whole set when the atlas is made.
enum class GlyphCollection : int32_t {
    DYNAMIC = 0,
    NEHE = 1,
    ASCII = 2,
    CUSTOM = 3,
};

class Font : public Ref {
public:
    using GlyphCollection = reef::GlyphCollection;

    // U+0021 to U+007E, then the space.
    static const char* const GLYPHS_NEHE;
    // U+0022, U+0021, U+0023 to U+007E, U+00A1 to U+00FE, then the space.
    static const char* const GLYPHS_ASCII;

    Font() = default;
    ~Font() override = default;

    // A new atlas with one reference owned by the caller, or null.
    virtual FontAtlas* createFontAtlas() = 0;
    // A new[] array of outNumLetters horizontal kernings (pixels) owned by the caller; null for an empty text.
    virtual int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const = 0;
    // The UTF-8 glyphs an atlas is filled with up front: the custom glyphs when given, else the built-in
    // set of NEHE or ASCII; null for DYNAMIC without custom glyphs.
    virtual const char* getCurrentGlyphCollection() const;
    // Line height in pixels.
    virtual int getFontMaxHeight() const { return 0; }

    // Custom glyphs (UTF-8, may be null) are kept for DYNAMIC and CUSTOM only.
    void setCurrentGlyphCollection(GlyphCollection glyphs, const char* customGlyphs = nullptr);
    GlyphCollection getGlyphCollection() const { return _usedGlyphs; }

protected:
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    std::string _customGlyphs;
    bool _hasCustomGlyphs = false;
};

}  // namespace reef
