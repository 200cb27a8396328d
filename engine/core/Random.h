// The game's shared pseudo-random source. Every random choice of the board, the colours and the
// menu draws from here, so a seeded run replays exactly. Integers are uniform in [a, b).
#pragma once

#include <cstdint>

namespace engine {

class Xoshiro256;

class Random {
public:
    // Reseeds the shared source (headless runs pass --seed; the app seeds from the clock).
    static void InitState(std::uint64_t seed);

    // Uniform integer n with a <= n < b; returns a when b <= a.
    static int Range(int a, int b);
    // Uniform float in [a, b].
    static float Range(float a, float b);
    // Uniform float in [0, 1].
    static float Value();
    // Next raw 64-bit output, for components that keep a generator of their own (seeded from it).
    static std::uint64_t NextU64();
    // A second stream for looks only (colour jitter, light shafts): drawing from it never shifts
    // the shared source, yet a seeded run replays it too. InitState reseeds both.
    static Xoshiro256& Cosmetic();
};

// A small, fast, portable generator (splitmix64-seeded xoshiro256**). Used for the shared
// source and by classes that own a separate stream.
class Xoshiro256 {
public:
    explicit Xoshiro256(std::uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint64_t Next();
    // Uniform double in [0, 1).
    double NextDouble() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t s_[4];
};

}  // namespace engine
