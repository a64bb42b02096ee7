// What the mesh command needs to know of one light of the running scene.
#pragma once

#include <cstdint>

#include "base/Types.h"
#include "math/Mat4.h"

namespace reef {

struct SceneLight {
    enum class Type { DIRECTIONAL = 0, POINT = 1, SPOT = 2, AMBIENT = 3 };

    Type type = Type::AMBIENT;
    bool enabled = true;
    // Matched against a mesh command's light mask.
    uint32_t lightFlag = 1;
    float intensity = 1.0f;
    Color3B color = Color3B::WHITE;
    Mat4 nodeToWorld;
    // Point and spot lights.
    float range = 0.0f;
    // Spot lights: cosines of the inner and outer cone angles.
    float cosInnerAngle = 0.0f;
    float cosOuterAngle = 0.0f;
};

}  // namespace reef
