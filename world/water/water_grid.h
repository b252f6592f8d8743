#pragma once
// The surface of a reflective water as a grid of vertices in world x and z (y is the
// ripple height above the level), and the small ripple simulation that moves it: drivers
// every 8th vertex along both axes swing up and down, and the heights spread between
// two height grids that swap roles every frame. Pure arithmetic on vertex arrays.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/d3dx/math.h"
#include "platform/d3dx/mesh.h"

namespace world {

// The rectangle of a reflective water and how its grid divides it.
struct WaterGridShape {
    // Vertices along x and along z.
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    // Width along x and depth along z, world units.
    float widthM = 0.0f;
    float depthM = 0.0f;
    // x and z of the rectangle's centre.
    float centreX = 0.0f;
    float centreZ = 0.0f;
    // How often the water texture repeats across the rectangle in u and v.
    float textureRepeatU = 0.0f;
    float textureRepeatV = 0.0f;
};

// At least 2 vertices each way, at most d3dx::kMaxMeshVertices in all (16-bit indices),
// and a positive width and depth: anything else builds no grid.
[[nodiscard]] bool waterGridBuildable(const WaterGridShape& shape);

// Vertex (i, j) at index j x columns + i: x = i w / (columns - 1) + centre x - w / 2,
// y = 0, z likewise along the rows, normal 0, u = i repeat u / (columns - 1) and
// v = 10 - j repeat v / (rows - 1); two triangles per cell. Nothing for a shape that is
// not buildable.
void buildWaterGridArrays(const WaterGridShape& shape, std::vector<d3dx::MeshVertex>& vertices,
                          std::vector<std::uint16_t>& indices);

// Every driver's phase (radians), angular speed (radians per second) and amplitude, one
// entry per grid vertex in index order.
struct RippleState {
    std::vector<float> phase;
    std::vector<float> speed;
    std::vector<float> amplitude;
};

// Phases 0, speeds (r / 32767 + 0.5) x 2 pi with r from the world's 15-bit generator in
// vertex order, amplitudes 0.1.
[[nodiscard]] RippleState rippleStart(std::size_t vertexCount);

// One frame of dt seconds over the interior vertices, row by row: a vertex whose i and j
// are multiples of 8 and whose phase is below 2 pi drives `previous` (its phase moves on
// by (0.9 + 0.2 r / 32767) x speed x dt, r drawn here, wrapping once past 2 pi with the
// amplitude set to 0.15); every other vertex of `drawn` takes half the sum of its four
// neighbours in `previous` less its own height, less a 64th of the result. Both grids
// must hold columns x rows vertices, and the state one entry per vertex.
void rippleStep(std::span<d3dx::MeshVertex> drawn, std::span<d3dx::MeshVertex> previous, std::int32_t columns,
                std::int32_t rows, RippleState& state, float dtSeconds);

// A signed offset byte of a bump texel: truncated toward zero and held in -127..127; 0
// for a value that is not a number.
[[nodiscard]] std::int8_t bumpByte(float value);

}  // namespace world
