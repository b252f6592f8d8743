/*
 * Tests loading, building, drawing and saving of meshes in the .qxx and .x formats. The quad and
 * the cube are small enough to work out bounds, buffer sizes and draw calls by hand. Tests get a
 * mesh through loadMesh, from files in a temporary folder, or through buildMesh, and then look at
 * the mesh, at the calls the recording device saw or at the saved bytes. Textures come from a
 * counting source, so a wrong name or a texture not given back shows up.
 */
#include "engine/mesh/mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/mesh/qxx_format.h"
#include "platform/gfx/memory_resources.h"
#include "platform/gfx/recording_device.h"
#include "tests/support/temp_folder.h"

namespace mesh {
namespace {

gfx::PresentParameters params() {
    gfx::PresentParameters p;
    p.backBufferWidth = 16;
    p.backBufferHeight = 16;
    p.backBufferFormat = gfx::Format::X8R8G8B8;
    return p;
}

// Hands out one texture per file that exists in the folder and counts what is held.
class CountingTextures : public TextureSource {
public:
    explicit CountingTextures(gfx::Device& device) : device(device) {}
    gfx::Texture* getCachedTexture(const sys::ContentFolder& folder, const std::string& name) override {
        // Logged before the file is looked for, so names without a file are in the list too.
        requests.push_back(name);
        if (!folder.exists(name)) return nullptr;
        // The entry stays in the map after a release, so a second mesh asking for the same name
        // gets the same pointer. The .qxx save and load test relies on this when it compares
        // textures.
        auto& texture = loaded[name];
        if (!texture) {
            EXPECT_EQ(device.createTexture(1, 1, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture), S_OK);
        }
        ++held[texture.get()];
        return texture.get();
    }
    void releaseCachedTexture(gfx::Texture* texture) override { --held[texture]; }
    [[nodiscard]] int heldCount() const {
        int n = 0;
        for (const auto& [texture, count] : held) n += count;
        return n;
    }
    std::vector<std::string> requests;

private:
    gfx::Device& device;
    std::map<std::string, std::unique_ptr<gfx::Texture>> loaded;
    std::map<gfx::Texture*, int> held;
};

class MeshTest : public ::testing::Test {
protected:
    std::vector<std::uint8_t> readAll(const std::string& name) const {
        std::ifstream in(temp.path() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        temp.write(name, std::string(bytes.begin(), bytes.end()));
    }
    // The indices the device would draw from now.
    std::vector<std::uint16_t> boundIndices() const {
        // Reads the index buffer bound to the device, not the mesh's own indices, so an outdated
        // copy would show. With none bound the result is empty; two bytes make one index.
        const auto* buffer = dynamic_cast<const gfx::MemoryIndexBuffer*>(device.state().indices.object);
        if (buffer == nullptr) return {};
        std::vector<std::uint16_t> out(buffer->bytes().size() / 2);
        std::memcpy(out.data(), buffer->bytes().data(), out.size() * 2);
        return out;
    }
    Status load(const std::string& name, std::unique_ptr<Mesh>& out) {
        return loadMesh(out, device, textures, folder, name);
    }

    // The order of the members matters: folder needs the path of temp, and textures needs the
    // device. Meshes are locals of the tests, so they are destroyed before the device and the
    // texture source they use.
    testsupport::TempFolder temp;
    sys::ContentFolder folder{temp.path()};
    gfx::RecordingDevice device{params()};
    CountingTextures textures{device};
};

// Two triangles in a quad, two materials; material 0 names a texture in the folder.
QxxMesh quad() {
    QxxMesh m;
    // A 4 by 3 rectangle: its diagonal is 5, which puts the bounding radius at 2.5.
    m.vertices = {{{0, 0, 0}, {0, 0, -1}, {0, 0}}, {{0, 3, 0}, {0, 0, -1}, {0, 1}},
                  {{4, 3, 0}, {0, 0, -1}, {1, 1}}, {{4, 0, 0}, {0, 0, -1}, {1, 0}}};
    m.indices = {0, 1, 2, 0, 2, 3};
    // The first triangle uses material 1 and the second material 0, so a reader that ignored the
    // attributes or filled in zeros would be noticed.
    m.attributes = {1, 0};
    m.materials.resize(2);
    m.materials[0].diffuse = {1, 0, 0, 1};
    // Ambient and emissive differ from what loading makes of them, so that the replacement can be
    // seen.
    m.materials[0].ambient = {0, 1, 0, 1};
    m.materials[0].emissive = {0.5f, 0.5f, 0.5f, 1};
    m.materials[0].textureFilename = "skin.tga";
    m.materials[1].diffuse = {0, 0, 1, 0.5f};
    m.materials[1].power = 4;
    return m;
}

std::vector<std::uint8_t> quadBytes() {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(encodeQxx(quad(), bytes), S_OK);
    return bytes;
}

TEST_F(MeshTest, QxxLoadSetsBoundsMaterialsAndAttributes) {
    temp.write("skin.tga", "texture");
    writeBytes("Plane.QXX", quadBytes());
    std::unique_ptr<Mesh> mesh;
    ASSERT_EQ(load("Plane.QXX", mesh), S_OK);
    EXPECT_EQ(mesh->vertexCount(), 4);
    EXPECT_EQ(mesh->faceCount(), 2);
    EXPECT_EQ(mesh->boundsMin(), (d3dx::Vector3{0, 0, 0}));
    EXPECT_EQ(mesh->boundsMax(), (d3dx::Vector3{4, 3, 0}));
    EXPECT_EQ(mesh->boundingCentre(), (d3dx::Vector3{2, 1.5f, 0}));
    EXPECT_FLOAT_EQ(mesh->boundingRadius(), 2.5f);
    ASSERT_EQ(mesh->materialCount(), 2);
    // The file's ambient and emissive colours give way to the diffuse colour and zero.
    EXPECT_EQ(mesh->meshMaterials()[0].ambient, (d3dx::Color{1, 0, 0, 1}));
    EXPECT_EQ(mesh->meshMaterials()[0].emissive, (d3dx::Color{0, 0, 0, 0}));
    EXPECT_EQ(mesh->material(1).ambient, (d3dx::Color{0, 0, 1, 0.5f}));
    EXPECT_NE(mesh->meshTextures()[0], nullptr);
    // The second material's "NULL" is asked for like any name and finds no file.
    EXPECT_EQ(textures.requests, (std::vector<std::string>{"skin.tga", "NULL"}));
    EXPECT_EQ(mesh->meshTextures()[1], nullptr);
    EXPECT_EQ(mesh->meshInterface().attributes()[0], 1u);
    // The request for NULL found nothing and holds nothing, so only the texture of the first
    // material counts.
    EXPECT_EQ(textures.heldCount(), 1);
    mesh.reset();
    EXPECT_EQ(textures.heldCount(), 0);
}

TEST_F(MeshTest, ExtensionChoosesTheReader) {
    // The same .qxx content is stored under three names. The extension is compared whole: .qxx1
    // gets the same error as .x, where these bytes are not valid data.
    writeBytes("a.qxx", quadBytes());
    writeBytes("a.qxx1", quadBytes());
    writeBytes("a.x", quadBytes());
    std::unique_ptr<Mesh> mesh;
    EXPECT_EQ(load("a.qxx", mesh), S_OK);
    mesh.reset();
    EXPECT_EQ(load("a.qxx1", mesh), D3DXERR_INVALIDDATA);
    EXPECT_EQ(load("a.x", mesh), D3DXERR_INVALIDDATA);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(load("missing.qxx", mesh), E_FAIL);
    EXPECT_EQ(load("../a.qxx", mesh), E_FAIL);
}

TEST_F(MeshTest, MalformedQxxIsRefusedAndLeavesOutAlone) {
    auto bytes = quadBytes();
    bytes.resize(bytes.size() - 10);
    writeBytes("cut.qxx", bytes);
    std::unique_ptr<Mesh> previous;
    // The out pointer starts with a mesh in it, since a failed load must neither clear nor replace
    // it.
    ASSERT_EQ(buildMesh(previous, device, textures, quad().vertices, quad().indices, quad().materials, folder), S_OK);
    const Mesh* before = previous.get();
    EXPECT_EQ(load("cut.qxx", previous), E_FAIL);
    EXPECT_EQ(previous.get(), before);
}

// The unit cube scaled by 2 in a child frame and moved by (10, 0, 0) in its parent;
// quads -z and +z use material 1.
const char* const kCube = R"(xof 0303txt 0032
Frame Outer {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
 Frame Inner {
  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }
  Mesh {
   8;
   0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;, 0;0;1;, 0;1;1;, 1;1;1;, 1;0;1;;
   6;
   4;0,1,2,3;, 4;4,5,1,0;, 4;7,6,5,4;, 4;3,2,6,7;, 4;1,5,6,2;, 4;4,0,3,7;;
   MeshMaterialList {
    2; 6; 1,0,1,0,0,0;;
    Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }
    Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "Red.bmp"; } }
   }
  }
 }
}
)";

