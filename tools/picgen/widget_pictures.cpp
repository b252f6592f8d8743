#include "tools/picgen/widget_pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/picgen/shapes.h"

namespace picgen {

namespace {

constexpr Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba kRim{0.42f, 0.44f, 0.48f, 1.0f};

// A face lit from above: a vertical gradient, a dark outline, a bevel that is bright on
// the upper half and shaded on the lower, and a gloss band. depth is the distance inside
// the edge in pixels; v runs 0..1 from top to bottom.
Rgba bevelledFace(float depth, float v, float glossUntil) {
    Rgba face = mix(rgb(0xF4F6F9), rgb(0xB9BFC8), v);
    const float bevel = 1.0f - smoothstep(2.0f, 6.0f, depth);
    face = lifted(face, kWhite, (0.12f - 0.28f * smoothstep(0.3f, 0.7f, v)) * bevel);
    if (v < glossUntil) face = lifted(face, kWhite, 0.10f * (1.0f - v / glossUntil) * smoothstep(2.5f, 4.5f, depth));
    return mix(kRim, face, smoothstep(0.6f, 2.2f, depth));
}

// A recessed well: darker toward the top where the rim shades it, lit along the lower lip.
Rgba recessedWell(float depth, float v, Rgba body) {
    const float shadow = (1.0f - smoothstep(0.0f, 5.0f, depth)) * (1.0f - v);
    const float lip = (1.0f - smoothstep(0.0f, 2.0f, depth)) * v;
    return lifted(scaled(body, 1.0f - 0.45f * shadow), kWhite, 0.35f * lip);
}

}  // namespace

Canvas drawButtonFace() {
    Canvas c(256, 64);
    const Point centre{128.0f, 32.0f};
    c.shade([&](float x, float y) {
        const float d = roundedBoxDistance({x, y}, centre, 126.0f, 30.0f, 15.0f);
        const float v = (y - 2.0f) / 60.0f;
        return withAlpha(bevelledFace(std::max(-d, 0.0f), v, 0.48f), coverage(d));
    });
    return c;
}

Canvas drawButtonBlank() {
    Canvas c(256, 64);
    const Point centre{128.0f, 32.0f};
    const Rgba rim = rgb(0x9DB4CE);
    const Rgba glass = rgb(0x1B2736);
    c.shade([&](float x, float y) {
        const float d = roundedBoxDistance({x, y}, centre, 126.0f, 30.0f, 15.0f);
        const float depth = std::max(-d, 0.0f);
        const float v = (y - 2.0f) / 60.0f;
        const Rgba well = recessedWell(depth - 1.5f, v, mix(glass, rgb(0x2A3D52), 1.0f - v));
        const float onRim = 1.0f - smoothstep(0.8f, 2.0f, depth);
        const Rgba colour = mix(well, rim, onRim);
        return withAlpha(colour, coverage(d) * (0.82f + 0.18f * onRim));
    });
    return c;
}

namespace {

// The bevelled box of a check box; with a tick running from topInk down to bottomInk.
Canvas paintCheckBox(bool ticked, Rgba topInk, Rgba bottomInk) {
    Canvas c(64, 64);
    const Point centre{32.0f, 32.0f};
    constexpr float kHalf = 27.0f;
    constexpr float kFramePx = 5.0f;
    const Rgba well = rgb(0x202B38);
    c.shade([&](float x, float y) {
        const float d = roundedBoxDistance({x, y}, centre, kHalf, kHalf, 10.0f);
        const float depth = std::max(-d, 0.0f);
        const float v = (y - 5.0f) / 54.0f;
        const Rgba frame = bevelledFace(depth, v, 0.3f);
        const Rgba inner = recessedWell(depth - kFramePx, (y - 10.0f) / 44.0f, well);
        const Rgba colour = mix(frame, inner, smoothstep(kFramePx - 0.6f, kFramePx + 0.6f, depth));
        return withAlpha(colour, coverage(d));
    });
    if (!ticked) return c;
    const Point a{18.0f, 33.0f};
    const Point b{28.0f, 43.0f};
    const Point e{46.0f, 21.0f};
    const auto tick = [&](Point p, float halfWidth) {
        return std::min(segmentDistance(p, a, b, halfWidth), segmentDistance(p, b, e, halfWidth));
    };
    // A soft shadow under the tick, then the tick with a faint lower shade.
    c.paint([&](float x, float y) {
        return withAlpha(rgb(0x05080C), 0.55f * coverage(tick({x - 1.2f, y - 1.8f}, 4.2f) - 0.5f));
    });
    c.paint([&](float x, float y) {
        const float d = tick({x, y}, 3.6f);
        return withAlpha(mix(topInk, bottomInk, (y - 20.0f) / 24.0f), coverage(d));
    });
    return c;
}

}  // namespace

Canvas drawCheckBox(bool checked) { return paintCheckBox(checked, rgb(0xFFFFFF), rgb(0xCFE8D0)); }

Canvas drawTickBox() { return paintCheckBox(true, rgb(0xFFD27A), rgb(0xF08A3C)); }

Canvas drawBlack() { return Canvas(8, 8, Rgba{0.0f, 0.0f, 0.0f, 1.0f}); }

Canvas drawSliderMarker() {
    Canvas c(kMarkerSizePx, kMarkerSizePx);
    const float mid = static_cast<float>(kMarkerSizePx) / 2.0f;
    const Point centre{mid, mid};
    // Light from the upper left, in front of the picture.
    const float lx = -0.42f;
    const float ly = -0.58f;
    const float lz = std::sqrt(1.0f - lx * lx - ly * ly);
    c.shade([&](float x, float y) {
        const float d = circleDistance({x, y}, centre, kMarkerRadiusPx);
        const float nx = std::clamp((x - mid) / kMarkerRadiusPx, -1.0f, 1.0f);
        const float ny = std::clamp((y - mid) / kMarkerRadiusPx, -1.0f, 1.0f);
        const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
        const float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
        // Blinn highlight toward the viewer.
        const float hx = lx;
        const float hy = ly;
        const float hz = lz + 1.0f;
        const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
        const float spec = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 48.0f);
        Rgba face = lifted(scaled(rgb(0xC9CFD8), 0.55f + 0.5f * diffuse), kWhite, 0.55f * spec);
        // A shallow grip ring around the centre.
        const float ring = std::abs(std::hypot(x - mid, y - mid) - 9.0f);
        face = scaled(face, 1.0f - 0.18f * (1.0f - smoothstep(0.5f, 1.8f, ring)));
        face = mix(kRim, face, smoothstep(0.5f, 2.0f, -d));
        return withAlpha(face, coverage(d));
    });
    return c;
}

Canvas drawSliderRail() {
    Canvas c(256, 32);
    const Point centre{128.0f, 16.0f};
    const Rgba groove = rgb(0x18212C);
    c.shade([&](float x, float y) {
        const float d = roundedBoxDistance({x, y}, centre, 124.0f, 5.5f, 5.5f);
        const float depth = std::max(-d, 0.0f);
        const float v = (y - 10.5f) / 11.0f;
        const Rgba colour = mix(rgb(0x8C96A3), recessedWell(depth - 1.0f, v, groove), smoothstep(0.4f, 1.4f, depth));
        return withAlpha(colour, coverage(d) * 0.95f);
    });
    return c;
}

}  // namespace picgen
