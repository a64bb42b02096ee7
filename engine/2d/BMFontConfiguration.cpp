/*
 * Parses bitmap-font description files into uthash tables of character definitions and kerning
 * pairs, plus the line height, the padding and a page image path. Two forms are read: text, made
 * of keyed lines, and binary, made of typed blocks after a BMF header. loadBMFontConfiguration
 * keeps one retained configuration per file name in a map created on first use, so each file is
 * parsed once until purgeBMFontConfigurationCache releases them all. A malformed text line or
 * record is logged and skipped without failing the load. An unreadable file or a truncated binary
 * block makes creation fail.
 */
#include "2d/BMFontConfiguration.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "base/Data.h"
#include "base/Log.h"
#include "base/String.h"
#include "platform/FileUtils.h"

namespace reef {

namespace {

// Longest text line read; the rest of a longer line is ignored.
constexpr size_t kMaxLineLength = 511;
// Longest page image name taken from a text file.
constexpr size_t kMaxPageNameLength = 254;
constexpr size_t kBinaryHeaderSize = 4;     // "BMF" and a version byte
constexpr size_t kBinaryBlockHeaderSize = 5;  // type byte and 32-bit size
constexpr size_t kBinaryCharRecordSize = 20;
constexpr size_t kBinaryKerningRecordSize = 10;
// Where the padding bytes sit in the info block: four single bytes for top, right, bottom and
// left.
constexpr size_t kBinaryInfoPaddingOffset = 7;
enum BinaryBlock : uint8_t { kBlockInfo = 1, kBlockCommon = 2, kBlockPages = 3, kBlockChars = 4, kBlockKerning = 5 };

// Cache of parsed files keyed by the name given to loadBMFontConfiguration; each value holds one
// retain. The map is created on the first load and deleted by the purge.
std::unordered_map<std::string, BMFontConfiguration*>* s_configurations = nullptr;

// Little-endian reads: bytes 0x34 0x12 give 0x1234, and readI16 of 0xFF 0xFF gives -1.
uint16_t readU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t readI16(const unsigned char* p) { return static_cast<int16_t>(readU16(p)); }
uint32_t readU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Looks for key at or after pos; on success pos is where the key starts.
bool findKey(const std::string& line, const char* key, size_t& pos)
{
    const size_t found = line.find(key, pos);
    if (found == std::string::npos) {
        return false;
    }
    // Callers chain lookups through pos, so each later key is searched only from the earlier key
    // onwards and the keys must appear in line order.
    pos = found;
    return true;
}

// The integer right after the key found at pos; false when the key is missing or no number follows.
bool readInteger(const std::string& line, const char* key, size_t& pos, long long& out)
{
    if (!findKey(line, key, pos)) {
        return false;
    }
    // The number is read straight after the key text; strtoll skips leading spaces, and errno
    // catches values out of range.
    const char* start = line.c_str() + pos + std::strlen(key);
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(start, &end, 10);
    return end != start && errno == 0;
}

bool readFloat(const std::string& line, const char* key, size_t& pos, float& out)
{
    if (!findKey(line, key, pos)) {
        return false;
    }
    const char* start = line.c_str() + pos + std::strlen(key);
    char* end = nullptr;
    out = std::strtof(start, &end);
    // Infinite and NaN values are rejected, so no such rectangle enters the table.
    return end != start && std::isfinite(out);
}

// A page image must stay in the font file's folder or below it.
bool isContainedName(const std::string& name)
{
    // Empty and absolute names fail at once.
    if (name.empty() || name[0] == '/') {
        return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) {
            slash = name.size();
        }
        // Splits on '/' and rejects any segment that is exactly '..': 'img/../a.png' fails while
        // 'img/..a.png' passes. The loop runs until start passes the size, so the last segment is
        // checked too.
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2) {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

}  // namespace

// ---- cache ----

BMFontConfiguration* loadBMFontConfiguration(const std::string& fntFile)
{
    if (s_configurations == nullptr) {
        s_configurations = new std::unordered_map<std::string, BMFontConfiguration*>();
    }
    const auto found = s_configurations->find(fntFile);
    if (found != s_configurations->end()) {
        return found->second;
    }
    // A failed parse is not cached, so the next call for the same file tries again.
    BMFontConfiguration* configuration = BMFontConfiguration::create(fntFile);
    if (configuration != nullptr) {
        // The cache keeps its own reference, so the configuration outlives the autorelease pool
        // that create placed it in.
        configuration->retain();
        s_configurations->emplace(fntFile, configuration);
    }
    return configuration;
}

void purgeBMFontConfigurationCache()
{
    if (s_configurations == nullptr) {
        return;
    }
    for (auto& entry : *s_configurations) {
        // Drops the one reference the cache took; a configuration retained elsewhere lives on.
        entry.second->release();
    }
    delete s_configurations;
    s_configurations = nullptr;
}

// ---- configuration ----

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    auto* configuration = new (std::nothrow) BMFontConfiguration();
    if (configuration != nullptr && configuration->initWithFNTfile(fntFile)) {
        configuration->autorelease();
        return configuration;
    }
    delete configuration;
    return nullptr;
}

BMFontConfiguration::~BMFontConfiguration() { purgeTables(); }

void BMFontConfiguration::purgeTables()
{
    FontDefHashElement* def = nullptr;
    FontDefHashElement* nextDef = nullptr;
    // HASH_ITER saves the next element before the body runs, so the current one may be deleted
    // during the walk.
    HASH_ITER(hh, _fontDefDictionary, def, nextDef)
    {
        HASH_DEL(_fontDefDictionary, def);
        delete def;
    }
    KerningHashElement* kerning = nullptr;
    KerningHashElement* nextKerning = nullptr;
    HASH_ITER(hh, _kerningDictionary, kerning, nextKerning)
    {
        HASH_DEL(_kerningDictionary, kerning);
        delete kerning;
    }
}

unsigned BMFontConfiguration::getFontDefCount() const { return HASH_COUNT(_fontDefDictionary); }

unsigned BMFontConfiguration::getKerningCount() const { return HASH_COUNT(_kerningDictionary); }

int BMFontConfiguration::getKerningAmount(uint16_t first, uint16_t second) const
{
    if (_kerningDictionary == nullptr) {
        return 0;
    }
    // Same packing as addKerning: first 65 and second 86 give the key 0x00410056.
    uint32_t key = (static_cast<uint32_t>(first) << 16) | second;
    KerningHashElement* element = nullptr;
    HASH_FIND(hh, _kerningDictionary, &key, sizeof(key), element);
    return element == nullptr ? 0 : element->amount;
}

std::string BMFontConfiguration::getDescription() const
{
    return StringUtils::format("<BMFontConfiguration | Glyphs:%u Kernings:%u | Image = %s>", getFontDefCount(),
                               getKerningCount(), _atlasName.c_str());
}

void BMFontConfiguration::addFontDef(const BMFontDef& def)
{
    auto* element = new FontDefHashElement();
    element->key = def.charID;
    element->fontDef = def;
    // A repeated id adds a second record; the atlas keeps the later one.
    HASH_ADD(hh, _fontDefDictionary, key, sizeof(element->key), element);
    _characterSet.insert(def.charID);
}

void BMFontConfiguration::addKerning(uint32_t first, uint32_t second, int amount)
{
    auto* element = new KerningHashElement();
    // Only the low 16 bits of each id are kept, matching the 16-bit lookup in getKerningAmount;
    // first 0x10041 is stored as 0x0041.
    element->key = ((first & 0xFFFFu) << 16) | (second & 0xFFFFu);
    element->amount = amount;
    HASH_ADD(hh, _kerningDictionary, key, sizeof(element->key), element);
}

bool BMFontConfiguration::setAtlasNameFrom(const std::string& name, const std::string& fntFile)
{
    if (!isContainedName(name)) {
        log("BMFontConfiguration: %s names a page image outside its folder: '%s'", fntFile.c_str(), name.c_str());
        return false;
    }
    // Resolved against the font file's location by FileUtils.
    _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, fntFile);
    return true;
}

