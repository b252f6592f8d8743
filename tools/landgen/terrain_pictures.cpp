/*
 * Derives a landscape's terrain pictures from one raster of ground samples and writes them to its
 * folders. Shade and layer covers are computed first as plain float rasters, because they are used
 * twice: written as alpha images, then baked into the combined base texture. The covers also go on
 * to the radar map, which is written last. Each step runs only if the writes before it succeeded.
 */
#include "tools/landgen/terrain_pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/landgen/periodic_noise.h"
#include "tools/landgen/picture_files.h"
#include "tools/landgen/surface_pictures.h"

namespace landgen {
namespace {

// The alpha and shadow map sizes must divide this one evenly, since the baking loop finds their
// texels by whole-number division.
constexpr int kBaseSize = 1024;
constexpr int kAlphaMapSize = 512;
constexpr int kShadowMapSize = 512;
constexpr int kBumpSize = 64;
constexpr int kRadarSize = 256;
// Shade of a slope turned fully away from the sun, as shadow-map alpha.
constexpr float kSlopeShade = 0.5f;
// No relief of either landscape reaches this high: a ray above it sees the sun.
constexpr float kHighestReliefM = 450.0f;

// The light's position is used as a direction from the world origin, so the sun's rays are
// parallel over the whole terrain.
d3dx::Vector3 towardLight(const LandscapeDesign& design) { return d3dx::vec3Normalize(design.lightPosition); }

// Every layer's cover at the samples, averaged down to `size` texels.
std::vector<std::vector<float>> layerCovers(const LandscapeDesign& design, const TerrainSamples& samples, int size) {
    // Samples along one side of a texel: 1024 samples at size 512 give 2, so four samples are
    // averaged. The raster must be at least `size` across, or the step is 0 and the average
    // divides by zero.
    const int step = samples.size() / size;
    std::vector<std::vector<float>> covers(kSplatLayerCount, std::vector<float>(static_cast<std::size_t>(size) * size));
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            std::array<float, kSplatLayerCount> sum{};
            for (int j = 0; j < step; ++j) {
                for (int i = 0; i < step; ++i) {
                    const auto c = design.layerCover(samples.at(column * step + i, row * step + j));
                    for (int k = 0; k < kSplatLayerCount; ++k) sum[static_cast<std::size_t>(k)] += c[static_cast<std::size_t>(k)];
                }
            }
            for (int k = 0; k < kSplatLayerCount; ++k) {
                // One raster per layer, stored row by row; readers index it as row * size +
                // column.
                covers[static_cast<std::size_t>(k)][static_cast<std::size_t>(row * size + column)] =
                    std::clamp(sum[static_cast<std::size_t>(k)] / static_cast<float>(step * step), 0.0f, 1.0f);
            }
        }
    }
    return covers;
}

// 1 where the relief hides the sun from the point.
float castShadow(const TerrainSamples& samples, float x, float z, d3dx::Vector3 light) {
    // Starting half a metre above the ground keeps a point from being shadowed by its own surface.
    const float start = samples.heightAt(x, z) + 0.5f;
    constexpr float kStepM = 6.0f;
    constexpr float kReachM = 900.0f;
    // The light is a unit vector, so t is in metres. With light.y = 0.5 over ground at 100 m, the
    // ray climbs 3 m a step and passes the 450 m limit at t = 702, which ends the march early.
    for (float t = kStepM; t < kReachM; t += kStepM) {
        const float px = x + light.x * t;
        const float pz = z + light.z * t;
        // Beyond the terrain there is no relief to block the sun, so the point counts as lit.
        if (std::abs(px) > kTerrainHalfSizeM || std::abs(pz) > kTerrainHalfSizeM) return 0.0f;
        const float rayHeight = start + light.y * t;
        if (rayHeight > kHighestReliefM) return 0.0f;
        if (samples.heightAt(px, pz) > rayHeight) return 1.0f;
    }
    return 0.0f;
}

// Averages each texel with its eight neighbours, which softens the hard edges of the yes-or-no
// cast shadows. Results go to a second buffer, because blurring in place would feed finished
// texels into the next ones. At the borders the edge texel is repeated, so the divisor stays 9; a
// corner texel counts itself four times.
void blur3(std::vector<float>& values, int size) {
    std::vector<float> out(values.size());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float sum = 0.0f;
            for (int j = -1; j <= 1; ++j) {
                for (int i = -1; i <= 1; ++i) {
                    const int cx = std::clamp(x + i, 0, size - 1);
                    const int cy = std::clamp(y + j, 0, size - 1);
                    sum += values[static_cast<std::size_t>(cy * size + cx)];
                }
            }
            out[static_cast<std::size_t>(y * size + x)] = sum / 9.0f;
        }
    }
    values.swap(out);
}

}  // namespace

