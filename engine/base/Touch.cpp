#include "base/Touch.h"

namespace reef {

namespace {
// The base floor cannot reach the director; until it registers its conversion, points pass unchanged.
Touch::ViewToGL viewToGL = nullptr;

Vec2 toGL(const Vec2& point) { return viewToGL ? viewToGL(point) : point; }
}  // namespace

void Touch::setViewToGL(ViewToGL convert) { viewToGL = convert; }

void Touch::setTouchInfo(int id, float x, float y)
{
    _id = id;
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
        _prevPoint = _point;
    }
}

Vec2 Touch::getLocation() const { return toGL(_point); }

Vec2 Touch::getPreviousLocation() const { return toGL(_prevPoint); }

Vec2 Touch::getStartLocation() const { return toGL(_startPoint); }

Vec2 Touch::getDelta() const { return getLocation() - getPreviousLocation(); }

}  // namespace reef