TEST_F(MeshTest, HandWrittenXCubeGivesBoundsAndSubsets) {
    temp.write("cube.x", kCube);
    temp.write("Red.bmp", "texture");
    std::unique_ptr<Mesh> mesh;
    ASSERT_EQ(load("cube.x", mesh), S_OK);
    // The child's scale is applied before the parent's move: the corner (1, 1, 1) becomes (2, 2,
    // 2) and then (12, 2, 2). In the other order the move of 10 would be doubled to 20.
    EXPECT_EQ(mesh->boundsMin(), (d3dx::Vector3{10, 0, 0}));
    EXPECT_EQ(mesh->boundsMax(), (d3dx::Vector3{12, 2, 2}));
    EXPECT_EQ(mesh->boundingCentre(), (d3dx::Vector3{11, 1, 1}));
    // Half the diagonal of a cube with edge 2: sqrt(12) / 2 = sqrt(3).
    EXPECT_NEAR(mesh->boundingRadius(), std::sqrt(3.0f), 1e-5f);
    ASSERT_EQ(mesh->materialCount(), 2);
    EXPECT_EQ(mesh->meshTextures()[0], nullptr);
    EXPECT_NE(mesh->meshTextures()[1], nullptr);

    // Subset 1 is the first and third quad: two runs of two triangles, in buffer order.
    ASSERT_EQ(device.beginScene(), S_OK);
    device.clearCalls();
    ASSERT_EQ(mesh->drawSubset(1), S_OK);
    // The last two arguments are the first index and the triangle count. A quad is split into two
    // triangles with six indices in all, so the third quad begins at index 12.
    EXPECT_EQ(device.callsStartingWith("drawIndexedPrimitive"),
              (std::vector<std::string>{"drawIndexedPrimitive(4, 0, 8, 0, 2)", "drawIndexedPrimitive(4, 0, 8, 12, 2)"}));
    device.clearCalls();
    // The second quad covers indices 6 to 11. Quads four to six lie next to each other and merge
    // into one run of six triangles from index 18.
    ASSERT_EQ(mesh->drawSubset(0), S_OK);
    EXPECT_EQ(device.callsStartingWith("drawIndexedPrimitive"),
              (std::vector<std::string>{"drawIndexedPrimitive(4, 0, 8, 6, 2)", "drawIndexedPrimitive(4, 0, 8, 18, 6)"}));
    device.clearCalls();
    // A subset without faces is no error and draws nothing.
    EXPECT_EQ(mesh->drawSubset(2), S_OK);
    EXPECT_TRUE(device.callsStartingWith("draw").empty());
}

