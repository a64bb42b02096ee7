/*
 * Size arithmetic, applied to width and height separately, plus equality within REEF_FLT_EPSILON.
 */
#include "math/Size.h"

#include <cmath>

#include "base/Macros.h"

namespace reef {

const Size Size::ZERO(0.0f, 0.0f);

Size Size::operator+(const Size& right) const
{
    return Size(width + right.width, height + right.height);
}

Size Size::operator-(const Size& right) const
{
    return Size(width - right.width, height - right.height);
}

Size Size::operator*(float s) const { return Size(width * s, height * s); }

Size Size::operator/(float s) const { return Size(width / s, height / s); }

bool Size::equals(const Size& target) const
{
    // The test is strictly less-than, so a difference of exactly the epsilon counts as unequal.
    return std::fabs(width - target.width) < REEF_FLT_EPSILON &&
           std::fabs(height - target.height) < REEF_FLT_EPSILON;
}

}  // namespace reef
