/*
 * Checks reading and writing of text .x files by feeding strings to loadMeshFromX and comparing
 * the merged mesh and its materials with values worked out by hand. The good inputs cover nested
 * frame transforms, vertices split by normals, and several meshes joined into one. The writer is
 * tested by saving a loaded mesh, loading it again and comparing the two. Malformed texts must be
 * refused with D3DXERR_INVALIDDATA, a message and no mesh, and texts with huge counts must be
 * refused under an address-space cap.
 */
#include "platform/d3dx/xfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/address_space_cap.h"

namespace d3dx {
namespace {

// The span only borrows the string's storage, so the string has to outlive any use of it.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A unit cube (0..1) as six quads; the -z and +z faces use material 1, the rest material 0.
// The child frame scales by 2 and the parent moves by (10, 0, 0), so the cube must end up
// at 10..12 in x and 0..2 in y and z (scale first, then the parent's translation).
const std::string kCube = R"(xof 0303txt 0032
// a comment, and a template that must be skipped
template Vector {
 <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
 FLOAT x; FLOAT y; FLOAT z;
}
Material Red {
 1.0;0.0;0.0;1.0;;
 8.0;
 0.5;0.5;0.5;;
 0.0;0.0;0.0;;
 TextureFilename { "Textures\\Red.BMP"; }
}
Frame Outer {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
 Frame Inner {
  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }
  Mesh Cube {
   8;
   0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;, 0;0;1;, 0;1;1;, 1;1;1;, 1;0;1;;
   6;
   4;0,1,2,3;, 4;7,6,5,4;, 4;4,5,1,0;, 4;3,2,6,7;, 4;1,5,6,2;, 4;4,0,3,7;;
   MeshMaterialList {
    2; 6; 1,1,0,0,0,0;;
    Material { 0.0;0.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
    { Red }
   }
  }
 }
}
)";

// The box starts inside out, with lo above hi, so the first vertex sets both corners. A mesh
// without vertices would leave it inverted.
struct Bounds {
    Vector3 lo{1e9f, 1e9f, 1e9f};
    Vector3 hi{-1e9f, -1e9f, -1e9f};
};

Bounds boundsOf(const Mesh& mesh) {
    Bounds b;
    for (const MeshVertex& v : mesh.vertices()) {
        b.lo = vec3Minimize(b.lo, v.position);
        b.hi = vec3Maximize(b.hi, v.position);
    }
    return b;
}

// A failed load is recorded together with the parser's message, but the file is still returned,
// since an ASSERT macro cannot be used in a function that returns a value. Its mesh may then be
// null.
XMeshFile load(const std::string& text) {
    XMeshFile file;
    std::string error;
    EXPECT_EQ(loadMeshFromX(bytesOf(text), file, error), S_OK) << error;
    return file;
}

TEST(XFileReader, MergesFrameTransformsAndMaterials) {
    const XMeshFile file = load(kCube);
    ASSERT_NE(file.mesh, nullptr);
    // The cube gives no normals, so no corner needs splitting and the 8 vertices stay. Six quads
    // cut into two triangles each make 12 faces.
    EXPECT_EQ(file.mesh->vertexCount(), 8u);
    EXPECT_EQ(file.mesh->faceCount(), 12u);
    const Bounds b = boundsOf(*file.mesh);
    // The order of the transforms shows in x: scaling and then moving gives 0..2 and then 10..12,
    // whereas moving first would give 20..22.
    EXPECT_EQ(b.lo, (Vector3{10, 0, 0}));
    EXPECT_EQ(b.hi, (Vector3{12, 2, 2}));

    ASSERT_EQ(file.materials.size(), 2u);
    // Materials keep the order of the mesh's list, not of the file: the inline blue one is 0, and
    // the reference to Red, defined earlier at the top level, is 1.
    EXPECT_EQ(file.materials[0].diffuse, (Color{0, 0, 1, 1}));
    EXPECT_FALSE(file.materials[0].textureFilename.has_value());
    EXPECT_EQ(file.materials[1].diffuse, (Color{1, 0, 0, 1}));
    EXPECT_EQ(file.materials[1].power, 8.0f);
    // kCube is a raw string, so its file text really holds two backslashes, and the expected
    // literal also stands for two. The reader therefore keeps the name as written and does not
    // process escapes.
    EXPECT_EQ(file.materials[1].textureFilename, "Textures\\\\Red.BMP");

    // Each quad became two triangles of its own material, in face order.
    const std::vector<std::uint32_t> expected = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto attributes = file.mesh->attributes();
    EXPECT_EQ(std::vector<std::uint32_t>(attributes.begin(), attributes.end()), expected);
    ASSERT_EQ(file.mesh->subsetRuns(1).size(), 1u);
    EXPECT_EQ(file.mesh->subsetRuns(1)[0].faceCount, 4u);
}

TEST(XFileReader, ComputesNormalsAndZeroTexCoordsWhenAbsent) {
    const XMeshFile file = load(kCube);
    for (const MeshVertex& v : file.mesh->vertices()) {
        // Every corner's normal points out of the cube, on the side of each of its faces.
        const Vector3 out = v.position - Vector3{11, 1, 1};
        EXPECT_NEAR(vec3Length(v.normal), 1.0f, 1e-5f);
        EXPECT_GT(v.normal.x * out.x, 0.0f);
        EXPECT_GT(v.normal.y * out.y, 0.0f);
        EXPECT_GT(v.normal.z * out.z, 0.0f);
        EXPECT_EQ(v.texCoord, (Vector2{0, 0}));
    }
    // The fan of the -z quad puts corner 0 in both its triangles (area 4 after scaling);
    // the -x and -y quads give it one triangle each (area 2).
    const Vector3 n0 = file.mesh->vertices()[0].normal;
    // Adding the areas gives (-2, -2, -4), whose length is sqrt(24). Divided through, that is (-1,
    // -1, -2) / sqrt(6).
    const float s6 = std::sqrt(6.0f);
    EXPECT_NEAR(n0.x, -1.0f / s6, 1e-5f);
    EXPECT_NEAR(n0.y, -1.0f / s6, 1e-5f);
    EXPECT_NEAR(n0.z, -2.0f / s6, 1e-5f);
}

// The quad z = 0 facing -z and the quad x = 0 facing -x share the edge (0,0,0)-(0,1,0);
// with one normal per face the shared corners split into two vertices each.
const std::string kSplit = R"(xof 0302txt 0064
Mesh {
 6;
 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;, 0;0;1;, 0;1;1;;
 2;
 4;0,1,2,3;, 4;4,5,1,0;;
 MeshNormals { 2; 0;0;-1;, -1;0;0;; 2; 4;0,0,0,0;, 4;1,1,1,1;; }
 MeshTextureCoords { 6; 0;0;, 0;1;, 1;1;, 1;0;, 0.5;0.5;, 0.25;0.75;; }
}
)";

