// Lets every label that uses the same font with the same settings share one glyph atlas. The cache
// holds no reference of its own: an entry lives while some label holds its atlas.
#pragma once

#include <string>
#include <unordered_map>

#include "2d/Font.h"
#include "math/Vec2.h"

namespace reef {

class FontAtlas;
class Texture2D;

// What a label asks of a TrueType font.
struct TTFConfig {
    std::string fontFilePath;
    int fontSize = 12;  // points
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;  // UTF-8, not owned
    bool distanceFieldEnabled = false;
    int outlineSize = 0;  // pixels before content scaling

    TTFConfig(const std::string& filePath = std::string(), int size = 12,
              GlyphCollection glyphCollection = GlyphCollection::DYNAMIC, const char* customGlyphCollection = nullptr,
              bool useDistanceField = false, int outline = 0)
        : fontFilePath(filePath),
          fontSize(size),
          glyphs(glyphCollection),
          customGlyphs(customGlyphCollection),
          distanceFieldEnabled(useDistanceField),
          outlineSize(outline)
    {
    }
};

class FontAtlasCache {
public:
    // Size of the font rendered for every distance-field atlas, points at content scale factor 1.
    static constexpr int kDistanceFieldFontSize = 50;

    // Every getter hands the caller one reference (null when the font cannot be made).
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);

    // Gives up one reference; the entry goes with the last one. False for null or an unknown atlas.
    static bool releaseFontAtlas(FontAtlas* atlas);
    // Asks every cached atlas to have its labels rebuild it (TrueType atlases of several pages).
    static void purgeCachedData();
    // The same for one atlas, only while the cache still holds it (it may be gone by a later frame).
    static void purgeFontAtlas(FontAtlas* atlas);

    static std::string generateFontName(const std::string& fontFileName, int size, GlyphCollection glyphs,
                                        bool useDistanceField);
    // The cached atlas under a key, without a reference; null when none.
    static FontAtlas* findFontAtlas(const std::string& key);

private:
    FontAtlasCache() = delete;

    static std::unordered_map<std::string, FontAtlas*> _atlasMap;
};

}  // namespace reef