// Takes one sample per texel, works out its cast shadow and its slope shade, keeps the darker of
// the two and blurs the result. The raster must be at least `size` across.
std::vector<float> terrainShade(const LandscapeDesign& design, const TerrainSamples& samples, int size) {
    const d3dx::Vector3 light = towardLight(design);
    const int step = samples.size() / size;
    const float darkness = static_cast<float>(design.shadowDarkness) / 255.0f;
    std::vector<float> shade(static_cast<std::size_t>(size) * size);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // Picks a sample in the middle of the texel's block: with a step of 2, column 3 reads
            // sample 7.
            const int c = column * step + step / 2;
            const int r = row * step + step / 2;
            const float lambert = std::clamp(d3dx::vec3Dot(samples.normalAt(c, r), light), 0.0f, 1.0f);
            const float cast = castShadow(samples, samples.xOf(c), samples.zOf(r), light);
            // The larger value is taken, not the sum, so a slope turned from the sun is not
            // darkened again by a shadow cast on it. With darkness 0.6 and lambert 0.2, the slope
            // alone gives 0.4 and a cast shadow raises it to 0.6.
            shade[static_cast<std::size_t>(row * size + column)] = std::max(cast * darkness, (1.0f - lambert) * kSlopeShade);
        }
    }
    blur3(shade, size);
    return shade;
}

// Stops at the first picture that fails and returns false; nothing here removes those already
// written.
bool writeTerrainPictures(const LandscapeDesign& design, const TerrainSamples& samples,
                          const std::filesystem::path& landscapeFolder, std::string& error) {
    const std::filesystem::path terrain = landscapeFolder / "terrain";
    const std::filesystem::path splats = landscapeFolder / "splats";

    // The terrain shadow map: black, its darkness in the alpha image.
    const std::vector<float> shade = terrainShade(design, samples, kShadowMapSize);
    if (!writePicture(terrain / "shadowmap.jpg", d3dx::ArgbImage(kShadowMapSize, kShadowMapSize, 0xFF000000u), error) ||
        !writePicture(terrain / "shadowmap_a.jpg", greyImage(kShadowMapSize, kShadowMapSize, shade), error)) {
        return false;
    }
    // Bumps of a few centimetres that repeat every metre.
    const PeriodicNoise bumps(design.seed + 11, 8);
    std::vector<float> bumpValues(static_cast<std::size_t>(kBumpSize) * kBumpSize);
    for (int y = 0; y < kBumpSize; ++y) {
        for (int x = 0; x < kBumpSize; ++x) {
            bumpValues[static_cast<std::size_t>(y * kBumpSize + x)] =
                bumps.fractal((static_cast<float>(x) + 0.5f) / kBumpSize, (static_cast<float>(y) + 0.5f) / kBumpSize, 3);
        }
    }
    if (!writePicture(terrain / "bumpmap.bmp", greyImage(kBumpSize, kBumpSize, bumpValues), error)) return false;

    // Each layer's colour texture and alpha map.
    const std::vector<std::vector<float>> covers = layerCovers(design, samples, kAlphaMapSize);
    std::vector<picgen::Canvas> layerTextures;
    for (int k = 0; k < kSplatLayerCount; ++k) {
        const SplatLayerDesign& layer = design.layers[static_cast<std::size_t>(k)];
        // The textures are kept in layer order, because the baking loop below looks them up by the
        // same k.
        layerTextures.push_back(paintLayerTexture(layer, design.seed + 100 + static_cast<std::uint32_t>(k)));
        if (!writePicture(splats / (layer.name + ".jpg"), layerTextures.back(), error) ||
            !writePicture(splats / (layer.name + "map.jpg"),
                          d3dx::ArgbImage(kAlphaMapSize, kAlphaMapSize, 0xFFFFFFFFu), error) ||
            !writePicture(splats / (layer.name + "map_a.jpg"),
                          greyImage(kAlphaMapSize, kAlphaMapSize, covers[static_cast<std::size_t>(k)]), error)) {
            return false;
        }
    }
    if (!writePicture(splats / "detailmap.jpg", paintDetailMap(design.seed + 200), error) ||
        !writePicture(splats / "detailmap_a.jpg", greyImage(kDetailMapSize, kDetailMapSize, detailAlpha(design.seed)),
                      error)) {
        return false;
    }

    // The base colour under the layers, and the same with the layers and the shade baked
    // in for terrain drawn without its layers.
    const int step = samples.size() / kBaseSize;
    const int coverStep = kBaseSize / kAlphaMapSize;
    const int shadeStep = kBaseSize / kShadowMapSize;
    picgen::Canvas base(kBaseSize, kBaseSize);
    picgen::Canvas combined(kBaseSize, kBaseSize);
    for (int row = 0; row < kBaseSize; ++row) {
        for (int column = 0; column < kBaseSize; ++column) {
            const picgen::Rgba colour = design.baseColour(samples.at(column * step, row * step));
            base.at(column, row) = colour;
            picgen::Rgba mixed = colour;
            for (int k = 0; k < kSplatLayerCount; ++k) {
                // Both steps are 2 here, so column 700 of row 3 reads texel 350 of row 1, index 1
                // * 512 + 350 = 862.
                const float cover = covers[static_cast<std::size_t>(k)][static_cast<std::size_t>(
                    (row / coverStep) * kAlphaMapSize + column / coverStep)];
                // The layer texture repeats 32 times across the terrain: 32 of its texels
                // to one of these.
                const picgen::Canvas& t = layerTextures[static_cast<std::size_t>(k)];
                // Moving 8 texels at a time, the 256 texel picture starts again every 32 columns,
                // which makes 32 repeats over 1024. Column 33 reads texel 264 % 256 = 8.
                const picgen::Rgba texel = t.at((column * 8) % kLayerTextureSize, (row * 8) % kLayerTextureSize);
                // Layers are laid on in index order, so a later one hides those before it where
                // its cover is 1. Mixing in only 35% of the texel keeps the pattern faint against
                // the layer's mean colour.
                mixed = picgen::mix(mixed, picgen::mix(layerMeanColour(design.layers[static_cast<std::size_t>(k)]), texel, 0.35f),
                                    cover);
            }
            const float dark = shade[static_cast<std::size_t>((row / shadeStep) * kShadowMapSize + column / shadeStep)];
            combined.at(column, row) = picgen::scaled(mixed, 1.0f - dark);
        }
    }
    if (!writePicture(splats / "basetex.jpg", base, error) ||
        !writePicture(splats / "basetex_combined.jpg", combined, error)) {
        return false;
    }
    return writeRadarMap(design, samples, covers, landscapeFolder / "map.tga", error);
}

