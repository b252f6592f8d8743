/*
 * Checks what RenderStateLayer sends to a recording device and what it keeps for itself. The main
 * fixture starts a renderer, clears the device's call list and then builds the layer with a fake
 * texture loader, so tests can inspect the state left behind, the exact calls made and the loads
 * requested. FrustumTest adds a view and projection with simple planes for the culling tests. The
 * mesh tests use a fake mesh that notes which subsets were drawn, and the cache tests follow
 * reference counts, entry order and failed loads.
 */
#include "engine/render/render_state_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"

namespace render {
namespace {

using gfx::RenderState;
using gfx::StageState;

// Textures made on the recording device, with a count of loads per name.
class FakeLoader {
public:
    // Owns the texture and lends out a raw pointer, which is good just as long as the holder
    // lives.
    struct Holder final : TextureHolder {
        std::unique_ptr<gfx::Texture> texture;
        gfx::Texture* deviceTexture() const override { return texture.get(); }
    };
    // Must be set before the loader runs, since the textures are created on it.
    gfx::Device* device = nullptr;
    // Keyed by the exact spelling passed in, so two spellings of one file would be counted apart.
    std::map<std::string, int> loads;
    std::vector<gfx::Format> formats;
    std::string missing = "missing.bmp";

    // The returned function captures this, so the FakeLoader must stay in place and outlive the
    // layer that holds the function.
    TextureLoader loader() {
        return [this](const sys::ContentFolder&, const std::string& name, gfx::Format format,
                      std::unique_ptr<TextureHolder>& out) -> Status {
            // Counted before the missing check, so that failed attempts show up as well.
            ++loads[name];
            formats.push_back(format);
            if (name == missing) return STATUS_FILE_NOT_FOUND;
            auto holder = std::make_unique<Holder>();
            const Status s = device->createTexture(4, 4, 0, 0, format, gfx::Pool::Managed, holder->texture);
            if (failed(s)) return s;
            // Reached on success alone; after a failure out is left as the caller passed it.
            out = std::move(holder);
            return S_OK;
        };
    }
};

class RenderStateLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::startRecordingRenderer(renderer));
        device = &testsupport::recordingDevice(renderer);
        loader.device = device;
        // Cleared before the layer is built, so the call list starts with the calls of the layer's
        // own constructor. The count of setMaterial calls in the defaults test depends on this
        // order.
        device->clearCalls();
        layer = std::make_unique<RenderStateLayer>(renderer, loader.loader());
    }
    // Reads the state back from the device, not from the layer. If the read fails the test is
    // marked as failed and the value is whatever v holds, 0 unless the device wrote to it.
    std::uint32_t rs(RenderState s) const {
        std::uint32_t v = 0;
        EXPECT_EQ(device->getRenderState(s, v), S_OK);
        return v;
    }
    std::uint32_t ts(std::uint32_t stage, StageState s) const {
        std::uint32_t v = 0;
        EXPECT_EQ(device->getTextureStageState(stage, s, v), S_OK);
        return v;
    }

    // The 2 to 1 shape gives the aspect ratio of 2 expected in the default projection.
    window::NullWindow window{800, 400};
    Renderer renderer{&window};
    gfx::RecordingDevice* device = nullptr;
    // Declared before layer, so it is destroyed after it and the captured pointer stays good. The
    // renderer and window above outlive the layer for the same reason.
    FakeLoader loader;
    sys::ContentFolder folder;
    std::unique_ptr<RenderStateLayer> layer;
};

