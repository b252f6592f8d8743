/*
 * Turns noise values into colours, texel by texel, for small square pictures. For a layer, two
 * noise fields with different seeds feed one of four pattern functions, whose result in 0..1 picks
 * a colour between the layer's dark and light ones. The detail map's grey and its alpha come from
 * two separate calls, each with its own noise.
 */
#include "tools/landgen/surface_pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/landgen/periodic_noise.h"

namespace landgen {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float unit(float px, int size) { return px / static_cast<float>(size); }

// 0 on a crack's line, rising to 1 a short way off it.
float smoothstep01(float t) {
    // The ramp ends at t = 0.25, so cracks stay narrow; t = 0.125 becomes 0.5 and returns 0.5.
    t = std::clamp(t * 4.0f, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Long wind ripples with fine grains between them.
float sand(const PeriodicNoise& coarse, const PeriodicNoise& fine, float u, float v) {
    const float warp = coarse.fractal(u, v, 3);
    // The factors on u and v must stay whole numbers: crossing the picture then adds full turns of
    // the sine, and the ripples meet at the edges.
    const float ripple = 0.5f + 0.5f * std::sin(kTwoPi * (6.0f * v + 2.0f * u + 1.5f * warp));
    return std::clamp(0.55f * ripple + 0.3f * fine.fractal(u, v, 2) + 0.15f * warp, 0.0f, 1.0f);
}

// Plates of stone split by dark cracks, with speckle.
float rock(const PeriodicNoise& coarse, const PeriodicNoise& fine, float u, float v) {
    const float body = coarse.fractal(u, v, 5);
    // Folding the noise about 0.5 puts a crack wherever it crosses that value: 0.5 gives 0, 0.6
    // gives 0.2. The offset keeps cracks from following the body's own pattern.
    const float crackNoise = std::abs(2.0f * coarse.fractal(u + 0.31f, v + 0.17f, 4) - 1.0f);
    const float crack = smoothstep01(crackNoise);
    return std::clamp(0.1f + 0.75f * body * crack + 0.25f * fine.fractal(u, v, 2), 0.0f, 1.0f);
}

// Vertical strokes of blades over clumps.
float grass(const PeriodicNoise& coarse, const PeriodicNoise& fine, float u, float v) {
    const float clumps = coarse.fractal(u, v, 3);
    // Squeezing u alone makes the marks narrow across and long along v.
    const float blades = fine.fractal(u * 4.0f, v, 2);
    return std::clamp(0.5f + 0.4f * (clumps - 0.5f) + 1.6f * (blades - 0.5f), 0.0f, 1.0f);
}

// Round cushions with dark gaps.
float moss(const PeriodicNoise& coarse, const PeriodicNoise& fine, float u, float v) {
    const float cushions = coarse.fractal(u, v, 4);
    // Cushion noise below 0.35 becomes a gap at 0, and from 0.75 up it is full height.
    const float lift = std::clamp((cushions - 0.35f) * 2.5f, 0.0f, 1.0f);
    return std::clamp(0.8f * lift + 0.2f * fine.fractal(u, v, 2), 0.0f, 1.0f);
}

}  // namespace

picgen::Canvas paintLayerTexture(const SplatLayerDesign& layer, std::uint32_t seed) {
    const PeriodicNoise coarse(seed, 8);
    const PeriodicNoise fine(seed + 1, 64);
    picgen::Canvas canvas(kLayerTextureSize, kLayerTextureSize);
    canvas.shade([&](float px, float py) {
        const float u = unit(px, kLayerTextureSize);
        const float v = unit(py, kLayerTextureSize);
        // Middle tone, kept if the pattern matches none of the cases.
        float t = 0.5f;
        switch (layer.pattern) {
            case LayerPattern::Sand: t = sand(coarse, fine, u, v); break;
            case LayerPattern::Rock: t = rock(coarse, fine, u, v); break;
            case LayerPattern::Grass: t = grass(coarse, fine, u, v); break;
            case LayerPattern::Moss: t = moss(coarse, fine, u, v); break;
        }
        return picgen::mix(layer.dark, layer.light, t);
    });
    return canvas;
}

picgen::Canvas paintDetailMap(std::uint32_t seed) {
    const PeriodicNoise noise(seed, 32);
    picgen::Canvas canvas(kDetailMapSize, kDetailMapSize);
    canvas.shade([&](float px, float py) {
        const float g = 0.35f + 0.3f * noise.fractal(unit(px, kDetailMapSize), unit(py, kDetailMapSize), 3);
        return picgen::Rgba{g, g, g, 1.0f};
    });
    return canvas;
}

std::vector<float> detailAlpha(std::uint32_t seed) {
    // Values run row by row, the order in which the loops below fill them.
    const PeriodicNoise noise(seed + 7, 16);
    std::vector<float> alpha(static_cast<std::size_t>(kDetailMapSize) * kDetailMapSize);
    for (int y = 0; y < kDetailMapSize; ++y) {
        for (int x = 0; x < kDetailMapSize; ++x) {
            const float n = noise.fractal(unit(static_cast<float>(x) + 0.5f, kDetailMapSize), unit(static_cast<float>(y) + 0.5f, kDetailMapSize), 2);
            alpha[static_cast<std::size_t>(y * kDetailMapSize + x)] = 0.18f + 0.14f * n;
        }
    }
    return alpha;
}

picgen::Rgba layerMeanColour(const SplatLayerDesign& layer) { return picgen::mix(layer.dark, layer.light, 0.55f); }

}  // namespace landgen
