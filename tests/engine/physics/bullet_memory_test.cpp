/*
 * Exercises the memory pool behind Bullet's btAlignedAlloc and btAlignedFree, watching it through
 * the counters of BulletMemoryUsed. Small blocks come from pages and are reused by size class,
 * while large or strictly aligned ones go to the C allocator. The counters are shared by the whole
 * process, so tests compare them with a reading taken earlier instead of with fixed numbers. The
 * pool must be installed before a test allocates, either by the fixture or by creating a
 * PhysicsWorld.
 */
#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/chunk_pool.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

bool Aligned(const void* p, std::uintptr_t alignment) {
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

class BulletMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so the pool is not installed and the test body
        // does not run.
        if (!detail::kPoolMemory)
            GTEST_SKIP() << "Bullet keeps its own memory under AddressSanitizer";
        UseRecyclingBulletMemory();
    }
};

// Uses plain TEST, not the fixture, so that creating the world is what installs the pool here.
TEST(BulletMemoryInstall, APhysicsWorldRoutesBulletThroughThePool) {
    if (!detail::kPoolMemory) GTEST_SKIP() << "Bullet keeps its own memory under AddressSanitizer";
    PhysicsWorld world;
    // Read after the world exists, so blocks the world itself holds are already in the count.
    const std::size_t before = BulletMemoryUsed().blocksInUse;
    void* block = btAlignedAlloc(40, 16);
    EXPECT_EQ(BulletMemoryUsed().blocksInUse, before + 1);
    btAlignedFree(block);
    EXPECT_EQ(BulletMemoryUsed().blocksInUse, before);
}

TEST_F(BulletMemoryTest, AFreedBlockIsHandedOutAgainForItsSizeClassOnly) {
    void* first = btAlignedAlloc(40, 16);
    btAlignedFree(first);
    // Asked for while the first block is still free, so a pool that ignored size classes could
    // hand that one out here.
    void* bigger = btAlignedAlloc(200, 16);  // another class: not the freed block
    EXPECT_NE(bigger, first);
    void* again = btAlignedAlloc(33, 16);  // the same class as 40 bytes
    EXPECT_EQ(again, first);
    btAlignedFree(again);
    btAlignedFree(bigger);
}

TEST_F(BulletMemoryTest, LiveBlocksAreAlignedAndDoNotOverlap) {
    struct Live {
        unsigned char* p;
        std::size_t size;
    };
    std::vector<Live> live;
    // A fixed seed makes the run of sizes and frees the same every time; the unsigned arithmetic
    // simply wraps.
    std::uint32_t state = 12345;
    for (int i = 0; i < 3000; ++i) {
        state = state * 1664525u + 1013904223u;
        // Sizes run from 1 to 600 bytes, and every tenth from 1 to 40000, which mixes small and
        // big requests.
        const std::size_t size = 1 + (state >> 8) % (i % 10 == 0 ? 40000u : 600u);
        auto* p = static_cast<unsigned char*>(btAlignedAlloc(size, 16));
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(Aligned(p, 16)) << size;
        std::memset(p, i & 0xff, size);
        live.push_back({p, size});
        if (state % 3 == 0) {  // free one of the older blocks now and then
            // The list has just grown by one, so the modulo never divides by zero.
            const std::size_t k = (state >> 4) % live.size();
            btAlignedFree(live[k].p);
            live.erase(live.begin() + static_cast<long>(k));
        }
    }
    // Each block still holds what was written into it: no other block was carved from it.
    for (std::size_t i = 0; i < live.size(); ++i) {
        const unsigned char fill = live[i].p[0];
        for (std::size_t b = 0; b < live[i].size; ++b) ASSERT_EQ(live[i].p[b], fill);
    }
    for (const Live& l : live) btAlignedFree(l.p);
}

TEST_F(BulletMemoryTest, LargeAndStrictlyAlignedBlocksGoToTheCAllocator) {
    const std::size_t before = BulletMemoryUsed().largeAllocations;
    void* large = btAlignedAlloc(100000, 16);
    // Small in size, but its 64-byte alignment alone sends it to the C allocator.
    void* aligned = btAlignedAlloc(64, 64);
    EXPECT_EQ(BulletMemoryUsed().largeAllocations, before + 2);
    EXPECT_TRUE(Aligned(large, 16));
    EXPECT_TRUE(Aligned(aligned, 64));
    std::memset(large, 1, 100000);
    std::memset(aligned, 2, 64);
    btAlignedFree(large);
    btAlignedFree(aligned);
}

TEST_F(BulletMemoryTest, ABlockInBulletsOwnLayoutIsFreedToTheCAllocator) {
    // What Bullet's default allocator hands out: the C allocator's pointer just before the
    // aligned block. One made before the pool was installed may be freed after.
    const std::size_t inUse = BulletMemoryUsed().blocksInUse;
    // Room for 64 bytes of block, the saved pointer, and up to 15 bytes lost to rounding up.
    char* real = static_cast<char*>(std::malloc(64 + sizeof(void*) + 15));
    ASSERT_NE(real, nullptr);
    const auto first = reinterpret_cast<std::uintptr_t>(real + sizeof(void*));
    // Rounds up to a multiple of 16. With 8-byte pointers and real at 16, first is 24, (24 + 15) /
    // 16 * 16 gives 32, and the saved pointer fills bytes 24 to 31.
    auto* block = reinterpret_cast<char*>((first + 15) / 16 * 16);
    reinterpret_cast<void**>(block)[-1] = real;
    btAlignedFree(block);
    // The pool never counted this block, so freeing it must not lower the number in use.
    EXPECT_EQ(BulletMemoryUsed().blocksInUse, inUse);
}

TEST_F(BulletMemoryTest, RepeatedChurnTakesNoNewPages) {
    auto churn = [] {
        std::vector<void*> blocks;
        for (int round = 0; round < 20; ++round) {
            // Grows by half each time, rounding down: 8, 12, 18, 27, 40 and so on up to 3444. A
            // round holds all its blocks at once before freeing them.
            for (std::size_t size = 8; size < 5000; size = size * 3 / 2)
                blocks.push_back(btAlignedAlloc(size, 16));
            for (void* b : blocks) btAlignedFree(b);
            blocks.clear();
        }
    };
    // The first churn may take pages; the second has the same demand and must be met from freed
    // blocks.
    churn();
    const BulletMemoryUsage warm = BulletMemoryUsed();
    churn();
    const BulletMemoryUsage after = BulletMemoryUsed();
    EXPECT_EQ(after.pages, warm.pages);
    EXPECT_EQ(after.pageBytes, warm.pageBytes);
    EXPECT_EQ(after.blocksInUse, warm.blocksInUse);
}

}  // namespace
}  // namespace engine
