// A decal drawn for real over the ground it lies on, seen at a grazing angle from 30 m
// with the scene's near and far planes, where the depth buffer can barely tell the two
// surfaces apart: the decal's nearer depth range must win on every pixel it covers,
// lying on the ground or a little under it, where a plain object without it is hidden.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "tests/support/headless_gl.h"
#include "world/objects/decal.h"
#include "world/scene/draw_layer.h"

namespace world {
namespace {

constexpr std::uint32_t kScreen = 128;
constexpr std::uint32_t kGreen = 0x00C000u;
constexpr std::uint32_t kRed = 0xE00000u;
constexpr float kDecalHalf = 4.0f;

struct NoTextures final : mesh::TextureSource {
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override { return nullptr; }
    void releaseCachedTexture(gfx::Texture*) override {}
};

// A flat square of y = 0 facing up, in the colour given.
std::unique_ptr<mesh::Mesh> square(gfx::Device& device, mesh::TextureSource& textures, float half,
                                   std::uint32_t rgb) {
    const d3dx::Vector3 up{0, 1, 0};
    std::vector<d3dx::MeshVertex> vertices{{{-half, 0, -half}, up, {0, 1}},
                                           {{-half, 0, half}, up, {0, 0}},
                                           {{half, 0, half}, up, {1, 0}},
                                           {{half, 0, -half}, up, {1, 1}}};
    const std::vector<std::uint16_t> indices{0, 1, 2, 0, 2, 3};
    std::vector<d3dx::MeshMaterial> materials(1);
    materials[0].diffuse = {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
                            1.0f};
    std::unique_ptr<mesh::Mesh> out;
    EXPECT_EQ(mesh::buildMesh(out, device, textures, vertices, indices, materials, sys::ContentFolder()), S_OK);
    return out;
}

class DecalRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        win = testsupport::hiddenGlWindow("decal test", kScreen, kScreen);
        ASSERT_NE(win, nullptr);
        renderer = std::make_unique<render::Renderer>(win.get());
        ASSERT_EQ(renderer->createD3D(std::make_unique<gfx::gl::GlGraphicsSystem>()), S_OK);
        ASSERT_EQ(renderer->createDevice(false, 0, 0, true), S_OK);
        states = std::make_unique<render::RenderStateLayer>(*renderer);
        groundMesh = square(*renderer->device(), textures, 500.0f, kGreen);
        decalMesh = square(*renderer->device(), textures, kDecalHalf, kRed);
        ASSERT_NE(groundMesh, nullptr);
        ASSERT_NE(decalMesh, nullptr);
    }
    void TearDown() override {
        groundMesh.reset();
        decalMesh.reset();
        states.reset();
        renderer.reset();
        win.reset();
    }

    // The ground, then `onTop` lifted by `heightM`, from an eye 1.5 m up and 30 m away.
    void drawOverGround(SceneObject& onTop, float heightM) {
        SceneObject ground(groundMesh.get());
        ground.updateWorldMatrix();
        onTop.setModel(decalMesh.get());
        onTop.position = {0, heightM, 0};
        onTop.updateWorldMatrix();
        gfx::Device& device = *renderer->device();
        view = d3dx::matrixLookAtLH(kEye, {0, 0, 0}, {0, 1, 0});
        projection = d3dx::matrixPerspectiveFovLH(0.7853982f, 1.0f, 0.2f, 10000.0f);
        ASSERT_EQ(device.clear(0, nullptr, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFF000000u, 1.0f, 0), S_OK);
        ASSERT_EQ(states->beginScene(), S_OK);
        ASSERT_EQ(states->setView(view), S_OK);
        ASSERT_EQ(states->setProjection(projection), S_OK);
        // Unlit colour: the material's ambient under a white ambient light.
        ASSERT_EQ(states->lightingOn(), S_OK);
        ASSERT_EQ(states->setAmbient(0xFFFFFFFFu), S_OK);
        ASSERT_EQ(device.setTextureStageState(1, gfx::StageState::ColorOp, gfx::top::Disable), S_OK);
        DrawLayer layer(*states, device);
        ground.drawGeometry(layer);
        onTop.drawGeometry(layer);
        ASSERT_EQ(states->endScene(), S_OK);
        onTop.setModel(nullptr);
    }

