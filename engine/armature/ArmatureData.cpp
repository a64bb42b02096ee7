/*
 * Builds and looks up the bone table of one armature; the reader fills it through addBoneData
 * while decoding, and lookups go by bone name.
 */
#include "armature/ArmatureData.h"

#include <new>

namespace armature {

ArmatureData* ArmatureData::create()
{
    auto* data = new (std::nothrow) ArmatureData();
    // A failed allocation or init falls to the delete below, which is harmless on null.
    if (data != nullptr && data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

ArmatureData::ArmatureData() = default;
ArmatureData::~ArmatureData() = default;

bool ArmatureData::init()
{
    return true;
}

void ArmatureData::addBoneData(BoneData* boneData)
{
    boneDataDic.insert(boneData->name, boneData);
}

BoneData* ArmatureData::getBoneData(const std::string& boneName)
{
    return boneDataDic.at(boneName);
}

}  // namespace armature
