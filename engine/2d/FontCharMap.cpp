/*
 * Builds fonts from a grid image whose equal cells stand for consecutive character codes. The font
 * can come from a property list, an image path or a texture. All three creators end in the texture
 * overload, which rejects a null image or cells under one unit. It returns an autoreleased font
 * that keeps the texture retained for its lifetime. createFontAtlas later walks the grid row by
 * row and adds one letter per cell to a single-page atlas over that texture, and kerning is always
 * zero.
 */
#include "2d/FontCharMap.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "2d/FontAtlas.h"
#include "base/Log.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace reef {

namespace {

// The highest UTF-16 unit a cell can stand for.
constexpr int kLastCharCode = 0xFFFF;

// The image must lie in the property list's own folder: no separators, no parent references.
bool isPlainFileName(const std::string& name)
{
    // Rejects the empty name and any name holding a slash or a double dot, so the loaded path is
    // always the list's folder plus one plain name.
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

const Value& valueOf(const ValueMap& map, const char* key)
{
    // Shared default handed back for a missing key, so callers get a reference either way and read
    // it with the same conversions.
    static const Value kNone;
    const auto it = map.find(key);
    return it == map.end() ? kNone : it->second;
}

}  // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plistFile);
    const auto slash = fullPath.find_last_of('/');
    // The folder keeps its trailing slash so the image name can be appended directly.
    const std::string folder = (slash == std::string::npos ? fullPath : fullPath.substr(0, slash)) + "/";
    const ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(fullPath);

    const std::string textureName = valueOf(dict, "textureFilename").asString();
    if (!isPlainFileName(textureName)) {
        log("FontCharMap: %s names an image outside its folder: '%s'", plistFile.c_str(), textureName.c_str());
        return nullptr;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Sizes in the list are pixels and dividing by the content scale gives points: itemWidth 33 at
    // scale 2 gives 16.5, which the final cast truncates to 16.
    const float width = static_cast<float>(valueOf(dict, "itemWidth").asInt()) / scale;
    const float height = static_cast<float>(valueOf(dict, "itemHeight").asInt()) / scale;
    // A cell below one point would divide the image into nothing (or by zero).
    if (!(width >= 1.0f) || !(height >= 1.0f)) {
        log("FontCharMap: %s has cells smaller than one point", plistFile.c_str());
        return nullptr;
    }
    // createFontAtlas later keeps only the low 16 bits of this start.
    const int startChar = valueOf(dict, "firstChar").asInt();
    // The image is resolved against the list's folder, not the search path.
    Texture2D* texture = TextureCache::getInstance()->addImage(folder + textureName);
    if (texture == nullptr) {
        return nullptr;
    }
    return create(texture, static_cast<int>(width), static_cast<int>(height), startChar);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(charMapFile);
    return texture == nullptr ? nullptr : create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    // Every creator ends here, so these checks guard all three; a null result means nothing was
    // allocated.
    if (texture == nullptr || itemWidth < 1 || itemHeight < 1) {
        return nullptr;
    }
    auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (font == nullptr) {
        return nullptr;
    }
    // Autoreleased, so a caller that keeps the font must retain it.
    font->autorelease();
    return font;
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
    : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight)
{
    // Balanced by the release in the destructor.
    _texture->retain();
}

FontCharMap::~FontCharMap() { _texture->release(); }

int* FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const
{
    outNumLetters = static_cast<int>(text.length());
    if (outNumLetters == 0) {
        return nullptr;
    }
    // Value-initialised, so every kerning is zero, and the caller frees it with delete[]. Null
    // also when the allocation fails.
    return new (std::nothrow) int[static_cast<size_t>(outNumLetters)]();
}

FontAtlas* FontCharMap::createFontAtlas()
{
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (atlas == nullptr) {
        return nullptr;
    }
    // Only whole cells count: a 250x128 image of 16x32 cells gives 15 columns and 4 rows, and the
    // leftover strip is ignored.
    const Size size = _texture->getContentSize();
    const int rows = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    const int columns = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    atlas->setCommonLineHeight(static_cast<float>(_itemHeight));

    FontLetterDefinition letter;
    letter.width = static_cast<float>(_itemWidth);
    letter.height = static_cast<float>(_itemHeight);
    letter.offsetX = 0.0f;
    letter.offsetY = 0.0f;
    letter.textureID = 0;
    letter.validDefinition = true;
    // Width and height stay in the font's units while the advance is multiplied by the content
    // scale, e.g. 16-wide cells at scale 2 advance 32.
    letter.xAdvance = static_cast<int>(static_cast<float>(_itemWidth) * Director::getInstance()->getContentScaleFactor());

    // Letters are UTF-16 units: cells past the last unit would wrap round and overwrite the first
    // letters, so a huge image of tiny cells stops at the last code instead of looping on.
    const int64_t firstCode = _mapStartChar & kLastCharCode;
    // A start of 0xFFF0 with 64 cells yields only 16 letters, 0xFFF0 to 0xFFFF.
    const int64_t letters =
        std::min(static_cast<int64_t>(rows) * columns, static_cast<int64_t>(kLastCharCode) + 1 - firstCode);
    int64_t charCode = firstCode;
    for (int row = 0; row < rows && charCode < firstCode + letters; ++row) {
        for (int column = 0; column < columns && charCode < firstCode + letters; ++column) {
            letter.letteCharUTF16 = static_cast<uint16_t>(charCode);
            // Cell origins on the texture, counted from the top left, e.g. column 3 of 16-wide
            // cells starts at U = 48.
            letter.U = static_cast<float>(_itemWidth * column);
            letter.V = static_cast<float>(_itemHeight * row);
            atlas->addLetterDefinition(letter);
            ++charCode;
        }
    }
    // Every letter refers to texture 0, the one page registered here.
    atlas->addTexture(_texture, 0);
    return atlas;
}

}  // namespace reef