    // Counts the pixels inside the decal's outline, away from its edges, that show red
    // and that show green.
    void countInside(int& red, int& green) {
        red = green = 0;
        const d3dx::Matrix toClip = view * projection;
        for (std::uint32_t y = 0; y < kScreen; ++y) {
            for (std::uint32_t x = 0; x < kScreen; ++x) {
                if (!insideDecal(toClip, x, y)) continue;
                const std::uint32_t c = testsupport::surfacePixel(*renderer->backBufferSurface(), x, y) & 0xFFFFFFu;
                red += c == kRed ? 1 : 0;
                green += c == kGreen ? 1 : 0;
            }
        }
    }

    // The pixel's ray meets the ground plane well inside the decal's square.
    [[nodiscard]] bool insideDecal(const d3dx::Matrix& toClip, std::uint32_t x, std::uint32_t y) const {
        const d3dx::Matrix inverse = d3dx::matrixInverse(toClip).value_or(d3dx::matrixIdentity());
        const float cx = (static_cast<float>(x) + 0.5f) / kScreen * 2.0f - 1.0f;
        const float cy = 1.0f - (static_cast<float>(y) + 0.5f) / kScreen * 2.0f;
        const d3dx::Vector3 nearPoint = d3dx::vec3TransformCoord({cx, cy, 0.0f}, inverse);
        const d3dx::Vector3 farPoint = d3dx::vec3TransformCoord({cx, cy, 1.0f}, inverse);
        const d3dx::Vector3 dir = farPoint - nearPoint;
        if (dir.y >= 0.0f) return false;
        const float t = -nearPoint.y / dir.y;
        const d3dx::Vector3 hit = nearPoint + dir * t;
        constexpr float kMarginM = 0.5f;
        return std::abs(hit.x) < kDecalHalf - kMarginM && std::abs(hit.z) < kDecalHalf - kMarginM;
    }

    static constexpr d3dx::Vector3 kEye{0.0f, 1.5f, -30.0f};
    std::unique_ptr<window::SdlWindow> win;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<render::RenderStateLayer> states;
    NoTextures textures;
    std::unique_ptr<mesh::Mesh> groundMesh;
    std::unique_ptr<mesh::Mesh> decalMesh;
    d3dx::Matrix view = d3dx::matrixIdentity();
    d3dx::Matrix projection = d3dx::matrixIdentity();
};

struct DecalCase {
    const char* name;
    float heightM;
};

class DecalOverGroundTest : public DecalRenderTest, public ::testing::WithParamInterface<DecalCase> {};

TEST_P(DecalOverGroundTest, CoversItsGroundOnEveryPixel) {
    Decal decal;
    decal.setOffsetLevel(4);
    drawOverGround(decal, GetParam().heightM);
    int red = 0;
    int green = 0;
    countInside(red, green);
    EXPECT_GT(red, 40) << "the decal's outline covers pixels";
    EXPECT_EQ(green, 0) << red << " decal pixels, " << green << " of the ground showing through";
}

INSTANTIATE_TEST_SUITE_P(Heights, DecalOverGroundTest,
                         ::testing::Values(DecalCase{"on_the_ground", 0.0f}, DecalCase{"two_millimetres_under", -0.002f}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the depth offset is for: the same square as a plain object a little under the
// ground is hidden by it.
TEST_F(DecalRenderTest, APlainObjectUnderTheGroundIsHidden) {
    SceneObject plain;
    drawOverGround(plain, -0.002f);
    int red = 0;
    int green = 0;
    countInside(red, green);
    EXPECT_GT(green, 40);
    EXPECT_EQ(red, 0);
}

}  // namespace
}  // namespace world
