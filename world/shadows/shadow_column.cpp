/*
 * Filters a receiver's triangles against a shadow column. A triangle's corners are first fetched
 * through its indices with bounds checks, then tested for facing, for side and against the
 * optional clipping planes; the whole-mesh query stops at the first triangle that gets through.
 */
#include "world/shadows/shadow_column.h"

#include <cstring>

namespace world {
namespace {

constexpr std::size_t kVertexStrideBytes = 32;

d3dx::Vector3 positionAt(const ShadowReceiverMesh& receiver, std::uint16_t index) {
    d3dx::Vector3 p;
    std::memcpy(&p, receiver.vertices.data() + index * kVertexStrideBytes, sizeof p);
    return p;
}

}  // namespace

ShadowReceiverMesh shadowReceiverOf(const d3dx::Mesh& mesh) {
    return {std::as_bytes(mesh.vertices()), mesh.indices(), mesh.faceCount()};
}

bool shadowTriangleAt(const ShadowReceiverMesh& receiver, std::uint32_t t, d3dx::Vector3 (&out)[3]) {
    const std::size_t vertexCount = receiver.vertices.size() / kVertexStrideBytes;
    if ((static_cast<std::size_t>(t) + 1) * 3 > receiver.indices.size()) return false;
    for (int corner = 0; corner < 3; ++corner) {
        const std::uint16_t index = receiver.indices[static_cast<std::size_t>(t) * 3 + corner];
        if (index >= vertexCount) return false;
        out[corner] = positionAt(receiver, index);
    }
    return true;
}

bool shadowTrianglePasses(const d3dx::Vector3& p0, const d3dx::Vector3& p1, const d3dx::Vector3& p2,
                          const ShadowColumn& column) {
    const d3dx::Vector3 n = d3dx::vec3Cross(p2 - p1, p1 - p0);
    if (d3dx::vec3Dot(n, column.direction) > 0.0f) return false;
    const d3dx::Plane face = d3dx::planeFromPointNormal(p0, n);
    // Written as a negated less-than so that a distance that is not a number is rejected too. A
    // triangle without area has a zero normal, hence distance 0, and is rejected here although it
    // got past the facing test.
    if (!(d3dx::planeDotCoord(face, column.point) < 0.0f)) return false;
    if (!column.clipToPlanes) return true;
    for (const d3dx::Plane& plane : column.planes) {
        // Rejects only when one single plane has all three corners outside, so a triangle lying
        // outside across two planes still passes.
        if (d3dx::planeDotCoord(plane, p0) > 0.0f && d3dx::planeDotCoord(plane, p1) > 0.0f &&
            d3dx::planeDotCoord(plane, p2) > 0.0f) {
            return false;
        }
    }
    return true;
}

bool anyTriangleShadowed(const ShadowReceiverMesh& receiver, const ShadowColumn& column) {
    for (std::uint32_t t = 0; t < receiver.triangleCount; ++t) {
        d3dx::Vector3 p[3];
        if (shadowTriangleAt(receiver, t, p) && shadowTrianglePasses(p[0], p[1], p[2], column)) return true;
    }
    return false;
}

}  // namespace world
