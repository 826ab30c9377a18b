/*
 * Turns a 64-bit seed into a repeatable stream of raw numbers and maps these to integer and real
 * ranges. Seeding fills the four state words, NextU64 advances them, and both kinds of range draw
 * through it, so each draw shifts what later callers of the same generator get.
 */
#include "engine/core/random.h"

namespace engine {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    const std::uint64_t z = MixBits(x);
    // MixBits adds the constant only to its own copy, so x must advance here or all four state
    // words would come out equal.
    x += 0x9e3779b97f4a7c15ull;
    return z;
}

inline std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void RandomGenerator::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    for (auto& s : s_) s = SplitMix(x);
}

// xoshiro256**
std::uint64_t RandomGenerator::NextU64() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first, since max - min can overflow an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    // For a span of 10, limit is UINT64_MAX - 5, so the top six values are redrawn.
    std::uint64_t r;
    do {
        r = NextU64();
    } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float RandomGenerator::Value() {
    // 24 bits onto [0, 1] with both ends reachable.
    const std::uint32_t bits = static_cast<std::uint32_t>(NextU64() >> 40);
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float RandomGenerator::Range(float min, float max) {
    float t = Value();
    float v = min + (max - min) * t;
    // Keep rounding from stepping outside the range.
    if (min <= max) {
        if (v < min) v = min;
        if (v > max) v = max;
    }
    return v;
}

RandomGenerator& Random::Generator() {
    static RandomGenerator generator;
    return generator;
}

}  // namespace engine
