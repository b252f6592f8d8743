// The whole way from files to pixels: a ".qxx" mesh of two subsets, each naming its own
// TGA texture, loaded through the texture cache and drawn by the render-state layer on
// the GL device.
#include <gtest/gtest.h>

#include <string>

#include "engine/mesh/layer_textures.h"
#include "engine/mesh/qxx_format.h"
#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "tests/support/headless_gl.h"
#include "tests/support/temp_folder.h"

namespace mesh {
namespace {

// A 2 x 2 uncompressed 32-bit TGA of one colour.
std::string solidTga(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 32;
    tga[17] = 8;
    for (int i = 0; i < 4; ++i) tga += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), '\xFF'};
    return tga;
}

d3dx::MeshVertex at(float x, float y, float u, float v) { return {{x, y, 0.5f}, {0, 0, -1}, {u, v}}; }

// Two quads side by side, the right one listed first: subset 1 on the left, 0 on the right.
std::string twoSubsetQuads() {
    QxxMesh m;
    m.vertices = {at(0, -1, 0, 1),  at(0, 1, 0, 0),  at(1, 1, 1, 0), at(1, -1, 1, 1),
                  at(-1, -1, 0, 1), at(-1, 1, 0, 0), at(0, 1, 1, 0), at(0, -1, 1, 1)};
    m.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    m.attributes = {0, 0, 1, 1};
    m.materials.resize(2);
    m.materials[0].textureFilename = "blue.tga";
    m.materials[1].textureFilename = "Red.TGA";
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(encodeQxx(m, bytes), S_OK);
    return {bytes.begin(), bytes.end()};
}

class MeshDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        win = testsupport::hiddenGlWindow("mesh test", 64, 64);
        ASSERT_NE(win, nullptr);
        renderer = std::make_unique<render::Renderer>(win.get());
        ASSERT_EQ(renderer->createD3D(std::make_unique<gfx::gl::GlGraphicsSystem>()), S_OK);
        ASSERT_EQ(renderer->createDevice(false, 0, 0, true), S_OK);
        layer = std::make_unique<render::RenderStateLayer>(*renderer);
        textures = std::make_unique<LayerTextures>(*layer, sys::ContentFolder(temp.path()));
    }
    void TearDown() override {
        textures.reset();
        layer.reset();
        renderer.reset();
        win.reset();
    }
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) {
        return testsupport::surfacePixel(*renderer->backBufferSurface(), x, y) & 0xFFFFFFu;
    }

    testsupport::TempFolder temp;
    std::unique_ptr<window::SdlWindow> win;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<render::RenderStateLayer> layer;
    std::unique_ptr<LayerTextures> textures;
};

TEST_F(MeshDrawTest, EachSubsetDrawsWithItsOwnTexture) {
    temp.write("planes/red.tga", solidTga(255, 0, 0));
    temp.write("planes/blue.tga", solidTga(0, 0, 255));
    temp.write("planes/quads.qxx", twoSubsetQuads());
    std::unique_ptr<Mesh> mesh;
    gfx::Device& device = *renderer->device();
    ASSERT_EQ(loadMesh(mesh, device, *textures, sys::ContentFolder(temp.path() / "planes"), "quads.qxx"), S_OK);
    ASSERT_NE(mesh->texture(0), nullptr);
    ASSERT_NE(mesh->texture(1), nullptr);
    ASSERT_EQ(device.clear(0, nullptr, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFF000000u, 1.0f, 0), S_OK);
    ASSERT_EQ(layer->setView(d3dx::matrixIdentity()), S_OK);
    ASSERT_EQ(layer->setProjection(d3dx::matrixOrthoLH(2, 2, 0, 1)), S_OK);
    ASSERT_EQ(layer->lightingOff(), S_OK);
    ASSERT_EQ(layer->setCullMode(gfx::cull::None), S_OK);
    // Only stage 0 takes part: the device reads an empty stage's texture as white, and
    // the layer's defaults leave stage 1 modulating that with the diffuse colour.
    ASSERT_EQ(device.setTextureStageState(1, gfx::StageState::ColorOp, gfx::top::Disable), S_OK);
    ASSERT_EQ(layer->beginScene(), S_OK);
    ASSERT_EQ(layer->drawMeshTexturesOnly(*mesh), S_OK);
    ASSERT_EQ(layer->endScene(), S_OK);

    EXPECT_EQ(pixel(16, 32), 0xFF0000u);
    EXPECT_EQ(pixel(3, 60), 0xFF0000u);
    EXPECT_EQ(pixel(48, 32), 0x0000FFu);
    EXPECT_EQ(pixel(60, 3), 0x0000FFu);
}

}  // namespace
}  // namespace mesh