bool BMFontConfiguration::initWithFNTfile(const std::string& fntFile)
{
    // The tables start empty; uthash treats a null head as an empty table.
    _kerningDictionary = nullptr;
    _fontDefDictionary = nullptr;
    return parseConfigFile(fntFile);
}

bool BMFontConfiguration::parseConfigFile(const std::string& controlFile)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(controlFile);
    const Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (data.isNull()) {
        log("BMFontConfiguration: cannot read %s", controlFile.c_str());
        return false;
    }
    const auto* bytes = data.getBytes();
    const auto size = static_cast<size_t>(data.getSize());
    // A file that starts with 'BMF' is taken as binary; anything else is parsed as text lines.
    if (size >= 3 && std::memcmp(bytes, "BMF", 3) == 0) {
        return parseBinaryConfigFile(bytes, size, fullPath);
    }
    // A leading zero byte rules out the text form as well.
    if (bytes[0] == 0) {
        log("BMFontConfiguration: %s is not a bitmap-font file", controlFile.c_str());
        return false;
    }

    const char* text = reinterpret_cast<const char*>(bytes);
    size_t start = 0;
    while (start < size) {
        const void* newline = std::memchr(text + start, '\n', size - start);
        if (newline == nullptr) {
            break;  // text after the last line break is not a line
        }
        const size_t end = static_cast<size_t>(static_cast<const char*>(newline) - text);
        // A line longer than kMaxLineLength is cut; the rest is dropped, not read as another line,
        // because start moves past the newline.
        std::string line(text + start, std::min(end - start, kMaxLineLength));
        start = end + 1;
        // The line is read as a C text: a zero byte ends it.
        line.resize(std::strlen(line.c_str()));

        // 'chars c' is tested before 'char', so the count line is never parsed as a character.
        if (line.compare(0, 9, "info face") == 0) {
            parseInfoArguments(line);
        } else if (line.compare(0, 17, "common lineHeight") == 0) {
            parseCommonArguments(line);
        } else if (line.compare(0, 7, "page id") == 0) {
            parseImageFileName(line, fullPath);
        } else if (line.compare(0, 7, "chars c") == 0) {
            // the count line
        } else if (line.compare(0, 4, "char") == 0) {
            parseCharacterDefinition(line);
        } else if (line.compare(0, 13, "kerning first") == 0) {
            parseKerningEntry(line);
        }
    }
    return true;
}

