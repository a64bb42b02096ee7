// The letters of one font at one size: a record per UTF-16 unit and the texture pages the records
// point into. Atlases of TrueType fonts render glyphs into their pages the first time a text needs them;
// bitmap fonts and character maps fill every record and their one page when the atlas is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace reef {

class Font;
class FontFreeType;
class Texture2D;

// One glyph of a font atlas: where its box lies on which page and how it sits on the line.
struct FontLetterDefinition {
    uint16_t letteCharUTF16 = 0;
    float U = 0.0f;  // top-left corner of the glyph box on its page, points
    float V = 0.0f;
    float width = 0.0f;  // glyph box, points
    float height = 0.0f;
    float offsetX = 0.0f;  // box placement from the pen, pixels; offsetY counts down from the line's top
    float offsetY = 0.0f;
    int32_t textureID = 0;  // page number
    bool validDefinition = false;  // whether the letter can be laid out (and drawn when it has a box)
    int32_t xAdvance = 0;          // pen advance, pixels
    int32_t clipBottom = 0;        // blank pixels between the box's bottom and the line's bottom
};

class FontAtlas : public Ref {
public:
    // Every page is a square of this many pixels.
    static constexpr int kPageSize = 512;
    // Pages a TrueType atlas may grow to by default (4 MiB of A8 pages); text needing more glyphs than
    // fit has the atlas purged and refilled with only the glyphs in use.
    static constexpr int kDefaultMaxPageCount = 16;
    // Fewer than two pages could never be purged (a one-page atlas announces nothing).
    static constexpr int kMinMaxPageCount = 2;
    // Custom events announcing that an atlas should be rebuilt; the atlas is the event's user data.
    static const char* const CMD_PURGE_FONTATLAS;
    static const char* const CMD_RESET_FONTATLAS;

    // Retains the font for the atlas's life. For a TrueType font also makes the empty page 0.
    explicit FontAtlas(Font& theFont);
    ~FontAtlas() override;

    void setCommonLineHeight(float newHeight) { _commonLineHeight = newHeight; }
    float getCommonLineHeight() const { return _commonLineHeight; }

    // Replaces an earlier definition of the same unit.
    void addLetterDefinition(const FontLetterDefinition& letterDefinition);
    // Copies the stored record (which may be an invalid one) and answers true; without one answers
    // false and clears only the out record's valid flag.
    bool getLetterDefinitionForChar(char16_t letterCharUTF16, FontLetterDefinition& letterDefinition) const;
    size_t getLetterCount() const { return _letterDefinitions.size(); }

    // Retains the texture as that page (releasing a page it replaces).
    void addTexture(Texture2D* texture, int slot);
    // Null for a page that has none.
    Texture2D* getTexture(int slot) const;
    int getPageCount() const { return static_cast<int>(_atlasTextures.size()); }

    const Font* getFont() const { return _font; }

    // Makes sure every unit of the text has a definition, rendering new glyphs into the pages
    // (TrueType atlases only; false for the others, whose definitions are complete).
    bool prepareLetterDefinitions(const std::u16string& utf16Text);

    void releaseTextures();
    // Asks the labels that draw with a grown TrueType atlas to drop it and fetch a fresh one.
    void purgeTexturesAtlas();

    // The page cap of every TrueType atlas (a setting); values below two count as two.
    static void setMaxPageCount(int pages);
    static int getMaxPageCount();

    // Filtering of pages made after the first: linear when true, nearest otherwise.
    void setAntiAliasTexParameters() { _antialiasEnabled = true; }
    void setAliasTexParameters() { _antialiasEnabled = false; }

private:
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Uploads rows [startRow, startRow + rows) of the page buffer to the current page, within the page.
    void uploadRows(int startRow, int rows);
    // Starts a zeroed page after the current one; false when its texture cannot be made.
    bool addPage();
    // Once per atlas: after the current frame's layout, purges it if the cache still holds it.
    void requestPurge();

    std::unordered_map<int, Texture2D*> _atlasTextures;  // retained
    std::unordered_map<char16_t, FontLetterDefinition> _letterDefinitions;
    float _commonLineHeight = 0.0f;
    Font* _font = nullptr;  // retained
    FontFreeType* _fontFreeType = nullptr;  // the same font when it renders glyphs on demand
    int _currentPage = 0;
    std::vector<unsigned char> _currentPageData;  // pixels of the highest page
    int _pixelFormat = 0;
    int _bytesPerPixel = 1;
    float _currentPageOrigX = 0.0f;
    float _currentPageOrigY = 0.0f;  // top of the current glyph row
    float _letterPadding = 0.0f;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    bool _purgeRequested = false;
};

}  // namespace reef
