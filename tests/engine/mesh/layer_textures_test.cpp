/*
 * Tests the step between a mesh's texture names and the shared texture cache of the render-state
 * layer. LayerTextures turns a folder and a name into one path below the content folder and asks
 * the cache for it, so equal paths share a texture and paths outside are turned away. A counting
 * loader stands in for real image loading and shows which names the cache had to load. The texture
 * files matter only by being present, since this loader does not read them.
 */
#include "engine/mesh/layer_textures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/mesh/qxx_format.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/temp_folder.h"

namespace mesh {
namespace {

// Loads every name as a small texture and counts the loads per name.
struct CountingLoader {
    struct Holder final : render::TextureHolder {
        std::unique_ptr<gfx::Texture> texture;
        gfx::Texture* deviceTexture() const override { return texture.get(); }
    };
    gfx::Device* device = nullptr;
    std::map<std::string, int> loads;

    render::TextureLoader loader() {
        // The lambda captures this, so the CountingLoader has to stay at its address as long as
        // the layer may load.
        return [this](const sys::ContentFolder& folder, const std::string& name, gfx::Format format,
                      std::unique_ptr<render::TextureHolder>& out) {
            // Counted before the file is looked for, so an empty map means that the loader was not
            // called at all.
            ++loads[name];
            if (!folder.exists(name)) return STATUS_FILE_NOT_FOUND;
            auto holder = std::make_unique<Holder>();
            const Status s = device->createTexture(2, 2, 1, 0, format, gfx::Pool::Managed, holder->texture);
            if (!failed(s)) out = std::move(holder);
            return s;
        };
    }
};

class LayerTexturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The renderer needs its device before the loader and the layer are set up. A fatal
        // failure in the helper would by itself end only the helper; the wrapper stops SetUp as
        // well.
        ASSERT_NO_FATAL_FAILURE(testsupport::startRecordingRenderer(renderer));
        device = &testsupport::recordingDevice(renderer);
        loader.device = device;
        layer = std::make_unique<render::RenderStateLayer>(renderer, loader.loader());
        textures = std::make_unique<LayerTextures>(*layer, sys::ContentFolder(temp.path()));
    }
    void TearDown() override {
        // LayerTextures was built on the layer, so it has to go first.
        textures.reset();
        layer.reset();
    }

    testsupport::TempFolder temp;
    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    gfx::RecordingDevice* device = nullptr;
    CountingLoader loader;
    std::unique_ptr<render::RenderStateLayer> layer;
    std::unique_ptr<LayerTextures> textures;
};

QxxMesh threeMaterials() {
    QxxMesh m;
    m.vertices = {{{0, 0, 0}, {}, {}}, {{0, 1, 0}, {}, {}}, {{1, 1, 0}, {}, {}}, {{1, 0, 0}, {}, {}}};
    m.indices = {0, 1, 2, 0, 2, 3, 0, 1, 3};
    m.attributes = {0, 1, 2};
    m.materials.resize(3);
    // The first two names differ only in case and the third has a backslash. Each face has its own
    // material, so three subsets are drawn.
    m.materials[0].textureFilename = "Skin.tga";
    m.materials[1].textureFilename = "SKIN.TGA";
    m.materials[2].textureFilename = "parts\\Wheel.tga";
    return m;
}

TEST_F(LayerTexturesTest, NamesDifferingInCaseShareOneCachedTexture) {
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(encodeQxx(threeMaterials(), bytes), S_OK);
    temp.write("models/Camel/body.qxx", std::string(bytes.begin(), bytes.end()));
    temp.write("models/Camel/Skin.tga", "texture");
    temp.write("models/Camel/parts/Wheel.tga", "texture");
    const sys::ContentFolder folder(temp.path() / "models/Camel");
    std::unique_ptr<Mesh> mesh;
    ASSERT_EQ(loadMesh(mesh, *device, *textures, folder, "body.qxx"), S_OK);

    ASSERT_EQ(mesh->materialCount(), 3);
    ASSERT_NE(mesh->texture(0), nullptr);
    EXPECT_EQ(mesh->texture(0), mesh->texture(1));
    EXPECT_NE(mesh->texture(2), mesh->texture(0));
    // The cache's loader reads from the content folder: names carry the mesh's folder.
    EXPECT_EQ(loader.loads, (std::map<std::string, int>{{"models/Camel/Skin.tga", 1}, {"models/Camel/parts/Wheel.tga", 1}}));
    const render::TextureCache& cache = layer->textureCache();
    ASSERT_EQ(cache.count(), 2);
    // Entry 0 is held twice, by materials 0 and 1, after a single load under the first spelling.
    EXPECT_EQ(cache.referenceCount(0), 2);

    // Drawn through the layer, each subset gets its own material and texture.
    ASSERT_EQ(layer->beginScene(), S_OK);
    // Dropping the earlier calls leaves just those of the draw. Subsets 0 and 1 share a texture,
    // yet it is set for each of them.
    device->clearCalls();
    ASSERT_EQ(layer->drawMeshWithMaterials(*mesh), S_OK);
    EXPECT_EQ(device->callsStartingWith("drawIndexedPrimitive").size(), 3u);
    EXPECT_EQ(device->callsStartingWith("setTexture(0, texture)").size(), 3u);

    // Destroying the mesh gives back its three references, which empties the cache.
    mesh.reset();
    EXPECT_EQ(cache.count(), 0);
}

TEST_F(LayerTexturesTest, SameNameInTwoFoldersGivesTwoTextures) {
    temp.write("models/Camel/skin.bmp", "camel");
    temp.write("models/Cessna/skin.bmp", "cessna");
    gfx::Texture* camel = textures->getCachedTexture(sys::ContentFolder(temp.path() / "models/Camel"), "skin.bmp");
    gfx::Texture* cessna = textures->getCachedTexture(sys::ContentFolder(temp.path() / "models/Cessna"), "skin.bmp");
    ASSERT_NE(camel, nullptr);
    ASSERT_NE(cessna, nullptr);
    EXPECT_NE(camel, cessna);
    textures->releaseCachedTexture(camel);
    textures->releaseCachedTexture(cessna);
    EXPECT_EQ(layer->textureCache().count(), 0);
}

TEST_F(LayerTexturesTest, RefusesNamesOutsideTheContentFolder) {
    const sys::ContentFolder inside(temp.path());
    EXPECT_EQ(textures->getCachedTexture(inside, "../secret.tga"), nullptr);
    EXPECT_EQ(textures->getCachedTexture(inside, "/etc/passwd"), nullptr);
    // This folder lies above the content folder, so its files have no path below it and are
    // refused whatever their name.
    const sys::ContentFolder outside(temp.path().parent_path());
    EXPECT_EQ(textures->getCachedTexture(outside, "a.tga"), nullptr);
    EXPECT_TRUE(loader.loads.empty());
    temp.write("a.tga", "texture");
    // In the content folder itself no folder part is put before the name.
    gfx::Texture* top = textures->getCachedTexture(inside, "a.tga");
    EXPECT_NE(top, nullptr);
    EXPECT_EQ(loader.loads, (std::map<std::string, int>{{"a.tga", 1}}));
    textures->releaseCachedTexture(top);
}

}  // namespace
}  // namespace mesh