TEST_F(MeshTest, DrawUploadsOnlyWhatChanged) {
    std::unique_ptr<Mesh> mesh;
    ASSERT_EQ(buildMesh(mesh, device, textures, quad().vertices, quad().indices, quad().materials, folder), S_OK);
    ASSERT_EQ(device.beginScene(), S_OK);
    ASSERT_EQ(mesh->drawSubset(0), S_OK);
    // Four vertices of 32 bytes make 128, and six indices of 2 bytes make 12.
    EXPECT_EQ(device.callsStartingWith("createVertexBuffer"), (std::vector<std::string>{"createVertexBuffer(128)"}));
    EXPECT_EQ(device.callsStartingWith("createIndexBuffer"), (std::vector<std::string>{"createIndexBuffer(12)"}));
    ASSERT_EQ(mesh->drawSubset(0), S_OK);
    EXPECT_EQ(device.callsStartingWith("createVertexBuffer").size(), 1u);

    // Reversing the triangles in the container must reach the device's copy.
    std::span<std::uint16_t> indices;
    ASSERT_EQ(mesh->meshInterface().lockIndexBuffer(d3dx::meshlock::Discard, indices), S_OK);
    std::swap_ranges(indices.begin(), indices.begin() + 3, indices.begin() + 3);
    ASSERT_EQ(mesh->meshInterface().unlockIndexBuffer(), S_OK);
    ASSERT_EQ(mesh->drawSubset(0), S_OK);
    EXPECT_EQ(mesh->copyIndices(), (std::vector<std::uint16_t>{0, 2, 3, 0, 1, 2}));
    EXPECT_EQ(boundIndices(), mesh->copyIndices());
    // Still one creation: the new order went into the existing index buffer.
    EXPECT_EQ(device.callsStartingWith("createIndexBuffer").size(), 1u);
}

