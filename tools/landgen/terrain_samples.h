#pragma once
// The design's ground sampled once at the centres of an n x n raster over the terrain,
// row 0 in the north (+z) and column 0 in the west, the orientation of every terrain
// picture; the pictures are all drawn from it.

#include <vector>

#include "tools/landgen/landscape_design.h"

namespace landgen {

class TerrainSamples {
public:
    TerrainSamples(const LandscapeDesign& design, int size);

    [[nodiscard]] int size() const { return n; }
    [[nodiscard]] const GroundPoint& at(int column, int row) const {
        return points[static_cast<std::size_t>(row) * static_cast<std::size_t>(n) + static_cast<std::size_t>(column)];
    }
    [[nodiscard]] d3dx::Vector3 normalAt(int column, int row) const {
        return normals[static_cast<std::size_t>(row) * static_cast<std::size_t>(n) + static_cast<std::size_t>(column)];
    }
    // Bilinear height at a world point; clamped to the raster at its borders.
    [[nodiscard]] float heightAt(float x, float z) const;
    // World x of a column's centre and z of a row's centre.
    [[nodiscard]] float xOf(int column) const;
    [[nodiscard]] float zOf(int row) const;

private:
    int n;
    float cellM;
    std::vector<GroundPoint> points;
    std::vector<d3dx::Vector3> normals;
};

}  // namespace landgen
