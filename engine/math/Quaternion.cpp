/*
 * Defines the identity rotation and reads a quaternion from a matrix through Mat4::getRotation.
 */
#include "math/Quaternion.h"

#include "math/Mat4.h"

namespace reef {

const Quaternion Quaternion::IDENTITY(0.0f, 0.0f, 0.0f, 1.0f);

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst) { m.getRotation(dst); }

}  // namespace reef
