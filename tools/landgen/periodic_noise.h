#pragma once
// Smooth value noise that repeats exactly over a square, so that a terrain built from it
// joins itself when it is repeated around itself, and textures built from it tile
// without seams. The lattice comes from the program's seeded 15-bit generator.

#include <cstdint>
#include <vector>

namespace landgen {

class PeriodicNoise {
public:
    // The finest lattice an octave may have across the square.
    static constexpr int kMaxCells = 256;

    // `period` lattice cells across the repeating square, 1..kMaxCells.
    PeriodicNoise(std::uint32_t seed, int period);

    // 0..1 at (u, v), where u and v run 0..1 across the square and repeat beyond it.
    [[nodiscard]] float at(float u, float v) const { return octave(u, v, period, 0); }
    // `octaves` of halving amplitude and doubling frequency (up to kMaxCells cells),
    // scaled back to 0..1; every octave still repeats over the square.
    [[nodiscard]] float fractal(float u, float v, int octaves) const;

private:
    [[nodiscard]] float octave(float u, float v, int cells, int index) const;
    [[nodiscard]] float lattice(int x, int y, int cells, int index) const;

    int period;
    std::vector<float> values;
};

}  // namespace landgen
