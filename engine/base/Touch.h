// One finger that is down: its engine id and its start, latest and previous points (view orientation).
#pragma once

#include "base/Ref.h"
#include "math/Vec2.h"

namespace reef {

class Touch : public Ref {
public:
    Touch() = default;

    // Stores the id and moves the latest point to the previous one; the first update also sets the start.
    void setTouchInfo(int id, float x, float y);

    int getID() const { return _id; }

    // Turns a point of the view into GL orientation; the director sets it, as only it knows the view.
    using ViewToGL = Vec2 (*)(const Vec2& viewPoint);
    static void setViewToGL(ViewToGL convert);

    // The latest and previous points in GL orientation (origin bottom left), through the director.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const;

    // The same points as the platform gave them (origin top left, Y down).
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

}  // namespace reef