TEST_F(RenderStateLayerTest, DefaultsAreAppliedToEveryStageAndState) {
    const std::pair<StageState, std::uint32_t> stageDefaults[] = {
        {StageState::MagFilter, gfx::filter::Linear},     {StageState::MinFilter, gfx::filter::Linear},
        {StageState::AddressU, gfx::address::Wrap},       {StageState::AddressV, gfx::address::Wrap},
        {StageState::TexCoordIndex, 0},                   {StageState::TextureTransformFlags, gfx::ttff::Disable},
        {StageState::MipFilter, gfx::filter::Point},      {StageState::MaxMipLevel, 0},
        {StageState::MipMapLodBias, gfx::floatBits(0.0f)}, {StageState::ColorArg1, gfx::ta::Texture},
        {StageState::ColorArg2, gfx::ta::Diffuse},        {StageState::ColorOp, gfx::top::Modulate},
        {StageState::AlphaArg1, gfx::ta::Texture},        {StageState::AlphaArg2, gfx::ta::Diffuse},
        {StageState::AlphaOp, gfx::top::Modulate}};
    // Every stage gets the same values, with no special case for stage 0.
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        for (const auto& [state, value] : stageDefaults) {
            EXPECT_EQ(ts(stage, state), value) << "stage " << stage << " " << gfx::stageStateName(state);
        }
    }
    const std::pair<RenderState, std::uint32_t> renderDefaults[] = {
        {RenderState::SrcBlend, gfx::blend::SrcAlpha}, {RenderState::DestBlend, gfx::blend::InvSrcAlpha},
        {RenderState::AlphaTestEnable, 0},             {RenderState::AlphaRef, 0},
        {RenderState::AlphaFunc, gfx::cmp::Always},    {RenderState::Lighting, 1},
        {RenderState::DitherEnable, 0},                {RenderState::NormalizeNormals, 0},
        {RenderState::StencilEnable, 0},               {RenderState::FillMode, gfx::fill::Solid},
        {RenderState::ShadeMode, gfx::shade::Gouraud}, {RenderState::CullMode, gfx::cull::Ccw},
        {RenderState::Clipping, 1},                    {RenderState::EdgeAntialias, 0},
        {RenderState::ClipPlaneEnable, 0},             {RenderState::VertexBlend, 0},
        {RenderState::IndexedVertexBlendEnable, 0},    {RenderState::FogEnable, 0},
        {RenderState::BlendOp, gfx::blendop::Add},     {RenderState::ColorWriteEnable, 0xF},
        {RenderState::ColorVertex, 1},                 {RenderState::Ambient, 0xFFFFFFFFu}};
    for (const auto& [state, value] : renderDefaults) {
        EXPECT_EQ(rs(state), value) << gfx::renderStateName(state);
    }
    std::uint32_t fvf = 0;
    ASSERT_EQ(device->getVertexShader(fvf), S_OK);
    EXPECT_EQ(fvf, gfx::fvf::Xyz | gfx::fvf::Normal | gfx::fvf::Tex1);

    gfx::Material m;
    ASSERT_EQ(device->getMaterial(m), S_OK);
    EXPECT_EQ(m.ambient, (d3dx::Color{1, 1, 1, 1}));
    EXPECT_EQ(m.diffuse, (d3dx::Color{1, 1, 1, 1}));
    EXPECT_EQ(m.specular, (d3dx::Color{1, 1, 1, 1}));
    EXPECT_EQ(m.emissive, (d3dx::Color{0, 0, 0, 0}));
    EXPECT_EQ(m.power, 0.0f);
    gfx::Light light;
    ASSERT_EQ(device->getLight(0, light), S_OK);
    EXPECT_EQ(light.type, gfx::LightType::Directional);
    EXPECT_EQ(light.direction.z, 1.0f);
    EXPECT_EQ(light.diffuse, (d3dx::Color{1, 1, 1, 1}));
    EXPECT_EQ(light.specular, (d3dx::Color{0, 0, 0, 0}));
    bool enabled = false;
    ASSERT_EQ(device->getLightEnable(0, enabled), S_OK);
    EXPECT_TRUE(enabled);

    d3dx::Matrix view;
    d3dx::Matrix projection;
    ASSERT_EQ(device->getTransform(gfx::TransformState::View, view), S_OK);
    ASSERT_EQ(device->getTransform(gfx::TransformState::Projection, projection), S_OK);
    EXPECT_EQ(view, d3dx::matrixLookAtLH({0, 0, 1}, {0, 0, 0}, {0, 1, 0}));
    // The field of view is a quarter of pi, 45 degrees, and the aspect is 800 / 400 = 2.
    EXPECT_EQ(projection, d3dx::matrixPerspectiveFovLH(0.7853982f, 2.0f, 0.25f, 50000.0f));

    // The material's setters run in their order: ambient, diffuse, specular, emissive.
    const auto materials = device->callsStartingWith("setMaterial");
    // Each of the four setters sends the whole material to the device, hence four calls and not
    // one.
    ASSERT_EQ(materials.size(), 4u);
}

