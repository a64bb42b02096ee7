// Render queue sorting: commands filed by global Z come out in ascending Z, and commands of equal Z in
// the order they were added, whatever path the sort takes (already in order, a few layers, many keys).
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "renderer/CustomCommand.h"
#include "renderer/RenderQueue.h"

namespace reef {
namespace {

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

}  // namespace
}  // namespace reef
