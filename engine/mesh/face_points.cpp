/*
 * Chooses which triangles of a mesh take part in depth sorting and records their centres and
 * original indices. Selection runs first and fills the per-face flags and groups, then the centre
 * pass walks those flags, so the two must stay in this order. Both share the status field, through
 * which a failed attribute lock stops the second pass.
 */
#include <algorithm>

#include "engine/mesh/face_sorter.h"

namespace mesh {

MeshFacePoints::MeshFacePoints(d3dx::Mesh& mesh, int materialCount) : mesh(mesh), faces(mesh.faceCount()) {
    selectSortedFaces(materialCount);
    status = collectCentres();
    // With the face list empty, a sorter built on this object has an empty order and never touches
    // the index buffer.
    if (failed(status)) {
        faces = 0;
        faceList.clear();
        faceCentres.clear();
    }
}

void MeshFacePoints::selectSortedFaces(int materialCount) {
    faceSelected.assign(faces, 0);
    faceGroup.assign(faces, 0);
    groupSizes.clear();
    // Returning here leaves every face unselected and no groups. At exactly 65536 faces the
    // highest index is 65535, which still fits the 16-bit face list.
    if (faces > kMaxSortedFaces) return;
    if (materialCount <= 1) {
        std::fill(faceSelected.begin(), faceSelected.end(), std::uint8_t{1});
        groupSizes.push_back(faces);
        return;
    }
    std::span<std::uint32_t> attributes;
    status = mesh.lockAttributeBuffer(d3dx::meshlock::ReadOnly, attributes);
    if (failed(status)) return;
    // Each material other than 0 is its own group, so its faces only trade places
    // with each other and never draw with another material's texture.
    std::vector<std::uint32_t> materials;
    // The distinct non-zero attributes become dense group numbers. Attributes 0, 2, 5, 2 give
    // materials {2, 5}: face 0 stays unselected, faces 1 and 3 join group 0, face 2 joins group 1,
    // and the group sizes are {2, 1}.
    for (const std::uint32_t a : attributes) {
        if (a != 0) materials.push_back(a);
    }
    std::sort(materials.begin(), materials.end());
    materials.erase(std::unique(materials.begin(), materials.end()), materials.end());
    groupSizes.assign(materials.size(), 0);
    for (std::uint32_t f = 0; f < faces; ++f) {
        if (attributes[f] == 0) continue;
        faceSelected[f] = 1;
        faceGroup[f] = static_cast<std::uint32_t>(
            std::lower_bound(materials.begin(), materials.end(), attributes[f]) - materials.begin());
        ++groupSizes[faceGroup[f]];
    }
    (void)mesh.unlockAttributeBuffer();
}

Status MeshFacePoints::collectCentres() {
    if (failed(status)) return status;
    std::span<d3dx::MeshVertex> vertices;
    Status s = mesh.lockVertexBuffer(d3dx::meshlock::ReadOnly, vertices);
    if (failed(s)) return s;
    std::span<std::uint16_t> indices;
    s = mesh.lockIndexBuffer(d3dx::meshlock::ReadOnly, indices);
    if (failed(s)) {
        (void)mesh.unlockVertexBuffer();
        return s;
    }
    // An index beyond the vertices counts as the origin, so a bad face gets a displaced centre
    // instead of reading outside the buffer.
    const auto position = [&](std::uint16_t index) {
        return index < vertices.size() ? vertices[index].position : d3dx::Vector3{};
    };
    for (std::uint32_t f = 0; f < faces; ++f) {
        if (!faceSelected[f]) continue;
        const d3dx::Vector3 sum = position(indices[f * 3]) + position(indices[f * 3 + 1]) + position(indices[f * 3 + 2]);
        // Centres and face list grow together, so entry k of both describes the same face; the
        // sorter's order refers to k.
        faceCentres.push_back(sum * 0.33333334f);
        faceList.push_back(static_cast<std::uint16_t>(f));
    }
    // Sorters overwrite the mesh's index buffer, so each rewrite takes its triangles from this
    // copy and face numbers keep their meaning.
    indexCopy.assign(indices.begin(), indices.end());
    (void)mesh.unlockIndexBuffer();
    (void)mesh.unlockVertexBuffer();
    return S_OK;
}

}  // namespace mesh
