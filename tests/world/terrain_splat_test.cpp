// The terrain pieces: a tile's box culling, its own shadow sets after loading, the
// landscape's casters drawn into them once per level (and only the static ones with a
// mesh), the projection of its own shadow, and the ground square of photo landscapes.

#include "world/terrain/terrain_splat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/world/scene_object_rig.h"
#include "tests/world/spy_device.h"
#include "tests/world/terrain_rig.h"
#include "world/culling/cull_tree_frustum.h"
#include "world/terrain/terrain_square.h"

namespace world {
namespace {

using testrig::textureAt;

// One nonzero word of the mask is enough, and the search stops there; a mask without words counts
// as uncovered.
bool anyCoverage(const ShadowRaster& raster) {
    const auto mask = raster.coverageMask();
    return std::any_of(mask.begin(), mask.end(), [](std::uint32_t w) { return w != 0; });
}

// A 20 x 20 tile around the origin under a light straight above it, and a box that can
// stand over it.
class TerrainSplatTest : public ::testing::Test {
protected:
    // Meshes are made before setModel takes their raw pointers, and world matrices are updated
    // after model and position are set. afterLoad is left to the tests, so each can change the
    // scene or the flags before the shadow sets are made.
    void SetUp() override {
        context = std::make_unique<image::DeviceContext>(rig.renderer.deviceContext());
        tileShape = testrig::tileMesh(*rig.device, textures, 2, -10, 10, -10, 10, {0, 0}, {1, 1});
        tile = std::make_unique<TerrainSplat>(context.get());
        tile->setModel(tileShape.get());
        tile->updateWorldMatrix();
        tile->scene = &scene;
        scene.light = {0, 1000, 0};
        // Standing at y = 2, the box spans y 2..5 and x, z -2..2: clear of the tile and well
        // inside its -10..10 borders.
        casterShape = testrig::boxMesh(*rig.device, textures, {-2, 0, -2}, {2, 3, 2});
        caster.setModel(casterShape.get());
        caster.position = {0, 2, 0};
        caster.updateWorldMatrix();
        // Set by hand because the caster never goes through afterLoad, which gives a tile its
        // shadow radius.
        caster.shadowRadius = 4;
        // The tile is listed beside the caster but does not count as one itself; the no_caster
        // case relies on that.
        scene.objects = {tile.get(), &caster};
    }