void BMFontConfiguration::parseInfoArguments(const std::string& line)
{
    size_t pos = 0;
    // Without a padding key the earlier padding stays as it was.
    if (!findKey(line, "padding=", pos)) {
        return;
    }
    // Four comma-separated integers: top, right, bottom, left.
    int values[4] = {0, 0, 0, 0};
    // 8 is the length of 'padding='.
    const char* cursor = line.c_str() + pos + 8;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*cursor != ',') {
                return;
            }
            ++cursor;
        }
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(cursor, &end, 10);
        // Any malformed value abandons the whole line, so the padding is set completely or not at
        // all: 'padding=1,2,3' leaves it unchanged.
        if (end == cursor || errno != 0 || value < INT32_MIN || value > INT32_MAX) {
            return;
        }
        values[i] = static_cast<int>(value);
        cursor = end;
    }
    _padding.top = values[0];
    _padding.right = values[1];
    _padding.bottom = values[2];
    _padding.left = values[3];
}

void BMFontConfiguration::parseCommonArguments(const std::string& line)
{
    size_t pos = 0;
    long long value = 0;
    // Only the line height is kept; scaleW, scaleH and pages are not needed.
    if (readInteger(line, "lineHeight=", pos, value) && value >= INT32_MIN && value <= INT32_MAX) {
        _commonHeight = static_cast<int>(value);
    }
}

void BMFontConfiguration::parseImageFileName(const std::string& line, const std::string& fntFile)
{
    // The page name is the text between the first two double quotes: 'page id=0 file="a.png"'
    // gives a.png.
    const size_t open = line.find('"');
    if (open == std::string::npos) {
        return;
    }
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) {
        return;
    }
    const std::string name = line.substr(open + 1, close - open - 1);
    if (name.size() > kMaxPageNameLength) {
        log("BMFontConfiguration: %s has a page name longer than %zu characters", fntFile.c_str(), kMaxPageNameLength);
        return;
    }
    // A later page line replaces the atlas name, so the last valid page wins.
    setAtlasNameFrom(name, fntFile);
}

void BMFontConfiguration::parseCharacterDefinition(const std::string& line)
{
    size_t pos = 0;
    long long id = 0;
    long long xOffset = 0;
    long long yOffset = 0;
    long long xAdvance = 0;
    BMFontDef def;
    // Each search starts where the previous key was found, and any missing or unparsable key
    // rejects the whole line.
    const bool complete = readInteger(line, "id=", pos, id) && readFloat(line, "x=", pos, def.x) &&
                          readFloat(line, "y=", pos, def.y) && readFloat(line, "width=", pos, def.width) &&
                          readFloat(line, "height=", pos, def.height) &&
                          readInteger(line, "xoffset=", pos, xOffset) && readInteger(line, "yoffset=", pos, yOffset) &&
                          readInteger(line, "xadvance=", pos, xAdvance);
    // Negative rectangles are rejected; of what remains, the id is kept as an unsigned 32-bit
    // value while offsets and advance are narrowed to 16 bits.
    if (!complete || def.x < 0.0f || def.y < 0.0f || def.width < 0.0f || def.height < 0.0f) {
        log("BMFontConfiguration: skipped a character line: %s", line.c_str());
        return;
    }
    def.charID = static_cast<uint32_t>(id);
    def.xOffset = static_cast<int16_t>(xOffset);
    def.yOffset = static_cast<int16_t>(yOffset);
    def.xAdvance = static_cast<int16_t>(xAdvance);
    addFontDef(def);
}

