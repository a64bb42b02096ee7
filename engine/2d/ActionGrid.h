// Grid actions: they distort the picture of a NodeGrid by moving the vertices of the grid it draws
// its children through. Starting one attaches and switches on a grid of the right kind; the grid
// stays on, with the last shape, after the action ends.
#pragma once

#include "2d/ActionInterval.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace reef {

class GridBase;
class NodeGrid;

// The base of grid actions: attaches the grid that getGrid makes to the target grid node.
class GridAction : public ActionInterval {
public:
    // gridSize is in cells across and down.
    bool initWithDuration(float duration, const Size& gridSize);

    // Played backwards: a time reversal around a copy of this action.
    FiniteTimeAction* reverse() const override;
    void startWithTarget(Node* target) override;
    // A new grid for the effect; null in this base.
    virtual GridBase* getGrid();

    const Size& getGridSize() const { return _gridSize; }

protected:
    GridAction() = default;

    Size _gridSize;
    NodeGrid* _gridNodeTarget = nullptr;  // the target as a grid node, not retained; null otherwise
};

// A grid action over a 3D grid, whose vertices move freely.
class Grid3DAction : public GridAction {
public:
    // The undeformed vertex of grid point (x, y); zero when there is no 3D grid.
    Vec3 getBaseVertex(const Vec2& position) const;
    // Moves the vertex of grid point (x, y); nothing when there is no 3D grid.
    void setVertex(const Vec2& position, const Vec3& vertex);

protected:
    Grid3DAction() = default;
};

// Circular waves spreading from a point: vertices within the radius are lifted in z, most at the
// centre and fading to nothing at the radius; the phase advances by `waves` periods over the duration.
class Ripple3D : public Grid3DAction {
public:
    // position and radius in points in the grid node's space, amplitude in points.
    static Ripple3D* create(float duration, const Size& gridSize, const Vec2& position, float radius,
                            unsigned int waves, float amplitude);

    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                          unsigned int waves, float amplitude);

    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) { _amplitudeRate = amplitudeRate; }

    Ripple3D* clone() const override;
    void update(float time) override;
    GridBase* getGrid() override;

protected:
    Ripple3D() = default;

    Vec2 _position;
    float _radius = 0.0f;
    unsigned int _waves = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

}  // namespace reef