TEST_F(RenderStateLayerTest, ViewportRecordsOutsideTheFiveAreRefused) {
    // Record 4 is the last of the five, so this is the upper edge of the accepted range.
    ASSERT_EQ(layer->setViewport(4, 10, 20, 100, 50, 0.0f, 0.5f), S_OK);
    EXPECT_EQ(layer->viewport(4).width, 100u);
    gfx::Viewport vp;
    ASSERT_EQ(device->getViewport(vp), S_OK);
    EXPECT_EQ(vp.maxZ, 0.5f);
    device->clearCalls();
    EXPECT_EQ(layer->setViewport(5, 0, 0, 10, 10, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(layer->setViewport(-1, 0, 0, 10, 10, 0, 1), D3DERR_INVALIDCALL);
    // A refused index must be caught before anything is sent, leaving the device's viewport alone.
    EXPECT_TRUE(device->calls().empty());
}

TEST_F(RenderStateLayerTest, LightSpecularKeepsTheRestOfTheLight) {
    ASSERT_EQ(layer->setDirectionalLight(2, 0, -1, 0, 0.5f, 0.5f, 0.5f, 1), S_OK);
    // The device takes a light as a whole, so setting one colour means sending the earlier
    // direction and diffuse again with it.
    ASSERT_EQ(layer->setLightSpecular(2, 1, 0, 0, 1), S_OK);
    gfx::Light light;
    ASSERT_EQ(device->getLight(2, light), S_OK);
    EXPECT_EQ(light.direction.y, -1.0f);
    EXPECT_EQ(light.diffuse.r, 0.5f);
    EXPECT_EQ(light.specular, (d3dx::Color{1, 0, 0, 1}));
    EXPECT_EQ(layer->setLightSpecular(6, 1, 1, 1, 1), D3DERR_INVALIDCALL);  // never set
}

TEST_F(RenderStateLayerTest, FogRangeSetsLinearTableFog) {
    device->clearCalls();
    ASSERT_EQ(layer->setFogRange(100.0f, 900.0f), S_OK);
    // The device takes floats as their raw bits, so 100.0f appears as 1120403456. The comparison
    // covers the order of the calls and also shows that fog itself is not switched on here.
    EXPECT_EQ(device->calls(),
              (std::vector<std::string>{"setRenderState(FogTableMode, 3)",
                                        "setRenderState(FogStart, " + std::to_string(gfx::floatBits(100.0f)) + ")",
                                        "setRenderState(FogEnd, " + std::to_string(gfx::floatBits(900.0f)) + ")"}));
}

// ---- frustum -----------------------------------------------------------------------------

class FrustumTest : public RenderStateLayerTest {
protected:
    void SetUp() override {
        RenderStateLayerTest::SetUp();
        // Looking along +z from z = -5 through a 2 x 2 box of depth 0..1: planes x = -1,
        // x = 1, y = 1, y = -1, z = -5, and the far plane 20 in front of the near one.
        ASSERT_EQ(layer->setView(d3dx::matrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0})), S_OK);
        // The orthographic box is 2 wide and 2 high, so its sides lie at -1 and 1 at every depth.
        ASSERT_EQ(layer->setProjection(d3dx::matrixOrthoLH(2, 2, 0, 1)), S_OK);
        // Comes after the view and projection, on which the expected planes rest. The near plane
        // is at z = -5, so the far one lies at -5 + 20 = 15.
        layer->updateFrustumFar(20.0f);
    }
};

TEST_F(FrustumTest, PlanesOfAKnownViewAndProjection) {
    // The order is left, right, top, bottom, near, far. A point is on the inner side of a plane
    // when a*x + b*y + c*z + d is not negative: for the left plane x = -3 gives -2, and for the
    // far plane z = 15 gives 0.
    const std::array<d3dx::Plane, 6> expected = {
        d3dx::Plane{1, 0, 0, 1}, d3dx::Plane{-1, 0, 0, 1}, d3dx::Plane{0, -1, 0, 1},
        d3dx::Plane{0, 1, 0, 1}, d3dx::Plane{0, 0, 1, 5},  d3dx::Plane{0, 0, -1, 15}};
    const auto& planes = layer->frustumPlanes();
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(planes[i].a, expected[i].a) << i;
        EXPECT_FLOAT_EQ(planes[i].b, expected[i].b) << i;
        EXPECT_FLOAT_EQ(planes[i].c, expected[i].c) << i;
        EXPECT_FLOAT_EQ(planes[i].d, expected[i].d) << i;
    }
}

