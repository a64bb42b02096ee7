/*
 * Rectangle operations on an origin and a size: setting, tolerance equality, inclusive point and
 * overlap tests, and union.
 */
#include "math/Rect.h"

#include <algorithm>
#include <cmath>

#include "base/Macros.h"

namespace reef {

const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

void Rect::setRect(float x, float y, float width, float height)
{
    origin.set(x, y);
    size.setSize(width, height);
}

bool Rect::equals(const Rect& rect) const
{
    // Origin equality depends on Vec2::equals. Each dimension of the size uses the same epsilon as
    // Size::equals.
    return origin.equals(rect.origin) &&
           std::fabs(size.width - rect.size.width) < REEF_FLT_EPSILON &&
           std::fabs(size.height - rect.size.height) < REEF_FLT_EPSILON;
}

bool Rect::containsPoint(const Vec2& point) const
{
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() &&
           point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& rect) const
{
    // The rectangles are disjoint only when one lies strictly beyond the other on some axis. For
    // example, (0,0,1,1) and (1,0,1,1) share x = 1 and so intersect.
    return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX() ||
             getMaxY() < rect.getMinY() || rect.getMaxY() < getMinY());
}

Rect Rect::unionWithRect(const Rect& rect) const
{
    const float minX = std::min(getMinX(), rect.getMinX());
    const float minY = std::min(getMinY(), rect.getMinY());
    const float maxX = std::max(getMaxX(), rect.getMaxX());
    const float maxY = std::max(getMaxY(), rect.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace reef
