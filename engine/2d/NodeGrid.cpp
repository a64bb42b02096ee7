/*
 * Draws a node and its children between two custom render commands that hand the frame to an
 * attached grid. visit queues all of it inside a group command in this order: a begin command,
 * children with negative z, the node's own draw, the remaining children, then an end command. When
 * the renderer runs the begin and end commands, they call back into onGridBeginDraw and
 * onGridEndDraw, which act only if a grid is set and active at that moment. setGrid manages the
 * retained grid pointer that all of these share.
 */
#include "2d/NodeGrid.h"

#include <new>

#include "2d/GridBase.h"
#include "renderer/Renderer.h"

namespace reef {

NodeGrid::~NodeGrid() { REEF_SAFE_RELEASE(_nodeGrid); }

NodeGrid* NodeGrid::create()
{
    auto* node = new (std::nothrow) NodeGrid();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

void NodeGrid::setGrid(GridBase* grid)
{
    // Retaining before releasing keeps the grid alive when the same grid is set again.
    REEF_SAFE_RETAIN(grid);
    REEF_SAFE_RELEASE(_nodeGrid);
    _nodeGrid = grid;
}

void NodeGrid::onGridBeginDraw()
{
    if (_nodeGrid != nullptr && _nodeGrid->isActive()) {
        _nodeGrid->beforeDraw();
    }
}

void NodeGrid::onGridEndDraw()
{
    if (_nodeGrid != nullptr && _nodeGrid->isActive()) {
        _nodeGrid->afterDraw(this);
    }
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // Everything until the pop lands in the grid's own queue, between the begin and end commands.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _director->pushMatrix(Director::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    Director::Projection beforeProjection = Director::Projection::_3D;
    const bool gridActive = _nodeGrid != nullptr && _nodeGrid->isActive();
    // The projection is swapped while commands are queued, not when they run, and is put back
    // after the children have been visited.
    if (gridActive) {
        beforeProjection = _director->getProjection();
        _nodeGrid->set2DProjection();
    }

    _gridBeginCommand.init(_globalZOrder);
    _gridBeginCommand.func = [this]() { onGridBeginDraw(); };
    renderer->addCommand(&_gridBeginCommand);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    sortAllChildren();
    ssize_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        // Children are sorted, so the first child with a non-negative z separates those drawn
        // before this node's own content from those drawn after it.
        if (child->getLocalZOrder() >= 0) {
            break;
        }
        child->visit(renderer, _modelViewTransform, flags);
    }
    if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }
    for (; i < _children.size(); ++i) {
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }

    if (gridActive) {
        _director->setProjection(beforeProjection);
    }

    _gridEndCommand.init(_globalZOrder);
    _gridEndCommand.func = [this]() { onGridEndDraw(); };
    renderer->addCommand(&_gridEndCommand);

    renderer->popGroup();
    _director->popMatrix(Director::MATRIX_STACK_MODELVIEW);
}

}  // namespace reef
