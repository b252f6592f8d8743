/*
 * Derives the drift data of a water surface from its mesh: the span of texture coordinates divided
 * by the size of the box gives texture units per world unit, and an offset kept in those units is
 * wrapped and made into a texture matrix. A null mesh yields zeros throughout.
 */
#include "world/water/water_scroll.h"

#include <algorithm>

namespace world {

TextureExtents textureExtentsOf(const mesh::Mesh* surface) {
    TextureExtents e;
    if (!surface) {
        return e;
    }
    const std::span<const d3dx::MeshVertex> vertices = surface->meshInterface().vertices();
    if (vertices.empty()) {
        return e;
    }
    // Seeded from the first vertex, because the zero defaults would stretch a range such as 2..5
    // down to 0.
    e = {vertices[0].texCoord.x, vertices[0].texCoord.x, vertices[0].texCoord.y, vertices[0].texCoord.y};
    for (const d3dx::MeshVertex& v : vertices) {
        e.minU = std::min(e.minU, v.texCoord.x);
        e.maxU = std::max(e.maxU, v.texCoord.x);
        e.minV = std::min(e.minV, v.texCoord.y);
        e.maxV = std::max(e.maxV, v.texCoord.y);
    }
    return e;
}

d3dx::Vector2 textureUnitsPerMetre(const TextureExtents& extents, const mesh::Mesh* surface) {
    if (!surface) {
        return {};
    }
    const float xExtent = surface->boundsMax().x - surface->boundsMin().x;
    const float zExtent = surface->boundsMax().z - surface->boundsMin().z;
    return {xExtent > 0.0f ? (extents.maxU - extents.minU) / xExtent : 0.0f,
            zExtent > 0.0f ? (extents.maxV - extents.minV) / zExtent : 0.0f};
}

void wrapScroll(d3dx::Vector2& offset) {
    // Sixteen whole repeats leave a tiling texture looking the same, so (16.5, 3) may become (0.5,
    // -13). One call takes off 16 only once.
    if (offset.x > kScrollWrap || offset.y > kScrollWrap) {
        offset.x -= kScrollWrap;
        offset.y -= kScrollWrap;
    }
}

d3dx::Matrix scrollMatrix(d3dx::Vector2 offset) {
    d3dx::Matrix m = d3dx::matrixIdentity();
    m.m[2][0] = -offset.x;
    m.m[2][1] = offset.y;
    return m;
}

WaterRectangle waterRectangleOf(const mesh::Mesh* surface, const d3dx::Matrix& world) {
    if (!surface) {
        return {};
    }
    const d3dx::Vector3 low = d3dx::vec3TransformCoord({surface->boundsMin().x, 0.0f, surface->boundsMin().z}, world);
    const d3dx::Vector3 high = d3dx::vec3TransformCoord({surface->boundsMax().x, 0.0f, surface->boundsMax().z}, world);
    // A half turn or a mirroring world matrix swaps the two corners, so each axis is ordered again
    // to keep minimum below maximum.
    return {std::min(low.x, high.x), std::max(low.x, high.x), std::min(low.z, high.z), std::max(low.z, high.z)};
}

}  // namespace world
