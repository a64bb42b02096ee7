#include "2d/FontAtlas.h"

#include "2d/Font.h"
#include "renderer/Texture2D.h"

namespace reef {

FontAtlas::FontAtlas(Font& theFont) : _font(&theFont) { _font->retain(); }

FontAtlas::~FontAtlas()
{
    for (auto& page : _atlasTextures) {
        page.second->release();
    }
    _font->release();
}

void FontAtlas::addLetterDefinition(const FontLetterDefinition& letterDefinition)
{
    _letterDefinitions[letterDefinition.letteCharUTF16] = letterDefinition;
}

bool FontAtlas::getLetterDefinitionForChar(char16_t letterCharUTF16, FontLetterDefinition& letterDefinition) const
{
    const auto it = _letterDefinitions.find(letterCharUTF16);
    if (it == _letterDefinitions.end()) {
        return false;
    }
    letterDefinition = it->second;
    return letterDefinition.validDefinition;
}

void FontAtlas::addTexture(Texture2D* texture, int slot)
{
    if (texture != nullptr) {
        texture->retain();
    }
    auto& page = _atlasTextures[slot];
    if (page != nullptr) {
        page->release();
    }
    page = texture;
    if (page == nullptr) {
        _atlasTextures.erase(slot);
    }
}

Texture2D* FontAtlas::getTexture(int slot) const
{
    const auto it = _atlasTextures.find(slot);
    return it == _atlasTextures.end() ? nullptr : it->second;
}

}  // namespace reef