    // Members are destroyed from the last up, so the tile goes before the meshes, scene and
    // context it was given raw pointers to. Keep that order when adding any.
    testrig::SpyRig rig;
    std::unique_ptr<image::DeviceContext> context;
    testrig::NoTextures textures;
    testrig::FakeScene scene;
    std::unique_ptr<mesh::Mesh> tileShape, casterShape;
    std::unique_ptr<TerrainSplat> tile;
    SceneObject caster;
};

TEST_F(TerrainSplatTest, ReceivesShadowsCastsNoneAndNeverCollides) {
    EXPECT_EQ(tile->type, ObjectType::TerSplat);
    EXPECT_TRUE(tile->receivesShadows);
    EXPECT_FALSE(tile->castsShadows);
    EXPECT_FALSE(tile->collidable);
    EXPECT_FALSE(tile->isCopy());
    // Already true here, though afterLoad has not run and no shadow sets exist.
    EXPECT_TRUE(tile->splatMeshes().hasShadow);

    TerrainSquare square;
    EXPECT_EQ(square.type, ObjectType::TerSquare);
    EXPECT_TRUE(square.receivesShadows);
    EXPECT_FALSE(square.castsShadows);
    EXPECT_FALSE(square.collidable);
}

// Only plane 0 (x >= 0) bounds this frustum; the others hold every point.
CullFrustum halfSpaceFrustum() {
    std::array<d3dx::Plane, 6> planes{};
    // With a zero normal and a constant of 1, the signed distance is 1 for every point, so these
    // planes can reject nothing.
    planes.fill({0, 0, 0, 1});
    // The signed distance to this plane is x itself: a point at x = -1 lies 1 behind it.
    planes[0] = {1, 0, 0, 0};
    return CullFrustum(planes);
}

TEST_F(TerrainSplatTest, ATileWhoseBoxLiesBehindAPlaneIsHiddenThoughItsSphereTouches) {
    tile->position = {-11, 0, 0};  // the box spans x -21..-1, the sphere reaches x = 3
    tile->updateWorldMatrix();
    // Guards the premise: half sides of 10 give a radius of about 14.14, and -11 + 14.14 is above
    // 0. The sphere test alone would keep the tile, so hiding it must come from the box.
    ASSERT_FALSE(halfSpaceFrustum().sphereOutsideFrustum(tile->boundCentre, tile->boundRadius));
    tile->frustumCull(halfSpaceFrustum());
    EXPECT_FALSE(tile->visible);
    EXPECT_TRUE(tile->viewCulled);

    // Culled once per frame: moving it into view changes nothing until the flags are cleared.
    tile->position = {11, 0, 0};
    tile->updateWorldMatrix();
    tile->frustumCull(halfSpaceFrustum());
    EXPECT_FALSE(tile->visible);
    // Clearing viewCulled is what allows a new test; the box now spans x 1..21, wholly in front of
    // the plane.
    tile->viewCulled = false;
    tile->frustumCull(halfSpaceFrustum());
    EXPECT_TRUE(tile->visible);
}

// The first four flags are the conditions for having shadow sets, and made is the expected
// outcome.
struct SetsCase {
    const char* name;
    bool shadowsPossible;
    bool casterPresent;
    bool withDevice;
    bool receives;
    bool made;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TerrainShadowSetsTest : public TerrainSplatTest, public ::testing::WithParamInterface<SetsCase> {};

TEST_P(TerrainShadowSetsTest, AfterLoadMakesShadowSetsOnlyForAShadowedReceiver) {
    const SetsCase& c = GetParam();
    scene.shadows = c.shadowsPossible;
    if (!c.casterPresent) scene.objects = {tile.get()};
    // A fresh tile is needed because the context is handed over at construction; null stands for
    // having no device.
    auto subject = std::make_unique<TerrainSplat>(c.withDevice ? context.get() : nullptr);
    subject->setModel(tileShape.get());
    subject->updateWorldMatrix();
    subject->scene = &scene;
    subject->receivesShadows = c.receives;
    subject->afterLoad();
    EXPECT_EQ(subject->shadowRasters != nullptr, c.made);
    EXPECT_EQ(subject->shadowTextures != nullptr, c.made);
    if (c.made) {
        EXPECT_EQ(subject->shadowRasters->levelRasters[0]->size(), 256);
        EXPECT_EQ(subject->shadowRasters->levelRasters[0]->darkness(), 96);
        EXPECT_FLOAT_EQ(subject->shadowRadius, subject->boundRadius);
    }
}

// The first row meets all conditions and each later row breaks exactly one, so a failing row names
// the condition that is no longer honoured.
INSTANTIATE_TEST_SUITE_P(Sets, TerrainShadowSetsTest,
                         ::testing::Values(SetsCase{"shadowed", true, true, true, true, true},
                                           SetsCase{"shadows_impossible", false, true, true, true, false},
                                           SetsCase{"no_caster", true, false, true, true, false},
                                           SetsCase{"no_device", true, true, false, true, false},
                                           SetsCase{"not_a_receiver", true, true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CasterCase {
    const char* name;
    bool dynamic;
    bool casts;
    bool hasMesh;
    d3dx::Vector3 place;
    bool darkens;
};

class TerrainOwnShadowTest : public TerrainSplatTest, public ::testing::WithParamInterface<CasterCase> {};

// Moving casters would leave their shadows baked into the ground where they first stood.
TEST_P(TerrainOwnShadowTest, OnlyStaticCastersWithAMeshOverTheTileAreBakedIn) {
    const CasterCase& c = GetParam();
    // Loaded while the caster still qualifies, so the sets exist in every case. The changes below
    // then test which casters are drawn, not whether the sets are made.
    tile->afterLoad();
    ASSERT_NE(tile->shadowRasters, nullptr);
    caster.dynamic = c.dynamic;
    caster.castsShadows = c.casts;
    caster.position = c.place;
    caster.updateWorldMatrix();
    if (!c.hasMesh) caster.mesh = nullptr;
    // Drawing goes through all the levels, so a level other than the first shows whether the
    // tile's own value is put back.
    tile->shadowLod = 2;
    tile->drawOwnShadowMaps(*rig.layer);
    EXPECT_EQ(tile->shadowLod, 2) << "the frame's level is kept";
    for (int level = 0; level < kShadowLevelCount; ++level) {
        // A level becomes current even when no caster darkened it, so an empty result also counts
        // as drawn.
        EXPECT_TRUE(tile->shadowRasters->levelCurrent[static_cast<std::size_t>(level)]) << level;
        EXPECT_EQ(anyCoverage(*tile->shadowRasters->levelRasters[static_cast<std::size_t>(level)]), c.darkens)
            << level;
    }
}

INSTANTIATE_TEST_SUITE_P(Casters, TerrainOwnShadowTest,
                         ::testing::Values(CasterCase{"static_box_over_it", false, true, true, {0, 2, 0}, true},
                                           CasterCase{"moving_body", true, true, true, {0, 2, 0}, false},
                                           CasterCase{"not_casting", false, false, true, {0, 2, 0}, false},
                                           CasterCase{"without_mesh", false, true, false, {0, 2, 0}, false},
                                           CasterCase{"far_beside_it", false, true, true, {500, 2, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerrainSplatTest, EachLevelIsDrawnOnceForTheScenesLife) {
    tile->afterLoad();
    ASSERT_NE(tile->shadowRasters, nullptr);
    tile->drawOwnShadowMaps(*rig.layer);
    ASSERT_TRUE(anyCoverage(*tile->shadowRasters->levelRasters[0]));
    // The caster moves away; the baked shadow stays where it first stood.
    caster.position = {500, 2, 0};
    caster.updateWorldMatrix();
    // All levels are current by now, so this call must leave the rasters alone. A redraw would
    // empty them, since a caster at x = 500 covers nothing, as the far_beside_it case shows.
    tile->drawOwnShadowMaps(*rig.layer);
    EXPECT_TRUE(anyCoverage(*tile->shadowRasters->levelRasters[0]));
}

struct ProjectCase {
    const char* name;
    std::int32_t lod;
    bool draws;
};

class TerrainShadowDrawTest : public TerrainSplatTest, public ::testing::WithParamInterface<ProjectCase> {};

TEST_P(TerrainShadowDrawTest, TheOwnShadowIsProjectedAtLevelsZeroToTwoAndStatesComeBack) {
    tile->afterLoad();
    ASSERT_NE(tile->shadowRasters, nullptr);
    const d3dx::Matrix view = d3dx::matrixLookAtLH({0, 50, -30}, {0, 0, 0}, {0, 1, 0});
    ASSERT_EQ(rig.states->setView(view), S_OK);
    // An unusual ambient colour, so that the check at the end can tell a restored value from a
    // default one.
    ASSERT_EQ(rig.states->setAmbient(0xFF203040u), S_OK);
    tile->shadowLod = GetParam().lod;
    rig.device->draws.clear();
    // drawOwnShadowMaps is not called first: this call has to bring the rasters up to date itself
    // before projecting.
    tile->drawOwnShadow(*rig.layer);

    EXPECT_TRUE(tile->shadowRasters->levelCurrent[3]) << "the rasters are drawn whatever the level";
    ASSERT_EQ(rig.device->draws.size(), GetParam().draws ? 1u : 0u);
    if (GetParam().draws) {
        const gfx::DeviceState& d = rig.device->draws[0];
        const auto level = static_cast<std::size_t>(GetParam().lod);
        EXPECT_EQ(textureAt(d, 0), &tile->shadowTextures->levelTextures[level]->textureInterface());
        // The shadow is drawn with the tile's own world matrix and so lies in the same plane as
        // the ground; the bias keeps the two from fighting over depth.
        EXPECT_EQ(d.rs(gfx::RenderState::ZBias), 1u);
        EXPECT_EQ(d.rs(gfx::RenderState::AlphaBlendEnable), 1u);
        EXPECT_EQ(d.rs(gfx::RenderState::Ambient), 0xFFFFFFFFu);
        // Coordinates come from the camera-space position, not from the tile's vertices, so the
        // texture matrix has to undo the view before it maps into the shadow texture.
        EXPECT_EQ(d.ts(0, gfx::StageState::TexCoordIndex), gfx::tci::CameraSpacePosition);
        EXPECT_EQ(testrig::worldAt(d), tile->worldMatrix);
        // The tile's shadow centre, seen by the camera, looks up the middle of its texture.
        const d3dx::Vector3 eyeSpace = d3dx::vec3TransformCoord(tile->shadowCentre, view);
        const d3dx::Vector3 uv = d3dx::vec3TransformCoord(eyeSpace, d.transform(gfx::textureTransform(0)));
        EXPECT_NEAR(uv.x, 0.5f, 1e-3f);
        EXPECT_NEAR(uv.y, 0.5f, 1e-3f);
    }
    // These checks also run for the levels that draw nothing, where the states must be just as
    // untouched.
    EXPECT_EQ(rig.rs(gfx::RenderState::ZBias), 0u);
    EXPECT_EQ(rig.rs(gfx::RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(rig.rs(gfx::RenderState::Ambient), 0xFF203040u);
    EXPECT_EQ(textureAt(rig.device->state(), 0), nullptr);
    EXPECT_EQ(rig.ts(0, gfx::StageState::TexCoordIndex), 0u);
    // Starts false, so the check passes only if the device reports the light as enabled.
    bool light0 = false;
    ASSERT_EQ(rig.device->getLightEnable(0, light0), S_OK);
    EXPECT_TRUE(light0);
}

// Level 3 has a raster but is not projected, and -1 names no level at all; both must end without a
// draw call.
INSTANTIATE_TEST_SUITE_P(Levels, TerrainShadowDrawTest,
                         ::testing::Values(ProjectCase{"finest", 0, true}, ProjectCase{"level_two", 2, true},
                                           ProjectCase{"level_three", 3, false},
                                           ProjectCase{"too_far", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerrainSplatTest, TheGroundSquareIsNotDrawnOverAPanorama) {
    TerrainSquare square;
    square.setModel(tileShape.get());
    square.updateWorldMatrix();
    square.scene = &scene;
    scene.panorama = true;
    rig.device->draws.clear();
    square.drawGeometry(*rig.layer);
    EXPECT_TRUE(rig.device->draws.empty());
    scene.panorama = false;
    square.drawGeometry(*rig.layer);
    // The panorama call added nothing, so the single draw belongs to the second call; only the
    // scene's flag changed between them.
    EXPECT_EQ(rig.device->draws.size(), 1u);
}

}  // namespace
}  // namespace world
