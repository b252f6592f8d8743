/*
 * Exercises the mesh container and the free functions that work on it: creation limits, buffer
 * locking, runs of faces per attribute, area-weighted normals and ray hits. Most tests start from
 * twoQuads, whose positions and attributes are simple enough to work out the expected faces and
 * distances by hand. Edits go through a lock, a span and an unlock, and a buffer has to be
 * unlocked before it can be locked again. Later reads of the mesh must show what was written
 * through the span.
 */
#include "platform/d3dx/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace d3dx {
namespace {

MeshVertex at(float x, float y, float z) { return MeshVertex{{x, y, z}, {}, {}}; }

// Two unit quads facing -z: one at z = 0, one at z = 5; four faces, attributes 1, 0, 1, 1.
std::unique_ptr<Mesh> twoQuads() {
    const std::vector<MeshVertex> vertices = {at(0, 0, 0), at(0, 1, 0), at(1, 1, 0), at(1, 0, 0),
                                              at(0, 0, 5), at(0, 1, 5), at(1, 1, 5), at(1, 0, 5)};
    const std::vector<std::uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    const std::vector<std::uint32_t> attributes = {1, 0, 1, 1};
    std::unique_ptr<Mesh> mesh;
    // EXPECT_EQ is needed because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(createMeshFromArrays(vertices, indices, attributes, mesh), S_OK);
    return mesh;
}

struct CreateCase {
    const char* name;
    std::uint32_t faces;
    std::uint32_t vertices;
    Status expected;
};

class MeshCreateTest : public ::testing::TestWithParam<CreateCase> {};

TEST_P(MeshCreateTest, ChecksCounts) {
    std::unique_ptr<Mesh> mesh;
    EXPECT_EQ(Mesh::create(GetParam().faces, GetParam().vertices, mesh), GetParam().expected);
    // The output pointer must be filled exactly when the call succeeds, so callers can rely on
    // either signal.
    EXPECT_EQ(mesh != nullptr, GetParam().expected == S_OK);
    if (mesh) {
        EXPECT_EQ(mesh->indices().size(), GetParam().faces * 3u);
        EXPECT_EQ(mesh->vertices().size(), GetParam().vertices);
    }
}

// Indices are 16 bits wide and reach at most 65535, so 65536 vertices are the most that can be
// addressed and 65537 are refused.
INSTANTIATE_TEST_SUITE_P(Counts, MeshCreateTest,
                         ::testing::Values(CreateCase{"one_triangle", 1, 3, S_OK},
                                           CreateCase{"largest_vertex_count", 2, 65536, S_OK},
                                           CreateCase{"too_many_vertices", 2, 65537, E_INVALIDARG},
                                           CreateCase{"no_faces", 0, 3, E_INVALIDARG},
                                           CreateCase{"no_vertices", 1, 0, E_INVALIDARG}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshLock, LocksOnceAndCountsOnlyWritingUnlocks) {
    auto mesh = twoQuads();
    const auto start = mesh->vertexRevision();
    std::span<MeshVertex> v;
    ASSERT_EQ(mesh->lockVertexBuffer(meshlock::ReadOnly, v), S_OK);
    std::span<MeshVertex> again;
    // Even a read-only lock is exclusive: the second request fails, and the first lock still needs
    // its own unlock.
    EXPECT_EQ(mesh->lockVertexBuffer(meshlock::None, again), D3DERR_INVALIDCALL);
    EXPECT_EQ(mesh->unlockVertexBuffer(), S_OK);
    // The revision tells users of the vertices that the data may have changed, so unlocking after
    // a read-only lock must not raise it.
    EXPECT_EQ(mesh->vertexRevision(), start);
    EXPECT_EQ(mesh->unlockVertexBuffer(), D3DERR_INVALIDCALL);

    ASSERT_EQ(mesh->lockVertexBuffer(meshlock::Discard, v), S_OK);
    v[0].position.x = 7.0f;
    EXPECT_EQ(mesh->unlockVertexBuffer(), S_OK);
    EXPECT_EQ(mesh->vertexRevision(), start + 1);
    EXPECT_EQ(mesh->vertices()[0].position.x, 7.0f);
}

TEST(MeshSubsets, RunsFollowBufferOrderAndFollowAttributeWrites) {
    auto mesh = twoQuads();
    const auto one = mesh->subsetRuns(1);
    // Attributes 1, 0, 1, 1 give attribute 1 two runs, face 0 alone and faces 2 to 3, because the
    // 0 between them splits it.
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].firstFace, 0u);
    EXPECT_EQ(one[0].faceCount, 1u);
    EXPECT_EQ(one[1].firstFace, 2u);
    EXPECT_EQ(one[1].faceCount, 2u);
    ASSERT_EQ(mesh->subsetRuns(0).size(), 1u);
    EXPECT_EQ(mesh->subsetRuns(0)[0].firstFace, 1u);
    EXPECT_TRUE(mesh->subsetRuns(2).empty());

    std::span<std::uint32_t> a;
    ASSERT_EQ(mesh->lockAttributeBuffer(meshlock::None, a), S_OK);
    a[1] = 1;
    ASSERT_EQ(mesh->unlockAttributeBuffer(), S_OK);
    // Writing a[1] = 1 makes all four faces share an attribute, so the runs must be worked out
    // again: one run of 4, and none left for attribute 0.
    ASSERT_EQ(mesh->subsetRuns(1).size(), 1u);
    EXPECT_EQ(mesh->subsetRuns(1)[0].faceCount, 4u);
    EXPECT_TRUE(mesh->subsetRuns(0).empty());
}

