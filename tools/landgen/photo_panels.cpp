#include "tools/landgen/photo_panels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace landgen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kRadPerDeg = kPi / 180.0f;
// The grass's mown stripes across the field, metres wide.
constexpr float kStripeWidthM = 9.0f;

LandscapeDesign skyOf(const PhotoLandscapeDesign& design) {
    LandscapeDesign sky;
    sky.seed = design.seed;
    sky.sky = design.sky;
    sky.lightPosition = design.lightPosition;
    return sky;
}

d3dx::Vector3 directionOf(float headingDeg, float pitchDeg) {
    const float h = headingDeg * kRadPerDeg;
    const float p = pitchDeg * kRadPerDeg;
    return {std::sin(h) * std::cos(p), std::sin(p), std::cos(h) * std::cos(p)};
}

}  // namespace

PanoramaShader::PanoramaShader(const PhotoLandscapeDesign& photo)
    : design(photo),
      sky(skyOf(photo)),
      hills(photo.seed + 41, 6),
      trees(photo.seed + 43, 64),
      grass(photo.seed + 47, 32) {}

picgen::Rgba PanoramaShader::ground(d3dx::Vector3 direction, float depressionRad) const {
    // Where the ray meets the field, and how far away that is.
    const float distanceM = design.eyeHeightM / std::tan(std::max(depressionRad, 0.0005f));
    const float x = direction.x / std::max(std::hypot(direction.x, direction.z), 1e-6f) * distanceM;
    const float z = direction.z / std::max(std::hypot(direction.x, direction.z), 1e-6f) * distanceM;
    // Stripes and strip fade into one even green with distance.
    const float detail = std::clamp(1.0f - distanceM / (0.5f * design.sizeM), 0.0f, 1.0f);
    // The strip along z lies in the middle of a stripe.
    const bool lightStripe = static_cast<int>(std::floor(x / kStripeWidthM + 0.5f)) % 2 == 0;
    picgen::Rgba colour = picgen::mix(design.grassDark, design.grassLight, lightStripe ? 0.5f + 0.5f * detail : 0.5f - 0.5f * detail);
    if (std::abs(x) < design.stripHalfWidthM) colour = picgen::mix(colour, design.strip, 0.8f * detail);
    const float tuft = grass.fractal(x / 64.0f, z / 64.0f, 3);
    colour = picgen::scaled(colour, 0.9f + 0.2f * tuft * detail);
    // Haze toward the horizon.
    return picgen::mix(colour, design.farHills, std::clamp(distanceM / (4.0f * design.sizeM), 0.0f, 0.6f));
}

picgen::Rgba PanoramaShader::at(float headingDeg, float pitchDeg) const {
    const d3dx::Vector3 direction = directionOf(headingDeg, pitchDeg);
    const float around = headingDeg / 360.0f;
    if (pitchDeg < 0.0f) return ground(direction, -pitchDeg * kRadPerDeg);
    // The tree line at the field's edge stands before the far hills.
    const float treeTopDeg = 0.6f + 1.8f * trees.fractal(around, 0.25f, 3);
    if (pitchDeg < treeTopDeg) {
        return picgen::scaled(design.treeLine, 0.8f + 0.35f * trees.fractal(around * 3.0f, pitchDeg / 4.0f, 2));
    }
    const float hillTopDeg = 1.0f + 7.0f * hills.fractal(around, 0.5f, 4);
    if (pitchDeg < hillTopDeg) {
        // Hazier toward their tops, which lie farther away.
        return picgen::mix(design.farHills, design.sky.horizon, 0.1f + 0.3f * (pitchDeg / hillTopDeg));
    }
    return sky.at(direction, false);
}

picgen::Canvas paintPanoramaPanel(const PanoramaShader& shader, const PhotoLandscapeDesign& design, int panel,
                                  int side) {
    const float topPitchDeg = design.horizonFraction * design.verticalExtentDeg;
    const float panelDeg = 360.0f / kPhotoPanels;
    picgen::Canvas canvas(side, side);
    canvas.shade([&](float px, float py) {
        const float headingDeg = panelDeg * (static_cast<float>(panel) + px / static_cast<float>(side));
        const float pitchDeg = topPitchDeg - design.verticalExtentDeg * py / static_cast<float>(side);
        return shader.at(headingDeg, pitchDeg);
    });
    return canvas;
}

}  // namespace landgen
