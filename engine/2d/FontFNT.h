// The font of a bitmap-font file: turns the parsed character table into the letters of a one-page
// atlas over the file's page image and answers kerning from the file's pairs.
#pragma once

#include <string>

#include "2d/Font.h"
#include "math/Vec2.h"

namespace reef {

class BMFontConfiguration;

class FontFNT : public Font {
public:
    // Autoreleased, or null when the file does not parse or its page image cannot be loaded. The image
    // offset (pixels) shifts every glyph rectangle on the page.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Forgets every parsed bitmap-font file.
    static void purgeCachedData();

    ~FontFNT() override;

    // Element i holds the kerning of units i and i + 1; the last element is 0.
    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
    FontAtlas* createFontAtlas() override;
    int getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const;

    const BMFontConfiguration* getConfiguration() const { return _configuration; }

protected:
    FontFNT(BMFontConfiguration* theContfig, const Vec2& imageOffset);

    BMFontConfiguration* _configuration;  // retained
    Vec2 _imageOffset;                    // points
};

}  // namespace reef
