// The bones of one armature, registered under the armature's name.
#pragma once

#include <string>

#include "armature/BoneData.h"
#include "base/Map.h"

namespace armature {

class ArmatureData : public reef::Ref {
public:
    static ArmatureData* create();

    ArmatureData();
    ~ArmatureData() override;

    virtual bool init();

    // Inserts under the bone's name (replacing a bone of the same name).
    void addBoneData(BoneData* boneData);
    BoneData* getBoneData(const std::string& boneName);

    std::string name;
    reef::Map<std::string, BoneData*> boneDataDic;
    // Version of the exporting tool; below 0.3 bones are posed by their tween data alone.
    float dataVersion = 0.1f;
};

}  // namespace armature