TEST_F(MeshTest, BuildNeedsMaterials) {
    std::unique_ptr<Mesh> mesh;
    // At least one material is required. Two indices make no whole triangle, which is reported
    // below with a code of its own.
    EXPECT_EQ(buildMesh(mesh, device, textures, quad().vertices, quad().indices, {}, folder), E_FAIL);
    EXPECT_EQ(mesh, nullptr);
    const std::vector<std::uint16_t> partial = {0, 1};
    EXPECT_EQ(buildMesh(mesh, device, textures, quad().vertices, partial, quad().materials, folder), E_INVALIDARG);
    ASSERT_EQ(buildMesh(mesh, device, textures, quad().vertices, quad().indices, quad().materials, folder), S_OK);
    // Built faces all belong to subset 0 until the caller says otherwise.
    EXPECT_EQ(mesh->meshInterface().subsetRuns(0).size(), 1u);
}

TEST_F(MeshTest, QxxSaveAndLoadGiveTheSameMesh) {
    temp.write("skin.tga", "texture");
    writeBytes("in.qxx", quadBytes());
    std::unique_ptr<Mesh> mesh;
    ASSERT_EQ(load("in.qxx", mesh), S_OK);
    ASSERT_EQ(mesh->saveMesh(folder, "out.qxx"), S_OK);
    const auto saved = readAll("out.qxx");
    // Up to the name lines the file is 16 + 32V + 6F + F + 1 bytes; then the names.
    const auto names = qxxSizeBeforeNames(4, 2);
    ASSERT_GT(saved.size(), names);
    EXPECT_EQ(std::string(saved.begin() + names, saved.begin() + names + 14), "skin.tga\nNULL\n");

    std::unique_ptr<Mesh> again;
    ASSERT_EQ(load("out.qxx", again), S_OK);
    EXPECT_TRUE(std::ranges::equal(again->copyIndices(), mesh->copyIndices()));
    EXPECT_TRUE(std::ranges::equal(again->meshInterface().attributes(), mesh->meshInterface().attributes()));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(again->meshInterface().vertices()[i].position, mesh->meshInterface().vertices()[i].position);
        EXPECT_EQ(again->meshInterface().vertices()[i].normal, mesh->meshInterface().vertices()[i].normal);
        EXPECT_EQ(again->meshInterface().vertices()[i].texCoord, mesh->meshInterface().vertices()[i].texCoord);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(again->material(i).diffuse, mesh->material(i).diffuse);
        EXPECT_EQ(again->material(i).power, mesh->material(i).power);
        EXPECT_EQ(again->meshTextures()[i], mesh->meshTextures()[i]);
    }
}

