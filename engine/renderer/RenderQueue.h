// The render commands of one frame (or one group), filed by global Z order and 3D transparency into
// five lists that are drawn in turn, and the depth and cull state saved around drawing them.
#pragma once

#include "renderer/GL.h"
#include <cstddef>
#include <cstdint>
#include <vector>

namespace reef {

class RenderCommand;

class RenderQueue {
public:
    enum QueueGroup {
        GLOBALZ_NEG = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3,
        GLOBALZ_POS = 4,
        QUEUE_COUNT = 5,
    };

    // Files the command (not owned) by its global Z, 3D and transparent flags.
    void push_back(RenderCommand* command);
    // Sorts transparent 3D commands farthest first and the negative and positive lists by global Z.
    // Equal keys keep the order they were added in.
    void sort();
    void clear();

    const std::vector<RenderCommand*>& getSubQueue(QueueGroup group) const { return _commands[group]; }
    size_t size() const;

    void saveRenderState();
    void restoreRenderState();

private:
    struct KeyedCommand {
        uint32_t key;
        RenderCommand* command;
    };

    // Files the command with its sort key into one of the sorted lists.
    void pushKeyed(QueueGroup group, RenderCommand* command, float key);
    // Stable sort of the list by its keys.
    void sortList(QueueGroup group);

    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    // The sort keys of the lists that are sorted, taken when a command is added (it is in cache then;
    // by sort time a large frame's commands are not), as unsigned integers in the floats' order.
    std::vector<uint32_t> _keys[QUEUE_COUNT];
    // Whether a list's keys arrived in order, so that it needs no sort (the common case: one Z for a
    // whole layer).
    bool _inOrder[QUEUE_COUNT] = {true, true, true, true, true};
    // Keys and commands of the list being sorted, in two buffers that the radix passes move between;
    // kept between frames to avoid reallocating.
    std::vector<KeyedCommand> _sortScratch;
    std::vector<KeyedCommand> _sortSpare;
    // The sorted list, which then takes the list's place (and the list's buffer its own).
    std::vector<RenderCommand*> _sortedCommands;
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
};

}  // namespace reef
