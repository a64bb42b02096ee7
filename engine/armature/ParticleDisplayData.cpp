/*
 * A display record whose constructor marks it as a particle display; create returns it
 * autoreleased, or null when allocation fails.
 */
#include "armature/ParticleDisplayData.h"

#include <new>

namespace armature {

ParticleDisplayData* ParticleDisplayData::create()
{
    auto* data = new (std::nothrow) ParticleDisplayData();
    if (data != nullptr) {
        data->autorelease();
    }
    return data;
}

ParticleDisplayData::ParticleDisplayData()
{
    displayType = CS_DISPLAY_PARTICLE;
}

}  // namespace armature
