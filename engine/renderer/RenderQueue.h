// The render commands of one frame (or one group), filed by global Z order and 3D transparency into
// five lists that are drawn in turn, and the depth and cull state saved around drawing them.
#pragma once

#include "renderer/GL.h"
#include <cstddef>
#include <utility>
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
    using KeyedCommand = std::pair<float, RenderCommand*>;

    // Stable sort of the list by ascending keyOf(command).
    template <typename KeyOf>
    void sortByKey(std::vector<RenderCommand*>& list, KeyOf keyOf);

    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    // Keys and commands of the list being sorted, kept between frames to avoid reallocating.
    std::vector<KeyedCommand> _sortScratch;
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
};

}  // namespace reef
