// Shadows drawn for real: a raster uploaded into its texture and drawn, once texel for
// texel on the screen and once projected from the light onto a ground receiver through
// the shadow batch, and the darkened pixels read back.
#include "world/shadows/shadow_batch.h"
#include "world/shadows/shadow_raster_set.h"
#include "world/shadows/shadow_texture_set.h"

#include "tests/support/headless_gl.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using d3dx::Matrix;
using d3dx::Vector3;
using gfx::RenderState;
using gfx::StageState;
using testsupport::ScreenVertex;
using world::ShadowRaster;

constexpr int kDarkness = 128;

class ShadowRenderTest : public testsupport::GlDeviceFixture {
protected:
    static constexpr std::uint32_t kScreen = 64;
    void SetUp() override { openDevice(kScreen, kScreen); }

    image::Texture& levelTexture(int size) {
        textures = world::createShadowTextures(*system, gfx::Format::X8R8G8B8, *device, size);
        EXPECT_NE(textures, nullptr);
        return *textures->levelTextures[0];
    }
    void set(RenderState s, std::uint32_t v) { ASSERT_EQ(device->setRenderState(s, v), S_OK); }
    void stage(StageState s, std::uint32_t v) { ASSERT_EQ(device->setTextureStageState(0, s, v), S_OK); }

