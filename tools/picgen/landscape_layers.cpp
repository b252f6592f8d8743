/*
 * Paints a landscape onto one canvas in layers: a sky ramp, added light, noise-shaped clouds, hill
 * ranges, trees and darkened corners. Later layers go over earlier ones, so the caller's order of
 * calls decides what covers what. Hills and trees meet through ridgeY and the hill layer's seed,
 * which together give both the same ridge line. Shape edges come from signed distances, negative
 * inside, that coverage turns into opacity.
 */
#include "tools/picgen/landscape_layers.h"

#include <algorithm>
#include <cmath>

#include "engine/sys/rand15.h"

namespace picgen {

void paintSky(Canvas& canvas, const std::vector<ColourStop>& stops, float horizonY) {
    canvas.shade([&](float, float y) { return sampleRamp(stops, y / horizonY); });
}

void addGlow(Canvas& canvas, const Glow& glow) {
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const float dx = static_cast<float>(x) + 0.5f - glow.centre.x;
            const float dy = (static_cast<float>(y) + 0.5f - glow.centre.y) * glow.flatten;
            // The light falls to about 37% of strength at radiusPx and never quite to zero, so no
            // pixel is skipped. With flatten 4, a pixel 25 px above the centre counts as 100 px
            // away.
            const float amount = glow.strength * std::exp(-std::hypot(dx, dy) / glow.radiusPx);
            Rgba& p = canvas.at(x, y);
            p = lifted(p, glow.colour, amount);
        }
    }
}

void paintClouds(Canvas& canvas, const CloudLayer& layer, float horizonY) {
    const ValueNoise noise(layer.seed);
    // Density one step toward the light: where it is thinner, the cloud's surface faces the light.
    const float towardLight = layer.lightFromBelow ? 4.0f : -4.0f;
    canvas.paint([&](float x, float y) {
        const float t = y / horizonY;
        // Fades over 0.15 of the horizon height at either end, so the defaults 0.05 and 0.9 give
        // full clouds from 0.20 to 0.75.
        const float band = smoothstep(layer.top, layer.top + 0.15f, t) * (1.0f - smoothstep(layer.bottom - 0.15f, layer.bottom, t));
        if (band <= 0.0f) return Rgba{};
        const float n = noise.fractal(x / layer.scaleXPx, y / layer.scaleYPx, 5);
        const float density = smoothstep(layer.threshold, layer.threshold + 0.22f, n) * band;
        if (density <= 0.0f) return Rgba{};
        const float nearLight = noise.fractal(x / layer.scaleXPx, (y + towardLight) / layer.scaleYPx, 5);
        // A density drop of 0.05 toward the light gives the full lit colour, and a rise of about
        // 0.06 gives full shade. Both samples need the same scales and octaves, or their
        // difference would not measure a slope.
        const float light = std::clamp(0.55f + (n - nearLight) * 9.0f, 0.0f, 1.0f);
        return withAlpha(mix(layer.shade, layer.lit, light), density * layer.opacity);
    });
}

// Noise of 0.5 lies on baseY and higher noise rises above it, as y grows downward: 0.75 with an
// amplitude of 50 gives baseY - 25. The noise must be built from layer.seed, or trees and hills
// part.
float ridgeY(const HillLayer& layer, const ValueNoise& noise, float x) {
    return layer.baseY - layer.amplitudePx * (noise.ridge(x / layer.wavelengthPx, 5) - 0.5f) * 2.0f;
}

void paintHills(Canvas& canvas, const HillLayer& layer) {
    const ValueNoise noise(layer.seed);
    const ValueNoise surface(layer.seed + 7919u);
    std::vector<float> ridge(static_cast<std::size_t>(canvas.width()));
    for (int x = 0; x < canvas.width(); ++x) ridge[static_cast<std::size_t>(x)] = ridgeY(layer, noise, static_cast<float>(x) + 0.5f);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const float top = ridge[static_cast<std::size_t>(x)];
            const float py = static_cast<float>(y) + 0.5f;
            const float cover = coverage((top - py) / layer.softnessPx);
            if (cover <= 0.0f) continue;
            // Pixels of a softened edge can lie above the ridge; the clamp gives them the ridge
            // colour instead of a negative depth.
            const float below = std::max(py - top, 0.0f);
            Rgba colour = mix(layer.ridgeColour, layer.footColour, below / layer.footDepthPx);
            if (layer.texture > 0.0f) {
                const float fields = surface.fractal(static_cast<float>(x) / 46.0f, py / 15.0f, 4) - 0.5f;
                colour = scaled(colour, 1.0f + layer.texture * fields * 2.0f);
            }
            if (layer.rimAmount > 0.0f) {
                // Sunlight catching the crest, fading over the first few pixels below it.
                colour = lifted(colour, layer.rimLight, layer.rimAmount * std::exp(-below / 2.5f));
            }
            colour = mix(colour, layer.haze, layer.hazeAmount);
            canvas.blend(x, y, colour, cover);
        }
    }
}

