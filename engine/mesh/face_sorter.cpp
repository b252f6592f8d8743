/*
 * Moves a mesh's triangles toward back-to-front order for a given eye and writes that order into
 * its index buffer. Each sort measures distances in the object's own space, runs one partial
 * sorting step and then rewrites the buffer. The order persists between calls, so it improves from
 * draw to draw and a single call need not finish it. The face points supply the centres, groups
 * and original indices and are only read.
 */
#include "engine/mesh/face_sorter.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace mesh {
namespace {

// One sweep comparing entries `gap` apart, moving the farther one forward. It carries far faces
// over long distances cheaply but leaves the order only roughly sorted.
void gapPass(std::span<std::uint16_t> order, std::span<const float> distances, std::uint32_t gap) {
    const auto n = static_cast<std::uint32_t>(order.size());
    for (std::uint32_t i = 0; i + gap < n; ++i) {
        if (distances[order[i]] < distances[order[i + gap]]) std::swap(order[i], order[i + gap]);
    }
}

}  // namespace

SortPlan sortStep(std::span<std::uint16_t> order, std::span<const float> distances) {
    SortPlan plan;
    const auto n = static_cast<std::uint32_t>(order.size());
    // For 100 faces the gaps are 75 and then 25; for 30 only the second applies, with trunc(7.5) =
    // 7; for 20 or fewer neither does.
    for (const auto& [threshold, fraction] : {std::pair{50u, 0.75}, std::pair{20u, 0.25}}) {
        if (n <= threshold) continue;
        const auto gap = static_cast<std::uint32_t>(n * fraction);
        if (n - gap < 1) continue;
        gapPass(order, distances, gap);
        plan.gaps.push_back(gap);
    }
    bool swapped = false;
    // The nearest entry met so far is carried along, so the nearest of all ends up last. Writing
    // the bound as i + 1 < n keeps an empty order from wrapping below zero.
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        if (distances[order[i]] < distances[order[i + 1]]) {
            std::swap(order[i], order[i + 1]);
            swapped = true;
        }
    }
    if (!swapped) return plan;
    plan.backwardPass = true;
    // The mirror sweep carries the farthest entry to the front. A swap has happened, so n is at
    // least 2 and n - 1 cannot wrap.
    for (std::uint32_t i = n - 1; i >= 1; --i) {
        if (distances[order[i]] > distances[order[i - 1]]) std::swap(order[i], order[i - 1]);
    }
    return plan;
}

FaceSorter::FaceSorter(const MeshFacePoints& facePoints)
    : facePoints(facePoints),
      order(facePoints.selectedCount()),
      distances(facePoints.selectedCount()),
      grouped(facePoints.selectedCount()),
      cursors(facePoints.groupSizes.size()) {
    // Entries are positions in the selected-face list, not face numbers; the rewrite translates
    // them through faceList.
    std::iota(order.begin(), order.end(), std::uint16_t{0});
}

void FaceSorter::setSorterMatrix(const d3dx::Matrix& world) {
    if (const auto inverse = d3dx::matrixInverse(world)) inverseMatrix = *inverse;
}

Status FaceSorter::sortFaces(d3dx::Vector3 eye) {
    // Nothing to sort: leave the buffer alone so its device copy is not uploaded again.
    if (order.empty()) return S_OK;
    // Bringing the eye into object space lets the stored centres be used untransformed. Squared
    // lengths rank the same as lengths, without the square root.
    const d3dx::Vector3 eyeLocal = d3dx::vec3TransformCoord(eye, inverseMatrix);
    for (std::size_t k = 0; k < distances.size(); ++k) {
        distances[k] = d3dx::vec3LengthSq(facePoints.faceCentres[k] - eyeLocal);
    }
    (void)sortStep(order, distances);
    return rewriteIndexBuffer();
}

Status FaceSorter::rewriteIndexBuffer() {
    d3dx::Mesh& mesh = facePoints.mesh;
    std::span<std::uint16_t> indices;
    const Status s = mesh.lockIndexBuffer(d3dx::meshlock::Discard, indices);
    if (failed(s)) return s;
    const auto& groupOf = facePoints.faceGroup;
    // Lay the sorted faces out group after group, keeping their sorted order within each.
    std::uint32_t start = 0;
    // Each cursor starts where its group begins in `grouped`: sizes {2, 1} give starts 0 and 2.
    for (std::size_t g = 0; g < cursors.size(); ++g) {
        cursors[g] = start;
        start += facePoints.groupSizes[g];
    }
    for (const std::uint16_t k : order) {
        const std::uint16_t face = facePoints.faceList[k];
        grouped[cursors[groupOf[face]]++] = face;
    }
    // Filling `grouped` advanced each cursor to the end of its group, so they return to the starts
    // before being used for reading.
    start = 0;
    for (std::size_t g = 0; g < cursors.size(); ++g) {
        cursors[g] = start;
        start += facePoints.groupSizes[g];
    }
    const auto& copy = facePoints.indexCopy;
    const std::uint32_t faces = std::min<std::uint32_t>(facePoints.faces, static_cast<std::uint32_t>(indices.size() / 3));
    // Every position is written, including unselected faces, since a discarding lock gives no
    // promise about the old contents. If faces 1 and 3 share a group, face 2 is alone in another
    // and 3 is farther than 1, positions 0 to 3 receive faces 0, 3, 2, 1.
    for (std::uint32_t f = 0; f < faces; ++f) {
        const std::uint32_t source = facePoints.faceSelected[f] ? grouped[cursors[groupOf[f]]++] : f;
        std::copy_n(copy.begin() + source * 3, 3, indices.begin() + f * 3);
    }
    return mesh.unlockIndexBuffer();
}

}  // namespace mesh