TEST_F(FrustumTest, PerspectivePlanesAreNormalised) {
    ASSERT_EQ(layer->setView(d3dx::matrixIdentity()), S_OK);
    // With a 90 degree field of view and an aspect of 1, the half width at depth z is z itself.
    // The left plane is therefore x + z = 0, and scaling its normal to length 1 gives 0.7071068
    // for both parts.
    ASSERT_EQ(layer->setProjection(d3dx::matrixPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 100.0f)), S_OK);
    // The distance counts from the near plane at z = 1, so the far plane is at 51 and not at the
    // projection's 100.
    layer->updateFrustumFar(50.0f);
    const auto& planes = layer->frustumPlanes();
    for (const auto& p : planes) {
        EXPECT_NEAR(std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(planes[0].a, 0.7071068f, 1e-5f);  // left: x + z >= 0
    EXPECT_NEAR(planes[0].c, 0.7071068f, 1e-5f);
    EXPECT_NEAR(planes[4].d, -1.0f, 1e-5f);  // near: z >= 1
    EXPECT_NEAR(planes[5].d, 51.0f, 1e-4f);  // far: z <= 51
    // The centre is 1 behind the far plane, more than the radius of 0.5. At z = 50 it is 1 in
    // front of it.
    EXPECT_TRUE(layer->sphereOutsideFrustum({0, 0, 52}, 0.5f));
    EXPECT_FALSE(layer->sphereOutsideFrustum({0, 0, 50}, 0.5f));
}

// Both flags false means the sphere touches or crosses a plane; both true cannot happen.
struct SphereCase {
    const char* name;
    d3dx::Vector3 centre;
    float radius;
    bool outside;
    bool inside;
};

// FrustumTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SphereTest : public FrustumTest, public ::testing::WithParamInterface<SphereCase> {};

TEST_P(SphereTest, BoundariesCountAsNeitherOutsideNorInside) {
    EXPECT_EQ(layer->sphereOutsideFrustum(GetParam().centre, GetParam().radius), GetParam().outside);
    EXPECT_EQ(layer->sphereInsideFrustum(GetParam().centre, GetParam().radius), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    Spheres, SphereTest,
    ::testing::Values(SphereCase{"touching_left_from_outside", {-3, 0, 0}, 2.0f, false, false},
                      SphereCase{"just_past_left", {-3, 0, 0}, 1.5f, true, false},
                      SphereCase{"touching_left_from_inside", {0, 0, 0}, 1.0f, false, false},
                      SphereCase{"well_inside", {0, 0, 0}, 0.5f, false, true},
                      SphereCase{"behind_near", {0, 0, -7}, 1.0f, true, false},
                      SphereCase{"beyond_far", {0, 0, 17}, 1.0f, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrustumTest, BoxIsOutsideOnlyWhenAllCornersAreBehindOnePlane) {
    // The corners nearest the left plane have x = -2, which gives -1, so all eight are behind it.
    EXPECT_TRUE(layer->boxOutsideFrustum({-4, -1, 0}, {-2, 1, 1}));
    EXPECT_FALSE(layer->boxOutsideFrustum({-4, -1, 0}, {-1, 1, 1}));  // a corner on the plane
    // Every corner lies outside the frustum, yet no single plane has all eight behind it, because
    // the box surrounds the frustum.
    EXPECT_FALSE(layer->boxOutsideFrustum({-10, -10, -10}, {10, 10, 10}));
}

// ---- meshes ------------------------------------------------------------------------------

class FakeMesh final : public DrawableMesh {
public:
    // Sets the number of subsets. The textures list is indexed alongside it and needs an entry for
    // each material, null where there is none.
    std::vector<gfx::Material> materials;
    std::vector<gfx::BaseTexture*> textures;
    // Grows over all draw calls on this mesh and is not reset between them.
    std::vector<int> drawn;
    int materialCount() const override { return static_cast<int>(materials.size()); }
    const gfx::Material& material(int i) const override { return materials[static_cast<std::size_t>(i)]; }
    gfx::BaseTexture* texture(int i) const override { return textures[static_cast<std::size_t>(i)]; }
    Status drawSubset(int i) override {
        drawn.push_back(i);
        return S_OK;
    }
};

// Ambient is half the diffuse, so a draw that copied one into the other would be noticed.
gfx::Material coloured(float r, float g, float b) {
    gfx::Material m;
    m.diffuse = {r, g, b, 1};
    m.ambient = {r / 2, g / 2, b / 2, 1};
    return m;
}

TEST_F(RenderStateLayerTest, MeshAlphaLeavesTheLastSubsetsColoursAndBlendingOff) {
    FakeMesh mesh;
    mesh.materials = {coloured(1, 0, 0), coloured(0, 1, 0)};
    mesh.textures = {nullptr, nullptr};
    device->clearCalls();
    ASSERT_EQ(layer->drawMeshAlpha(mesh, 0.5f), S_OK);
    EXPECT_EQ(mesh.drawn, (std::vector<int>{0, 1}));
    // The alpha argument replaces the material's own alpha of 1 in both diffuse and ambient, while
    // the colours stay those of subset 1, the last one drawn.
    EXPECT_EQ(layer->currentMaterial().diffuse, (d3dx::Color{0, 1, 0, 0.5f}));
    EXPECT_EQ(layer->currentMaterial().ambient, (d3dx::Color{0, 0.5f, 0, 0.5f}));
    EXPECT_EQ(rs(RenderState::AlphaBlendEnable), 0u);
    // Blending is switched on before the first subset and off after the last, so these two calls
    // enclose all the others.
    EXPECT_EQ(device->calls().front(), "setRenderState(AlphaBlendEnable, 1)");
    EXPECT_EQ(device->calls().back(), "setRenderState(AlphaBlendEnable, 0)");
}

TEST_F(RenderStateLayerTest, MeshDrawsSetWhatTheirNameSaysPerSubset) {
    std::unique_ptr<gfx::Texture> texture;
    ASSERT_EQ(device->createTexture(2, 2, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture), S_OK);
    FakeMesh mesh;
    mesh.materials = {coloured(1, 0, 0), coloured(0, 0, 1)};
    mesh.textures = {texture.get(), nullptr};
    device->clearCalls();
    ASSERT_EQ(layer->drawMeshWithMaterials(mesh), S_OK);
    // The second subset sets a null texture explicitly; otherwise it would be drawn with the
    // texture of the first.
    EXPECT_EQ(device->calls(), (std::vector<std::string>{"setMaterial(diffuse 1 0 0 1)", "setTexture(0, texture)",
                                                        "setMaterial(diffuse 0 0 1 1)", "setTexture(0, null)"}));
    gfx::Material m;
    ASSERT_EQ(device->getMaterial(m), S_OK);
    EXPECT_EQ(m.diffuse, (d3dx::Color{0, 0, 1, 1}));
    // This draw sends materials straight to the device, so afterwards the device and the layer
    // hold different ones, unlike after drawMeshAlpha.
    EXPECT_EQ(layer->currentMaterial().diffuse, (d3dx::Color{1, 1, 1, 1}));  // the layer's own is untouched

    device->clearCalls();
    ASSERT_EQ(layer->drawMeshTexturesOnly(mesh), S_OK);
    EXPECT_EQ(device->callsStartingWith("setMaterial").size(), 0u);
    EXPECT_EQ(device->callsStartingWith("setTexture").size(), 2u);
    device->clearCalls();
    ASSERT_EQ(layer->drawMeshMaterialsOnly(mesh), S_OK);
    // Runs without clearing the calls, so the counts below cover both draws: the two setMaterial
    // calls belong to the materials-only draw and this one adds none.
    ASSERT_EQ(layer->drawMeshSubsets(mesh), S_OK);
    EXPECT_EQ(device->callsStartingWith("setTexture").size(), 0u);
    EXPECT_EQ(device->callsStartingWith("setMaterial").size(), 2u);
    // Four draws of two subsets each.
    EXPECT_EQ(mesh.drawn.size(), 8u);

    FakeMesh empty;
    device->clearCalls();
    EXPECT_EQ(layer->drawMeshAlpha(empty, 0.5f), S_OK);
    // With no subsets even the blending calls are skipped.
    EXPECT_TRUE(device->calls().empty());
}

// ---- texture cache ---------------------------------------------------------------------------

TEST_F(RenderStateLayerTest, CacheHitsIgnoreCaseAndCountUpAndDown) {
    gfx::Texture* first = layer->getCachedTexture(folder, "Wood.BMP");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(layer->getCachedTexture(folder, "wood.bmp"), first);
    // A repeated load would have made a new texture, so the equal pointer above and this count
    // together show a cache hit.
    EXPECT_EQ(loader.loads["Wood.BMP"], 1);
    EXPECT_EQ(loader.formats.front(), gfx::Format::A8R8G8B8);  // the renderer's preferred format
    const TextureCache& cache = layer->textureCache();
    ASSERT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.referenceCount(0), 2);
    // The entry keeps the spelling of the first request, not that of the later hit.
    EXPECT_EQ(cache.name(0), "Wood.BMP");
    layer->releaseCachedTexture(first);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.referenceCount(0), 1);
    // Drops the count from 1 to 0, which removes the entry.
    layer->releaseCachedTexture(first);
    EXPECT_EQ(cache.count(), 0);
    layer->releaseCachedTexture(first);  // no longer held: nothing happens
    layer->releaseCachedTexture(nullptr);
    EXPECT_EQ(layer->getCachedTexture(folder, ""), nullptr);
}

TEST_F(RenderStateLayerTest, RemovalMovesTheLastEntryIntoItsPlace) {
    gfx::Texture* a = layer->getCachedTexture(folder, "a.bmp");
    gfx::Texture* b = layer->getCachedTexture(folder, "b.bmp");
    // The Ex form passes its own format to the loader in place of the preferred one.
    gfx::Texture* c = layer->getCachedTextureEx(folder, "c.bmp", gfx::Format::R5G6B5);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->format(), gfx::Format::R5G6B5);
    // The entries are a, b, c at 0, 1, 2. Removing a moves c into slot 0 and leaves b at 1, so an
    // index must not be kept across a release.
    layer->releaseCachedTexture(a);
    const TextureCache& cache = layer->textureCache();
    ASSERT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.name(0), "c.bmp");
    EXPECT_EQ(cache.texture(0), c);
    EXPECT_EQ(cache.name(1), "b.bmp");
    EXPECT_EQ(cache.texture(1), b);
}

