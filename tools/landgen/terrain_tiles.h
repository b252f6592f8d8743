#pragma once
// The terrain's tiles: meshes in world coordinates (the records place them at the
// origin), whose texture coordinates span the whole terrain from 0 to 1, u along x and
// v from north (+z, the top row of every terrain picture) to south.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/landgen/landscape_design.h"

namespace landgen {

// "tile_<row>_<column>.qxx", row 0 in the north.
[[nodiscard]] std::string tileFileName(int row, int column);
// Texture coordinates of a point of the terrain.
[[nodiscard]] d3dx::Vector2 terrainTexCoord(float x, float z);
// The unit normal of the design's relief.
[[nodiscard]] d3dx::Vector3 terrainNormal(const LandscapeDesign& design, float x, float z);

// Writes every tile into `terrainFolder`; false with the reason on the first failure.
[[nodiscard]] bool writeTerrainTiles(const LandscapeDesign& design, const std::filesystem::path& terrainFolder,
                                     std::string& error);

}  // namespace landgen
