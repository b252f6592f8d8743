/*
 * Cuts the terrain into a square of tiles and writes each as its own mesh. Every vertex takes its
 * height, normal and texture coordinates from its world position alone, with no knowledge of the
 * tile it belongs to. Neighbouring tiles therefore match along the edge they share.
 */
#include "tools/landgen/terrain_tiles.h"

#include <array>
#include <cmath>

#include "tools/landgen/mesh_builder.h"

namespace landgen {
namespace {

constexpr float kCellM = 2.0f * kTerrainHalfSizeM / static_cast<float>(kTilesPerSide * kTileCells);

}  // namespace

std::string tileFileName(int row, int column) {
    return "tile_" + std::to_string(row) + "_" + std::to_string(column) + ".qxx";
}

// The z axis is turned over because v grows southward: the north-west corner gives (0, 0) and the
// world origin (0.5, 0.5).
d3dx::Vector2 terrainTexCoord(float x, float z) {
    const float size = 2.0f * kTerrainHalfSizeM;
    return {(x + kTerrainHalfSizeM) / size, (kTerrainHalfSizeM - z) / size};
}

// Slopes come from the design one cell to each side, not from the tile's vertices, so a tile's
// edge needs no data from its neighbour. On the terrain's outer border this asks the design for
// heights just outside it.
d3dx::Vector3 terrainNormal(const LandscapeDesign& design, float x, float z) {
    const float dx = (design.heightAt(x + kCellM, z) - design.heightAt(x - kCellM, z)) / (2.0f * kCellM);
    const float dz = (design.heightAt(x, z + kCellM) - design.heightAt(x, z - kCellM)) / (2.0f * kCellM);
    return d3dx::vec3Normalize({-dx, 1.0f, -dz});
}

bool writeTerrainTiles(const LandscapeDesign& design, const std::filesystem::path& terrainFolder, std::string& error) {
    const d3dx::Vector3 up{0.0f, 1.0f, 0.0f};
    for (int row = 0; row < kTilesPerSide; ++row) {
        for (int column = 0; column < kTilesPerSide; ++column) {
            MeshBuilder tile;
            const int white = tile.material(makeMaterial({1.0f, 1.0f, 1.0f, 1.0f}));
            meshgen::Primitive grid;
            const float west = -kTerrainHalfSizeM + static_cast<float>(column * kTileCells) * kCellM;
            const float north = kTerrainHalfSizeM - static_cast<float>(row * kTileCells) * kCellM;
            // One more vertex than cells per side; the last row and column are repeated as the
            // first of the next tile.
            for (int j = 0; j <= kTileCells; ++j) {
                for (int i = 0; i <= kTileCells; ++i) {
                    const float x = west + static_cast<float>(i) * kCellM;
                    const float z = north - static_cast<float>(j) * kCellM;
                    grid.vertices.push_back(
                        {{x, design.heightAt(x, z), z}, terrainNormal(design, x, z), terrainTexCoord(x, z)});
                }
            }
            const int stride = kTileCells + 1;
            for (int j = 0; j < kTileCells; ++j) {
                for (int i = 0; i < kTileCells; ++i) {
                    // The corners are a north-west, b north-east, c south-east and d south-west.
                    // Indices are 16 bits wide, so (kTileCells + 1) squared must not exceed 65536.
                    const auto a = static_cast<std::uint16_t>(j * stride + i);
                    const auto b = static_cast<std::uint16_t>(a + 1);
                    const auto c = static_cast<std::uint16_t>(a + stride + 1);
                    const auto d = static_cast<std::uint16_t>(a + stride);
                    // Both triangles wound to face up, clockwise seen from above.
                    for (const std::array<std::uint16_t, 3> t : {std::array<std::uint16_t, 3>{a, b, c},
                                                                  std::array<std::uint16_t, 3>{a, c, d}}) {
                        const d3dx::Vector3 pa = grid.vertices[t[0]].position;
                        const d3dx::Vector3 n = d3dx::vec3Cross(grid.vertices[t[1]].position - pa,
                                                                grid.vertices[t[2]].position - pa);
                        // A cross product pointing down means the wrong winding, which exchanging
                        // the last two corners reverses. On a flat cell of side s, a, b, c gives y
                        // = s * s and keeps its order.
                        const bool swap = d3dx::vec3Dot(n, up) < 0.0f;
                        grid.indices.insert(grid.indices.end(), {t[0], swap ? t[2] : t[1], swap ? t[1] : t[2]});
                    }
                }
            }
            tile.add(grid, {}, white);
            // The first failed write ends the run; tiles already written are left in place.
            if (!tile.write(terrainFolder / tileFileName(row, column), error)) return false;
        }
    }
    return true;
}

}  // namespace landgen
