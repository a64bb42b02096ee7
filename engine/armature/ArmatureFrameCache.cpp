/*
 * Loads the sprite-frame lists of armature files into the shared sprite-frame cache and holds a
 * reference to every frame each list names. Frames are retained per list path, once, and released
 * by the same path, so a frame stays alive even after the shared cache drops it until the file is
 * removed here.
 */
#include "armature/ArmatureFrameCache.h"

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Value.h"
#include "platform/FileUtils.h"

namespace armature {

namespace {
ArmatureFrameCache* s_frameCache = nullptr;
}

ArmatureFrameCache* ArmatureFrameCache::getInstance()
{
    if (s_frameCache == nullptr) {
        // Plain new, unlike the nothrow creation used elsewhere, and recreated after purge.
        s_frameCache = new ArmatureFrameCache();
    }
    return s_frameCache;
}

void ArmatureFrameCache::purge()
{
    delete s_frameCache;
    s_frameCache = nullptr;
}

void ArmatureFrameCache::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath)
{
    reef::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
    retainSpriteFrames(plistPath);
}

void ArmatureFrameCache::retainSpriteFrames(const std::string& plistPath)
{
    // A list already held is not retained again, so frames are retained once per path however
    // often the file is added.
    if (_retainedFrames.count(plistPath) != 0) {
        return;
    }
    auto* files = reef::FileUtils::getInstance();
    // The frame names are the keys of the list's "frames" map; a file without that map yields an
    // empty, but still recorded, entry.
    reef::ValueMap dict = files->getValueMapFromFile(files->fullPathForFilename(plistPath));
    std::vector<reef::SpriteFrame*> frames;
    auto framesIt = dict.find("frames");
    if (framesIt != dict.end() && framesIt->second.getType() == reef::Value::Type::MAP) {
        auto* spriteFrames = reef::SpriteFrameCache::getInstance();
        for (const auto& entry : framesIt->second.asValueMap()) {
            reef::SpriteFrame* frame = spriteFrames->getSpriteFrameByName(entry.first);
            if (frame != nullptr) {
                frame->retain();
            }
            // A name the shared cache cannot resolve is kept as null, so the vector lists one
            // entry per name in the file.
            frames.push_back(frame);
        }
    }
    _retainedFrames.emplace(plistPath, std::move(frames));
}

void ArmatureFrameCache::releaseSpriteFrames(const std::string& plistPath)
{
    auto it = _retainedFrames.find(plistPath);
    if (it == _retainedFrames.end()) {
        return;
    }
    for (reef::SpriteFrame* frame : it->second) {
        if (frame != nullptr) {
            frame->release();
        }
    }
    _retainedFrames.erase(it);
}

void ArmatureFrameCache::removeSpriteFrameFromFile(const std::string& plistPath)
{
    // The shared cache drops the frames first; the references held here keep them alive until the
    // release that follows.
    reef::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistPath);
    releaseSpriteFrames(plistPath);
}

const std::vector<reef::SpriteFrame*>* ArmatureFrameCache::getRetainedFrames(const std::string& plistPath) const
{
    auto it = _retainedFrames.find(plistPath);
    return it == _retainedFrames.end() ? nullptr : &it->second;
}

}  // namespace armature
