// The letters of one font at one size: a record per character code and the texture pages the
// records point into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "base/Ref.h"

namespace reef {

class Font;
class Texture2D;

// One glyph of a font atlas: where its cell lies on which page and how far the pen moves after it.
struct FontLetterDefinition {
    uint16_t letteCharUTF16 = 0;
    float U = 0.0f;  // top-left corner of the cell in the page
    float V = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int32_t textureID = 0;  // page number
    bool validDefinition = false;
    int32_t xAdvance = 0;
};

class FontAtlas : public Ref {
public:
    // Retains the font for the atlas's life.
    explicit FontAtlas(Font& theFont);
    ~FontAtlas() override;

    void setCommonLineHeight(float newHeight) { _commonLineHeight = newHeight; }
    float getCommonLineHeight() const { return _commonLineHeight; }

    // Replaces an earlier definition of the same code.
    void addLetterDefinition(const FontLetterDefinition& letterDefinition);
    // False when the code has no definition.
    bool getLetterDefinitionForChar(char16_t letterCharUTF16, FontLetterDefinition& letterDefinition) const;
    size_t getLetterCount() const { return _letterDefinitions.size(); }

    // Retains the texture as page id (releasing a page it replaces).
    void addTexture(Texture2D* texture, int slot);
    Texture2D* getTexture(int slot) const;

    const Font* getFont() const { return _font; }

private:
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    std::unordered_map<int, Texture2D*> _atlasTextures;
    std::unordered_map<char16_t, FontLetterDefinition> _letterDefinitions;
    float _commonLineHeight = 0.0f;
    Font* _font = nullptr;  // retained
};

}  // namespace reef
