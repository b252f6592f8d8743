/*
 * Tests the ordering of triangles from farthest to nearest. sortStep makes one round of swaps over
 * a list of face numbers and tells which passes it ran, so a full sort comes from calling it
 * repeatedly. MeshFacePoints picks the faces of a mesh that may move, and FaceSorter rewrites
 * their places in the index buffer as seen from an eye point. The mesh helpers build rows of
 * triangles whose index values tell which original face is drawn at each position.
 */
#include "engine/mesh/face_sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "engine/sys/rand15.h"

namespace mesh {
namespace {

std::vector<std::uint16_t> identity(std::size_t n) {
    std::vector<std::uint16_t> order(n);
    std::iota(order.begin(), order.end(), std::uint16_t{0});
    return order;
}

struct PlanCase {
    const char* name;
    std::size_t faces;
    std::vector<std::uint32_t> gaps;
};

class SortPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(SortPlanTest, RunsTheGapPassesForItsSize) {
    // Nearest first, the worst start: every pass has work to do.
    std::vector<float> distances(GetParam().faces);
    std::iota(distances.begin(), distances.end(), 0.0f);
    auto order = identity(distances.size());
    const SortPlan plan = sortStep(order, distances);
    EXPECT_EQ(plan.gaps, GetParam().gaps);
    EXPECT_TRUE(plan.backwardPass);
    auto sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, identity(distances.size())) << "a step permutes, it never loses a face";
}

// The expected gaps are three quarters and one quarter of 51, rounded down to 38 and 12, and a
// quarter of 21, rounded down to 5. Twenty faces get no gap pass, yet the backward pass still runs
// for them.
INSTANTIATE_TEST_SUITE_P(Sizes, SortPlanTest,
                         ::testing::Values(PlanCase{"fifty_one", 51, {38, 12}}, PlanCase{"twenty_one", 21, {5}},
                                           PlanCase{"twenty", 20, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SortStep, BackwardPassRunsOnlyAfterAForwardSwap) {
    const std::vector<float> distances = {1.0f, 2.0f, 3.0f};
    auto order = identity(3);
    // The forward pass alone would leave 2, 3, 1; the backward pass finishes the job.
    EXPECT_TRUE(sortStep(order, distances).backwardPass);
    EXPECT_EQ(order, (std::vector<std::uint16_t>{2, 1, 0}));
    // The list is already farthest first, so the forward pass swaps nothing and the backward pass
    // is skipped.
    const SortPlan clean = sortStep(order, distances);
    EXPECT_FALSE(clean.backwardPass);
    EXPECT_EQ(order, (std::vector<std::uint16_t>{2, 1, 0}));
}

TEST(SortStep, EqualDistancesNeverSwap) {
    const std::vector<float> distances(60, 4.0f);
    auto order = identity(60);
    std::reverse(order.begin(), order.end());
    const auto before = order;
    EXPECT_FALSE(sortStep(order, distances).backwardPass);
    EXPECT_EQ(order, before);
}

TEST(SortStep, RepeatedStepsEndFullySorted) {
    sys::Rand15 rng(7);
    std::vector<float> distances(300);
    for (float& d : distances) d = static_cast<float>(rng.next());
    auto order = identity(distances.size());
    // One step need not finish the sort, so the loop runs more steps than there are faces.
    for (int step = 0; step < 400; ++step) (void)sortStep(order, distances);
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        EXPECT_GE(distances[order[i]], distances[order[i + 1]]) << "position " << i;
    }
}

// A row of triangles along +x, triangle f centred at x = f; attributes as given.
std::unique_ptr<d3dx::Mesh> row(const std::vector<std::uint32_t>& attributes) {
    std::vector<d3dx::MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    for (std::size_t f = 0; f < attributes.size(); ++f) {
        const float x = static_cast<float>(f);
        // Each triangle gets three vertices of its own, so index / 3 gives back its face number:
        // triangle 4 uses 12, 13 and 14. The corner offsets cancel out, which leaves the centre at
        // (f, 0, 0).
        for (const d3dx::Vector3 p : {d3dx::Vector3{x - 0.5f, 0, 0}, d3dx::Vector3{x, 1, 0}, d3dx::Vector3{x + 0.5f, -1, 0}}) {
            indices.push_back(static_cast<std::uint16_t>(vertices.size()));
            vertices.push_back({p, {}, {}});
        }
    }
    std::unique_ptr<d3dx::Mesh> mesh;
    EXPECT_EQ(d3dx::createMeshFromArrays(vertices, indices, attributes, mesh), S_OK);
    return mesh;
}

// Which original face each index-buffer position now draws (its first index / 3).
std::vector<int> facesInBuffer(const d3dx::Mesh& mesh) {
    std::vector<int> faces;
    for (std::size_t i = 0; i < mesh.indices().size(); i += 3) faces.push_back(mesh.indices()[i] / 3);
    return faces;
}

void sortFully(FaceSorter& sorter, d3dx::Vector3 eye) {
    // One call may only bring the order closer; 20 are enough for the rows of at most seven faces
    // used here. A failed ASSERT leaves just this helper, not the calling test.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(sorter.sortFaces(eye), S_OK);
}

TEST(FaceSorter, SingleMaterialDrawsFarthestFirst) {
    auto mesh = row({0, 0, 0, 0, 0});
    MeshFacePoints points(*mesh, 1);
    ASSERT_EQ(points.buildStatus(), S_OK);
    EXPECT_EQ(points.selectedCount(), 5u);
    FaceSorter sorter(points);
    sortFully(sorter, {-10, 0, 0});
    EXPECT_EQ(facesInBuffer(*mesh), (std::vector<int>{4, 3, 2, 1, 0}));
    sortFully(sorter, {10, 0, 0});
    EXPECT_EQ(facesInBuffer(*mesh), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(FaceSorter, WorldMatrixMovesTheEyeIntoMeshSpace) {
    auto mesh = row({0, 0, 0, 0});
    MeshFacePoints points(*mesh, 1);
    FaceSorter sorter(points);
    // Mirrored in x and moved far along it: a world eye at +x lies at mesh -x beyond the row.
    d3dx::Matrix world = d3dx::matrixScaling(-1, 1, 1) * d3dx::matrixTranslation(100, 0, 0);
    // A mesh point x lies at 100 - x in the world, so the eye at 200 stands at mesh x = -100 and
    // face 3 is farthest. Without the matrix face 0 would be farthest and the order would stay as
    // it is.
    sorter.setSorterMatrix(world);
    sortFully(sorter, {200, 0, 0});
    EXPECT_EQ(facesInBuffer(*mesh), (std::vector<int>{3, 2, 1, 0}));
}

TEST(FaceSorter, MaterialZeroFacesKeepTheirPlaces) {
    auto mesh = row({0, 1, 0, 1, 1, 0});
    MeshFacePoints points(*mesh, 2);
    // With two materials the faces of material 0 are left out, and 1, 3 and 4 trade places among
    // themselves. With a material count of 1, as in the tests above, faces of material 0 are
    // sorted.
    EXPECT_EQ(points.selectedCount(), 3u);
    FaceSorter sorter(points);
    sortFully(sorter, {-10, 0, 0});
    EXPECT_EQ(facesInBuffer(*mesh), (std::vector<int>{0, 4, 2, 3, 1, 5}));
}

TEST(FaceSorter, EachMaterialStaysWithinItsOwnPositions) {
    const std::vector<std::uint32_t> attributes = {2, 1, 2, 0, 1, 2, 1};
    auto mesh = row(attributes);
    MeshFacePoints points(*mesh, 3);
    FaceSorter sorter(points);
    sortFully(sorter, {-10, 0, 0});
    const auto faces = facesInBuffer(*mesh);
    // Positions of material 2 (0, 2, 5) draw faces 5, 2, 0; of material 1 (1, 4, 6) faces 6, 4, 1.
    EXPECT_EQ(faces, (std::vector<int>{5, 6, 2, 3, 4, 0, 1}));
    // The attributes stay with the positions, so a face may only move to a position of its own
    // material; elsewhere it would be drawn with the wrong one.
    for (std::size_t p = 0; p < faces.size(); ++p) {
        EXPECT_EQ(attributes[static_cast<std::size_t>(faces[p])], mesh->attributes()[p]) << "position " << p;
    }
}

TEST(FaceSorter, LockFailuresAreReported) {
    auto mesh = row({0, 0, 0});
    std::span<d3dx::MeshVertex> heldVertices;
    ASSERT_EQ(mesh->lockVertexBuffer(d3dx::meshlock::None, heldVertices), S_OK);
    // The build needs the vertex buffer, so a lock held elsewhere leaves the points empty, with
    // the error kept in buildStatus.
    MeshFacePoints unbuilt(*mesh, 1);
    EXPECT_EQ(unbuilt.buildStatus(), D3DERR_INVALIDCALL);
    EXPECT_EQ(unbuilt.faceCount(), 0u);
    EXPECT_EQ(unbuilt.selectedCount(), 0u);
    ASSERT_EQ(mesh->unlockVertexBuffer(), S_OK);

    MeshFacePoints points(*mesh, 1);
    FaceSorter sorter(points);
    std::span<std::uint16_t> heldIndices;
    ASSERT_EQ(mesh->lockIndexBuffer(d3dx::meshlock::None, heldIndices), S_OK);
    EXPECT_EQ(sorter.sortFaces({0, 0, 0}), D3DERR_INVALIDCALL);
    EXPECT_EQ(mesh->unlockIndexBuffer(), S_OK);
}

TEST(FaceSorter, MoreFacesThanSixteenBitListsHoldStayUnsorted) {
    const std::vector<d3dx::MeshVertex> vertices = {{{0, 0, 0}, {}, {}}, {{0, 1, 0}, {}, {}}, {{1, 0, 0}, {}, {}}};
    std::vector<std::uint16_t> indices;
    for (std::uint32_t f = 0; f < kMaxSortedFaces + 1; ++f) indices.insert(indices.end(), {0, 1, 2});
    std::unique_ptr<d3dx::Mesh> mesh;
    ASSERT_EQ(d3dx::createMeshFromArrays(vertices, indices, {}, mesh), S_OK);
    MeshFacePoints points(*mesh, 1);
    EXPECT_EQ(points.selectedCount(), 0u);
    FaceSorter sorter(points);
    // An unchanged revision shows that the sort reports success without having written the index
    // buffer.
    const auto revision = mesh->indexRevision();
    EXPECT_EQ(sorter.sortFaces({5, 5, 5}), S_OK);
    EXPECT_EQ(mesh->indexRevision(), revision);
}

}  // namespace
}  // namespace mesh
