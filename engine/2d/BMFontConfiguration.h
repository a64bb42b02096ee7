// A parsed bitmap-font description (text or binary form): the character rectangles on the page image,
// the kerning pairs, the line height and the page image's path. Parsed files are cached by name.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <uthash.h>

#include "base/Ref.h"

namespace reef {

// One character of a bitmap font: its rectangle on the page image and its placement, pixels.
struct BMFontDef {
    uint32_t charID = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class BMFontConfiguration : public Ref {
public:
    // Character table entry, keyed by the character id; iteration follows insertion order.
    struct FontDefHashElement {
        uint32_t key;
        BMFontDef fontDef;
        UT_hash_handle hh;
    };
    // Kerning table entry, keyed by first << 16 | second (16 bits each).
    struct KerningHashElement {
        uint32_t key;
        int amount;
        UT_hash_handle hh;
    };

    // Autoreleased, or null when the file is missing, empty or cannot be parsed.
    static BMFontConfiguration* create(const std::string& fntFile);

    ~BMFontConfiguration() override;

    int getCommonHeight() const { return _commonHeight; }
    const BMFontPadding& getPadding() const { return _padding; }
    const std::string& getAtlasName() const { return _atlasName; }
    const std::set<uint32_t>& getCharacterSet() const { return _characterSet; }
    // The first entry of the character table (follow hh.next); null when empty.
    const FontDefHashElement* getFontDefDictionary() const { return _fontDefDictionary; }
    unsigned getFontDefCount() const;
    unsigned getKerningCount() const;
    // Amount of the pair, 0 when there is none.
    int getKerningAmount(uint16_t first, uint16_t second) const;

    std::string getDescription() const;

private:
    BMFontConfiguration() = default;
    BMFontConfiguration(const BMFontConfiguration&) = delete;
    BMFontConfiguration& operator=(const BMFontConfiguration&) = delete;

    bool initWithFNTfile(const std::string& fntFile);
    bool parseConfigFile(const std::string& controlFile);
    bool parseBinaryConfigFile(const unsigned char* data, size_t size, const std::string& controlFile);
    void parseInfoArguments(const std::string& line);
    void parseCommonArguments(const std::string& line);
    void parseImageFileName(const std::string& line, const std::string& fntFile);
    void parseCharacterDefinition(const std::string& line);
    void parseKerningEntry(const std::string& line);
    // Both take ownership into the tables.
    void addFontDef(const BMFontDef& def);
    void addKerning(uint32_t first, uint32_t second, int amount);
    // Resolves a page image name next to the font file; false for names that leave its folder.
    bool setAtlasNameFrom(const std::string& name, const std::string& fntFile);
    void purgeTables();

    FontDefHashElement* _fontDefDictionary = nullptr;
    int _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    KerningHashElement* _kerningDictionary = nullptr;
    std::set<uint32_t> _characterSet;
};

// The cached configuration of the file (parsed on first use); the cache holds the reference, the caller
// gets none. Null when the file cannot be parsed.
BMFontConfiguration* loadBMFontConfiguration(const std::string& fntFile);
// Releases every cached configuration and the cache itself.
void purgeBMFontConfigurationCache();

}  // namespace reef
