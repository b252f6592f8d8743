#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "engine/mesh/mesh.h"
#include "tests/platform/gfx/gl/gl_fixture.h"

namespace mesh {
namespace {

// Textures made up front, handed out by name.
class FixedTextures : public TextureSource {
public:
    std::map<std::string, gfx::Texture*> byName;
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string& name) override {
        const auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    }
    void releaseCachedTexture(gfx::Texture*) override {}
};

class MeshDrawTest : public gfx::testing::GlDeviceFixture {
protected:
    std::unique_ptr<gfx::Texture> solid(std::uint32_t argb) {
        std::unique_ptr<gfx::Texture> t;
        EXPECT_EQ(device->createTexture(2, 2, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, t), S_OK);
        gfx::LockedRect locked;
        EXPECT_EQ(t->lockRect(0, locked), S_OK);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + 4 * x, &argb, 4);
        }
        EXPECT_EQ(t->unlockRect(0), S_OK);
        return t;
    }
};

d3dx::MeshVertex at(float x, float y, float u, float v) { return {{x, y, 0.5f}, {0, 0, -1}, {u, v}}; }

TEST_F(MeshDrawTest, EachSubsetDrawsWithItsOwnTexture) {
    openDevice(64, 64);
    const auto red = solid(0xFFFF0000u);
    const auto blue = solid(0xFF0000FFu);
    FixedTextures textures;
    textures.byName = {{"red.tga", red.get()}, {"blue.tga", blue.get()}};

    // Two quads side by side, the right one listed first: subset 1 on the left, 0 on the right.
    const std::vector<d3dx::MeshVertex> vertices = {at(0, -1, 0, 1), at(0, 1, 0, 0),  at(1, 1, 1, 0),  at(1, -1, 1, 1),
                                                    at(-1, -1, 0, 1), at(-1, 1, 0, 0), at(0, 1, 1, 0), at(0, -1, 1, 1)};
    const std::vector<std::uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    std::vector<d3dx::MeshMaterial> materials(2);
    materials[0].diffuse = materials[1].diffuse = {1, 1, 1, 1};
    materials[0].textureFilename = "blue.tga";
    materials[1].textureFilename = "red.tga";
    std::unique_ptr<Mesh> mesh;
    ASSERT_EQ(buildMesh(mesh, *device, textures, vertices, indices, materials, sys::ContentFolder{}), S_OK);
    std::span<std::uint32_t> attributes;
    ASSERT_EQ(mesh->meshInterface().lockAttributeBuffer(d3dx::meshlock::None, attributes), S_OK);
    attributes[2] = attributes[3] = 1;
    ASSERT_EQ(mesh->meshInterface().unlockAttributeBuffer(), S_OK);

    ASSERT_EQ(device->clear(0, nullptr, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFF000000u, 1.0f, 0), S_OK);
    ASSERT_EQ(device->setTransform(gfx::TransformState::World, d3dx::matrixIdentity()), S_OK);
    ASSERT_EQ(device->setTransform(gfx::TransformState::View, d3dx::matrixIdentity()), S_OK);
    ASSERT_EQ(device->setTransform(gfx::TransformState::Projection, d3dx::matrixOrthoLH(2, 2, 0, 1)), S_OK);
    ASSERT_EQ(device->setRenderState(gfx::RenderState::Lighting, 0), S_OK);
    ASSERT_EQ(device->setRenderState(gfx::RenderState::CullMode, gfx::cull::None), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    for (int i = 0; i < mesh->materialCount(); ++i) {
        ASSERT_EQ(device->setTexture(0, mesh->meshTextures()[static_cast<std::size_t>(i)]), S_OK);
        ASSERT_EQ(mesh->drawSubset(i), S_OK);
    }
    ASSERT_EQ(device->endScene(), S_OK);

    EXPECT_EQ(pixel(16, 32) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(48, 32) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(60, 60) & 0xFFFFFF, 0x0000FFu);
    mesh.reset();
}

}  // namespace
}  // namespace mesh
