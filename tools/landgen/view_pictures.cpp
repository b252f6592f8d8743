/*
 * Renders a still view of the landscape by following one ray per lookup until it meets water,
 * ground or open sky. The renderer gathers what all rays share once, such as the sun's direction,
 * the fog colour and the highest sample; tracing then changes none of it. The small picture is
 * averaged from the finished large one, so the scene is traced only once.
 */
#include "tools/landgen/view_pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/landgen/picture_files.h"
#include "tools/landgen/sky_pictures.h"
#include "tools/landgen/surface_pictures.h"

namespace landgen {
namespace {

constexpr float kFieldOfViewRad = 1.05f;
constexpr float kFarM = 3000.0f;

// The alpha byte is dropped and the colour made opaque: 0xFF336699 gives 0.2, 0.4, 0.6.
picgen::Rgba fromArgb(std::uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, 1.0f};
}

// Uses each layer's mean colour instead of its texture, laid on in index order so that later
// layers cover earlier ones.
picgen::Rgba surfaceColour(const LandscapeDesign& design, const GroundPoint& g) {
    picgen::Rgba colour = design.baseColour(g);
    const auto cover = design.layerCover(g);
    for (int k = 0; k < kSplatLayerCount; ++k) {
        colour = picgen::mix(colour, layerMeanColour(design.layers[static_cast<std::size_t>(k)]),
                             cover[static_cast<std::size_t>(k)]);
    }
    return colour;
}

// Holds the design and samples by reference, so both must outlive the renderer.
class ViewRenderer {
public:
    ViewRenderer(const LandscapeDesign& design, const TerrainSamples& samples)
        : design(design), samples(samples), sky(design), light(d3dx::vec3Normalize(design.lightPosition)),
          fog(fromArgb(design.fogColour)) {
        for (int r = 0; r < samples.size(); ++r) {
            for (int c = 0; c < samples.size(); ++c) highest = std::max(highest, samples.at(c, r).heightM);
        }
    }

    // The direction must be of unit length, since t is used as metres for the step, the range and
    // the fog.
    [[nodiscard]] picgen::Rgba trace(d3dx::Vector3 eye, d3dx::Vector3 dir) const {
        const WaterDesign& w = design.water;
        float t = 1.0f;
        while (t < kFarM) {
            const d3dx::Vector3 p = eye + dir * t;
            const bool inside = std::abs(p.x) < kTerrainHalfSizeM && std::abs(p.z) < kTerrainHalfSizeM;
            const bool overWater = std::abs(p.x - w.centreX) < w.widthM / 2 && std::abs(p.z - w.centreZ) < w.depthM / 2;
            // Water is tested before the ground, so a step that passes both the surface and the
            // bed still shows water.
            if (overWater && p.y < w.levelM) {
                // The surface is treated as flat, so a reflection only turns the vertical part of
                // the ray around.
                const d3dx::Vector3 reflected{dir.x, -dir.y, dir.z};
                const picgen::Rgba water = picgen::mix(w.deep, sky.at(reflected, false), 0.35f);
                return fogged(water, t);
            }
            // Outside the terrain the height of the nearest border point is used, so the ground
            // runs on to the horizon without a drop.
            const float ground = inside ? samples.heightAt(p.x, p.z) : samples.heightAt(std::clamp(p.x, -kTerrainHalfSizeM, kTerrainHalfSizeM),
                                                                                      std::clamp(p.z, -kTerrainHalfSizeM, kTerrainHalfSizeM));
            if (p.y < ground) return fogged(shaded(p), t);
            // Above every hill and climbing: nothing but sky ahead.
            if (dir.y >= 0.0f && p.y > highest) break;
            // Steps stay at 1 m up to 125 m and then grow with distance, to 8 m at 1000 m, where
            // detail is too small to see.
            t += std::max(1.0f, t * 0.008f);
        }
        return sky.at(dir, false);
    }

private:
    // Colour comes from the design at the exact point, while the slope comes from the sampled
    // heights 2 m to each side.
    [[nodiscard]] picgen::Rgba shaded(d3dx::Vector3 p) const {
        const GroundPoint g = groundPointAt(design, p.x, p.z);
        const float step = 2.0f;
        const float dx = (samples.heightAt(p.x + step, p.z) - samples.heightAt(p.x - step, p.z)) / (2.0f * step);
        const float dz = (samples.heightAt(p.x, p.z + step) - samples.heightAt(p.x, p.z - step)) / (2.0f * step);
        const d3dx::Vector3 normal = d3dx::vec3Normalize({-dx, 1.0f, -dz});
        const float lambert = std::clamp(d3dx::vec3Dot(normal, light), 0.0f, 1.0f);
        return picgen::scaled(surfaceColour(design, g), 0.45f + 0.7f * lambert);
    }

