// Loads the sprite-frame lists that belong to armature files and keeps their frames alive until the
// file is removed.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace reef {
class SpriteFrame;
}

namespace armature {

class ArmatureFrameCache {
public:
    static ArmatureFrameCache* getInstance();
    // Destroys the cache; the frames it still holds are not released.
    static void purge();

    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath);
    // Retains every frame the list names, once per list.
    void retainSpriteFrames(const std::string& plistPath);
    void releaseSpriteFrames(const std::string& plistPath);
    void removeSpriteFrameFromFile(const std::string& plistPath);

    // The frames held for a list (null entries for frames the cache did not have), or null.
    const std::vector<reef::SpriteFrame*>* getRetainedFrames(const std::string& plistPath) const;

private:
    ArmatureFrameCache() = default;

    std::map<std::string, std::vector<reef::SpriteFrame*>> _retainedFrames;
};

}  // namespace armature
