// Render queue sorting: commands filed by global Z come out in ascending Z, and commands of equal Z in
// the order they were added, whatever path the sort takes (already in order, a few layers, many keys).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "renderer/CustomCommand.h"
#include "renderer/RenderQueue.h"

namespace reef {
namespace {

// 1 plus (or, for negative ulps, -1 minus) that many units in the last place.
float oneAndUlps(int ulps)
{
    const uint32_t bits = 0x3F800000u + static_cast<uint32_t>(ulps < 0 ? -ulps : ulps);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return ulps < 0 ? -value : value;
}

// The order a stable sort by Z gives for commands added with these Z values (zero excluded).
std::vector<size_t> expectedOrder(const std::vector<float>& zs, bool negative)
{
    std::vector<std::pair<float, size_t>> keyed;
    for (size_t i = 0; i < zs.size(); ++i) {
        if (negative ? zs[i] < 0.0f : zs[i] > 0.0f) {
            keyed.emplace_back(zs[i], i);
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<size_t> order;
    for (const auto& entry : keyed) {
        order.push_back(entry.second);
    }
    return order;
}

TEST(RenderQueueTest, SortsByGlobalZAndKeepsTheOrderOfEqualKeys)
{
    // Z values by formula of the command index i, so that long lists can be written in one line.
    struct Case {
        const char* what;
        size_t count;
        float (*z)(size_t i);
    };
    const Case cases[] = {
        {"already in order", 40, [](size_t i) { return 1.0f + static_cast<float>(i / 10); }},
        {"two layers interleaved", 50, [](size_t i) { return i % 2 == 0 ? 2.0f : 1.0f; }},
        {"four layers around zero", 64, [](size_t i) { return static_cast<float>(i % 4) - 1.0f; }},
        {"eight keys each side", 200, [](size_t i) { return static_cast<float>((i * 7) % 17) - 8.0f; }},
        {"many keys", 300, [](size_t i) { return static_cast<float>((i * 37) % 101) * 0.5f - 25.0f; }},
        {"negative zero beside zero", 12, [](size_t i) { return i % 3 == 0 ? -0.0f : (i % 3 == 1 ? 3.0f : -3.0f); }},
        {"one key after many", 30, [](size_t i) { return i < 29 ? 1.0f + static_cast<float>(i % 9) : 0.5f; }},
        {"keys apart only in their lowest bits", 40, [](size_t i) { return oneAndUlps(static_cast<int>((i * 7) % 5) * (i % 4 == 0 ? -1 : 1)); }},
        {"far apart magnitudes", 48, [](size_t i) { return std::ldexp(i % 2 ? 1.0f : -1.0f, static_cast<int>(i % 12) * 10 - 60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CustomCommand> commands(c.count);
        std::vector<float> zs;
        RenderQueue queue;
        for (size_t i = 0; i < c.count; ++i) {
            zs.push_back(c.z(i));
            commands[i].init(zs.back());
            queue.push_back(&commands[i]);
        }
        queue.sort();
        for (bool negative : {true, false}) {
            const auto& list = queue.getSubQueue(negative ? RenderQueue::GLOBALZ_NEG : RenderQueue::GLOBALZ_POS);
            std::vector<size_t> actual;
            for (const RenderCommand* command : list) {
                actual.push_back(static_cast<size_t>(static_cast<const CustomCommand*>(command) - commands.data()));
            }
            EXPECT_EQ(actual, expectedOrder(zs, negative)) << (negative ? "negative list" : "positive list");
        }
    }
}

// A 3D command at a given depth in the visiting camera.
class DepthCommand : public CustomCommand {
public:
    void place(float depth, bool transparent)
    {
        init(0.0f);
        set3D(true);
        setTransparent(transparent);
        _depth = depth;
    }
};

TEST(RenderQueueTest, TransparentThreeDCommandsComeFarthestFirstAndOpaqueOnesAsAdded)
{
    const float depths[] = {2.0f, -1.0f, 5.0f, 2.0f, 0.0f, -0.0f, 5.0f, 0.25f, -3.5f, 2.0f};
    const size_t count = sizeof(depths) / sizeof(depths[0]);
    std::vector<DepthCommand> commands(2 * count);
    RenderQueue queue;
    for (size_t i = 0; i < commands.size(); ++i) {
        commands[i].place(depths[i % count], i < count);
        queue.push_back(&commands[i]);
    }
    queue.sort();
    std::vector<std::pair<float, size_t>> keyed;
    for (size_t i = 0; i < count; ++i) {
        keyed.emplace_back(-depths[i], i);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<size_t> expected;
    for (const auto& entry : keyed) {
        expected.push_back(entry.second);
    }
    const auto indexes = [&](RenderQueue::QueueGroup group) {
        std::vector<size_t> result;
        for (const RenderCommand* command : queue.getSubQueue(group)) {
            result.push_back(static_cast<size_t>(static_cast<const DepthCommand*>(command) - commands.data()));
        }
        return result;
    };
    EXPECT_EQ(indexes(RenderQueue::TRANSPARENT_3D), expected);
    std::vector<size_t> opaque;
    for (size_t i = count; i < 2 * count; ++i) {
        opaque.push_back(i);
    }
    EXPECT_EQ(indexes(RenderQueue::OPAQUE_3D), opaque);

    // A cleared queue starts again in order: last frame's keys do not hold this frame's list back.
    queue.clear();
    for (size_t i = 0; i < 3; ++i) {
        commands[i].place(static_cast<float>(3 - i), true);
        queue.push_back(&commands[i]);
    }
    queue.sort();
    EXPECT_EQ(indexes(RenderQueue::TRANSPARENT_3D), (std::vector<size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace reef
