/*
 * Attaches grids to grid nodes when grid actions start, and for the ripple, recomputes every grid
 * vertex on each update. GridAction::startWithTarget decides whether to keep the node's current
 * grid or install the one getGrid makes. Grid3DAction reads and writes vertices through whatever
 * 3D grid the node holds at that moment. Ripple3D::update combines them: it rebuilds each vertex
 * from its undeformed position, so displacements never pile up from frame to frame.
 */
#include "2d/ActionGrid.h"

#include <cmath>
#include <new>

#include "2d/AutoreleasedAction.h"
#include "2d/Grid3D.h"
#include "2d/NodeGrid.h"

namespace reef {

namespace {

constexpr float kPi = 3.1415927f;
// How fast the ripple's phase changes with the distance from its edge, per point.
constexpr float kRipplePhasePerPoint = 0.1f;

}  // namespace

// GridAction

bool GridAction::initWithDuration(float duration, const Size& gridSize)
{
    // ActionInterval::initWithDuration always returns true, so its result is not checked; a
    // duration of 0 is stored as kMinimumDuration.
    ActionInterval::initWithDuration(duration);
    _gridSize = gridSize;
    return true;
}

// The result is a time reversal, so update(t) reaches the copy as update(1 - t) and the effect
// runs from its end state back to its start.
FiniteTimeAction* GridAction::reverse() const { return ReverseTime::create(clone()); }

GridBase* GridAction::getGrid() { return nullptr; }

void GridAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // A target that is not a NodeGrid gets no grid, and Ripple3D::update then returns without
    // doing anything.
    _gridNodeTarget = dynamic_cast<NodeGrid*>(target);
    if (_gridNodeTarget == nullptr) {
        return;
    }
    GridBase* newGrid = getGrid();
    GridBase* current = _gridNodeTarget->getGrid();
    if (current != nullptr) {
        // A grid kept for reuse stays on the node and the new grid is not installed; reuse() is
        // called only if that grid is active and has exactly this action's cell counts.
        if (current->getReuseGrid() > 0) {
            // A grid kept for reuse: the effect goes on from its displaced vertices.
            const Size& size = current->getGridSize();
            if (current->isActive() && size.width == _gridSize.width && size.height == _gridSize.height) {
                current->reuse();
            }
            return;
        }
        // A grid that is not kept for reuse is switched off before the node is given the new one.
        if (current->isActive()) {
            current->setActive(false);
        }
    }
    _gridNodeTarget->setGrid(newGrid);
    // A grid that could not be made (no GL, or too many points) leaves the node drawing as usual.
    if (_gridNodeTarget->getGrid() != nullptr) {
        _gridNodeTarget->getGrid()->setActive(true);
    }
}

// Grid3DAction

Vec3 Grid3DAction::getBaseVertex(const Vec2& position) const
{
    // The grid is looked up on the node at each call rather than cached, so it is whatever grid
    // the node holds now; a grid that is not a Grid3D yields the zero vector.
    auto* grid = _gridNodeTarget != nullptr ? dynamic_cast<Grid3D*>(_gridNodeTarget->getGrid()) : nullptr;
    return grid != nullptr ? grid->getOriginalVertex(position) : Vec3();
}

void Grid3DAction::setVertex(const Vec2& position, const Vec3& vertex)
{
    auto* grid = _gridNodeTarget != nullptr ? dynamic_cast<Grid3D*>(_gridNodeTarget->getGrid()) : nullptr;
    if (grid != nullptr) {
        grid->setVertex(position, vertex);
    }
}

// Ripple3D

Ripple3D* Ripple3D::create(float duration, const Size& gridSize, const Vec2& position, float radius,
                           unsigned int waves, float amplitude)
{
    return autoreleasedAction(new (std::nothrow) Ripple3D(), [&](Ripple3D* ripple) {
        return ripple->initWithDuration(duration, gridSize, position, radius, waves, amplitude);
    });
}

bool Ripple3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                                unsigned int waves, float amplitude)
{
    if (!GridAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    _position = position;
    _radius = radius;
    _waves = waves;
    _amplitude = amplitude;
    // The rate starts at full strength; setAmplitudeRate scales every lift made after it is
    // called.
    _amplitudeRate = 1.0f;
    return true;
}

Ripple3D* Ripple3D::clone() const
{
    // The clone takes the creation parameters only, so a changed amplitude rate is not copied and
    // starts again at 1.
    return create(_duration, _gridSize, _position, _radius, _waves, _amplitude);
}

// The grid is sized in cells; its vertex count is one more than that in each direction.
GridBase* Ripple3D::getGrid() { return Grid3D::create(_gridSize); }

void Ripple3D::update(float time)
{
    if (_gridNodeTarget == nullptr) {
        return;
    }
    // The bounds are inclusive of the far edge: a 10 by 8 cell grid has 11 by 9, or 99, points.
    for (int i = 0; i < _gridSize.width + 1; ++i) {
        for (int j = 0; j < _gridSize.height + 1; ++j) {
            const Vec2 point(static_cast<float>(i), static_cast<float>(j));
            // Each frame starts from the undeformed vertex, so the lift is recomputed rather than
            // added to the previous frame's.
            Vec3 vertex = getBaseVertex(point);
            // Only x and y count towards the distance, so the ripple is a circle in the node's
            // plane.
            const float distance = (_position - Vec2(vertex.x, vertex.y)).length();
            if (distance < _radius) {
                const float fromEdge = _radius - distance;
                // The falloff is quadratic: with radius 100, a vertex at distance 50 has fromEdge
                // 50 and fade 0.25, and one at the centre has fade 1.
                const float fade = (fromEdge / _radius) * (fromEdge / _radius);
                // The first term gives the phase its spread in space; the second advances it by
                // waves full periods as time goes from 0 to 1, so with waves = 2 the pattern has
                // completed 2 periods by time 1.
                vertex.z += std::sin(fromEdge * kRipplePhasePerPoint + 2.0f * _waves * kPi * time) * _amplitude *
                            _amplitudeRate * fade;
            }
            // Vertices outside the radius are still written back with their base value, which
            // clears any lift left by an earlier frame.
            setVertex(point, vertex);
        }
    }
}

}  // namespace reef
