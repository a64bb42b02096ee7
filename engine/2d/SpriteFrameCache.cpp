/*
 * A process-wide cache of sprite frames keyed by name, filled from sheet dictionaries read from
 * files. Each sheet's frames map is read in one of four layouts chosen by metadata.format, and
 * every new frame is built on the single texture given for that sheet. Names already present are
 * not replaced. Alias names, which only the aliased layout provides, resolve at lookup through a
 * second map to a frame name. Loaded sheet names are recorded so a sheet is read only once, and
 * the removal calls clear that record.
 */
#include "2d/SpriteFrameCache.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "2d/SpriteFrame.h"
#include "math/Geometry.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace reef {

namespace {

SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// The reserved size of both maps at init.
constexpr ssize_t kInitialCapacity = 20;

// Sheet layouts the reader knows.
constexpr int kFormatPlain = 0;
constexpr int kFormatTextRects = 1;
constexpr int kFormatTextRectsRotated = 2;
constexpr int kFormatAliased = 3;

// A missing key returns one shared default Value, so callers can convert fields without checking
// that they exist, and the map is left untouched.
const Value& valueOf(const ValueMap& map, const char* key)
{
    static const Value kNone;
    const auto it = map.find(key);
    return it == map.end() ? kNone : it->second;
}

// Null unless the key holds a map.
const ValueMap* mapOf(const ValueMap& map, const char* key)
{
    const Value& value = valueOf(map, key);
    return value.getType() == Value::Type::MAP ? &value.asValueMap() : nullptr;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    // The cache is created on first use and initialized once. After destroyInstance, the next call
    // builds a fresh, empty cache.
    if (s_sharedSpriteFrameCache == nullptr) {
        s_sharedSpriteFrameCache = new (std::nothrow) SpriteFrameCache();
        if (s_sharedSpriteFrameCache != nullptr) {
            s_sharedSpriteFrameCache->init();
        }
    }
    return s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance()
{
    if (s_sharedSpriteFrameCache != nullptr) {
        s_sharedSpriteFrameCache->release();
        s_sharedSpriteFrameCache = nullptr;
    }
}

bool SpriteFrameCache::init()
{
    _spriteFrames.reserve(kInitialCapacity);
    _spriteFramesAliases.reserve(static_cast<size_t>(kInitialCapacity));
    _loadedFileNames.clear();
    return true;
}

SpriteFrameCache::~SpriteFrameCache()
{
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName)
{
    // If the image cannot be loaded, no frames are added and the sheet is not recorded as loaded.
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFileName);
    if (texture != nullptr) {
        addSpriteFramesWithFile(plist, texture);
    }
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    // The record is keyed by the name as passed, not the full path, so two spellings of one file
    // are each read.
    if (_loadedFileNames.count(plist) != 0) {
        return;
    }
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    // A sheet that could not be read stays unrecorded, so a later call (once the file is there) reads it.
    if (dictionary.empty()) {
        return;
    }
    addSpriteFramesWithDictionary(dictionary, texture);
    // The sheet is recorded only after its frames have been added.
    _loadedFileNames.insert(plist);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    return _loadedFileNames.count(plist) != 0;
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture)
{
    const ValueMap* frames = mapOf(dictionary, "frames");
    if (frames == nullptr) {
        return;
    }
    // A sheet without metadata, or whose metadata is not a map, is read in the plain layout.
    int format = kFormatPlain;
    if (dictionary.count("metadata") != 0) {
        if (const ValueMap* metadata = mapOf(dictionary, "metadata")) {
            format = valueOf(*metadata, "format").asInt();
        }
    }
    // A layout outside 0 to 3 adds nothing.
    if (format < kFormatPlain || format > kFormatAliased) {
        return;
    }

    for (const auto& entry : *frames) {
        const std::string& frameName = entry.first;
        // Entries that are not maps are skipped.
        if (entry.second.getType() != Value::Type::MAP || _spriteFrames.at(frameName) != nullptr) {
            continue;  // the first sheet that defines a name keeps it
        }
        const ValueMap& frameDict = entry.second.asValueMap();
        SpriteFrame* frame = nullptr;
        if (format == kFormatPlain) {
            const float x = valueOf(frameDict, "x").asFloat();
            const float y = valueOf(frameDict, "y").asFloat();
            const float w = valueOf(frameDict, "width").asFloat();
            const float h = valueOf(frameDict, "height").asFloat();
            const float ox = valueOf(frameDict, "offsetX").asFloat();
            const float oy = valueOf(frameDict, "offsetY").asFloat();
            // Original sizes are read as integers and made non-negative. Every value here is
            // passed to createWithTexture as pixels.
            const int ow = std::abs(valueOf(frameDict, "originalWidth").asInt());
            const int oh = std::abs(valueOf(frameDict, "originalHeight").asInt());
            frame = SpriteFrame::createWithTexture(texture, Rect(x, y, w, h), false, Vec2(ox, oy),
                                                   Size(static_cast<float>(ow), static_cast<float>(oh)));
        } else if (format == kFormatTextRects || format == kFormatTextRectsRotated) {
            const Rect rect = rectFromString(valueOf(frameDict, "frame").asString());
            // Layout 1 never reads a rotation flag; only layout 2 reads 'rotated'.
            const bool rotated = format == kFormatTextRectsRotated && valueOf(frameDict, "rotated").asBool();
            const Vec2 offset = pointFromString(valueOf(frameDict, "offset").asString());
            const Size sourceSize = sizeFromString(valueOf(frameDict, "sourceSize").asString());
            frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, sourceSize);
        } else {
            const Size size = sizeFromString(valueOf(frameDict, "spriteSize").asString());
            const Vec2 offset = pointFromString(valueOf(frameDict, "spriteOffset").asString());
            const Size sourceSize = sizeFromString(valueOf(frameDict, "spriteSourceSize").asString());
            // The rect's origin comes from textureRect, but its size comes from spriteSize.
            const Rect textureRect = rectFromString(valueOf(frameDict, "textureRect").asString());
            const bool rotated = valueOf(frameDict, "textureRotated").asBool();
            const Value& aliases = valueOf(frameDict, "aliases");
            // Each alias maps to this frame's name. An alias listed again by a later frame is
            // overwritten.
            if (aliases.getType() == Value::Type::VECTOR) {
                for (const Value& alias : aliases.asValueVector()) {
                    _spriteFramesAliases[alias.asString()] = Value(frameName);
                }
            }
            frame = SpriteFrame::createWithTexture(
                texture, Rect(textureRect.origin.x, textureRect.origin.y, size.width, size.height), rotated, offset,
                sourceSize);
        }
        if (frame != nullptr) {
            _spriteFrames.insert(frameName, frame);
        }
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name)
{
    // Direct names are tried before aliases.
    SpriteFrame* frame = _spriteFrames.at(name);
    if (frame != nullptr) {
        return frame;
    }
    const auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end()) {
        return nullptr;
    }
    const std::string target = alias->second.asString();
    // An empty target yields null without a lookup; a target no longer in the frames map also
    // yields null.
    return target.empty() ? nullptr : _spriteFrames.at(target);
}

