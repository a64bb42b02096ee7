#include "renderer/RenderQueue.h"

#include <algorithm>

#include "renderer/RenderCommand.h"

namespace reef {

void RenderQueue::push_back(RenderCommand* command)
{
    const float z = command->getGlobalOrder();
    if (z < 0.0f) {
        _commands[GLOBALZ_NEG].push_back(command);
    } else if (z > 0.0f) {
        _commands[GLOBALZ_POS].push_back(command);
    } else if (command->is3D()) {
        _commands[command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D].push_back(command);
    } else {
        _commands[GLOBALZ_ZERO].push_back(command);
    }
}

void RenderQueue::sort()
{
    // Stable: nodes at equal Z must never swap from one frame to the next.
    sortByKey(_commands[TRANSPARENT_3D], [](const RenderCommand* c) { return -c->getDepth(); });
    sortByKey(_commands[GLOBALZ_NEG], [](const RenderCommand* c) { return c->getGlobalOrder(); });
    sortByKey(_commands[GLOBALZ_POS], [](const RenderCommand* c) { return c->getGlobalOrder(); });
}

template <typename KeyOf>
void RenderQueue::sortByKey(std::vector<RenderCommand*>& list, KeyOf keyOf)
{
    if (list.size() < 2) {
        return;
    }
    // The keys are read once into a compact array: comparing through the command pointers would
    // fetch two scattered commands per comparison. A list already in order (the common case: one
    // Z for a whole layer) is left as it is, which is what a stable sort would do with it.
    _sortScratch.clear();
    _sortScratch.reserve(list.size());
    bool ordered = true;
    for (RenderCommand* command : list) {
        const float key = keyOf(command);
        if (!_sortScratch.empty() && key < _sortScratch.back().first) {
            ordered = false;
        }
        _sortScratch.emplace_back(key, command);
    }
    if (ordered) {
        return;
    }
    std::stable_sort(_sortScratch.begin(), _sortScratch.end(),
                     [](const KeyedCommand& a, const KeyedCommand& b) { return a.first < b.first; });
    for (size_t i = 0; i < list.size(); ++i) {
        list[i] = _sortScratch[i].second;
    }
}

void RenderQueue::clear()
{
    for (auto& list : _commands) {
        list.clear();
    }
}

size_t RenderQueue::size() const
{
    size_t total = 0;
    for (const auto& list : _commands) {
        total += list.size();
    }
    return total;
}

void RenderQueue::saveRenderState()
{
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST);
    _isCullEnabled = glIsEnabled(GL_CULL_FACE);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_isDepthWrite);
}

void RenderQueue::restoreRenderState()
{
    if (_isCullEnabled) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (_isDepthEnabled) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(_isDepthWrite);
}

}  // namespace reef