TEST(XFileReader, SplitsVerticesUsedWithSeveralNormals) {
    const XMeshFile file = load(kSplit);
    ASSERT_NE(file.mesh, nullptr);
    const auto v = file.mesh->vertices();
    // The second quad lists corners 4, 5, 1, 0. Vertices 4 and 5 are new and stay in place, while
    // 1 and 0 already carry the first quad's normal, so they are copied to 6 and 7 in that order.
    // That makes 6 + 2 = 8 vertices.
    ASSERT_EQ(v.size(), 8u);
    // The first use keeps the vertex in place; the second normal is a copy at the end.
    EXPECT_EQ(v[0].normal, (Vector3{0, 0, -1}));
    EXPECT_EQ(v[1].normal, (Vector3{0, 0, -1}));
    EXPECT_EQ(v[4].normal, (Vector3{-1, 0, 0}));
    EXPECT_EQ(v[6].position, v[1].position);
    EXPECT_EQ(v[6].texCoord, v[1].texCoord);
    EXPECT_EQ(v[6].normal, (Vector3{-1, 0, 0}));
    EXPECT_EQ(v[7].position, v[0].position);
    EXPECT_EQ(v[5].texCoord, (Vector2{0.25f, 0.75f}));
    // Every triangle's corners carry the normal of their face.
    const auto indices = file.mesh->indices();
    // The first quad fills indices 0 to 5 and the second fills 6 to 11, which is why t < 6 picks
    // the expected normal.
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const Vector3 faceNormal = t < 6 ? Vector3{0, 0, -1} : Vector3{-1, 0, 0};
        for (int c = 0; c < 3; ++c) EXPECT_EQ(v[indices[t + c]].normal, faceNormal) << "corner " << t + c;
    }
    // With no MeshMaterialList in the file, the mesh still gets one material, opaque white.
    ASSERT_EQ(file.materials.size(), 1u);
    EXPECT_EQ(file.materials[0].diffuse, (Color{1, 1, 1, 1}));
}

