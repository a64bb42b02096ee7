// Memory for nodes. A frame walks every node of the scene, so with many thousands of them the walk
// is bound by memory: with the heap's 4 KB pages nearly every node costs a TLB miss as well as its
// cache lines. Nodes are therefore carved from 2 MB regions that the kernel is asked to back with huge
// pages (where it offers them). A region is cut into 64 KB slabs, each holding blocks of one size
// class, so that a block is given back without its size.
//
// Freed blocks are kept for the next node of the same size class, not given back to the system, so the
// memory of a size class stays at its peak. Blocks above kLargestBlock come from the global heap.
// Safe to use from several threads.
#pragma once

#include <cstddef>
#include <new>

// Whether nodes use this heap: sanitizer builds keep them on the global heap, where use after
// release and leaks of nodes are caught.
#if defined(__SANITIZE_ADDRESS__)
#define REEF_NODE_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REEF_NODE_HEAP 0
#endif
#endif
#ifndef REEF_NODE_HEAP
#define REEF_NODE_HEAP 1
#endif

namespace reef {

class NodeHeap {
public:
    // Bytes of one region; a region starts at a multiple of its size.
    static constexpr size_t kRegionBytes = size_t{2} << 20;
    // Bytes of one slab of a region.
    static constexpr size_t kSlabBytes = size_t{64} << 10;
    // Blocks are multiples of this, and aligned to it.
    static constexpr size_t kGranule = 16;
    // Larger blocks are the global heap's.
    static constexpr size_t kLargestBlock = 4096;

    // A block of at least `bytes`, aligned to kGranule; throws std::bad_alloc when out of memory.
    static void* allocate(size_t bytes);
    // As allocate, but null when out of memory.
    static void* allocate(size_t bytes, const std::nothrow_t&) noexcept;
    // Gives back a block from allocate. Null is ignored.
    static void release(void* block) noexcept;

    // Bytes of the blocks handed out and not yet given back, by their rounded sizes (the global
    // heap's blocks not included).
    static size_t bytesInUse() noexcept;
    // Bytes of the regions taken from the system.
    static size_t bytesReserved() noexcept;
};

}  // namespace reef
