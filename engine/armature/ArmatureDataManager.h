// The process-wide registry of armature, animation and texture data, keyed by name, remembering what
// each data file registered so that one call removes it again.
#pragma once

#include <string>
#include <unordered_map>

#include "armature/AnimationData.h"
#include "armature/ArmatureData.h"
#include "armature/RelativeData.h"
#include "armature/TextureData.h"
#include "base/Map.h"

namespace armature {

class ArmatureDataManager : public reef::Ref {
public:
    // The registry, made on first use; null when it cannot be initialised.
    static ArmatureDataManager* getInstance();
    // Purges the frame cache and the reader, then releases the registry.
    static void destroyInstance();

    virtual bool init();

    // Removes everything the data file registered and lets it be read again.
    virtual void removeArmatureFileInfo(const std::string& configFilePath);
    // Reads the data file (once) and loads its sprite-frame list.
    void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);

    void addRelativeData(const std::string& configFilePath);
    RelativeData* getRelativeData(const std::string& configFilePath);

    void addArmatureData(const std::string& name, ArmatureData* data, const std::string& configFilePath = "");
    ArmatureData* getArmatureData(const std::string& name);
    void removeArmatureData(const std::string& name);

    void addAnimationData(const std::string& name, AnimationData* data, const std::string& configFilePath = "");
    AnimationData* getAnimationData(const std::string& name);
    void removeAnimationData(const std::string& name);

    void addTextureData(const std::string& name, TextureData* data, const std::string& configFilePath = "");
    TextureData* getTextureData(const std::string& name);
    // True when the name was registered.
    bool removeTextureData(const std::string& name);

    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                const std::string& configFilePath = "");

    bool isAutoLoadSpriteFile() const { return _autoLoadSpriteFile; }

    const reef::Map<std::string, ArmatureData*>& getArmatureDatas() const { return _armatureDatas; }
    const reef::Map<std::string, AnimationData*>& getAnimationDatas() const { return _animationDatas; }
    const reef::Map<std::string, TextureData*>& getTextureDatas() const { return _textureDatas; }

private:
    ArmatureDataManager();
    ~ArmatureDataManager() override;

    reef::Map<std::string, ArmatureData*> _armatureDatas;
    reef::Map<std::string, AnimationData*> _animationDatas;
    reef::Map<std::string, TextureData*> _textureDatas;
    // Whether readers load the sprite-frame lists named inside a data file.
    bool _autoLoadSpriteFile = false;
    std::unordered_map<std::string, RelativeData> _relativeDatas;
};

}  // namespace armature
