#pragma once
// Back-to-front drawing of a blended mesh's triangles. MeshFacePoints holds, once per
// mesh, the centres of the triangles that are sorted and the index buffer as first
// built; a FaceSorter, one per placed object, keeps its own order of those triangles,
// moves it toward farthest-first each time the object is drawn, and rewrites the mesh's
// index buffer in that order. Objects sharing a mesh each rewrite it right before they
// draw. Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/mesh/mesh.h"
#include "platform/base/status.h"
#include "platform/d3dx/math.h"
#include "platform/d3dx/mesh.h"

namespace mesh {

// Face indices are kept in 16 bits.
inline constexpr std::uint32_t kMaxSortedFaces = 65536;

class MeshFacePoints {
public:
    // With one material (or none) every face is sorted; with more, the faces of material
    // 0 keep their place and the others are sorted, each material's faces only among
    // that material's own positions in the index buffer. A mesh with more faces than
    // kMaxSortedFaces is left unsorted. The mesh must outlive this object.
    MeshFacePoints(d3dx::Mesh& mesh, int materialCount);
    explicit MeshFacePoints(Mesh& mesh) : MeshFacePoints(mesh.meshInterface(), mesh.materialCount()) {}

    // A lock failure while building leaves nothing to sort and is kept here.
    [[nodiscard]] Status buildStatus() const { return status; }
    [[nodiscard]] std::uint32_t faceCount() const { return faces; }
    [[nodiscard]] std::uint32_t selectedCount() const { return static_cast<std::uint32_t>(faceList.size()); }

private:
    friend class FaceSorter;
    void selectSortedFaces(int materialCount);
    Status collectCentres();

    d3dx::Mesh& mesh;
    Status status = S_OK;
    std::uint32_t faces = 0;
    std::vector<std::uint8_t> faceSelected;
    std::vector<std::uint32_t> faceGroup;  // per face: which material group its position belongs to
    std::vector<d3dx::Vector3> faceCentres;  // per selected face
    std::vector<std::uint16_t> faceList;  // per selected face: its face index, in face order
    std::vector<std::uint32_t> groupSizes;
    std::vector<std::uint16_t> indexCopy;
};

// The passes one sorting step ran, for a caller that wants to see the plan.
struct SortPlan {
    std::vector<std::uint32_t> gaps;
    bool backwardPass = false;
};

// One step toward non-increasing distance: a gap pass of trunc(0.75 n) when n > 50, one
// of trunc(0.25 n) when n > 20, then a forward neighbour pass, and a backward one only
// when the forward pass swapped. Comparisons are strict, so equal distances never swap.
// `distances` is indexed by the entries of `order`.
SortPlan sortStep(std::span<std::uint16_t> order, std::span<const float> distances);

class FaceSorter {
public:
    // The face points must outlive the sorter.
    explicit FaceSorter(const MeshFacePoints& facePoints);

    // The object's world matrix; a singular one keeps the previous inverse.
    void setSorterMatrix(const d3dx::Matrix& world);

    // Re-sorts for an eye in world space and rewrites the index buffer; the index
    // buffer lock's failure is the result.
    [[nodiscard]] Status sortFaces(d3dx::Vector3 eye);

    [[nodiscard]] std::span<const std::uint16_t> currentOrder() const { return order; }

private:
    Status rewriteIndexBuffer();

    const MeshFacePoints& facePoints;
    std::vector<std::uint16_t> order;
    std::vector<float> distances;
    // Reused by every rewrite: the faces in sorted order grouped by material, and each
    // group's next place.
    std::vector<std::uint16_t> grouped;
    std::vector<std::uint32_t> cursors;
    d3dx::Matrix inverseMatrix = d3dx::matrixIdentity();
};

}  // namespace mesh
