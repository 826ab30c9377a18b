/*
 * Draws from seeded generators side by side to check repeatability, range ends and one fixed first
 * value.
 */
#include <gtest/gtest.h>

#include "engine/core/random.h"

using namespace engine;

TEST(RandomTest, SameSeedSameSequenceAndRangesHoldTheirEnds) {
    RandomGenerator a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int x = a.Range(0, 3);
        EXPECT_EQ(x, b.Range(0, 3));
        // The third generator draws in step with the others, so the seed is the one difference.
        differs |= x != c.Range(0, 3);
        EXPECT_GE(x, 0);
        // Integer ranges leave out the upper end.
        EXPECT_LT(x, 3);
        float f = a.Range(-1.0f, 1.0f);
        EXPECT_EQ(f, b.Range(-1.0f, 1.0f));
        c.Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.Range(5, 5), 5);
    // Pinned first values: one seed gives one run with every toolchain.
    RandomGenerator pinned(1);
    EXPECT_EQ(pinned.NextU64(), 0xb3f2af6d0fc710c5ull);
}
