/*
 * Evaluates the design's heights once per raster cell and answers later questions from the stored
 * results. The constructor fills all heights first, then derives normals and ground points from
 * neighbouring cells. The conversions between cells and world positions share one half-cell
 * offset, so they must be changed together.
 */
#include "tools/landgen/terrain_samples.h"

#include <algorithm>
#include <cmath>

namespace landgen {

// The cell size must be set before the body runs, because xOf and zOf use it.
TerrainSamples::TerrainSamples(const LandscapeDesign& design, int size)
    : n(size), cellM(2.0f * kTerrainHalfSizeM / static_cast<float>(size)) {
    points.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    normals.resize(points.size());
    std::vector<float> heights(points.size());
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            heights[static_cast<std::size_t>(row * n + column)] = design.heightAt(xOf(column), zOf(row));
        }
    }
    // Neighbours outside the raster are replaced by the nearest border cell, so the slopes below
    // never read out of bounds.
    auto h = [&](int c, int r) {
        c = std::clamp(c, 0, n - 1);
        r = std::clamp(r, 0, n - 1);
        return heights[static_cast<std::size_t>(r * n + c)];
    };
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            // Rows run toward -z, so the z slope takes the row difference the other way.
            const float dx = (h(column + 1, row) - h(column - 1, row)) / (2.0f * cellM);
            const float dz = (h(column, row - 1) - h(column, row + 1)) / (2.0f * cellM);
            const d3dx::Vector3 normal = d3dx::vec3Normalize({-dx, 1.0f, -dz});
            const std::size_t i = static_cast<std::size_t>(row * n + column);
            normals[i] = normal;
            // The last value measures steepness: 0 on level ground, about 0.29 at 45 degrees,
            // nearing 1 on a cliff.
            points[i] = {xOf(column), zOf(row), heights[i], 1.0f - normal.y};
        }
    }
}

float TerrainSamples::xOf(int column) const {
    return -kTerrainHalfSizeM + (static_cast<float>(column) + 0.5f) * cellM;
}

float TerrainSamples::zOf(int row) const { return kTerrainHalfSizeM - (static_cast<float>(row) + 0.5f) * cellM; }

float TerrainSamples::heightAt(float x, float z) const {
    // Undoes xOf: the centre of column 3 gives exactly 3, so its stored height comes back
    // unblended.
    const float fc = std::clamp((x + kTerrainHalfSizeM) / cellM - 0.5f, 0.0f, static_cast<float>(n - 1));
    const float fr = std::clamp((kTerrainHalfSizeM - z) / cellM - 0.5f, 0.0f, static_cast<float>(n - 1));
    const int c0 = static_cast<int>(fc);
    const int r0 = static_cast<int>(fr);
    // In the last column both neighbours are the same cell, which avoids reading past the row.
    const int c1 = std::min(c0 + 1, n - 1);
    const int r1 = std::min(r0 + 1, n - 1);
    const float tc = fc - static_cast<float>(c0);
    const float tr = fr - static_cast<float>(r0);
    const float top = at(c0, r0).heightM + (at(c1, r0).heightM - at(c0, r0).heightM) * tc;
    const float bottom = at(c0, r1).heightM + (at(c1, r1).heightM - at(c0, r1).heightM) * tc;
    return top + (bottom - top) * tr;
}

}  // namespace landgen
