#include "base/NodeHeap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace reef {

namespace {

constexpr size_t kClasses = NodeHeap::kLargestBlock / NodeHeap::kGranule;
constexpr size_t kSlabsPerRegion = NodeHeap::kRegionBytes / NodeHeap::kSlabBytes;

// The start of a region: the size class of each of its slabs.
struct RegionHeader {
    uint16_t slabClass[kSlabsPerRegion];
};
constexpr size_t kHeaderBytes =
    (sizeof(RegionHeader) + NodeHeap::kGranule - 1) / NodeHeap::kGranule * NodeHeap::kGranule;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    // Blocks given back, the last first (still warm in the cache).
    FreeBlock* freeList = nullptr;
    // The part of the class's newest slab not yet carved.
    char* cursor = nullptr;
    char* end = nullptr;
};

struct HeapState {
    std::mutex mutex;
    SizeClass classes[kClasses];
    // The newest region and the first of its slabs not yet given to a size class.
    char* region = nullptr;
    size_t nextSlab = kSlabsPerRegion;
    // Every region's start, in order.
    std::vector<uintptr_t> regions;
    size_t inUse = 0;
    size_t reserved = 0;
};

HeapState& state()
{
    // Never destroyed: nodes may be deleted by other static objects' destructors at exit.
    static HeapState* heap = new HeapState();
    return *heap;
}

size_t blockBytesOf(size_t sizeClass) { return (sizeClass + 1) * NodeHeap::kGranule; }

uintptr_t regionOf(const void* block)
{
    return reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{NodeHeap::kRegionBytes} - 1);
}

// A region at a multiple of its size, so that the kernel can back it with whole huge pages.
char* mapRegion()
{
    const size_t span = NodeHeap::kRegionBytes * 2;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto base = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = regionOf(reinterpret_cast<void*>(base + NodeHeap::kRegionBytes - 1));
    if (aligned > base) {
        munmap(mapped, aligned - base);
    }
    const uintptr_t tail = aligned + NodeHeap::kRegionBytes;
    if (base + span > tail) {
        munmap(reinterpret_cast<void*>(tail), base + span - tail);
    }
    // Only advice: without huge pages the region works the same.
    madvise(reinterpret_cast<void*>(aligned), NodeHeap::kRegionBytes, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(aligned);
}

// Gives the class a new slab; false when out of memory. The heap's mutex is held.
bool addSlab(HeapState& heap, size_t sizeClass)
{
    if (heap.nextSlab == kSlabsPerRegion) {
        char* region = mapRegion();
        if (region == nullptr) {
            return false;
        }
        const auto start = reinterpret_cast<uintptr_t>(region);
        try {
            heap.regions.insert(std::upper_bound(heap.regions.begin(), heap.regions.end(), start), start);
        } catch (const std::bad_alloc&) {
            munmap(region, NodeHeap::kRegionBytes);
            return false;
        }
        heap.region = region;
        heap.nextSlab = 0;
        heap.reserved += NodeHeap::kRegionBytes;
    }
    const size_t slab = heap.nextSlab++;
    reinterpret_cast<RegionHeader*>(heap.region)->slabClass[slab] = static_cast<uint16_t>(sizeClass);
    SizeClass& target = heap.classes[sizeClass];
    target.cursor = heap.region + slab * NodeHeap::kSlabBytes + (slab == 0 ? kHeaderBytes : 0);
    target.end = heap.region + (slab + 1) * NodeHeap::kSlabBytes;
    return true;
}

}  // namespace

void* NodeHeap::allocate(size_t bytes)
{
    void* block = allocate(bytes, std::nothrow);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void* NodeHeap::allocate(size_t bytes, const std::nothrow_t&) noexcept
{
    if (bytes > kLargestBlock) {
        return ::operator new(bytes, std::nothrow);
    }
    const size_t sizeClass = bytes == 0 ? 0 : (bytes - 1) / kGranule;
    const size_t blockBytes = blockBytesOf(sizeClass);
    HeapState& heap = state();
    std::lock_guard<std::mutex> lock(heap.mutex);
    SizeClass& target = heap.classes[sizeClass];
    if (target.freeList != nullptr) {
        FreeBlock* block = target.freeList;
        target.freeList = block->next;
        heap.inUse += blockBytes;
        return block;
    }
    // The rest of a full slab (less than one block) stays unused.
    if (static_cast<size_t>(target.end - target.cursor) < blockBytes && !addSlab(heap, sizeClass)) {
        return nullptr;
    }
    void* carved = target.cursor;
    target.cursor += blockBytes;
    heap.inUse += blockBytes;
    return carved;
}

void NodeHeap::release(void* block) noexcept
{
    if (block == nullptr) {
        return;
    }
    const uintptr_t region = regionOf(block);
    HeapState& heap = state();
    {
        std::lock_guard<std::mutex> lock(heap.mutex);
        if (std::binary_search(heap.regions.begin(), heap.regions.end(), region)) {
            const size_t slab = (reinterpret_cast<uintptr_t>(block) - region) / kSlabBytes;
            const size_t sizeClass = reinterpret_cast<const RegionHeader*>(region)->slabClass[slab];
            auto* freed = static_cast<FreeBlock*>(block);
            freed->next = heap.classes[sizeClass].freeList;
            heap.classes[sizeClass].freeList = freed;
            heap.inUse -= blockBytesOf(sizeClass);
            return;
        }
    }
    // Not in a region: a large block of the global heap.
    ::operator delete(block);
}

size_t NodeHeap::bytesInUse() noexcept
{
    HeapState& heap = state();
    std::lock_guard<std::mutex> lock(heap.mutex);
    return heap.inUse;
}

size_t NodeHeap::bytesReserved() noexcept
{
    HeapState& heap = state();
    std::lock_guard<std::mutex> lock(heap.mutex);
    return heap.reserved;
}

}  // namespace reef