TEST_F(RenderStateLayerTest, AFailedLoadIsNotCachedAndIsTriedAgain) {
    EXPECT_EQ(layer->getCachedTexture(folder, "missing.bmp"), nullptr);
    EXPECT_EQ(layer->getCachedTexture(folder, "missing.bmp"), nullptr);
    // Both requests reached the loader, so a file that appears later can still be loaded.
    EXPECT_EQ(loader.loads["missing.bmp"], 2);
    EXPECT_EQ(layer->textureCache().count(), 0);
}

TEST_F(RenderStateLayerTest, AFullCacheServesItsNamesAndRefusesNewOnes) {
    gfx::Texture* first = layer->getCachedTexture(folder, "t0.bmp");
    // Starts at 1 because t0 already takes one slot.
    for (int i = 1; i < TextureCache::kCapacity; ++i) {
        ASSERT_NE(layer->getCachedTexture(folder, "t" + std::to_string(i) + ".bmp"), nullptr);
    }
    ASSERT_EQ(layer->textureCache().count(), TextureCache::kCapacity);
    EXPECT_EQ(layer->getCachedTexture(folder, "T0.BMP"), first);
    // The hit on the full cache still added a reference to the first entry.
    EXPECT_EQ(layer->textureCache().referenceCount(0), 2);
    EXPECT_EQ(layer->getCachedTexture(folder, "new.bmp"), nullptr);
    // The refusal comes before the loader is asked. Looking up with count avoids adding the name
    // to the map, as the index operator would.
    EXPECT_EQ(loader.loads.count("new.bmp"), 0u);
}

TEST(RenderStateLayerFormat, FallsBackToA4R4G4B4WhenTheDeviceRefusesA8R8G8B8) {
    window::NullWindow window(64, 64);
    Renderer renderer(&window);
    auto system = std::make_unique<gfx::RecordingSystem>();
    // The refused format must be listed before the renderer starts, which is why this test builds
    // its own renderer instead of using the fixture.
    system->unavailableFormats.insert(gfx::Format::A8R8G8B8);
    ASSERT_NO_FATAL_FAILURE(testsupport::startRecordingRenderer(renderer, std::move(system)));
    FakeLoader loader;
    loader.device = renderer.device();
    RenderStateLayer layer(renderer, loader.loader());
    ASSERT_NE(layer.getCachedTexture(sys::ContentFolder{}, "x.tga"), nullptr);
    // No format was passed in the request, so the one the loader saw is the renderer's choice.
    EXPECT_EQ(loader.formats.back(), gfx::Format::A4R4G4B4);
}

}  // namespace
}  // namespace render
