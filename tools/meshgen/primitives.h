#pragma once
// Simple parametric meshes for the content generator. Every primitive is centred on the
// origin (a grid and a wing section lie as described below), has outward normals,
// texture coordinates in 0..1 and clockwise front faces, as the renderer culls them.

#include <cstdint>
#include <vector>

#include "platform/d3dx/mesh.h"

namespace meshgen {

struct Primitive {
    std::vector<d3dx::MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// Sizes along x, y and z.
[[nodiscard]] Primitive makeBox(float sizeX, float sizeY, float sizeZ);
// Axis along y, from -height / 2 to +height / 2, with both caps.
[[nodiscard]] Primitive makeCylinder(float radius, float height, int segments);
// Base at y = -height / 2, apex at +height / 2.
[[nodiscard]] Primitive makeCone(float radius, float height, int segments);
[[nodiscard]] Primitive makeSphere(float radius, int rings, int segments);
// A symmetric aerofoil of the given thickness (a fraction of the chord), leading edge at
// x = 0 and trailing edge at x = chord, spanning z from -span / 2 to +span / 2, closed
// at both tips.
[[nodiscard]] Primitive makeWingSection(float chord, float span, float thickness, int segments);
// A flat grid in the x-z plane facing +y, cells x cells of the given total size.
[[nodiscard]] Primitive makeGrid(float sizeX, float sizeZ, int cellsX, int cellsZ);

// Segment and cell counts are clamped to what keeps a primitive within 16-bit indices.
inline constexpr int kMinSegments = 3;
inline constexpr int kMaxSegments = 128;

}  // namespace meshgen