void BMFontConfiguration::parseKerningEntry(const std::string& line)
{
    size_t pos = 0;
    long long first = 0;
    long long second = 0;
    long long amount = 0;
    // The amount must fit an int; first and second pass as read and are trimmed to 16 bits in
    // addKerning.
    if (!readInteger(line, "first=", pos, first) || !readInteger(line, "second=", pos, second) ||
        !readInteger(line, "amount=", pos, amount) || amount < INT32_MIN || amount > INT32_MAX) {
        log("BMFontConfiguration: skipped a kerning line: %s", line.c_str());
        return;
    }
    addKerning(static_cast<uint32_t>(first), static_cast<uint32_t>(second), static_cast<int>(amount));
}

bool BMFontConfiguration::parseBinaryConfigFile(const unsigned char* data, size_t size, const std::string& controlFile)
{
    // Skips the 4-byte header; a 3-byte file leaves nothing to parse and still counts as success.
    size_t remaining = size - std::min(size, kBinaryHeaderSize);
    const unsigned char* cursor = data + (size - remaining);
    while (remaining > 0) {
        // Each block is a type byte and a little-endian 32-bit size followed by that many bytes; a
        // header or a body cut short fails the whole load.
        if (remaining < kBinaryBlockHeaderSize) {
            log("BMFontConfiguration: %s ends inside a block header", controlFile.c_str());
            return false;
        }
        const uint8_t blockType = cursor[0];
        const uint32_t blockSize = readU32(cursor + 1);
        cursor += kBinaryBlockHeaderSize;
        remaining -= kBinaryBlockHeaderSize;
        // Checked before the body is read, so every read below stays within the block.
        if (blockSize > remaining) {
            log("BMFontConfiguration: %s has a block running past its end", controlFile.c_str());
            return false;
        }
        switch (blockType) {
        case kBlockInfo:
            // Read only when the block reaches the four padding bytes at offsets 7 to 10.
            if (blockSize >= kBinaryInfoPaddingOffset + 4) {
                _padding.top = cursor[kBinaryInfoPaddingOffset];
                _padding.right = cursor[kBinaryInfoPaddingOffset + 1];
                _padding.bottom = cursor[kBinaryInfoPaddingOffset + 2];
                _padding.left = cursor[kBinaryInfoPaddingOffset + 3];
            }
            break;
        case kBlockCommon:
            if (blockSize >= 2) {
                _commonHeight = readU16(cursor);
            }
            break;
        case kBlockPages: {
            // Only the first name is used: it ends at the first zero byte, or at the end of the
            // block when there is none.
            const void* nul = std::memchr(cursor, 0, blockSize);
            const size_t length = nul == nullptr ? blockSize : static_cast<size_t>(static_cast<const unsigned char*>(nul) - cursor);
            setAtlasNameFrom(std::string(reinterpret_cast<const char*>(cursor), length), controlFile);
            break;
        }
        case kBlockChars:
            // Only whole 20-byte records count: a 45-byte block yields two characters and ignores
            // the last 5 bytes.
            for (size_t i = 0; i + kBinaryCharRecordSize <= blockSize; i += kBinaryCharRecordSize) {
                const unsigned char* record = cursor + i;
                BMFontDef def;
                def.charID = readU32(record);
                def.x = readU16(record + 4);
                def.y = readU16(record + 6);
                def.width = readU16(record + 8);
                def.height = readU16(record + 10);
                def.xOffset = readI16(record + 12);
                def.yOffset = readI16(record + 14);
                def.xAdvance = readI16(record + 16);
                addFontDef(def);
            }
            break;
        case kBlockKerning:
            // 10-byte records: two 32-bit ids, then a signed 16-bit amount.
            for (size_t i = 0; i + kBinaryKerningRecordSize <= blockSize; i += kBinaryKerningRecordSize) {
                const unsigned char* record = cursor + i;
                addKerning(readU32(record), readU32(record + 4), readI16(record + 8));
            }
            break;
        // A block of unknown type is skipped by its size.
        default:
            break;
        }
        cursor += blockSize;
        remaining -= blockSize;
    }
    return true;
}

}  // namespace reef