namespace {

// A broad-leaved crown of three overlapping clumps on a short trunk.
float roundCrownDistance(Point p, Point foot, float size) {
    const float crown = std::min({circleDistance(p, {foot.x, foot.y - size * 1.25f}, size),
                                  circleDistance(p, {foot.x - size * 0.65f, foot.y - size * 0.8f}, size * 0.7f),
                                  circleDistance(p, {foot.x + size * 0.65f, foot.y - size * 0.8f}, size * 0.7f)});
    // The trunk runs up into the main clump, which starts a quarter of size above the foot, so no
    // gap shows.
    return std::min(crown, segmentDistance(p, foot, {foot.x, foot.y - size}, size * 0.16f));
}

// Brighter on the side the light comes from (a unit direction in the picture), darker
// underneath.
Rgba roundCrownShade(Point p, Point foot, float size, Rgba colour, Point light) {
    const float dx = (p.x - foot.x) / (size * 1.6f);
    const float dy = (p.y - (foot.y - size * 1.1f)) / (size * 1.6f);
    const float facing = std::clamp(dx * light.x + dy * light.y, -1.0f, 1.0f);
    return scaled(colour, 1.0f + 0.28f * facing);
}

}  // namespace

void paintTrees(Canvas& canvas, const HillLayer& hills, const TreeLine& trees) {
    const ValueNoise noise(hills.seed);
    sys::Rand15 random(trees.seed);
    struct Tree {
        Point foot;
        float size;
    };
    std::vector<Tree> placed;
    // spacingPx must be above zero, or the loop never ends.
    for (float x = 0.0f; x < static_cast<float>(canvas.width()); x += trees.spacingPx) {
        const float jitter = (random.unit() - 0.5f) * trees.spacingPx;
        const float size = trees.sizePx * (0.6f + 0.8f * random.unit());
        // Tested after jitter and size are drawn, so every place uses three random numbers and a
        // new density adds or removes trees without moving the others.
        if (random.unit() > trees.density) continue;
        const float fx = x + jitter;
        // The foot sinks 0.35 of the size below the ridge, 2.1 px for a size of 6, so the tree
        // stays rooted where the ridge slopes.
        placed.push_back({{fx, ridgeY(hills, noise, fx) + 0.35f * size}, size});
    }
    // Trees stand in the same air as their hills.
    const Rgba colour = mix(trees.colour, hills.haze, hills.hazeAmount);
    for (const Tree& t : placed) {
        const int x0 = static_cast<int>(t.foot.x - t.size * 1.8f);
        const int y0 = static_cast<int>(t.foot.y - t.size * 3.2f);
        const int x1 = static_cast<int>(t.foot.x + t.size * 1.8f) + 1;
        const int y1 = static_cast<int>(t.foot.y + 2.0f);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const Point p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                if (trees.firs) {
                    const float d = polygonDistance(p, {{t.foot.x, t.foot.y - t.size * 3.0f},
                                                        {t.foot.x + t.size * 0.75f, t.foot.y},
                                                        {t.foot.x - t.size * 0.75f, t.foot.y}});
                    canvas.blend(x, y, colour, coverage(d));
                    continue;
                }
                canvas.blend(x, y, roundCrownShade(p, t.foot, t.size, colour, trees.light),
                             coverage(roundCrownDistance(p, t.foot, t.size)));
            }
        }
    }
}

void applyVignette(Canvas& canvas, float strength) {
    const float cx = static_cast<float>(canvas.width()) / 2.0f;
    const float cy = static_cast<float>(canvas.height()) / 2.0f;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - cx) / cx;
            const float dy = (static_cast<float>(y) + 0.5f - cy) / cy;
            Rgba& p = canvas.at(x, y);
            // The squared terms sum to about 2 in a corner and 1 at the middle of an edge, so
            // strength 0.3 leaves brightness 0.7 and 0.85 there.
            p = scaled(p, 1.0f - strength * std::min(1.0f, (dx * dx + dy * dy) * 0.5f));
        }
    }
}

}  // namespace picgen
