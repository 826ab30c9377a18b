#include "engine/core/chunk_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace engine {
namespace {

using Pool = ChunkPool<40, 8>;

TEST(ChunkPoolTest, BlocksAreDistinctAlignedAndHandedOutAgainOnceFreed) {
    std::vector<void*> live;
    for (int i = 0; i < 20; ++i) {  // more than two chunks' worth
        void* p = Pool::Take(40);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
        std::memset(p, i, 40);
        live.push_back(p);
    }
    EXPECT_EQ(std::set<void*>(live.begin(), live.end()).size(), live.size());
    for (std::size_t i = 0; i < live.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char*>(live[i])[39], i) << "block " << i << " overwritten";

    void* freed = live[7];
    Pool::Give(freed, 40);
    EXPECT_EQ(Pool::Take(24), freed);  // any size up to the pool's own
    for (void* p : live) Pool::Give(p, 40);
}

TEST(ChunkPoolTest, AnObjectBiggerThanTheBlocksGetsMemoryOfItsOwn) {
    void* big = Pool::Take(200);
    ASSERT_NE(big, nullptr);
    std::memset(big, 1, 200);
    Pool::Give(big, 200);
    void* small = Pool::Take(40);  // from the pool's own blocks, not the big one given back
    EXPECT_NE(small, big);
    Pool::Give(small, 40);
    Pool::Give(nullptr, 40);
}

}  // namespace
}  // namespace engine
