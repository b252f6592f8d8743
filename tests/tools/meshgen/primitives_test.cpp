/*
 * Checks the generated mesh shapes as geometry and then as files. A table of cases builds each
 * shape and tests its indices, normals, texture coordinates and winding, and compares the volume
 * its triangles enclose with one worked out by formula. The flat grid encloses nothing, so its
 * extent and vertex counts get a test of their own. The last test writes one cylinder in two file
 * formats and loads both back, expecting the same indices and material.
 */
#include "tools/meshgen/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>

#include "engine/mesh/qxx_format.h"
#include "platform/d3dx/xfile.h"
#include "tests/support/temp_folder.h"
#include "tools/meshgen/mesh_file.h"

namespace meshgen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Signed volume by the divergence theorem: positive only when the surface is closed and
// every triangle's clockwise winding faces outward.
double enclosedVolume(const Primitive& p) {
    // Three indices are read per turn, so the count must be a multiple of three; the test asserts
    // that, and the index range, before calling.
    double volume = 0.0;
    for (std::size_t t = 0; t < p.indices.size(); t += 3) {
        const d3dx::Vector3 a = p.vertices[p.indices[t]].position;
        const d3dx::Vector3 b = p.vertices[p.indices[t + 1]].position;
        const d3dx::Vector3 c = p.vertices[p.indices[t + 2]].position;
        // A triangle and the origin span a tetrahedron of signed volume a.(b x c)/6; for (1,0,0),
        // (0,1,0), (0,0,1) that is 1/6. Triangles facing the origin subtract, so on a closed
        // surface the sum does not depend on where the origin lies.
        volume += d3dx::vec3Dot(a, d3dx::vec3Cross(b, c)) / 6.0;
    }
    return volume;
}

// Area of the regular polygon inscribed in the circle, as segments triangles of r*r*sin(2
// pi/segments)/2. For radius 0.5 and 16 segments it is about 0.765 where the circle has 0.785, a
// gap far wider than the 1e-4 tolerance of the cylinder case.
double polygonArea(float radius, int segments) {
    return 0.5 * segments * radius * radius * std::sin(2.0 * kPi / segments);
}

