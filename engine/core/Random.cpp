/*
 * Draws pseudo-random numbers from two process-wide generators, one shared and one cosmetic, each
 * built on first use from a fixed seed. InitState restarts both from one seed, so the same seed
 * and the same order of calls give the same values.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must lie in 1 to 63: a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

Xoshiro256& Shared() {
    static Xoshiro256 generator(12345);
    return generator;
}

// Far from the shared stream for any seed: the cosmetic stream starts from a scrambled seed.
constexpr std::uint64_t kCosmeticSalt = 0xC2B2AE3D27D4EB4Full;
}  // namespace

Xoshiro256& Random::Cosmetic() {
    static Xoshiro256 generator(12345 ^ kCosmeticSalt);
    return generator;
}

void Xoshiro256::Seed(std::uint64_t seed) {
    // Each SplitMix call advances seed, so the four words differ; an all-zero state would make
    // Next return 0 forever.
    for (auto& word : s_) word = SplitMix(seed);
}

std::uint64_t Xoshiro256::Next() {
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

void Random::InitState(std::uint64_t seed) {
    Shared().Seed(seed);
    Cosmetic().Seed(seed ^ kCosmeticSalt);
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Widened first, so a = -2147483648 with b = 2147483647 does not overflow.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Rejection sampling keeps the draw exactly uniform.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t x;
    do {
        x = Shared().Next();
    } while (x >= limit);
    return static_cast<int>(a + static_cast<std::int64_t>(x % span));
}

float Random::Range(float a, float b) {
    return a + (b - a) * Value();
}

float Random::Value() {
    // The top 24 bits convert to float exactly, so the largest result is 1 - 2^-24.
    return static_cast<float>(static_cast<double>(Shared().Next() >> 40) / double(1 << 24));
}

std::uint64_t Random::NextU64() {
    return Shared().Next();
}

}  // namespace engine
