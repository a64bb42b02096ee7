/*
 * Keeps the process-wide registry of armature, animation and texture data, with one RelativeData
 * record per data file listing every name and sprite-frame list that file added. Each add method
 * first appends the name to that record, then stores the data, so removeArmatureFileInfo can walk
 * the record and undo it all. Loading runs through DataReaderHelper, which calls back into the add
 * methods, and through ArmatureFrameCache for sprite frames.
 */
#include "armature/ArmatureDataManager.h"

#include <new>

#include "armature/ArmatureFrameCache.h"
#include "armature/DataReaderHelper.h"

namespace armature {

namespace {
ArmatureDataManager* s_sharedManager = nullptr;
}

ArmatureDataManager* ArmatureDataManager::getInstance()
{
    // Made lazily on first call; a failed init leaves the pointer null, so the next call tries
    // again.
    if (s_sharedManager == nullptr) {
        s_sharedManager = new (std::nothrow) ArmatureDataManager();
        if (s_sharedManager != nullptr && !s_sharedManager->init()) {
            delete s_sharedManager;
            s_sharedManager = nullptr;
        }
    }
    return s_sharedManager;
}

void ArmatureDataManager::destroyInstance()
{
    // The frame cache and reader are purged before the registry is released, so they are torn down
    // while it still exists.
    ArmatureFrameCache::purge();
    DataReaderHelper::purge();
    if (s_sharedManager != nullptr) {
        s_sharedManager->release();
        s_sharedManager = nullptr;
    }
}

ArmatureDataManager::ArmatureDataManager() = default;

ArmatureDataManager::~ArmatureDataManager()
{
    _animationDatas.clear();
    _armatureDatas.clear();
    _textureDatas.clear();
    _relativeDatas.clear();
}

bool ArmatureDataManager::init()
{
    // Only the three name tables are cleared; the per-file records are left as they are.
    _armatureDatas.clear();
    _animationDatas.clear();
    _textureDatas.clear();
    return true;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath)
{
    // Copied out first: removing sprite frames may not touch the table, but the entry is erased below.
    RelativeData data = *getRelativeData(configFilePath);
    // Names are dropped from the tables by name alone, so a name another file registered since is
    // removed as well.
    for (const std::string& name : data.armatures) {
        removeArmatureData(name);
    }
    for (const std::string& name : data.animations) {
        removeAnimationData(name);
    }
    for (const std::string& name : data.textures) {
        removeTextureData(name);
    }
    for (const std::string& plist : data.plistFiles) {
        ArmatureFrameCache::getInstance()->removeSpriteFrameFromFile(plist);
    }
    // Erasing the record and telling the reader to forget the file is what lets a later
    // addArmatureFileInfo read the same path again.
    _relativeDatas.erase(configFilePath);
    DataReaderHelper::getInstance()->removeConfigFile(configFilePath);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath)
{
    addRelativeData(configFilePath);
    // Turned off so the reader does not load the sprite-frame lists named inside the data file;
    // only the list passed here is loaded.
    _autoLoadSpriteFile = false;
    DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void ArmatureDataManager::addRelativeData(const std::string& configFilePath)
{
    // emplace keeps an existing record, so registering a file twice does not wipe what it already
    // added.
    _relativeDatas.emplace(configFilePath, RelativeData());
}

RelativeData* ArmatureDataManager::getRelativeData(const std::string& configFilePath)
{
    // operator[] creates an empty record for an unknown path, so the result is never null; data
    // added with the default empty path all collect under the "" record.
    return &_relativeDatas[configFilePath];
}

void ArmatureDataManager::addArmatureData(const std::string& name, ArmatureData* data,
                                          const std::string& configFilePath)
{
    getRelativeData(configFilePath)->armatures.push_back(name);
    _armatureDatas.insert(name, data);
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name)
{
    return _armatureDatas.at(name);
}

void ArmatureDataManager::removeArmatureData(const std::string& name)
{
    _armatureDatas.erase(name);
}

void ArmatureDataManager::addAnimationData(const std::string& name, AnimationData* data,
                                           const std::string& configFilePath)
{
    getRelativeData(configFilePath)->animations.push_back(name);
    _animationDatas.insert(name, data);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& name)
{
    return _animationDatas.at(name);
}

void ArmatureDataManager::removeAnimationData(const std::string& name)
{
    _animationDatas.erase(name);
}

void ArmatureDataManager::addTextureData(const std::string& name, TextureData* data,
                                         const std::string& configFilePath)
{
    getRelativeData(configFilePath)->textures.push_back(name);
    _textureDatas.insert(name, data);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& name)
{
    return _textureDatas.at(name);
}

bool ArmatureDataManager::removeTextureData(const std::string& name)
{
    return _textureDatas.erase(name) != 0;
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath)
{
    getRelativeData(configFilePath)->plistFiles.push_back(plistPath);
    ArmatureFrameCache::getInstance()->addSpriteFrameFromFile(plistPath, imagePath);
}

}  // namespace armature
