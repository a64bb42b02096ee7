/*
 * Keeps a map from render queue id to an in-use flag. getGroupID hands out the first free id met
 * in the map's unspecified iteration order, and otherwise has the renderer create a queue.
 * releaseGroupID only clears the flag, and entries are never removed.
 */
#include "renderer/GroupCommandManager.h"

#include "renderer/Renderer.h"

namespace reef {

namespace {
constexpr float kMaxLoadFactor = 1.0f;
}  // namespace

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer)
{
    _groupMapping.max_load_factor(kMaxLoadFactor);
}

int GroupCommandManager::getGroupID()
{
    for (auto& entry : _groupMapping) {
        if (!entry.second) {
            entry.second = true;
            return entry.first;
        }
    }
    const int id = _renderer->createRenderQueue();
    _groupMapping[id] = true;
    return id;
}

void GroupCommandManager::releaseGroupID(int groupID)
{
    _groupMapping[groupID] = false;
}

}  // namespace reef