// Expects one square cover raster per layer, row 0 in the north, all of the same size.
bool writeRadarMap(const LandscapeDesign& design, const TerrainSamples& samples,
                   const std::vector<std::vector<float>>& covers, const std::filesystem::path& file, std::string& error) {
    // The head-up display puts world x growing to the left and z growing downward on the
    // map, so texel (0, 0) is the east end of the south edge.
    const d3dx::Vector3 light = towardLight(design);
    // The side is recovered from the texel count of the first layer: 262144 gives 512.
    const int coverSize = static_cast<int>(std::sqrt(static_cast<double>(covers[0].size())));
    picgen::Canvas map(kRadarSize, kRadarSize);
    for (int row = 0; row < kRadarSize; ++row) {
        for (int column = 0; column < kRadarSize; ++column) {
            // Sample raster: column 0 west, row 0 north.
            const int sc = (kRadarSize - 1 - column) * samples.size() / kRadarSize;
            const int sr = (kRadarSize - 1 - row) * samples.size() / kRadarSize;
            const GroundPoint& g = samples.at(sc, sr);
            picgen::Rgba colour = design.baseColour(g);
            const int cc = sc * coverSize / samples.size();
            const int cr = sr * coverSize / samples.size();
            for (int k = 0; k < kSplatLayerCount; ++k) {
                const float cover = covers[static_cast<std::size_t>(k)][static_cast<std::size_t>(cr * coverSize + cc)];
                colour = picgen::mix(colour, layerMeanColour(design.layers[static_cast<std::size_t>(k)]), cover);
            }
            const WaterDesign& w = design.water;
            // Water shows only where the ground lies below its level, so banks and islands inside
            // the rectangle keep their own colour. It replaces the layers and must therefore come
            // after them.
            if (g.heightM < w.levelM && std::abs(g.x - w.centreX) < w.widthM / 2 && std::abs(g.z - w.centreZ) < w.depthM / 2) {
                colour = w.deep;
            }
            const float lambert = std::clamp(d3dx::vec3Dot(samples.normalAt(sc, sr), light), 0.0f, 1.0f);
            // Brightness runs from 0.55 facing away from the sun to 1.15 facing it.
            colour = picgen::scaled(colour, 0.55f + 0.6f * lambert);
            // A contour every 25 m.
            const float band = std::fmod(std::abs(g.heightM), 25.0f);
            if (band < 0.9f) colour = picgen::scaled(colour, 0.75f);
            map.at(column, row) = picgen::withAlpha(colour, 0.85f);
        }
    }
    return writePicture(file, map, error);
}

}  // namespace landgen
