#pragma once
// The seedable random source (one per scene). The same seed gives the same
// sequence on every platform: the mapping to ranges is our own, not the
// standard library's distributions (whose results vary between libraries).

#include <cstdint>

namespace Halvenmark::Fennick::Platform {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) { reseed(seed); }
    void reseed(std::uint64_t seed);

    std::uint64_t next();
    // [0, 1]
    float value();
    // Integers from the half-open range [min, max); min when max <= min.
    int range(int min, int max);
    // Floats from the closed range [min, max].
    float range(float min, float max);

private:
    std::uint64_t s_[4];
};

}  // namespace Halvenmark::Fennick::Platform