TEST_F(MeshTest, XSaveAndLoadGiveTheSameMesh) {
    temp.write("cube.x", kCube);
    std::unique_ptr<Mesh> mesh;
    ASSERT_EQ(load("cube.x", mesh), S_OK);
    ASSERT_EQ(mesh->saveMesh(folder, "copy.x"), S_OK);
    std::unique_ptr<Mesh> again;
    ASSERT_EQ(load("copy.x", again), S_OK);
    EXPECT_EQ(again->vertexCount(), mesh->vertexCount());
    // Equal bounds show that the frames are not applied a second time when the copy is loaded: the
    // corner at x = 10 stays at 10.
    EXPECT_EQ(again->boundsMin(), mesh->boundsMin());
    EXPECT_EQ(again->boundsMax(), mesh->boundsMax());
    EXPECT_TRUE(std::ranges::equal(again->copyIndices(), mesh->copyIndices()));
    EXPECT_TRUE(std::ranges::equal(again->meshInterface().attributes(), mesh->meshInterface().attributes()));
    // Red.bmp is not written in this test, so no texture is found for it, yet its name must
    // survive the save.
    EXPECT_EQ(again->meshMaterials()[1].textureFilename, "Red.bmp");
    EXPECT_EQ(again->meshMaterials()[1].diffuse, (d3dx::Color{1, 0, 0, 1}));
}

TEST_F(MeshTest, SaveRefusesAndKeepsTheOldFile) {
    std::unique_ptr<Mesh> mesh;
    ASSERT_EQ(buildMesh(mesh, device, textures, quad().vertices, quad().indices, quad().materials, folder), S_OK);
    temp.write("keep.qxx", "old");
    for (const char* name : {"../escape.qxx", "/tmp/absolute.qxx", ""}) {
        EXPECT_EQ(mesh->saveMesh(folder, name), E_INVALIDARG) << name;
    }

    // A locked buffer fails the save, and what the save locked is unlocked again.
    std::span<std::uint32_t> held;
    ASSERT_EQ(mesh->meshInterface().lockAttributeBuffer(d3dx::meshlock::None, held), S_OK);
    EXPECT_EQ(mesh->saveMesh(folder, "keep.qxx"), D3DERR_INVALIDCALL);
    ASSERT_EQ(mesh->meshInterface().unlockAttributeBuffer(), S_OK);
    std::span<d3dx::MeshVertex> v;
    EXPECT_EQ(mesh->meshInterface().lockVertexBuffer(d3dx::meshlock::ReadOnly, v), S_OK);
    EXPECT_EQ(mesh->meshInterface().unlockVertexBuffer(), S_OK);

    // A folder where the file cannot be made: the write fails and nothing is left behind.
    temp.mkdir("keep.qxx.tmp");
    temp.write("keep.qxx.tmp/blocker", "x");
    EXPECT_EQ(mesh->saveMesh(folder, "keep.qxx"), E_FAIL);
    EXPECT_EQ(readAll("keep.qxx"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

    // With 257 materials both formats refuse the save, and no file appears under the .qxx name.
    std::vector<d3dx::MeshMaterial> many(257);
    mesh->setMeshMaterials(many, folder);
    EXPECT_EQ(mesh->saveMesh(folder, "many.qxx"), E_INVALIDARG);
    EXPECT_EQ(mesh->saveMesh(folder, "many.x"), E_INVALIDARG);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "many.qxx"));
}

}  // namespace
}  // namespace mesh