// Two meshes in sibling frames: the first has no material list, the second two materials.
const std::string kTwoMeshes = R"(xof 0303txt 0032
Frame A {
 Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }
}
Frame B {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1;; }
 Mesh {
  4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;;
  2; 3;0,1,2;, 3;0,2,3;;
  MeshMaterialList { 2; 2; 1,0;;
   Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; }
   Material { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; }
  }
 }
}
)";

TEST(XFileReader, MergedMeshesKeepTheirOwnVerticesAndMaterials) {
    const XMeshFile file = load(kTwoMeshes);
    ASSERT_NE(file.mesh, nullptr);
    // The meshes add up to 3 + 4 = 7 vertices. The second mesh's indices are shifted by 3, so its
    // faces 0,1,2 and 0,2,3 become 3,4,5 and 3,5,6.
    EXPECT_EQ(file.mesh->vertexCount(), 7u);
    const auto indices = file.mesh->indices();
    EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.end()),
              (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    EXPECT_EQ(file.mesh->vertices()[3].position, (Vector3{0, 0, 5}));
    const auto attributes = file.mesh->attributes();
    // The first mesh takes the default material 0. The second mesh's own indices 1 and 0 move up
    // by one past it and become 2 and 1.
    EXPECT_EQ(std::vector<std::uint32_t>(attributes.begin(), attributes.end()), (std::vector<std::uint32_t>{0, 2, 1}));
    ASSERT_EQ(file.materials.size(), 3u);
    EXPECT_EQ(file.materials[0].diffuse, (Color{1, 1, 1, 1}));
    EXPECT_EQ(file.materials[1].diffuse, (Color{0, 1, 0, 1}));
    EXPECT_EQ(file.materials[2].diffuse, (Color{0, 0, 1, 1}));
}

