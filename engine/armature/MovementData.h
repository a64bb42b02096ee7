// One named animation of an armature (a movement): its timing and one track per bone.
#pragma once

#include <string>

#include "armature/MovementBoneData.h"
#include "base/Map.h"

namespace armature {

class MovementData : public reef::Ref {
public:
    static MovementData* create();

    MovementData();
    ~MovementData() override;

    // Inserts under the track's bone name.
    void addMovementBoneData(MovementBoneData* movBoneData);
    MovementBoneData* getMovementBoneData(const std::string& boneName);

    std::string name;
    // Length in frames.
    int duration = 0;
    float scale = 1.0f;
    // Frames to blend from the previous pose into this movement.
    int durationTo = 0;
    // Frames of one pass as played; 0 means `duration`.
    int durationTween = 0;
    bool loop = true;
    // Easing for keys whose own easing is 0.
    int tweenEasing = 0;
    reef::Map<std::string, MovementBoneData*> movBoneDataDic;
};

}  // namespace armature
