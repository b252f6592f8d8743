/*
 * Builds repeating noise from one table of random values filled from the seed. Both fractal and at
 * go through octave, which scales the point to lattice cells and blends the four surrounding
 * corners; lattice wraps those corners at the cell count, which makes the noise repeat. The table
 * does not change after construction.
 */
#include "tools/landgen/periodic_noise.h"

#include <algorithm>
#include <cmath>

#include "engine/sys/rand15.h"

namespace landgen {
namespace {

// The slope is zero at 0 and 1, so neighbouring cells meet without a crease.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// The % operator keeps the sign, so a second step is needed: -1 with n = 8 gives 7.
int wrap(int v, int n) { return ((v % n) + n) % n; }

}  // namespace

PeriodicNoise::PeriodicNoise(std::uint32_t seed, int periodCells) : period(std::clamp(periodCells, 1, kMaxCells)) {
    values.resize(static_cast<std::size_t>(kMaxCells) * kMaxCells);
    sys::Rand15 random(seed);
    for (float& v : values) v = random.unit();
}

// Each octave reads its own corner of the table, so octaves share no lattice values.
float PeriodicNoise::lattice(int x, int y, int cells, int index) const {
    const int tx = (wrap(x, cells) + 37 * index) % kMaxCells;
    const int ty = (wrap(y, cells) + 91 * index) % kMaxCells;
    return values[static_cast<std::size_t>(ty) * kMaxCells + static_cast<std::size_t>(tx)];
}

float PeriodicNoise::octave(float u, float v, int cells, int index) const {
    const float x = u * static_cast<float>(cells);
    const float y = v * static_cast<float>(cells);
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float sx = fade(x - fx);
    const float sy = fade(y - fy);
    const float a = lattice(ix, iy, cells, index);
    const float b = lattice(ix + 1, iy, cells, index);
    const float c = lattice(ix, iy + 1, cells, index);
    const float d = lattice(ix + 1, iy + 1, cells, index);
    const float top = a + (b - a) * sx;
    const float bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

float PeriodicNoise::fractal(float u, float v, int octaves) const {
    float sum = 0.0f;
    float total = 0.0f;
    float amplitude = 1.0f;
    int cells = period;
    // At least one octave runs, so the division by total below is never by zero.
    for (int i = 0; i < std::max(octaves, 1); ++i) {
        sum += octave(u, v, cells, i) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        cells = std::min(cells * 2, kMaxCells);
    }
    return sum / total;
}

}  // namespace landgen
