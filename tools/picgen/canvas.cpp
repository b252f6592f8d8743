/*
 * Holds the colour arithmetic and the pixel surface that painters draw on. Colour channels stay
 * straight-alpha floats and may leave 0..1 while layers are stacked, because they are clamped only
 * when toArgb() turns them into bytes. A painter fills a Canvas, blends layers over it from back
 * to front, then converts it once.
 */
#include "tools/picgen/canvas.h"

#include <algorithm>
#include <cmath>

namespace picgen {

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A 4 x 4 Bayer matrix: thresholds (i + 0.5) / 16, so floor(v * 255 + threshold) never
// moves 0 or 255 and spreads every step between two levels evenly.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// At v = 0.5 the scaled value is 127.5, so the eight thresholds above 0.5 give 128 and the eight
// below give 127: a 4 x 4 block averages the true value.
std::uint32_t quantise(float v, float threshold) {
    const float level = std::floor(clamp01(v) * 255.0f + threshold);
    return static_cast<std::uint32_t>(std::clamp(level, 0.0f, 255.0f));
}

}  // namespace

Rgba rgb(std::uint32_t hex) {
    return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
            static_cast<float>(hex & 0xFF) / 255.0f, 1.0f};
}

Rgba withAlpha(Rgba colour, float alpha) {
    colour.a = alpha;
    return colour;
}

Rgba mix(Rgba from, Rgba to, float t) {
    t = clamp01(t);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

Rgba scaled(Rgba colour, float factor) { return {colour.r * factor, colour.g * factor, colour.b * factor, colour.a}; }

Rgba lifted(Rgba colour, Rgba light, float amount) {
    return {colour.r + light.r * amount, colour.g + light.g * amount, colour.b + light.b * amount, colour.a};
}

Rgba sampleRamp(const std::vector<ColourStop>& stops, float t) {
    if (stops.empty()) return {};
    if (t <= stops.front().at) return stops.front().colour;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        // Earlier stops have already failed this test, so t lies above stops[i - 1].at. Two stops
        // at the same position therefore make a hard step between their colours.
        if (t <= stops[i].at) {
            const float span = stops[i].at - stops[i - 1].at;
            return mix(stops[i - 1].colour, stops[i].colour, span > 0.0f ? (t - stops[i - 1].at) / span : 1.0f);
        }
    }
    return stops.back().colour;
}

Canvas::Canvas(int width, int height, Rgba fill)
    : w(width), h(height), pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void Canvas::blend(int x, int y, Rgba colour, float coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const float sa = clamp01(colour.a * clamp01(coverage));
    if (sa <= 0.0f) return;
    Rgba& d = at(x, y);
    const float outA = sa + d.a * (1.0f - sa);
    if (outA <= 0.0f) return;
    // Straight alpha needs the division by outA. Half-opaque paint over a half-opaque pixel gives
    // outA = 0.75, and the colour becomes two thirds paint and one third old pixel.
    const auto over = [&](float s, float dst) { return (s * sa + dst * d.a * (1.0f - sa)) / outA; };
    d = {over(colour.r, d.r), over(colour.g, d.g), over(colour.b, d.b), outA};
}

d3dx::ArgbImage Canvas::toArgb() const {
    d3dx::ArgbImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float threshold = (static_cast<float>(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f;
            const Rgba& p = at(x, y);
            // Alpha takes a fixed threshold of 0.5, which is plain rounding, so soft edges get no
            // dither pattern.
            const std::uint32_t a = quantise(p.a, 0.5f);
            image.at(x, y) = (a << 24) | (quantise(p.r, threshold) << 16) | (quantise(p.g, threshold) << 8) |
                             quantise(p.b, threshold);
        }
    }
    return image;
}

}  // namespace picgen
