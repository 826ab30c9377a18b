#pragma once
// One seeded generator for the whole run. The mapping from raw bits to ranges is ours (not the
// standard library's distributions), so a seed gives the same run with every toolchain.

#include <cstdint>

namespace engine {

// SplitMix64's step and finaliser: spreads the bits of `z` over all 64 (the same number gives the
// same answer everywhere; also a cheap hash of a serial).
inline std::uint64_t MixBits(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

class RandomGenerator {
  public:
    explicit RandomGenerator(std::uint64_t seed = 0x7269666f726d3131ull) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint64_t NextU64();
    // [min, max): integer range excludes the maximum; returns min when max <= min.
    int Range(int min, int max);
    // [min, max]: real range includes both ends.
    float Range(float min, float max);
    // [0, 1] inclusive.
    float Value();

  private:
    std::uint64_t s_[4];
};

// The run's generator (the engine seeds it at start-up).
class Random {
  public:
    static int Range(int min, int max) { return Generator().Range(min, max); }
    static float Range(float min, float max) { return Generator().Range(min, max); }
    static float Value() { return Generator().Value(); }
    static void InitState(std::uint64_t seed) { Generator().Seed(seed); }
    static RandomGenerator& Generator();
};

}  // namespace engine
