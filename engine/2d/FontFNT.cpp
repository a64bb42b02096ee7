/*
 * Creates fonts from a parsed bitmap-font file and builds their atlases. create parses the file,
 * checks that its page image loads and returns an autoreleased font that retains the
 * configuration. createFontAtlas then copies every character definition into letters of one page,
 * converting pixel rectangles to points. Kerning is read pair by pair from the configuration.
 */
#include "2d/FontFNT.h"

#include <new>

#include "2d/BMFontConfiguration.h"
#include "2d/FontAtlas.h"
#include "director/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace reef {

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset)
{
    BMFontConfiguration* configuration = loadBMFontConfiguration(fntFilePath);
    if (configuration == nullptr) {
        return nullptr;
    }
    // Loading the page image here makes a missing image fail at creation instead of at atlas time.
    if (TextureCache::getInstance()->addImage(configuration->getAtlasName()) == nullptr) {
        return nullptr;
    }
    auto* font = new (std::nothrow) FontFNT(configuration, imageOffset);
    if (font == nullptr) {
        return nullptr;
    }
    font->autorelease();
    return font;
}

void FontFNT::purgeCachedData() { purgeBMFontConfigurationCache(); }

// The offset is stored in points: (4, 2) pixels at scale 2 becomes (2, 1).
FontFNT::FontFNT(BMFontConfiguration* theContfig, const Vec2& imageOffset)
    : _configuration(theContfig), _imageOffset(imageOffset / Director::getInstance()->getContentScaleFactor())
{
    _configuration->retain();
}

FontFNT::~FontFNT() { _configuration->release(); }

int* FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const
{
    outNumLetters = static_cast<int>(text.length());
    if (outNumLetters == 0) {
        return nullptr;
    }
    int* sizes = new (std::nothrow) int[static_cast<size_t>(outNumLetters)]();
    if (sizes == nullptr) {
        return nullptr;
    }
    // Stops one short of the end, so the last element keeps its zero from value-initialisation;
    // "AV" gives {kern(A,V), 0}.
    for (int c = 0; c < outNumLetters - 1; ++c) {
        sizes[c] = getHorizontalKerningForChars(text[static_cast<size_t>(c)], text[static_cast<size_t>(c) + 1]);
    }
    return sizes;
}

int FontFNT::getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const
{
    return _configuration->getKerningAmount(firstChar, secondChar);
}

FontAtlas* FontFNT::createFontAtlas()
{
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (atlas == nullptr) {
        return nullptr;
    }
    // A file with no definitions, no character set or a zero line height gives no atlas, and the
    // half-built atlas is released.
    if (_configuration->getFontDefDictionary() == nullptr || _configuration->getCharacterSet().empty() ||
        _configuration->getCommonHeight() == 0) {
        atlas->release();
        return nullptr;
    }
    atlas->setCommonLineHeight(static_cast<float>(_configuration->getCommonHeight()));

    const float scale = Director::getInstance()->getContentScaleFactor();
    // Follows the hash table's next links, so each stored definition is visited once.
    for (auto* element = _configuration->getFontDefDictionary(); element != nullptr;
         element = static_cast<const BMFontConfiguration::FontDefHashElement*>(element->hh.next)) {
        const BMFontDef& def = element->fontDef;
        FontLetterDefinition letter;
        // Codes above 0xFFFF keep only their low 16 bits, e.g. 0x1F600 becomes 0xF600.
        letter.letteCharUTF16 = static_cast<uint16_t>(def.charID & 0xFFFFu);
        // Rectangles are pixels on the page, divided by the content scale to points, then shifted
        // by the offset, which is already in points. Offsets and advance are copied unscaled.
        letter.U = def.x / scale + _imageOffset.x;
        letter.V = def.y / scale + _imageOffset.y;
        letter.width = def.width / scale;
        letter.height = def.height / scale;
        letter.offsetX = def.xOffset;
        letter.offsetY = def.yOffset;
        letter.xAdvance = def.xAdvance;
        letter.textureID = 0;
        letter.validDefinition = true;
        letter.clipBottom = 0;
        atlas->addLetterDefinition(letter);
    }

    // Looked up again in the cache, since the font itself keeps no texture.
    Texture2D* texture = TextureCache::getInstance()->addImage(_configuration->getAtlasName());
    if (texture == nullptr) {
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(texture, 0);
    return atlas;
}

}  // namespace reef
