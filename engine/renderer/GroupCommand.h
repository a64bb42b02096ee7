// A render command that stands for a nested render queue: the commands its node's children add while
// the group is pushed are drawn in its place.
#pragma once

#include "renderer/RenderCommand.h"

namespace reef {

class GroupCommandManager;

class GroupCommand : public RenderCommand {
public:
    // Takes a queue id from the manager of the frame owner's renderer.
    GroupCommand();
    // Takes a queue id from the given manager.
    explicit GroupCommand(GroupCommandManager* manager);
    ~GroupCommand() override;

    // Stores the global Z and takes a queue id afresh (possibly the same one).
    void init(float globalZOrder);

    int getRenderQueueID() const { return _renderQueueID; }

private:
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    GroupCommandManager* _manager = nullptr;
    int _renderQueueID = -1;
};

}  // namespace reef