TEST(XFileWriter, RoundTripKeepsVerticesIndicesAndMaterials) {
    const XMeshFile original = load(kSplit);
    std::vector<MeshMaterial> materials = {original.materials[0], original.materials[0]};
    materials[1].textureFilename = "skin.tga";
    // 0.1f has no exact binary form, so the exact comparison below holds only if the writer prints
    // enough digits to recover the same float.
    materials[1].power = 0.1f;
    std::span<std::uint32_t> a;
    // The file object is const, but its mesh is reached through a pointer and can still be edited.
    ASSERT_EQ(original.mesh->lockAttributeBuffer(meshlock::None, a), S_OK);
    // Only the last face uses the second material, so the attributes become 0, 0, 0, 1 and a
    // writer that stored one material for the whole mesh would be caught.
    a[3] = 1;
    ASSERT_EQ(original.mesh->unlockAttributeBuffer(), S_OK);

    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(saveMeshToX(*original.mesh, materials, bytes), S_OK);
    XMeshFile again;
    std::string error;
    ASSERT_EQ(loadMeshFromX(bytes, again, error), S_OK) << error;

    // The counts must match before the loop indexes both meshes. The saved mesh already has its
    // split vertices, so loading it must neither split nor join them again.
    ASSERT_EQ(again.mesh->vertexCount(), original.mesh->vertexCount());
    for (std::uint32_t i = 0; i < again.mesh->vertexCount(); ++i) {
        const MeshVertex& x = original.mesh->vertices()[i];
        const MeshVertex& y = again.mesh->vertices()[i];
        EXPECT_EQ(x.position, y.position);
        EXPECT_EQ(x.normal, y.normal);
        EXPECT_EQ(x.texCoord, y.texCoord);
    }
    EXPECT_TRUE(std::ranges::equal(again.mesh->indices(), original.mesh->indices()));
    EXPECT_TRUE(std::ranges::equal(again.mesh->attributes(), original.mesh->attributes()));
    ASSERT_EQ(again.materials.size(), 2u);
    EXPECT_EQ(again.materials[1].textureFilename, "skin.tga");
    EXPECT_EQ(again.materials[1].power, 0.1f);
    EXPECT_EQ(again.materials[1].diffuse, materials[1].diffuse);
    EXPECT_FALSE(again.materials[0].textureFilename.has_value());
}

TEST(XFileWriter, RefusesWhatItCannotWrite) {
    const XMeshFile file = load(kSplit);
    std::vector<std::uint8_t> bytes;
    // The faces use attribute 0, which needs at least one material, so an empty list cannot be
    // written.
    EXPECT_EQ(saveMeshToX(*file.mesh, {}, bytes), E_INVALIDARG);
    std::vector<MeshMaterial> quoted = file.materials;
    // Strings in the file end at the next quotation mark, and the reader keeps backslashes as they
    // are, so a name containing a quotation mark could not be read back.
    quoted[0].textureFilename = "a\"b.bmp";
    EXPECT_EQ(saveMeshToX(*file.mesh, quoted, bytes), E_INVALIDARG);
    EXPECT_TRUE(bytes.empty());
}

// Builds meshes that are small enough one by one but too many together: 2 * 40000 = 80000 vertices
// exceeds the 65536 that 16-bit indices can address, although 40000 fits. Each mesh has a single
// face with valid indices, so the merged total is what goes over the limit.
std::string manyVertices(int meshes, int perMesh) {
    std::string text = "xof 0303txt 0032\n";
    for (int m = 0; m < meshes; ++m) {
        text += "Mesh {\n" + std::to_string(perMesh) + ";\n";
        for (int i = 0; i < perMesh; ++i) text += "0;0;" + std::to_string(i) + ";,\n";
        text += "1; 3;0,1,2;;\n}\n";
    }
    return text;
}

struct MalformedCase {
    const char* name;
    std::string text;
};

class XFileMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(XFileMalformedTest, IsRefusedWithAReason) {
    XMeshFile file;
    std::string error;
    EXPECT_EQ(loadMeshFromX(bytesOf(GetParam().text), file, error), D3DXERR_INVALIDDATA);
    // A refused file must not hand out a partly built mesh, even when the error comes after valid
    // data.
    EXPECT_EQ(file.mesh, nullptr);
    EXPECT_FALSE(error.empty());
}

const std::string kHead = "xof 0303txt 0032\n";
// This is a complete body of three vertices and one face, without braces, so a case can append one
// faulty block and have the mesh itself be valid.
const std::string kTriangle = "3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;\n";

