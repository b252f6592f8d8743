#pragma once
// What both kinds of water share about their surface: the range of texture coordinates
// their mesh spans, the drift of the water texture across it, the matrix that shifts the
// texture by the drift, and the x/z rectangle the surface covers in world space.

#include "engine/mesh/mesh.h"
#include "platform/d3dx/math.h"
#include "world/scene/water_surface.h"

namespace world {

// Offsets above this are wrapped back, both together, so the texture never drifts far
// from its coordinates.
inline constexpr float kScrollWrap = 16.0f;

// Smallest and largest u and v over a mesh's vertices; all 0 without a mesh.
struct TextureExtents {
    float minU = 0.0f;
    float maxU = 0.0f;
    float minV = 0.0f;
    float maxV = 0.0f;
};

[[nodiscard]] TextureExtents textureExtentsOf(const mesh::Mesh* surface);

// Texture units per world unit along x (u) and z (v) of the mesh's box; 0 along an axis
// the box has no extent in (no drift rate can be told there).
[[nodiscard]] d3dx::Vector2 textureUnitsPerMetre(const TextureExtents& extents, const mesh::Mesh* surface);

// When either offset exceeds kScrollWrap, both are reduced by it.
void wrapScroll(d3dx::Vector2& offset);

// The identity with _31 = -u and _32 = v and the translation row (u, v, 1): a texture
// coordinate (u', v') becomes (u' - u, v' + v).
[[nodiscard]] d3dx::Matrix scrollMatrix(d3dx::Vector2 offset);

// The corners (min x, 0, min z) and (max x, 0, max z) of the mesh's box carried by the
// world matrix; all 0 (holding no point) without a mesh.
[[nodiscard]] WaterRectangle waterRectangleOf(const mesh::Mesh* surface, const d3dx::Matrix& world);

}  // namespace world
