#pragma once
// Bullet's memory. Bullet allocates through btAlignedAlloc whenever a pair of bodies first
// meets (its collision algorithms and their arrays), a body is made or an array grows. The
// recycling allocator installed here keeps every block it hands out for the life of the
// process: a freed block goes on a free list of its size class and is handed out again, so a
// steady game asks the C allocator for nothing even as pairs come and go.

#include <cstddef>

namespace engine {

// Routes Bullet's aligned allocations through the recycling allocator, once for the process;
// later calls do nothing, and so does the first under AddressSanitizer. Call it before making any
// Bullet object (PhysicsWorld does). A block Bullet took before it is still freed correctly.
void UseRecyclingBulletMemory();

// What the allocator holds, for tests and benchmarks.
struct BulletMemoryUsage {
    std::size_t pages = 0;        // pages taken from the C allocator, each for one size class
    std::size_t pageBytes = 0;    // their bytes together
    std::size_t blocksInUse = 0;  // blocks from the pages handed out and not freed
    // Blocks too big or too strictly aligned for a size class, passed on to the C allocator.
    std::size_t largeAllocations = 0;
};
BulletMemoryUsage BulletMemoryUsed();

}  // namespace engine
