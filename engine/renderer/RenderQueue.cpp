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
    // Least significant digit first; each pass is stable, and a pass whose digit is the same for the
    // whole list (most of them: a frame has few distinct Z values) is skipped.
    size_t histogram[kRadixPasses][kBuckets] = {};
    for (uint32_t key : keys) {
        for (int pass = 0; pass < kRadixPasses; ++pass) {
            ++histogram[pass][(key >> (pass * kRadixBits)) & (kBuckets - 1)];
        }
    }
    _sortScratch.resize(count);
    _sortSpare.resize(count);
    for (size_t i = 0; i < count; ++i) {
        _sortScratch[i] = {keys[i], list[i]};
    }
    for (int pass = 0; pass < kRadixPasses; ++pass) {
        size_t* buckets = histogram[pass];
        const int shift = pass * kRadixBits;
        if (buckets[(_sortScratch[0].key >> shift) & (kBuckets - 1)] == count) {
            continue;
        }
        size_t offset = 0;
        for (size_t b = 0; b < kBuckets; ++b) {
            const size_t size = buckets[b];
            buckets[b] = offset;
            offset += size;
        }
        for (const KeyedCommand& entry : _sortScratch) {
            _sortSpare[buckets[(entry.key >> shift) & (kBuckets - 1)]++] = entry;
        }
        _sortScratch.swap(_sortSpare);
    }
    for (size_t i = 0; i < count; ++i) {
        list[i] = _sortScratch[i].command;
    }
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