struct PrimitiveCase {
    const char* name;
    // Called inside the test body, so the shape is built when its case runs and not when the suite
    // is registered.
    std::function<Primitive()> make;
    double volume;  // of the closed surface; 0 for an open one
    // A share of the volume, not an absolute error: the sphere's 0.02 allows about 0.67 on 33.5,
    // room for the volume its flat facets cut off.
    double tolerance;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, IsClosedAndFacesOutward) {
    const Primitive p = GetParam().make();
    ASSERT_FALSE(p.indices.empty());
    ASSERT_EQ(p.indices.size() % 3, 0u);
    // Fatal on purpose: the loops below index the vertices without a check.
    for (const std::uint16_t i : p.indices) ASSERT_LT(i, p.vertices.size());
    if (GetParam().volume > 0.0) {
        EXPECT_NEAR(enclosedVolume(p), GetParam().volume, GetParam().volume * GetParam().tolerance);
    }
    for (const d3dx::MeshVertex& v : p.vertices) {
        EXPECT_NEAR(d3dx::vec3Length(v.normal), 1.0f, 1e-4f);
        EXPECT_GE(v.texCoord.x, 0.0f);
        EXPECT_LE(v.texCoord.x, 1.0f);
        EXPECT_GE(v.texCoord.y, 0.0f);
        EXPECT_LE(v.texCoord.y, 1.0f);
    }
    // The winding agrees with the normals the vertices carry.
    for (std::size_t t = 0; t < p.indices.size(); t += 3) {
        const auto& a = p.vertices[p.indices[t]];
        const auto& b = p.vertices[p.indices[t + 1]];
        const auto& c = p.vertices[p.indices[t + 2]];
        // Left unnormalised, as only the sign of the dot product counts. A triangle without area
        // gives 0 and fails the strict comparison.
        const d3dx::Vector3 n = d3dx::vec3Cross(b.position - a.position, c.position - a.position);
        EXPECT_GT(d3dx::vec3Dot(n, a.normal + b.normal + c.normal), 0.0f) << "triangle " << t / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrimitiveTest,
    ::testing::Values(PrimitiveCase{"box", [] { return makeBox(1, 2, 3); }, 6.0, 1e-5},
                      PrimitiveCase{"cylinder", [] { return makeCylinder(0.5f, 2, 16); }, polygonArea(0.5f, 16) * 2, 1e-4},
                      PrimitiveCase{"cone", [] { return makeCone(1, 3, 20); }, polygonArea(1, 20) * 3 / 3, 1e-4},
                      PrimitiveCase{"sphere", [] { return makeSphere(2, 24, 48); }, 4.0 / 3.0 * kPi * 8, 0.02},
                      // A symmetric aerofoil's section is about 0.685 x thickness x chord squared.
                      PrimitiveCase{"wing", [] { return makeWingSection(2, 5, 0.15f, 40); }, 0.685 * 0.15 * 4 * 5, 0.02},
                      PrimitiveCase{"grid", [] { return makeGrid(4, 2, 3, 5); }, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// 3 by 5 cells need 4 x 6 vertices and two triangles, six indices, per cell. The 1000 x 1000
// request at the end would take 1,002,001 vertices uncapped, so it passes only if the generator
// limits the cell count.
TEST(Primitives, GridSpansItsSizeInCells) {
    const Primitive p = makeGrid(4, 2, 3, 5);
    EXPECT_EQ(p.vertices.size(), 4u * 6u);
    EXPECT_EQ(p.indices.size(), 3u * 5u * 6u);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const auto& v : p.vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minZ = std::min(minZ, v.position.z);
        maxZ = std::max(maxZ, v.position.z);
        EXPECT_EQ(v.normal, (d3dx::Vector3{0, 1, 0}));
    }
    // The grid is centred on the origin: a width of 4 runs from -2 to 2, a depth of 2 from -1 to
    // 1.
    EXPECT_FLOAT_EQ(minX, -2.0f);
    EXPECT_FLOAT_EQ(maxX, 2.0f);
    EXPECT_FLOAT_EQ(minZ, -1.0f);
    EXPECT_FLOAT_EQ(maxZ, 1.0f);
    // The largest grid still fits 16-bit indices.
    EXPECT_LE(makeGrid(1, 1, 1000, 1000).vertices.size(), d3dx::kMaxMeshVertices);
}

// Binary mode keeps the bytes free of newline translation. A file that cannot be opened yields an
// empty vector, which is left to the decoder to refuse.
std::vector<std::uint8_t> readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MeshFile, WritesBothFormatsReadableByTheLoaders) {
    testsupport::TempFolder folder;
    const Primitive p = makeCylinder(1, 1, 8);
    d3dx::MeshMaterial material;
    // Fractions exact in binary, so the colour can be compared with plain equality after loading.
    material.diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    material.textureFilename = "metal.tga";
    std::string error;

    // The file name is all that differs between the two write calls, so its extension picks the
    // format, here in upper case.
    ASSERT_TRUE(writeMeshFile(folder.path() / "part.QXX", p, material, error)) << error;
    mesh::QxxMesh qxx;
    ASSERT_EQ(mesh::decodeQxx(readAll(folder.path() / "part.QXX"), qxx, error), S_OK) << error;
    EXPECT_EQ(qxx.vertices.size(), p.vertices.size());
    EXPECT_EQ(qxx.indices, p.indices);
    EXPECT_EQ(qxx.materials[0].textureFilename, "metal.tga");

    ASSERT_TRUE(writeMeshFile(folder.path() / "part.x", p, material, error)) << error;
    d3dx::XMeshFile x;
    ASSERT_EQ(d3dx::loadMeshFromX(readAll(folder.path() / "part.x"), x, error), S_OK) << error;
    EXPECT_EQ(x.mesh->vertexCount(), p.vertices.size());
    EXPECT_TRUE(std::ranges::equal(x.mesh->indices(), p.indices));
    EXPECT_EQ(x.materials[0].diffuse, material.diffuse);
    EXPECT_EQ(x.materials[0].textureFilename, "metal.tga");
}

}  // namespace
}  // namespace meshgen
