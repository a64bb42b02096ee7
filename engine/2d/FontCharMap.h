// A font whose glyphs are the equal cells of one image: cell k, counted row by row from the top
// left, is the glyph of character code first character + k.
#pragma once

#include <string>

#include "2d/Font.h"

namespace reef {

class Texture2D;

class FontCharMap : public Font {
public:
    // From a character-map property list ("textureFilename", "itemWidth", "itemHeight", "firstChar").
    // Null when the image cannot be loaded, a cell is smaller than 1 point, or "textureFilename"
    // leaves the list's folder.
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    ~FontCharMap() override;

    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
    FontAtlas* createFontAtlas() override;

    Texture2D* getTexture() const { return _texture; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    int getMapStartChar() const { return _mapStartChar; }

protected:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    Texture2D* _texture;  // retained, so that the font never outlives its image
    int _mapStartChar;
    int _itemWidth;
    int _itemHeight;
};

}  // namespace reef
