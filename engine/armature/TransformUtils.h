// Conversions between a bone state (position, two skews, two scales) and 2D or 4x4 matrices,
// and the sums and differences of states. Main thread only.
#pragma once

#include "armature/BaseData.h"
#include "math/AffineTransform.h"
#include "math/Mat4.h"

namespace armature {

class TransformUtils {
public:
    static void nodeToMatrix(const BaseData& node, reef::AffineTransform& matrix);
    static void nodeToMatrix(const BaseData& node, reef::Mat4& matrix);
    static void matrixToNode(const reef::AffineTransform& matrix, BaseData& node);
    static void matrixToNode(const reef::Mat4& matrix, BaseData& node);
    // Re-expresses `node` relative to the state `parentNode`.
    static void transformFromParent(BaseData& node, const BaseData& parentNode);
    // Adds (or subtracts) the source's position, skews and scales to the target's.
    static void nodeConcat(BaseData& target, const BaseData& source);
    static void nodeSub(BaseData& target, const BaseData& source);
};

}  // namespace armature
