#pragma once
// The selection test of projected shadows: which of a receiver's triangles a caster's
// shadow column can fall on. Pure arithmetic on the receiver's own vertex arrays.

#include "platform/d3dx/math.h"
#include "platform/d3dx/mesh.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace world {

// A receiver's triangles in its own model space: 32-byte vertices with the position
// first, and 16-bit indices, three per triangle.
struct ShadowReceiverMesh {
    std::span<const std::byte> vertices;
    std::span<const std::uint16_t> indices;
    std::uint32_t triangleCount = 0;
};

// The receiver view of a mesh container's arrays; valid while the mesh lives unchanged.
[[nodiscard]] ShadowReceiverMesh shadowReceiverOf(const d3dx::Mesh& mesh);

// A caster's shadow column in the receiver's model space: the light direction d, the
// shadow centre q and five bounding planes whose positive side is outside.
struct ShadowColumn {
    d3dx::Vector3 direction;
    d3dx::Vector3 point;
    std::array<d3dx::Plane, 5> planes{};
    bool clipToPlanes = false;
};

// Whether a triangle can take the shadow: it faces the light (its normal
// (p2 - p1) x (p1 - p0) has no positive part along d), q lies strictly behind its plane,
// and with clipping no plane has all three points strictly outside.
[[nodiscard]] bool shadowTrianglePasses(const d3dx::Vector3& p0, const d3dx::Vector3& p1, const d3dx::Vector3& p2,
                                        const ShadowColumn& column);

// True as soon as one of the receiver's triangles passes.
[[nodiscard]] bool anyTriangleShadowed(const ShadowReceiverMesh& receiver, const ShadowColumn& column);

// The corners of triangle t, or false when its indices are missing or point past the
// vertices.
[[nodiscard]] bool shadowTriangleAt(const ShadowReceiverMesh& receiver, std::uint32_t t, d3dx::Vector3 (&out)[3]);

}  // namespace world
