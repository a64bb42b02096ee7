// A display that shows a particle system loaded from a property list.
#pragma once

#include "armature/DisplayData.h"

namespace armature {

class ParticleDisplayData : public DisplayData {
public:
    static ParticleDisplayData* create();

    ParticleDisplayData();
};

}  // namespace armature
