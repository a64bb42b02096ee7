// All movements of one armature, registered under the armature's name.
#pragma once

#include <string>
#include <vector>

#include "armature/MovementData.h"
#include "base/Map.h"

namespace armature {

class AnimationData : public reef::Ref {
public:
    static AnimationData* create();

    AnimationData();
    ~AnimationData() override;

    // Inserts under the movement's name and remembers the name in arrival order.
    void addMovement(MovementData* movData);
    MovementData* getMovement(const std::string& movementName);
    ssize_t getMovementCount() const { return movementDataDic.size(); }

    std::string name;
    reef::Map<std::string, MovementData*> movementDataDic;
    std::vector<std::string> movementNames;
};

}  // namespace armature
