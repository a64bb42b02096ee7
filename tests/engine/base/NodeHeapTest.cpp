/*
 * Tests NodeHeap, which serves small requests in whole granules from regions of kRegionBytes,
 * gives a released block to the next request of its size class, and passes requests above
 * kLargestBlock to the global heap. Each block is filled with its own byte and read back to catch
 * overlap. Comparing bytesInUse and bytesReserved before and after shows that freed blocks are
 * returned and reused. The last test checks that Node subclasses are placed on this heap by their
 * new and delete when REEF_NODE_HEAP is set.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "2d/Node.h"
#include "base/NodeHeap.h"

namespace {

using reef::NodeHeap;

// The block a request takes: a whole number of granules, at least one.
size_t rounded(size_t bytes)
{
    // Zero bytes still take one granule; otherwise the size rounds up, so one byte past a multiple
    // of kGranule takes a whole extra granule.
    const size_t granules = bytes == 0 ? 1 : (bytes + NodeHeap::kGranule - 1) / NodeHeap::kGranule;
    return granules * NodeHeap::kGranule;
}

struct Block {
    unsigned char* bytes;
    size_t size;
    unsigned char fill;
};

// Fills each block with its own byte, so that any overlap shows as a wrong byte.
void fillAll(std::vector<Block>& blocks)
{
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Because 37 is odd, up to 256 consecutive blocks get distinct bytes, and neighbouring
        // blocks always differ.
        blocks[i].fill = static_cast<unsigned char>(i * 37 + 1);
        std::memset(blocks[i].bytes, blocks[i].fill, blocks[i].size);
    }
}

bool allIntact(const std::vector<Block>& blocks)
{
    for (const Block& block : blocks) {
        for (size_t i = 0; i < block.size; ++i) {
            if (block.bytes[i] != block.fill) {
                return false;
            }
        }
    }
    return true;
}

TEST(NodeHeapTest, BlocksAreAlignedApartAndCountedByTheirRoundedSizes)
{
    const size_t before = NodeHeap::bytesInUse();
    std::vector<Block> blocks;
    size_t expected = 0;
    // The repeated 17 and 824 put two live blocks in the same size class at once.
    for (size_t size : {size_t{0}, size_t{1}, size_t{16}, size_t{17}, size_t{440}, size_t{824}, size_t{4095},
                        size_t{4096}, size_t{17}, size_t{824}}) {
        void* block = NodeHeap::allocate(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % NodeHeap::kGranule, 0u) << size;
        blocks.push_back({static_cast<unsigned char*>(block), size, 0});
        expected += rounded(size);
    }
    EXPECT_EQ(NodeHeap::bytesInUse() - before, expected);
    fillAll(blocks);
    EXPECT_TRUE(allIntact(blocks));
    for (const Block& block : blocks) {
        NodeHeap::release(block.bytes);
    }
    EXPECT_EQ(NodeHeap::bytesInUse(), before);
    // Releasing null is accepted and leaves the count unchanged.
    NodeHeap::release(nullptr);
    EXPECT_EQ(NodeHeap::bytesInUse(), before);
}

TEST(NodeHeapTest, AReleasedBlockServesTheNextOfItsSizeClassOnly)
{
    void* first = NodeHeap::allocate(824);
    NodeHeap::release(first);
    // Another class does not get it; the same class (any size that rounds alike) does.
    void* other = NodeHeap::allocate(440);
    EXPECT_NE(other, first);
    // 820 rounds to the same block size as 824, so the freed block comes back.
    void* again = NodeHeap::allocate(820);
    EXPECT_EQ(again, first);
    NodeHeap::release(other);
    NodeHeap::release(again);
}

TEST(NodeHeapTest, ManyBlocksSpanRegionsAndFreedOnesAreReusedBeforeNewRegions)
{
    // Over three regions of blocks of two classes, interleaved (587 bytes a block on average).
    std::vector<Block> blocks;
    const size_t count = 3 * NodeHeap::kRegionBytes / 560;
    for (size_t i = 0; i < count; ++i) {
        const size_t size = i % 3 == 0 ? 96 : 832;
        blocks.push_back({static_cast<unsigned char*>(NodeHeap::allocate(size)), size, 0});
    }
    std::set<uintptr_t> regions;
    for (const Block& block : blocks) {
        // Masking the low bits gives the start of a block's region, which relies on regions being
        // aligned to kRegionBytes and on kRegionBytes being a power of two.
        regions.insert(reinterpret_cast<uintptr_t>(block.bytes) & ~(uintptr_t{NodeHeap::kRegionBytes} - 1));
    }
    EXPECT_GE(regions.size(), 3u);
    fillAll(blocks);
    EXPECT_TRUE(allIntact(blocks));

    const size_t reserved = NodeHeap::bytesReserved();
    for (const Block& block : blocks) {
        NodeHeap::release(block.bytes);
    }
    for (Block& block : blocks) {
        block.bytes = static_cast<unsigned char*>(NodeHeap::allocate(block.size));
    }
    // An unchanged reservation means the freed blocks met every new request, so no new region was
    // taken.
    EXPECT_EQ(NodeHeap::bytesReserved(), reserved);
    fillAll(blocks);
    EXPECT_TRUE(allIntact(blocks));
    for (const Block& block : blocks) {
        NodeHeap::release(block.bytes);
    }
}

TEST(NodeHeapTest, LargeBlocksComeFromTheGlobalHeap)
{
    const size_t before = NodeHeap::bytesInUse();
    auto* large = static_cast<unsigned char*>(NodeHeap::allocate(NodeHeap::kLargestBlock + 1));
    ASSERT_NE(large, nullptr);
    std::memset(large, 7, NodeHeap::kLargestBlock + 1);
    // The large block is not counted in bytesInUse, since it does not come from the node heap.
    EXPECT_EQ(NodeHeap::bytesInUse(), before);
    // The sanitizer build reports a block given back to the wrong heap.
    NodeHeap::release(large);
}

TEST(NodeHeapTest, ThreadsAllocateAndReleaseAtOnce)
{
    const size_t before = NodeHeap::bytesInUse();
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, and the main thread checks all of them after joining.
    std::vector<int> intact(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &intact] {
            std::vector<Block> blocks;
            bool ok = true;
            for (int round = 0; round < 20; ++round) {
                for (size_t i = 0; i < 300; ++i) {
                    // Sizes range from 16 to 1515 and are offset by thread, so the threads mix
                    // size classes.
                    const size_t size = 16 + (i * 53 + static_cast<size_t>(t) * 11) % 1500;
                    blocks.push_back({static_cast<unsigned char*>(NodeHeap::allocate(size)), size, 0});
                }
                fillAll(blocks);
                ok = ok && allIntact(blocks);
                for (const Block& block : blocks) {
                    NodeHeap::release(block.bytes);
                }
                blocks.clear();
            }
            intact[static_cast<size_t>(t)] = ok ? 1 : 0;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(intact, std::vector<int>(4, 1));
    EXPECT_EQ(NodeHeap::bytesInUse(), before);
}

class Plain : public reef::Node {
public:
    Plain() = default;
};

class Payload : public reef::Node {
public:
    Payload() = default;
    // The extra bytes make Payload larger than Plain.
    char extra[200] = {};
};

class Refusing : public reef::Node {
public:
    // The constructor throws after its memory has already been taken from the heap.
    Refusing() { throw std::runtime_error("refused"); }
};

TEST(NodeHeapTest, NodesOfEveryClassLiveThereAndGoBack)
{
#if !REEF_NODE_HEAP
    GTEST_SKIP() << "sanitizer builds keep nodes on the global heap";
#else
    const size_t before = NodeHeap::bytesInUse();
    reef::Node* node = new Plain();
    Payload* payload = new (std::nothrow) Payload();
    // Each node takes its own rounded block, and bytesInUse counts both.
    EXPECT_EQ(NodeHeap::bytesInUse() - before, rounded(sizeof(Plain)) + rounded(sizeof(Payload)));
    // Through the base, and through the last reference: the whole block goes back either way.
    delete static_cast<reef::Ref*>(payload);
    node->release();
    EXPECT_EQ(NodeHeap::bytesInUse(), before);
    // A constructor that throws gives its block back, with or without nothrow.
    EXPECT_THROW(new Refusing(), std::runtime_error);
    EXPECT_THROW(new (std::nothrow) Refusing(), std::runtime_error);
    // Neither throwing new leaves a block behind, or bytesInUse would have grown.
    EXPECT_EQ(NodeHeap::bytesInUse(), before);
#endif
}

}  // namespace
