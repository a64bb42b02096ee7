// A node whose children are drawn through a grid effect while its grid is active: they render into
// the grid's texture, which is then drawn as the grid's mesh.
#pragma once

#include "2d/Node.h"
#include "director/Director.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"

namespace reef {

class GridBase;

class NodeGrid : public Node {
public:
    static NodeGrid* create();

    ~NodeGrid() override;

    GridBase* getGrid() const { return _nodeGrid; }
    // Releases the old grid and keeps (retains) the new one; null removes it.
    void setGrid(GridBase* grid);

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    NodeGrid() = default;

    // Run by the begin and end commands; they act only while the grid is active.
    void onGridBeginDraw();
    void onGridEndDraw();

    GridBase* _nodeGrid = nullptr;  // retained
    GroupCommand _groupCommand;
    CustomCommand _gridBeginCommand;
    CustomCommand _gridEndCommand;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(NodeGrid)
};

}  // namespace reef
