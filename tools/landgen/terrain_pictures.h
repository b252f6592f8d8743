#pragma once
// The pictures of a landscape's terrain: the shadow map and bump picture of its "terrain"
// folder, the base textures, layer textures, alpha maps and detail map of its "splats"
// folder, and the radar map "map.tga" the head-up display shows.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/landgen/landscape_design.h"
#include "tools/landgen/terrain_samples.h"

namespace landgen {

// How dark the sun leaves each of size x size texels (0 lit .. about the design's shadow
// darkness): the relief's cast shadows and its slopes turned away from the sun.
[[nodiscard]] std::vector<float> terrainShade(const LandscapeDesign& design, const TerrainSamples& samples, int size);

// `samples` must be at least 1024 across and a power of two.
[[nodiscard]] bool writeTerrainPictures(const LandscapeDesign& design, const TerrainSamples& samples,
                                        const std::filesystem::path& landscapeFolder, std::string& error);

// The map seen as the head-up display lays it out, shaded, with contours and the water.
[[nodiscard]] bool writeRadarMap(const LandscapeDesign& design, const TerrainSamples& samples,
                                 const std::vector<std::vector<float>>& covers, const std::filesystem::path& file,
                                 std::string& error);

}  // namespace landgen
