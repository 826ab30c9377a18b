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
    if (!detail::kPoolMemory) GTEST_SKIP() << "no pooling under AddressSanitizer";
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

TEST(SizeClassPoolTest, BlocksOfMixedSizesAreDistinctAndAFreedOneServesItsClassAgain) {
    if (!detail::kPoolMemory) GTEST_SKIP() << "no pooling under AddressSanitizer";
    static SizeClassPool pool;  // kept, as the game's are: its chunks stay in reach
    struct Live {
        unsigned char* p;
        std::size_t size;
    };
    std::vector<Live> live;
    for (std::size_t i = 0; i < 3000; ++i) {  // more than one chunk's worth
        const std::size_t size = 1 + (i * 37) % 700;
        auto* p = static_cast<unsigned char*>(pool.Take(size));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
        std::memset(p, static_cast<int>(i & 0xff), size);
        live.push_back({p, size});
    }
    for (std::size_t i = 0; i < live.size(); ++i)
        ASSERT_EQ(live[i].p[live[i].size - 1], i & 0xff) << "block " << i << " overwritten";

    pool.Give(live[5].p, live[5].size);  // 186 bytes: the class of 129 to 192
    EXPECT_NE(pool.Take(100), live[5].p);
    EXPECT_EQ(pool.Take(150), live[5].p);

    void* big = pool.Take(20000);  // past the pooled sizes
    std::memset(big, 1, 20000);
    pool.Give(big, 20000);
    for (std::size_t i = 0; i < live.size(); ++i)
        if (i != 5) pool.Give(live[i].p, live[i].size);
}

}  // namespace
}  // namespace engine