void SpriteFrameCache::removeSpriteFrames()
{
    // Clears all frames, aliases and the loaded-sheet record, so any sheet can be read again.
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    _loadedFileNames.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    std::vector<std::string> unused;
    for (const auto& entry : _spriteFrames) {
        // A reference count of 1 is taken to mean that only the cache holds the frame. Names are
        // collected first and erased afterwards, so the map does not change while it is being
        // iterated.
        if (entry.second->getReferenceCount() == 1) {
            unused.push_back(entry.first);
        }
    }
    for (const std::string& name : unused) {
        _spriteFrames.erase(name);
    }
    // Which sheet a frame came from is not known, so every sheet may be read again.
    if (!unused.empty()) {
        _loadedFileNames.clear();
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    // The sheet is read again to learn its frame names. If it cannot be read, nothing is removed
    // and the sheet stays recorded.
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (dictionary.empty()) {
        return;
    }
    removeSpriteFramesFromDictionary(dictionary);
    _loadedFileNames.erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(const ValueMap& dictionary)
{
    const ValueMap* frames = mapOf(dictionary, "frames");
    if (frames == nullptr) {
        return;
    }
    for (const auto& entry : *frames) {
        // Each listed name is erased, whichever sheet defined it. Aliases stay in place, and
        // lookups through them then return null.
        _spriteFrames.erase(entry.first);
    }
}

}  // namespace reef
