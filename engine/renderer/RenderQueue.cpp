#include "renderer/RenderQueue.h"

#include <cstring>

#include "renderer/RenderCommand.h"

namespace reef {

namespace {

// A float as an unsigned integer of the same order: negative numbers have their bits turned over,
// positive ones their sign bit set. Negative zero is taken as zero first, as comparison takes it.
uint32_t orderedKey(float value)
{
    const float canonical = value + 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &canonical, sizeof(bits));
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

constexpr int kRadixBits = 8;
constexpr int kRadixPasses = 32 / kRadixBits;
constexpr size_t kBuckets = size_t{1} << kRadixBits;

}  // namespace

void RenderQueue::push_back(RenderCommand* command)
{
    const float z = command->getGlobalOrder();
    if (z < 0.0f) {
        pushKeyed(GLOBALZ_NEG, command, z);
    } else if (z > 0.0f) {
        pushKeyed(GLOBALZ_POS, command, z);
    } else if (command->is3D()) {
        if (command->isTransparent()) {
            // Farthest first.
            pushKeyed(TRANSPARENT_3D, command, -command->getDepth());
        } else {
            _commands[OPAQUE_3D].push_back(command);
        }
    } else {
        _commands[GLOBALZ_ZERO].push_back(command);
    }
}

void RenderQueue::pushKeyed(QueueGroup group, RenderCommand* command, float key)
{
    const uint32_t ordered = orderedKey(key);
    std::vector<uint32_t>& keys = _keys[group];
    if (!keys.empty() && ordered < keys.back()) {
        _inOrder[group] = false;
    }
    keys.push_back(ordered);
    _commands[group].push_back(command);
}

void RenderQueue::sort()
{
    sortList(TRANSPARENT_3D);
    sortList(GLOBALZ_NEG);
    sortList(GLOBALZ_POS);
}

void RenderQueue::sortList(QueueGroup group)
{
    // Stable: nodes at equal Z must never swap from one frame to the next. A list that arrived in
    // order is left as it is, which is what a stable sort would do with it.
    std::vector<RenderCommand*>& list = _commands[group];
    if (_inOrder[group] || list.size() < 2) {
        return;
    }
    const std::vector<uint32_t>& keys = _keys[group];
    const size_t count = list.size();
    // Least significant digit first, each pass stable. Only the digits in which some key differs
    // from the first need a pass: a frame has few distinct Z values, so usually one or two do.
    uint32_t differing = 0;
    for (uint32_t key : keys) {
        differing |= key ^ keys[0];
    }
    int shifts[kRadixPasses];
    int passCount = 0;
    for (int pass = 0; pass < kRadixPasses; ++pass) {
        if (((differing >> (pass * kRadixBits)) & (kBuckets - 1)) != 0) {
            shifts[passCount++] = pass * kRadixBits;
        }
    }
    if (passCount == 0) {
        return;  // all keys equal: already in (stable) order
    }
    size_t histogram[kRadixPasses][kBuckets] = {};
    for (uint32_t key : keys) {
        for (int pass = 0; pass < passCount; ++pass) {
            ++histogram[pass][(key >> shifts[pass]) & (kBuckets - 1)];
        }
    }
    // The first pass reads the keys and the list as they are, the last writes the commands alone;
    // passes between move keyed commands from one scratch buffer to the other.
    _sortScratch.resize(count);
    _sortSpare.resize(count);
    _sortedCommands.resize(count);
    for (int pass = 0; pass < passCount; ++pass) {
        size_t* buckets = histogram[pass];
        size_t offset = 0;
        for (size_t b = 0; b < kBuckets; ++b) {
            const size_t size = buckets[b];
            buckets[b] = offset;
            offset += size;
        }
        const int shift = shifts[pass];
        const bool first = pass == 0;
        const bool last = pass + 1 == passCount;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t key = first ? keys[i] : _sortScratch[i].key;
            RenderCommand* command = first ? list[i] : _sortScratch[i].command;
            const size_t to = buckets[(key >> shift) & (kBuckets - 1)]++;
            if (last) {
                _sortedCommands[to] = command;
            } else {
                _sortSpare[to] = {key, command};
            }
        }
        _sortScratch.swap(_sortSpare);
    }
    list.swap(_sortedCommands);
}

void RenderQueue::clear()
{
    for (int group = 0; group < QUEUE_COUNT; ++group) {
        _commands[group].clear();
        _keys[group].clear();
        _inOrder[group] = true;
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
