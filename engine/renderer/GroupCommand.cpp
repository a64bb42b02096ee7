/*
 * Binds each group command to a render queue id lent by a group command manager, which by default
 * belongs to the host's renderer. The constructor retains the manager and takes an id. init hands
 * the id back and takes one again, and the destructor hands it back and releases the manager.
 * Without a manager, the id stays -1.
 */
#include "renderer/GroupCommand.h"

#include "renderer/GroupCommandManager.h"
#include "renderer/RenderHost.h"
#include "renderer/Renderer.h"

namespace reef {

namespace {

GroupCommandManager* hostManager()
{
    RenderHost* host = RenderHost::get();
    // A missing host or renderer at either step yields a command with no manager.
    Renderer* renderer = host ? host->getRenderer() : nullptr;
    return renderer ? renderer->getGroupCommandManager() : nullptr;
}

}  // namespace

GroupCommand::GroupCommand() : GroupCommand(hostManager()) {}

GroupCommand::GroupCommand(GroupCommandManager* manager) : _manager(manager)
{
    _type = Type::GROUP_COMMAND;
    if (_manager) {
        _manager->retain();
        _renderQueueID = _manager->getGroupID();
    }
}

GroupCommand::~GroupCommand()
{
    if (_manager) {
        _manager->releaseGroupID(_renderQueueID);
        _manager->release();
    }
}

void GroupCommand::init(float globalZOrder)
{
    _globalOrder = globalZOrder;
    if (_manager) {
        _manager->releaseGroupID(_renderQueueID);
        _renderQueueID = _manager->getGroupID();
    }
}

}  // namespace reef
