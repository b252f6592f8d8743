/*
 * Keeps triangle meshes in CPU arrays, hands out their buffers under locks, and answers which face
 * runs a subset covers and which triangle a ray meets first. The lock and unlock pairs all go
 * through lockState and unlockState, which track a locked flag and a revision per buffer. A
 * writing unlock of the attribute buffer also rebuilds the sorted run list that subsetRuns
 * searches, so run spans fetched earlier must be fetched again. createMeshFromArrays and
 * computeNormals work through these public locks, while intersectMesh reads the arrays without
 * one.
 */
#include "platform/d3dx/mesh.h"

#include <algorithm>
#include <cmath>

namespace d3dx {

Mesh::Mesh(Key, std::uint32_t faceCount, std::uint32_t vertexCount)
    : vertexData(vertexCount), indexData(std::size_t{faceCount} * 3), attributeData(faceCount) {
    // The attributes are all 0 at this point, so this makes one run covering every face, and
    // subsetRuns(0) works before any lock is taken.
    rebuildRuns();
}

Status Mesh::create(std::uint32_t faceCount, std::uint32_t vertexCount, std::unique_ptr<Mesh>& out) {
    if (faceCount == 0 || vertexCount == 0 || vertexCount > kMaxMeshVertices) return E_INVALIDARG;
    // A triangle list's index count must stay addressable by the device's 32-bit counts.
    if (faceCount > 0x3FFFFFFFu) return E_INVALIDARG;
    // At the largest face count let through, the index count is 0x3FFFFFFF * 3 = 0xBFFFFFFD, which
    // still fits in 32 bits.
    out = std::make_unique<Mesh>(Key{}, faceCount, vertexCount);
    return S_OK;
}

Status Mesh::lockState(LockState& state, std::uint32_t flags) {
    if (state.locked) return D3DERR_INVALIDCALL;
    state.locked = true;
    // Flags without the ReadOnly bit, Discard included, count as writing. The span handed out is
    // mutable either way, so changes made under a read-only lock would not move the revision.
    state.writing = (flags & meshlock::ReadOnly) == 0;
    return S_OK;
}

Status Mesh::unlockState(LockState& state) {
    if (!state.locked) return D3DERR_INVALIDCALL;
    state.locked = false;
    if (state.writing) ++state.revision;
    state.writing = false;
    return S_OK;
}

Status Mesh::lockVertexBuffer(std::uint32_t flags, std::span<MeshVertex>& out) {
    const Status s = lockState(vertexBuffer, flags);
    // The span points straight into the vector, which no method resizes after construction. On
    // failure `out` is left as it was.
    if (!failed(s)) out = vertexData;
    return s;
}

Status Mesh::unlockVertexBuffer() { return unlockState(vertexBuffer); }

Status Mesh::lockIndexBuffer(std::uint32_t flags, std::span<std::uint16_t>& out) {
    const Status s = lockState(indexBuffer, flags);
    if (!failed(s)) out = indexData;
    return s;
}

Status Mesh::unlockIndexBuffer() { return unlockState(indexBuffer); }

Status Mesh::lockAttributeBuffer(std::uint32_t flags, std::span<std::uint32_t>& out) {
    const Status s = lockState(attributeBuffer, flags);
    if (!failed(s)) out = attributeData;
    return s;
}

Status Mesh::unlockAttributeBuffer() {
    // This must be read before unlockState, which clears both flags.
    const bool wrote = attributeBuffer.locked && attributeBuffer.writing;
    const Status s = unlockState(attributeBuffer);
    if (wrote) rebuildRuns();
    return s;
}

void Mesh::rebuildRuns() {
    runs.clear();
    // Attributes 0,0,1,1,0 give the runs (attribute 0, first 0, count 2), (1, 2, 2) and (0, 4, 1);
    // the sort below then moves the last one to second place.
    for (std::uint32_t face = 0; face < attributeData.size(); ++face) {
        if (!runs.empty() && runs.back().attribute == attributeData[face] &&
            runs.back().firstFace + runs.back().faceCount == face) {
            ++runs.back().faceCount;
        } else {
            runs.push_back({attributeData[face], face, 1});
        }
    }
    // subsetRuns needs the order by attribute for its binary search. The runs were made in face
    // order, and a stable sort keeps that order within one attribute.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const FaceRun& a, const FaceRun& b) { return a.attribute < b.attribute; });
}

std::span<const FaceRun> Mesh::subsetRuns(std::uint32_t subset) const {
    // The comparison looks at the attribute alone, so the zeros in the probe have no effect. The
    // result points into `runs` and goes stale at the next rebuild.
    const auto range = std::equal_range(runs.begin(), runs.end(), FaceRun{subset, 0, 0},
                                        [](const FaceRun& a, const FaceRun& b) { return a.attribute < b.attribute; });
    return {range.first, range.second};
}

Status createMeshFromArrays(std::span<const MeshVertex> vertices, std::span<const std::uint16_t> indices,
                            std::span<const std::uint32_t> attributes, std::unique_ptr<Mesh>& out) {
    if (indices.size() % 3 != 0 || indices.size() / 3 > 0xFFFFFFFFu || vertices.size() > kMaxMeshVertices) {
        return E_INVALIDARG;
    }
    const auto faces = static_cast<std::uint32_t>(indices.size() / 3);
    if (!attributes.empty() && attributes.size() != faces) return E_INVALIDARG;
    for (const std::uint16_t index : indices) {
        // Besides bad indices, this refuses an index list that comes with no vertices. An empty
        // index list passes here and is refused by create() for having zero faces.
        if (index >= vertices.size()) return E_INVALIDARG;
    }
    std::unique_ptr<Mesh> mesh;
    const Status s = Mesh::create(faces, static_cast<std::uint32_t>(vertices.size()), mesh);
    if (failed(s)) return s;
    std::span<MeshVertex> v;
    std::span<std::uint16_t> i;
    std::span<std::uint32_t> a;
    if (failed(mesh->lockVertexBuffer(meshlock::None, v)) || failed(mesh->lockIndexBuffer(meshlock::None, i)) ||
        failed(mesh->lockAttributeBuffer(meshlock::None, a))) {
        return D3DERR_INVALIDCALL;  // a fresh mesh has nothing locked
    }
    std::copy(vertices.begin(), vertices.end(), v.begin());
    std::copy(indices.begin(), indices.end(), i.begin());
    // With empty `attributes` this copies nothing, and the zeros from construction stay.
    std::copy(attributes.begin(), attributes.end(), a.begin());
    (void)mesh->unlockVertexBuffer();
    (void)mesh->unlockIndexBuffer();
    (void)mesh->unlockAttributeBuffer();
    out = std::move(mesh);
    return S_OK;
}

void computeAreaWeightedNormals(std::span<const Vector3> positions, std::span<const std::uint32_t> triangleIndices,
                                std::span<Vector3> normals) {
    std::fill(normals.begin(), normals.end(), Vector3{});
    const std::size_t count = std::min(positions.size(), normals.size());
    // Testing t + 2 drops an incomplete last triangle: with 7 indices, t takes 0 and 3 and stops
    // at 6.
    for (std::size_t t = 0; t + 2 < triangleIndices.size(); t += 3) {
        const std::uint32_t i0 = triangleIndices[t];
        const std::uint32_t i1 = triangleIndices[t + 1];
        const std::uint32_t i2 = triangleIndices[t + 2];
        if (i0 >= count || i1 >= count || i2 >= count) continue;
        // The cross product's length is twice the area, which is the weight wanted.
        const Vector3 faceNormal = vec3Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
        normals[i0] += faceNormal;
        normals[i1] += faceNormal;
        normals[i2] += faceNormal;
    }
    // Normalising has to wait until all faces are summed, since unit face normals would lose their
    // area weights.
    for (Vector3& n : normals) n = vec3Normalize(n);
}

Status computeNormals(Mesh& mesh) {
    std::span<MeshVertex> vertices;
    Status s = mesh.lockVertexBuffer(meshlock::None, vertices);
    if (failed(s)) return s;
    std::span<std::uint16_t> indices;
    // A read-only lock leaves the index revision alone, so only the vertices count as changed.
    s = mesh.lockIndexBuffer(meshlock::ReadOnly, indices);
    if (failed(s)) {
        (void)mesh.unlockVertexBuffer();
        return s;
    }
    std::vector<Vector3> positions(vertices.size());
    std::transform(vertices.begin(), vertices.end(), positions.begin(), [](const MeshVertex& v) { return v.position; });
    const std::vector<std::uint32_t> triangles(indices.begin(), indices.end());
    std::vector<Vector3> normals(vertices.size());
    computeAreaWeightedNormals(positions, triangles, normals);
    for (std::size_t i = 0; i < vertices.size(); ++i) vertices[i].normal = normals[i];
    (void)mesh.unlockIndexBuffer();
    return mesh.unlockVertexBuffer();
}

namespace {

// Moller-Trumbore without a facing test, so rays hit triangles from either side.
std::optional<MeshHit> intersectTriangle(Vector3 origin, Vector3 direction, Vector3 p0, Vector3 p1, Vector3 p2) {
    // Example: for the triangle (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25,0.25,-2) along
    // (0,0,1), det is -1, u and v are both 0.25 and the distance is 2.
    const Vector3 edge1 = p1 - p0;
    const Vector3 edge2 = p2 - p0;
    const Vector3 pvec = vec3Cross(direction, edge2);
    const float det = vec3Dot(edge1, pvec);
    // A determinant near zero means the ray runs parallel to the triangle's plane or the triangle
    // has no area. This also keeps the division below from blowing up.
    if (std::fabs(det) < 1e-12f) return std::nullopt;
    const float inv = 1.0f / det;
    const Vector3 tvec = origin - p0;
    const float u = vec3Dot(tvec, pvec) * inv;
    // Written as a negated range test so that a NaN is rejected too; `u < 0 || u > 1` would let it
    // pass.
    if (!(u >= 0.0f && u <= 1.0f)) return std::nullopt;
    const Vector3 qvec = vec3Cross(tvec, edge1);
    const float v = vec3Dot(direction, qvec) * inv;
    if (!(v >= 0.0f && u + v <= 1.0f)) return std::nullopt;
    const float distance = vec3Dot(edge2, qvec) * inv;
    if (!(distance >= 0.0f)) return std::nullopt;
    return MeshHit{0, u, v, distance};
}

}  // namespace

std::optional<MeshHit> intersectMesh(const Mesh& mesh, Vector3 origin, Vector3 direction) {
    const auto vertices = mesh.vertices();
    const auto indices = mesh.indices();
    std::optional<MeshHit> nearest;
    for (std::uint32_t face = 0; face < mesh.faceCount(); ++face) {
        const std::uint16_t i0 = indices[face * 3];
        const std::uint16_t i1 = indices[face * 3 + 1];
        const std::uint16_t i2 = indices[face * 3 + 2];
        // A caller may write any value through lockIndexBuffer, so the indices are checked again
        // here.
        if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) continue;
        auto hit = intersectTriangle(origin, direction, vertices[i0].position, vertices[i1].position,
                                     vertices[i2].position);
        // The strict comparison keeps the lower face index when two triangles are hit at the same
        // distance, as on a shared edge.
        if (hit && (!nearest || hit->distance < nearest->distance)) {
            hit->faceIndex = face;
            nearest = hit;
        }
    }
    return nearest;
}

}  // namespace d3dx
