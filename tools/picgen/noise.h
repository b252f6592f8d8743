#pragma once
// Smooth value noise over a lattice filled from the program's seeded 15-bit generator:
// each picture makes its own with its own seed, so pictures never depend on the order in
// which they are drawn.

#include <array>
#include <cstdint>

namespace picgen {

class ValueNoise {
public:
    explicit ValueNoise(std::uint32_t seed);

    // 0..1, smooth, repeating every kPeriod units in x and y.
    [[nodiscard]] float at(float x, float y) const;
    // Octaves of halving amplitude and doubling frequency, scaled back to 0..1.
    [[nodiscard]] float fractal(float x, float y, int octaves) const;
    // A one-dimensional profile (a row of the lattice), for ridge lines.
    [[nodiscard]] float ridge(float x, int octaves) const { return fractal(x, 0.5f, octaves); }

    static constexpr int kPeriod = 64;

private:
    [[nodiscard]] float lattice(int x, int y) const;
    std::array<float, static_cast<std::size_t>(kPeriod * kPeriod)> values{};
};

}  // namespace picgen
