/*
 * Shares font atlases through one static map from a key string to an atlas. Each getter builds its
 * key from the font file or texture name and the settings that shape the glyphs. fetch either
 * retains the cached atlas or makes a font, asks it for an atlas and stores that. releaseFontAtlas
 * takes a reference back and drops the entry with the last one. The purge functions ask cached
 * atlases to announce a rebuild to their labels, checking that each atlas is still cached when its
 * turn comes.
 */
#include "2d/FontAtlasCache.h"

#include <vector>

#include "2d/FontAtlas.h"
#include "2d/FontCharMap.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "director/Director.h"
#include "renderer/Texture2D.h"

namespace reef {

namespace {
// The cell geometry part of a character map's key: "_<width>_<height>_<first character>".
std::string charMapKeySuffix(int itemWidth, int itemHeight, int startCharMap)
{
    // (16, 24, 32) gives "_16_24_32".
    return "_" + std::to_string(itemWidth) + "_" + std::to_string(itemHeight) + "_" + std::to_string(startCharMap);
}
}  // namespace

std::unordered_map<std::string, FontAtlas*> FontAtlasCache::_atlasMap;

std::string FontAtlasCache::generateFontName(const std::string& fontFileName, int size, GlyphCollection glyphs,
                                             bool useDistanceField)
{
    // The file, a collection tag, "df" for a distance field, then the size: "f.ttf" at 24, DYNAMIC
    // without distance field gives "f.ttf_DYNAMIC_24", with it "f.ttf_DYNAMIC_df24".
    std::string name = fontFileName;
    switch (glyphs) {
    case GlyphCollection::DYNAMIC:
        name += "_DYNAMIC_";
        break;
    case GlyphCollection::NEHE:
        name += "_NEHE_";
        break;
    case GlyphCollection::ASCII:
        name += "_ASCII_";
        break;
    case GlyphCollection::CUSTOM:
        name += "_CUSTOM_";
        break;
    }
    if (useDistanceField) {
        name += "df";
    }
    return name + std::to_string(size);
}

FontAtlas* FontAtlasCache::findFontAtlas(const std::string& key)
{
    const auto it = _atlasMap.find(key);
    return it == _atlasMap.end() ? nullptr : it->second;
}

namespace {

// A hit hands out one more reference; a miss stores the new atlas (its one reference goes to the caller).
template <typename Make>
FontAtlas* fetch(std::unordered_map<std::string, FontAtlas*>& map, const std::string& key, Make make)
{
    const auto it = map.find(key);
    if (it != map.end()) {
        it->second->retain();
        return it->second;
    }
    FontAtlas* atlas = make();
    // A failed make stores nothing, so the next request tries to build the font again.
    if (atlas != nullptr) {
        map[key] = atlas;
    }
    return atlas;
}

}  // namespace

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config)
{
    // An outline of 1 or more turns the distance field off. Distance-field atlases ignore the
    // requested size and render kDistanceFieldFontSize divided by the scale, truncated: 25 at
    // scale 2, 16 at scale 3.
    const bool useDistanceField = config.distanceFieldEnabled && config.outlineSize < 1;
    const int fontSize =
        useDistanceField
            ? static_cast<int>(static_cast<float>(kDistanceFieldFontSize) / Director::getInstance()->getContentScaleFactor())
            : config.fontSize;
    // The tag is always DYNAMIC and glyphs and customGlyphs are not in the key, so configs
    // differing only there get one atlas: "f.ttf_DYNAMIC_24_outline_0".
    const std::string key = generateFontName(config.fontFilePath, fontSize, GlyphCollection::DYNAMIC, useDistanceField) +
                            "_outline_" + std::to_string(config.outlineSize);
    return fetch(_atlasMap, key, [&]() -> FontAtlas* {
        FontFreeType* font = FontFreeType::create(config.fontFilePath, fontSize, config.glyphs, config.customGlyphs,
                                                  useDistanceField, config.outlineSize);
        return font == nullptr ? nullptr : font->createFontAtlas();
    });
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    // Size 0 and no imageOffset in the key: the first atlas made for this file serves every
    // offset.
    const std::string key = generateFontName(fontFileName, 0, GlyphCollection::CUSTOM, false);
    return fetch(_atlasMap, key, [&]() -> FontAtlas* {
        FontFNT* font = FontFNT::create(fontFileName, imageOffset);
        return font == nullptr ? nullptr : font->createFontAtlas();
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile)
{
    const std::string key = generateFontName(plistFile, 0, GlyphCollection::CUSTOM, false);
    return fetch(_atlasMap, key, [&]() -> FontAtlas* {
        FontCharMap* font = FontCharMap::create(plistFile);
        return font == nullptr ? nullptr : font->createFontAtlas();
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    if (texture == nullptr) {
        return nullptr;
    }
    // The texture is keyed by its name number, e.g. "name:7_16_24_32_CUSTOM_0".
    const std::string stem = "name:" + std::to_string(texture->getName()) + charMapKeySuffix(itemWidth, itemHeight, startCharMap);
    const std::string key = generateFontName(stem, 0, GlyphCollection::CUSTOM, false);
    return fetch(_atlasMap, key, [&]() -> FontAtlas* {
        FontCharMap* font = FontCharMap::create(texture, itemWidth, itemHeight, startCharMap);
        return font == nullptr ? nullptr : font->createFontAtlas();
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap)
{
    // The whole file name goes into the key: two long names that share a beginning are two fonts.
    const std::string stem = "name:" + charMapFile + charMapKeySuffix(itemWidth, itemHeight, startCharMap);
    const std::string key = generateFontName(stem, 0, GlyphCollection::CUSTOM, false);
    return fetch(_atlasMap, key, [&]() -> FontAtlas* {
        FontCharMap* font = FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap);
        return font == nullptr ? nullptr : font->createFontAtlas();
    });
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas)
{
    if (atlas == nullptr) {
        return false;
    }
    // The map is keyed by string, so the atlas is found by a linear search on its address.
    for (auto it = _atlasMap.begin(); it != _atlasMap.end(); ++it) {
        if (it->second == atlas) {
            // The cache holds no reference, so a count of 1 is the caller's last; the entry is
            // erased before release destroys the atlas.
            if (atlas->getReferenceCount() == 1) {
                _atlasMap.erase(it);
            }
            atlas->release();
            return true;
        }
    }
    return false;
}

void FontAtlasCache::purgeFontAtlas(FontAtlas* atlas)
{
    for (const auto& entry : _atlasMap) {
        // Matched by address, so a purge scheduled for an atlas that has since left the cache does
        // nothing.
        if (entry.second == atlas) {
            atlas->purgeTexturesAtlas();
            return;
        }
    }
}

void FontAtlasCache::purgeCachedData()
{
    // Purging lets labels drop (and destroy) atlases and add fresh ones, so walk a snapshot, skipping
    // atlases that are gone by their turn.
    std::vector<FontAtlas*> snapshot;
    snapshot.reserve(_atlasMap.size());
    for (const auto& entry : _atlasMap) {
        snapshot.push_back(entry.second);
    }
    for (FontAtlas* atlas : snapshot) {
        bool stillCached = false;
        // Checked again because purging an earlier atlas may have released this one.
        for (const auto& entry : _atlasMap) {
            stillCached = stillCached || entry.second == atlas;
        }
        if (stillCached) {
            atlas->purgeTexturesAtlas();
        }
    }
}

}  // namespace reef