struct ArraysCase {
    const char* name;
    std::vector<std::uint16_t> indices;
    std::vector<std::uint32_t> attributes;
};

class MeshFromArraysTest : public ::testing::TestWithParam<ArraysCase> {};

TEST_P(MeshFromArraysTest, RefusesInconsistentArrays) {
    const std::vector<MeshVertex> vertices = {at(0, 0, 0), at(0, 1, 0), at(1, 1, 0)};
    std::unique_ptr<Mesh> mesh;
    EXPECT_EQ(createMeshFromArrays(vertices, GetParam().indices, GetParam().attributes, mesh), E_INVALIDARG);
    EXPECT_EQ(mesh, nullptr);
}

// Only three vertices exist, so index 3 is one too far. Four indices do not make whole triangles,
// and two attributes do not fit one face. The empty attribute lists are not the fault in the other
// rows, since an empty list is accepted elsewhere.
INSTANTIATE_TEST_SUITE_P(Bad, MeshFromArraysTest,
                         ::testing::Values(ArraysCase{"index_past_vertices", {0, 1, 3}, {}},
                                           ArraysCase{"partial_triangle", {0, 1, 2, 0}, {}},
                                           ArraysCase{"attribute_count", {0, 1, 2}, {0, 0}},
                                           ArraysCase{"no_triangles", {}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshNormals, WeightFacesByArea) {
    // Vertex 0 is shared by a triangle of area 2 facing -z and one of area 0.5 facing -x.
    const std::vector<MeshVertex> vertices = {at(0, 0, 0), at(0, 2, 0), at(2, 0, 0), at(0, 0, 1), at(0, 1, 0)};
    const std::vector<std::uint16_t> indices = {0, 1, 2, 0, 3, 4};
    std::unique_ptr<Mesh> mesh;
    ASSERT_EQ(createMeshFromArrays(vertices, indices, {}, mesh), S_OK);
    ASSERT_EQ(computeNormals(*mesh), S_OK);
    const Vector3 n0 = mesh->vertices()[0].normal;
    // The area-weighted sum at vertex 0 is (-0.5, 0, -2), of length about 2.06. Equal weights per
    // face would give x and z the same size instead.
    const float len = std::sqrt(2.0f * 2.0f + 0.5f * 0.5f);
    EXPECT_NEAR(n0.x, -0.5f / len, 1e-5f);
    EXPECT_NEAR(n0.y, 0.0f, 1e-5f);
    EXPECT_NEAR(n0.z, -2.0f / len, 1e-5f);
    // Vertices 1 and 3 each belong to one triangle, so they take that face's normal whatever its
    // area.
    EXPECT_NEAR(mesh->vertices()[1].normal.z, -1.0f, 1e-6f);
    EXPECT_NEAR(mesh->vertices()[3].normal.x, -1.0f, 1e-6f);
}

TEST(MeshNormals, RefusedWhileLocked) {
    auto mesh = twoQuads();
    std::span<std::uint16_t> i;
    // A read-only lock on the indices alone is enough to make computeNormals refuse.
    ASSERT_EQ(mesh->lockIndexBuffer(meshlock::ReadOnly, i), S_OK);
    EXPECT_EQ(computeNormals(*mesh), D3DERR_INVALIDCALL);
    EXPECT_EQ(mesh->unlockIndexBuffer(), S_OK);
    // The failed call left nothing locked behind it.
    std::span<MeshVertex> v;
    EXPECT_EQ(mesh->lockVertexBuffer(meshlock::None, v), S_OK);
}

TEST(MeshIntersect, FindsNearestFaceFromEitherSide) {
    auto mesh = twoQuads();
    auto front = intersectMesh(*mesh, {0.25f, 0.75f, -2.0f}, {0.0f, 0.0f, 2.0f});
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->faceIndex, 0u);
    // Distance is counted in multiples of the direction vector, which is not normalised: from z =
    // -2, one step of length 2 reaches z = 0. The ray also meets the quad at z = 5, at 3.5, and
    // the nearer hit wins.
    EXPECT_FLOAT_EQ(front->distance, 1.0f);
    // Face 0 is (0,0)-(0,1)-(1,1): the point (0.25, 0.75) is 0.5 p1 + 0.25 p2 + 0.25 p0.
    EXPECT_NEAR(front->u, 0.5f, 1e-6f);
    EXPECT_NEAR(front->v, 0.25f, 1e-6f);

    // This ray strikes the z = 5 quad from behind, so faces are not culled by their winding. At x
    // = 0.75, y = 0.25 it falls in the quad's second triangle, face 3.
    auto back = intersectMesh(*mesh, {0.75f, 0.25f, 9.0f}, {0.0f, 0.0f, -1.0f});
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->faceIndex, 3u);
    EXPECT_FLOAT_EQ(back->distance, 4.0f);

    // Both quads lie behind this origin, and hits at negative distances do not count. The next ray
    // passes beside the quads at x = 2.
    EXPECT_FALSE(intersectMesh(*mesh, {0.5f, 0.5f, 6.0f}, {0.0f, 0.0f, 1.0f}).has_value());
    EXPECT_FALSE(intersectMesh(*mesh, {2.0f, 0.5f, -1.0f}, {0.0f, 0.0f, 1.0f}).has_value());
}

}  // namespace
}  // namespace d3dx
