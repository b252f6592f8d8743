#pragma once
// The layers the backdrops are painted from. Each takes the canvas and paints over it.

#include <cstdint>
#include <vector>

#include "tools/picgen/canvas.h"
#include "tools/picgen/noise.h"
#include "tools/picgen/shapes.h"

namespace picgen {

// A vertical sky ramp from the top (t = 0) to the horizon (t = 1); below the horizon the
// last stop holds.
void paintSky(Canvas& canvas, const std::vector<ColourStop>& stops, float horizonY);

// Light added around a point; distances in y are stretched by `flatten` so a glow on the
// horizon spreads sideways.
struct Glow {
    Point centre;
    Rgba colour;
    float radiusPx = 1.0f;
    float strength = 0.0f;
    float flatten = 1.0f;
};
void addGlow(Canvas& canvas, const Glow& glow);

// Soft, anisotropic clouds between two heights (fractions of the horizon line), lit from
// above (lightFromBelow false) or from below.
struct CloudLayer {
    std::uint32_t seed = 1;
    float scaleXPx = 200.0f;
    float scaleYPx = 50.0f;
    float threshold = 0.55f;
    float top = 0.05f;
    float bottom = 0.9f;
    Rgba shade;
    Rgba lit;
    float opacity = 0.9f;
    bool lightFromBelow = false;
};
void paintClouds(Canvas& canvas, const CloudLayer& layer, float horizonY);

// A range of hills: its ridge line from noise, a colour from the ridge down, surface
// texture and aerial haze. softnessPx > 1 blurs the ridge for an out-of-focus look.
struct HillLayer {
    std::uint32_t seed = 1;
    float baseY = 0.0f;
    float amplitudePx = 50.0f;
    float wavelengthPx = 250.0f;
    Rgba ridgeColour;
    Rgba footColour;
    float footDepthPx = 200.0f;
    Rgba haze;
    float hazeAmount = 0.0f;
    float texture = 0.0f;  // brightness variation of fields and woods
    Rgba rimLight;
    float rimAmount = 0.0f;
    float softnessPx = 1.0f;
};
[[nodiscard]] float ridgeY(const HillLayer& layer, const ValueNoise& noise, float x);
void paintHills(Canvas& canvas, const HillLayer& layer);

// Small trees standing on a layer's ridge: round crowns or pointed firs.
struct TreeLine {
    std::uint32_t seed = 1;
    float spacingPx = 8.0f;
    float sizePx = 6.0f;
    float density = 0.5f;  // the share of places that hold a tree
    Rgba colour;
    bool firs = false;
    Point light{0.6f, -0.8f};  // where round crowns are lit from, as a unit direction
};
void paintTrees(Canvas& canvas, const HillLayer& hills, const TreeLine& trees);

// Darkens toward the corners by up to `strength`.
void applyVignette(Canvas& canvas, float strength);

}  // namespace picgen
