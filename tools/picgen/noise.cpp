/*
 * Makes smooth noise from a table of random values filled once from a seed. A lookup blends the
 * four lattice values around a point, and fractal sums such lookups at doubling frequency and
 * halving weight. Lattice indices wrap, so the pattern repeats every kPeriod units.
 */
#include "tools/picgen/noise.h"

#include <cmath>

#include "engine/sys/rand15.h"

namespace picgen {

namespace {
// The slope is zero at 0 and 1, so neighbouring cells join without a crease.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
// The remainder of a negative number is negative or zero in C++, so the period is added and the
// remainder taken again: -1 becomes kPeriod - 1.
int wrap(int v) { return ((v % ValueNoise::kPeriod) + ValueNoise::kPeriod) % ValueNoise::kPeriod; }
}  // namespace

ValueNoise::ValueNoise(std::uint32_t seed) {
    sys::Rand15 random(seed);
    for (float& v : values) v = random.unit();
}

float ValueNoise::lattice(int x, int y) const {
    return values[static_cast<std::size_t>(wrap(y) * kPeriod + wrap(x))];
}

float ValueNoise::at(float x, float y) const {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = fade(x - fx);
    const float ty = fade(y - fy);
    const float top = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * tx;
    const float bottom = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

float ValueNoise::fractal(float x, float y, int octaves) const {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    float frequency = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        // Each octave shifted so their lattice points do not line up.
        sum += at(x * frequency + 17.3f * static_cast<float>(i), y * frequency + 9.1f * static_cast<float>(i)) *
               amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    // Dividing by the summed weights, 1.9375 for five octaves, keeps the result in the range of a
    // single lookup. No octaves gives 0.
    return total > 0.0f ? sum / total : 0.0f;
}

}  // namespace picgen