// The rows with kTriangle break one rule of an attached block each: a normal index of 1 when only
// normal 0 exists, normals for two faces when the mesh has one, two texture coordinates for three
// vertices, or two materials announced and one given. The count 4000000000 fits in 32 unsigned
// bits, so it has to be refused because the text cannot hold that many vertices.
INSTANTIATE_TEST_SUITE_P(
    Files, XFileMalformedTest,
    ::testing::Values(
        MalformedCase{"empty", ""}, MalformedCase{"not_x", "PK\x03\x04 something else entirely"},
        MalformedCase{"binary", "xof 0303bin 0032\x01\x02"},
        MalformedCase{"truncated_cube", kCube.substr(0, kCube.size() / 2)},
        MalformedCase{"no_mesh", kHead + "Frame A { }\n"},
        MalformedCase{"index_past_vertices", kHead + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,3;; }"},
        MalformedCase{"vertex_count_past_file", kHead + "Mesh { 4000000000; 0;0;0;; 1; 3;0,0,0;; }"},
        MalformedCase{"two_corner_face", kHead + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 2;0,1;; }"},
        MalformedCase{"bad_number", kHead + "Mesh { 3; 0;zero;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }"},
        MalformedCase{"negative_count", kHead + "Mesh { -3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }"},
        MalformedCase{"normal_index", kHead + "Mesh {" + kTriangle + "MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }"},
        MalformedCase{"normal_faces", kHead + "Mesh {" + kTriangle + "MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }"},
        MalformedCase{"tex_coord_count", kHead + "Mesh {" + kTriangle + "MeshTextureCoords { 2; 0;0;, 1;1;; } }"},
        MalformedCase{"material_index", kHead + "Mesh {" + kTriangle +
                                            "MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        MalformedCase{"missing_material", kHead + "Mesh {" + kTriangle + "MeshMaterialList { 2; 1; 1;; { Nowhere } } }"},
        MalformedCase{"too_few_materials",
                      kHead + "Mesh {" + kTriangle + "MeshMaterialList { 2; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        MalformedCase{"unterminated_string", kHead + "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"a.bmp; } }"},
        MalformedCase{"frames_too_deep", kHead + std::string(200, ' ').replace(0, 0, [] {
                                             // Replacing zero characters at offset 0 is an
                                             // insertion, so the text after the header is 100
                                             // nested frame openings followed by the 200 spaces.
                                             std::string s;
                                             for (int i = 0; i < 100; ++i) s += "Frame { ";
                                             return s;
                                         }())},
        MalformedCase{"too_many_vertices", manyVertices(2, 40000)}),
    [](const auto& info) { return std::string(info.param.name); });

// Short texts claiming the largest counts are refused from the counts alone, far inside
// the fixture's address-space cap.
TEST(XFileReader, HugeCountsAreRefusedWithoutALargeAllocation) {
    // 4294967295 is the largest 32-bit unsigned value. It is placed in turn as the count of
    // vertices, normals, texture coordinates, material-list faces and mesh faces. For vertices
    // alone, three floats each would take about 48 GiB, so reserving room before comparing the
    // count with the text or the mesh would run into the cap.
    for (const std::string& text :
         {kHead + "Mesh { 4294967295; 0;0;0;; 1; 3;0,0,0;; }",
          kHead + "Mesh {" + kTriangle + "MeshNormals { 4294967295; 0;0;1;; 1; 3;0,0,0;; } }",
          kHead + "Mesh {" + kTriangle + "MeshTextureCoords { 4294967295; 0;0;; } }",
          kHead + "Mesh {" + kTriangle + "MeshMaterialList { 1; 4294967295; 0;; } }",
          kHead + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 4294967295; 3;0,1,2;; }"}) {
        // The lambda reports its outcome as a bool, and the text is streamed on failure to show
        // which of the five counts went wrong.
        EXPECT_TRUE(testsupport::withinAddressSpace(testsupport::kDecoderAddressSpaceCap, [&text] {
            XMeshFile file;
            std::string error;
            return loadMeshFromX(bytesOf(text), file, error) == D3DXERR_INVALIDDATA && file.mesh == nullptr;
        })) << text;
    }
}

}  // namespace
}  // namespace d3dx