    // The shadow texture's alpha darkens a white screen; its colour (luminance 0) is black.
    void shadowBlending(image::Texture& texture) {
        ASSERT_EQ(device->clear(0, nullptr, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFFFFFFFFu, 1.0f, 0),
                  S_OK);
        set(RenderState::Lighting, 0);
        set(RenderState::ZEnable, 0);
        set(RenderState::CullMode, gfx::cull::None);
        set(RenderState::AlphaBlendEnable, 1);
        set(RenderState::SrcBlend, gfx::blend::SrcAlpha);
        set(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
        stage(StageState::ColorOp, gfx::top::Modulate);
        stage(StageState::ColorArg1, gfx::ta::Texture);
        stage(StageState::ColorArg2, gfx::ta::Diffuse);
        stage(StageState::AlphaOp, gfx::top::Modulate);
        stage(StageState::AlphaArg1, gfx::ta::Texture);
        stage(StageState::AlphaArg2, gfx::ta::Diffuse);
        stage(StageState::MagFilter, gfx::filter::Point);
        stage(StageState::MinFilter, gfx::filter::Point);
        stage(StageState::MipFilter, gfx::filter::None);
        stage(StageState::AddressU, gfx::address::Clamp);
        stage(StageState::AddressV, gfx::address::Clamp);
        ASSERT_EQ(device->setTexture(0, &texture.textureInterface()), S_OK);
    }

    // Red channel of a back-buffer pixel: 255 unshadowed, 255 - alpha under a shadow.
    int red(std::uint32_t x, std::uint32_t y) { return testsupport::channel(pixel(x, y), 16); }

    std::unique_ptr<world::ShadowTextureSet> textures;
};

TEST_F(ShadowRenderTest, CoarseTextureShowsTheRasterMirrored) {
    auto raster = ShadowRaster::shadowRasterCreate(32);
    raster->shadowRasterClear();
    raster->setRasterDarkness(kDarkness);
    raster->rasterizeTriangle({3, 4}, {20, 4}, {3, 21});
    raster->rasterizeTriangle({26, 26}, {31, 26}, {31, 31});  // reaches the border
    image::Texture& texture = levelTexture(32);
    ASSERT_EQ(raster->shadowRasterUploadCoarse(texture), S_OK);

    ASSERT_EQ(device->beginScene(), S_OK);
    shadowBlending(texture);
    // Texel (x, y) onto pixel (x, y) of the top-left 32 x 32 pixels.
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                  {31.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                  {-0.5f, 31.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                                  {31.5f, 31.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
    ASSERT_EQ(device->setVertexShader(gfx::fvf::XyzRhw | gfx::fvf::Diffuse | gfx::fvf::Tex1), S_OK);
    ASSERT_EQ(device->drawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);

    int shadowed = 0;
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            const bool border = x == 0 || y == 0 || x == 31 || y == 31;
            const bool covered = !border && raster->isCovered(31 - static_cast<int>(x), static_cast<int>(y));
            EXPECT_NEAR(red(x, y), covered ? 255 - kDarkness : 255, 2) << x << "," << y;
            shadowed += covered ? 1 : 0;
        }
    }
    EXPECT_EQ(shadowed, 171 + 15);  // the first triangle, and the second less its border column
}

// A caster plate above the ground, the light straight above it, and the ground seen from
// straight above: the shadow must fall right under the plate. The plate lies off the
// column's centre, so a shadow mirrored in either axis would land elsewhere.
struct GroundScene {
    static constexpr float kHalfWidth = 10;  // the camera sees x and z in -10..10
    Vector3 lightVector{0, 100, 0};
    Vector3 centre{4, 5, 1};  // the plate spans x 2..4.5, z -1..1.5
    float radius = 3;
    int size = 64;

    Matrix lightView() const { return d3dx::matrixLookAtLH(centre + lightVector, centre, {0, 0, 1}); }
    Matrix lightProjection() const { return d3dx::matrixOrthoLH(2.05f * radius, 2.05f * radius, 0.1f, 5000); }
    // Projection onto raster pixels: x' = s/2 - x s/2, y' = s/2 - y s/2.
    Matrix toRaster() const {
        Matrix q = d3dx::matrixIdentity();
        const float half = size / 2.0f;
        q.m[0][0] = -half;
        q.m[1][1] = -half;
        q.m[3][0] = half;
        q.m[3][1] = half;
        return q;
    }
    // Projection onto texture coordinates, half a texel inside the border.
    Matrix toTexture() const {
        const float k = 0.5f - 0.25f / static_cast<float>(size);
        Matrix b = d3dx::matrixIdentity();
        b.m[0][0] = k;
        b.m[1][1] = -k;
        b.m[3][0] = 0.5f;
        b.m[3][1] = 0.5f;
        return b;
    }
    Matrix cameraView() const { return d3dx::matrixLookAtLH({0, 20, 0}, {0, 0, 0}, {0, 0, 1}); }
    Matrix cameraProjection() const { return d3dx::matrixOrthoLH(2 * kHalfWidth, 2 * kHalfWidth, 1, 100); }

    // The column around the plate, planes with outward normals; the light is overhead,
    // so the side axes are x and z.
    world::ShadowColumn column() const {
        world::ShadowColumn c;
        c.direction = lightVector;
        c.point = centre;
        const auto through = [](Vector3 normal, Vector3 p) { return d3dx::planeFromPointNormal(p, normal); };
        c.planes = {through({0, 1, 0}, centre + Vector3{0, radius, 0}),
                    through({1, 0, 0}, centre + Vector3{radius, 0, 0}),
                    through({-1, 0, 0}, centre - Vector3{radius, 0, 0}),
                    through({0, 0, 1}, centre + Vector3{0, 0, radius}),
                    through({0, 0, -1}, centre - Vector3{0, 0, radius})};
        c.clipToPlanes = true;
        return c;
    }
    // Back-buffer pixel of a ground point.
    static std::pair<std::uint32_t, std::uint32_t> pixelOf(float x, float z, std::uint32_t screen) {
        return {static_cast<std::uint32_t>((x + kHalfWidth) / (2 * kHalfWidth) * screen),
                static_cast<std::uint32_t>((kHalfWidth - z) / (2 * kHalfWidth) * screen)};
    }
};

struct ProjectionCase {
    const char* name;
    friend void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }
    world::ShadowUpload upload;
    int interiorAlpha;
};

class ShadowProjectionTest : public ShadowRenderTest, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(ShadowProjectionTest, ShadowFallsUnderTheCasterOnTheGround) {
    const GroundScene scene;
    // The caster: a plate facing the light, drawn two-sided like a thin part.
    const std::vector<d3dx::MeshVertex> plate{{{2, 5, -1}}, {{2, 5, 1.5f}}, {{4.5f, 5, 1.5f}}, {{4.5f, 5, -1}}};
    const std::vector<std::uint16_t> plateIndices{0, 1, 2, 0, 2, 3};
    std::unique_ptr<d3dx::Mesh> caster;
    ASSERT_EQ(d3dx::createMeshFromArrays(plate, plateIndices, {}, caster), S_OK);

