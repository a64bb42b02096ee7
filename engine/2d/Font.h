// The base of the fonts labels draw with: a font builds the glyph atlas labels read their letters from.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace reef {

class FontAtlas;

class Font : public Ref {
public:
    // Which glyphs an atlas is prepared with.
    enum class GlyphCollection : int32_t {
        DYNAMIC = 0,
        NEHE = 1,
        ASCII = 2,
        CUSTOM = 3,
    };

    Font() = default;
    ~Font() override = default;

    // A new atlas with one reference owned by the caller, or null.
    virtual FontAtlas* createFontAtlas() = 0;
    // A new[] array of outNumLetters horizontal kernings owned by the caller; null for an empty text.
    virtual int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const = 0;
    virtual GlyphCollection getCurrentGlyphCollection() const { return _usedGlyphs; }
    virtual int getFontMaxHeight() const { return 0; }

protected:
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    std::string _customGlyphs;
};

}  // namespace reef