    [[nodiscard]] picgen::Rgba fogged(picgen::Rgba colour, float distance) const {
        // Fog begins at half its start distance: with a start of 400 and an end of 2200 it is 0 at
        // 200 m, half at 1200 m and full at 2200 m. The end must lie beyond half the start.
        const float f = std::clamp((distance - design.fogStartM * 0.5f) / (design.fogEndM - design.fogStartM * 0.5f), 0.0f, 1.0f);
        return picgen::mix(colour, fog, f);
    }

    const LandscapeDesign& design;
    const TerrainSamples& samples;
    SkyShader sky;
    d3dx::Vector3 light;
    picgen::Rgba fog;
    // Starts far below the relief so that the first sample replaces it.
    float highest = -1e9f;
};

}  // namespace

bool writeViewPictures(const LandscapeDesign& design, const TerrainSamples& samples,
                       const std::filesystem::path& landscapeFolder, std::string& error) {
    const ViewRenderer renderer(design, samples);
    const d3dx::Vector3 eye = design.previewEye;
    const d3dx::Vector3 forward = d3dx::vec3Normalize(design.previewTarget - eye);
    // The view must not point straight up or down, because the cross product would then be zero
    // and give no sideways direction.
    const d3dx::Vector3 right = d3dx::vec3Normalize(d3dx::vec3Cross({0, 1, 0}, forward));
    const d3dx::Vector3 up = d3dx::vec3Cross(forward, right);
    const float half = std::tan(kFieldOfViewRad / 2.0f);
    picgen::Canvas preview(kPreviewSize, kPreviewSize);
    preview.shade([&](float px, float py) {
        const float sx = (2.0f * px / kPreviewSize - 1.0f) * half;
        // Rows count downward, so y is turned over: py = 0 gives +half, the top of the view.
        const float sy = (1.0f - 2.0f * py / kPreviewSize) * half;
        return renderer.trace(eye, d3dx::vec3Normalize(forward + right * sx + up * sy));
    });
    picgen::Canvas thumbnail(kThumbnailSize, kThumbnailSize);
    // Four preview texels per side, so 16 are averaged into one; the preview size must stay a
    // multiple of the thumbnail's.
    constexpr int kStep = kPreviewSize / kThumbnailSize;
    for (int y = 0; y < kThumbnailSize; ++y) {
        for (int x = 0; x < kThumbnailSize; ++x) {
            picgen::Rgba sum{};
            for (int j = 0; j < kStep; ++j) {
                for (int i = 0; i < kStep; ++i) {
                    const picgen::Rgba& c = preview.at(x * kStep + i, y * kStep + j);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1.0f};
                }
            }
            constexpr float kArea = kStep * kStep;
            thumbnail.at(x, y) = {sum.r / kArea, sum.g / kArea, sum.b / kArea, 1.0f};
        }
    }
    // If the preview cannot be written, the thumbnail is not attempted and the error stays that of
    // the preview.
    return writePicture(landscapeFolder / "preview.jpg", preview, error) &&
           writePicture(landscapeFolder / (design.name + "Thumb.tga"), thumbnail, error);
}

}  // namespace landgen