    auto rasters = world::createShadowRasters(scene.size);
    ASSERT_NE(rasters, nullptr);
    rasters->setShadowDarkness(kDarkness);
    ShadowRaster& raster = *rasters->levelRasters[0];
    raster.shadowRasterClear();
    raster.shadowRasterDrawModel(*caster, scene.lightView() * scene.lightProjection() * scene.toRaster(), true);
    image::Texture& texture = levelTexture(scene.size);
    ASSERT_EQ(raster.upload(GetParam().upload, texture), S_OK);

    // The receiver: one ground square at y = 0 facing up.
    const std::vector<d3dx::MeshVertex> ground{{{-10, 0, -10}}, {{-10, 0, 10}}, {{10, 0, 10}}, {{10, 0, -10}}};
    const std::vector<std::uint16_t> groundIndices{0, 1, 2, 0, 2, 3};
    std::unique_ptr<d3dx::Mesh> receiver;
    ASSERT_EQ(d3dx::createMeshFromArrays(ground, groundIndices, {}, receiver), S_OK);

    world::ShadowBatch batch;
    ASSERT_EQ(batch.shadowBatchCreate(*device), S_OK);
    ASSERT_EQ(batch.shadowBatchAdd(world::shadowReceiverOf(*receiver), scene.column()), S_OK);
    ASSERT_TRUE(batch.anyAdded());

    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->setTransform(gfx::TransformState::World, d3dx::matrixIdentity()), S_OK);
    ASSERT_EQ(device->setTransform(gfx::TransformState::View, scene.cameraView()), S_OK);
    ASSERT_EQ(device->setTransform(gfx::TransformState::Projection, scene.cameraProjection()), S_OK);
    shadowBlending(texture);
    const auto inverseView = d3dx::matrixInverse(scene.cameraView());
    ASSERT_TRUE(inverseView.has_value());
    stage(StageState::TexCoordIndex, gfx::tci::CameraSpacePosition);
    stage(StageState::TextureTransformFlags, gfx::ttff::Count3);
    ASSERT_EQ(device->setTransform(gfx::textureTransform(0),
                                   *inverseView * scene.lightView() * scene.lightProjection() * scene.toTexture()),
              S_OK);
    ASSERT_EQ(batch.shadowBatchFlush(*device), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    batch.shadowBatchRelease();

    const auto redAt = [&](float x, float z) {
        const auto [px, py] = GroundScene::pixelOf(x, z, kScreen);
        return red(px, py);
    };
    // Under the plate, well inside its edges.
    for (auto [x, z] : {std::pair{3.25f, 0.25f}, std::pair{2.6f, -0.4f}, std::pair{3.9f, 0.9f}, std::pair{2.6f, 0.9f}}) {
        EXPECT_NEAR(redAt(x, z), 255 - GetParam().interiorAlpha, 3) << "under the plate at " << x << "," << z;
    }
    // Where a shadow mirrored in x, in z or in both would fall; beside the plate inside
    // and outside the column.
    for (auto [x, z] : {std::pair{5.5f, 0.25f}, std::pair{3.25f, 2.5f}, std::pair{5.5f, 2.5f}, std::pair{3.25f, -2.2f},
                        std::pair{0.8f, 0.25f}, std::pair{-4.0f, 0.25f}}) {
        EXPECT_EQ(redAt(x, z), 255) << "outside the shadow at " << x << "," << z;
    }
}

INSTANTIATE_TEST_SUITE_P(Uploads, ShadowProjectionTest,
                         ::testing::Values(ProjectionCase{"coarse", world::ShadowUpload::Coarse, kDarkness},
                                           ProjectionCase{"medium", world::ShadowUpload::Medium, kDarkness},
                                           ProjectionCase{"fine", world::ShadowUpload::Fine, kDarkness - 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
