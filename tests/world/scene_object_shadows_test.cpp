// Projected shadows between scene objects on the recording device: the column geometry,
// the caster's raster, the receiver's once-after-loading question and the drawing of
// the shadows onto a receiver.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/world/scene_object_rig.h"
#include "world/objects/object_shadow_geometry.h"
#include "world/objects/scene_object.h"
#include "world/shadows/shadow_raster_set.h"
#include "world/shadows/shadow_texture_set.h"

namespace world {
namespace {

// The three lights are a slanted one, one straight overhead and one close to level, with lengths
// from about 3 to over 12000, so the unit lengths can't come from the input. Each pair of axes
// must also be at right angles.
TEST(ShadowGeometry, AxesAreUnitAndAcrossTheLightEvenStraightOverhead) {
    for (const d3dx::Vector3 light : {d3dx::Vector3{5000, 10000, 5000}, d3dx::Vector3{0, 10000, 0},
                                      d3dx::Vector3{-3, 0.5f, 0}}) {
        const ShadowAxes axes = shadowAxes(light);
        EXPECT_NEAR(d3dx::vec3Length(axes.toLight), 1.0f, 1e-5f);
        EXPECT_NEAR(d3dx::vec3Length(axes.across), 1.0f, 1e-5f);
        EXPECT_NEAR(d3dx::vec3Length(axes.up), 1.0f, 1e-5f);
        EXPECT_NEAR(d3dx::vec3Dot(axes.across, axes.toLight), 0.0f, 1e-5f);
        EXPECT_NEAR(d3dx::vec3Dot(axes.up, axes.toLight), 0.0f, 1e-5f);
        EXPECT_NEAR(d3dx::vec3Dot(axes.up, axes.across), 0.0f, 1e-5f);
    }
    // A vertical light has no sideways direction of its own, and its cross product with the
    // vertical is zero. The result for this case is pinned to +X, so a normalised zero vector
    // can't slip through.
    EXPECT_EQ(shadowAxes({0, 10000, 0}).across, (d3dx::Vector3{1, 0, 0}));
}

TEST(ShadowGeometry, ColumnHoldsTheCasterAndReachesAwayFromTheLight) {
    const ShadowAxes axes = shadowAxes({3000, 10000, -2000});
    const d3dx::Vector3 c{10, 20, 30};
    const auto planes = shadowColumnPlanes(axes, c, 2);
    // A point is inside when its signed distance to every plane is negative, so the normals point
    // out of the column and a point exactly on a plane counts as outside.
    auto inside = [&](d3dx::Vector3 p) {
        for (const d3dx::Plane& plane : planes) {
            if (d3dx::planeDotCoord(plane, p) >= 0) return false;
        }
        return true;
    };
    EXPECT_TRUE(inside(c));
    // With a half width of 2, a point 500 units from the centre is still inside, so no plane
    // closes the column on the side away from the light.
    EXPECT_TRUE(inside(c - axes.toLight * 500.0f)) << "far down the shadow";
    // Each of the next three probes goes 2.5 units along one axis, just past the half width of 2,
    // so each one has to be refused by a different side.
    EXPECT_FALSE(inside(c + axes.toLight * 2.5f)) << "above the top";
    EXPECT_FALSE(inside(c + axes.across * 2.5f));
    EXPECT_FALSE(inside(c - axes.up * 2.5f));
    // The distance at the centre is exactly minus the radius, which holds only if the plane is
    // normalised.
    EXPECT_NEAR(d3dx::planeDotCoord(planes[0], c), -2.0f, 1e-4f);
}

// Centres are compared after projection along the plane's normal, so the height of 50 drops out.
// With radii 1 + 1 = 2, a gap of 1.9 overlaps, while 2 (touching) and 3 do not.
TEST(ShadowGeometry, ProjectedSpheresOverlapOnlyWhenStrictlyCloser) {
    const d3dx::Plane ground{0, 1, 0, 0};
    EXPECT_TRUE(projectedSpheresOverlap(ground, {0, 0, 0}, 1, {1.9f, 50, 0}, 1));
    EXPECT_FALSE(projectedSpheresOverlap(ground, {0, 0, 0}, 1, {2, 50, 0}, 1));
    EXPECT_FALSE(projectedSpheresOverlap(ground, {0, 0, 0}, 1, {0, 50, 3}, 1));
}

// The scale differs per axis on purpose: under such a scale a plane's normal does not transform
// the way a point does, and a uniform scale would hide a mix-up of the two.
TEST(ShadowGeometry, PlanesReachModelSpaceThroughTheReceiversPlacement) {
    // A placed, turned and scaled receiver: model points on the model plane must land on the
    // world plane, and points on its outer side must stay outside.
    const d3dx::Matrix world = d3dx::matrixScaling(2, 3, 0.5f) * d3dx::matrixRotationYawPitchRoll(0.6f, -0.3f, 1.1f) *
                               d3dx::matrixTranslation(1000, -40, 250);
    const d3dx::Plane worldPlane = d3dx::planeNormalize(d3dx::planeFromPointNormal({990, -35, 260}, {0.6f, 0.8f, 0}));
    const d3dx::Plane model = planeToModelSpace(worldPlane, world);
    const auto inverse = d3dx::matrixInverse(world);
    ASSERT_TRUE(inverse);
    // All three points lie on the world plane. From (990, -35) to (998, -41) the step gives 8 *
    // 0.6 - 6 * 0.8 = 0, and z is free because the normal has no z part.
    for (const d3dx::Vector3 worldPoint :
         {d3dx::Vector3{990, -35, 260}, d3dx::Vector3{998, -41, 0}, d3dx::Vector3{974, -23, 1000}}) {
        const d3dx::Vector3 m = d3dx::vec3TransformCoord(worldPoint, *inverse);
        EXPECT_NEAR(d3dx::planeDotCoord(model, m), 0.0f, 1e-2f);
    }
    // This point is 10 * 0.6 + 35 * 0.8 = 34 units in front of the world plane; the test checks
    // that the side survives the change of space, not the distance.
    const d3dx::Vector3 outside = d3dx::vec3TransformCoord({1000, 0, 260}, *inverse);
    EXPECT_GT(d3dx::planeDotCoord(model, outside), 0.0f);
}

// A box caster above a ground receiver, light straight overhead.
class ObjectShadowTest : public ::testing::Test {
protected:
    // The ground keeps the default shadowLod of -1, so a test that wants shadows drawn onto it has
    // to set a level first.
    void SetUp() override {
        scene.light = {0, 10000, 0};
        ground.setModel(&rig.ground(50));
        ground.position = {1000, 0, 0};
        ground.scene = &scene;
        ground.updateWorldMatrix();

        caster.setModel(&rig.box({-1, -1, -1}, {1, 1, 1}));
        caster.position = {1000, 5, 0};
        caster.scene = &scene;
        caster.updateWorldMatrix();
        // The corners of the box are sqrt(3), about 1.73, from its centre, so a shadow radius of 2
        // encloses it.
        caster.shadowRadius = 2;
        caster.shadowRasters = createShadowRasters(64);
        caster.shadowTextures = createShadowTextures(system, gfx::Format::X8R8G8B8, *rig.device, 64);
        ASSERT_TRUE(caster.shadowRasters && caster.shadowTextures);
        caster.shadowLod = 0;
        // Set by hand because no view cull runs here; a caster that is not visible has to pass a
        // wider sphere test instead.
        caster.visible = true;

        scene.objects = {&ground, &caster};
        scene.moving = {&caster};
        ASSERT_EQ(scene.batch.shadowBatchCreate(*rig.device), S_OK);
        // Must come last: creating the textures and the batch may already have reached the device,
        // and the tests count calls or expect none at all.
        rig.device->clearCalls();
    }
    // The bounds follow the position only through updateWorldMatrix, so setting the position alone
    // would leave the shadow at the old place.
    void moveCaster(d3dx::Vector3 p) {
        caster.position = p;
        caster.updateWorldMatrix();
    }
    ShadowRaster& raster(int level) { return *caster.shadowRasters->levelRasters[static_cast<std::size_t>(level)]; }
    int shadowDraws() const { return static_cast<int>(rig.device->callsStartingWith("drawPrimitive(").size()); }

    testrig::DrawRig rig;
    gfx::RecordingSystem system;
    testrig::FakeScene scene;
    SceneObject ground;
    SceneObject caster;
};

// Wiping the raster by hand while its levelCurrent flag stays set shows whether a second call
// draws: the centre stays empty until the flag is cleared. Whoever changes what a caster looks
// like has to clear that flag.
TEST_F(ObjectShadowTest, CasterRendersEachLevelOnceUntilItsFlagIsCleared) {
    caster.renderShadowMap(*rig.layer);
    const int s = raster(0).size();
    EXPECT_TRUE(raster(0).isCovered(s / 2, s / 2));
    EXPECT_FALSE(raster(0).isCovered(2, 2)) << "a 2 x 2 box in a 4.1-wide view leaves the border clear";
    EXPECT_TRUE(caster.shadowRasters->levelCurrent[0]);

    raster(0).shadowRasterClear();
    caster.renderShadowMap(*rig.layer);
    EXPECT_FALSE(raster(0).isCovered(s / 2, s / 2)) << "the level is current: not drawn again";

    caster.shadowRasters->levelCurrent[0] = false;
    caster.renderShadowMap(*rig.layer);
    EXPECT_TRUE(raster(0).isCovered(s / 2, s / 2));
}

// The two conditions are tried one at a time, with the level put back before the scene is removed,
// and no level may end up marked as current.
TEST_F(ObjectShadowTest, CasterWithoutLevelSetsOrSceneRendersNothing) {
    caster.shadowLod = -1;
    caster.renderShadowMap(*rig.layer);
    caster.shadowLod = 0;
    caster.scene = nullptr;
    caster.renderShadowMap(*rig.layer);
    EXPECT_EQ(caster.shadowRasters->levelCurrent, (std::array<bool, kShadowLevelCount>{}));
}

// Each no has a single cause: the caster is moved back before castsShadows is cleared, and that
// flag is set again before the scene's shadows are switched off.
TEST_F(ObjectShadowTest, ReceiverIsShadowedOnlyWhereACasterColumnReachesIt) {
    EXPECT_TRUE(ground.isShadowed());
    moveCaster({1080, 5, 0});  // beside the ground square
    EXPECT_FALSE(ground.isShadowed());
    moveCaster({1000, 5, 0});
    caster.castsShadows = false;
    EXPECT_FALSE(ground.isShadowed());
    caster.castsShadows = true;
    scene.shadows = false;
    EXPECT_FALSE(ground.isShadowed());
}

TEST_F(ObjectShadowTest, ReceiverDrawsTheShadowAndRestoresEveryState) {
    ground.shadowLod = 0;
    // An ambient colour chosen by the test tells restoring the caller's value apart from resetting
    // to some fixed one.
    ASSERT_EQ(rig.states->setAmbient(0xFF777777u), S_OK);
    ground.projectShadows(*rig.layer);
    EXPECT_EQ(shadowDraws(), 1);
    EXPECT_TRUE(caster.shadowRasters->levelCurrent[0]) << "the caster rendered its level on the way";
    EXPECT_EQ(rig.states->currentMaterial().diffuse.a, 1.0f);
    EXPECT_EQ(rig.renderState(gfx::RenderState::Ambient), 0xFF777777u);
    EXPECT_EQ(rig.renderState(gfx::RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(rig.renderState(gfx::RenderState::ZBias), 0u);
    EXPECT_EQ(rig.renderState(gfx::RenderState::AlphaBlendEnable), 0u);
    // The start value 99 differs from the expected 0, so a read that leaves the variable alone
    // can't pass; lightOn starts as false for the same reason.
    std::uint32_t index = 99;
    ASSERT_EQ(rig.device->getTextureStageState(0, gfx::StageState::TexCoordIndex, index), S_OK);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(rig.device->state().textures[0].object, nullptr);
    bool lightOn = false;
    ASSERT_EQ(rig.device->getLightEnable(0, lightOn), S_OK);
    EXPECT_TRUE(lightOn);
}

// Either reason to skip must take effect before anything is sent to the device, so the whole call
// list has to be empty, not just the draws.
TEST_F(ObjectShadowTest, ReceiverWithoutALevelOrBesideTheColumnDrawsNothing) {
    ground.shadowLod = -1;
    ground.projectShadows(*rig.layer);
    ground.shadowLod = 0;
    moveCaster({1080, 5, 0});
    ground.projectShadows(*rig.layer);
    EXPECT_TRUE(rig.device->calls().empty());
}

// The ratio is the squared distance over the squared bounding radius. The expected values fit
// (6000 - ratio) / 3300 held between 0 and 1: at 4500 that is 1500 / 3300 = 0.4545, and at 2700 it
// just reaches 1.
struct FadeCase {
    const char* name;
    float ratio;
    float alpha;
};

class ShadowFadeTest : public ObjectShadowTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(ShadowFadeTest, LevelThreeShadowsFadeWithTheCastersDistance) {
    ground.shadowLod = 0;
    caster.shadowLod = 3;
    // Multiplying by boundRadiusSq, which is 3 for this box, makes the ratio come out as named:
    // 4500 needs a key of 13500.
    caster.distanceKey = GetParam().ratio * caster.boundRadiusSq;
    ground.projectShadows(*rig.layer);
    // The draw is expected in every case, even where the alpha is 0: a fully faded shadow is not
    // skipped.
    EXPECT_EQ(shadowDraws(), 1);
    EXPECT_NEAR(rig.states->currentMaterial().diffuse.a, GetParam().alpha, 1e-3f);
    EXPECT_NEAR(rig.states->currentMaterial().ambient.a, GetParam().alpha, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Ratios, ShadowFadeTest,
                         ::testing::Values(FadeCase{"at_4500", 4500, 0.4545f}, FadeCase{"at_6000", 6000, 0.0f},
                                           FadeCase{"beyond_6000", 9000, 0.0f}, FadeCase{"near", 2700, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// levelCurrent serves as the sign that the caster was considered, since its raster is rendered
// only on the way to drawing a shadow.
TEST_F(ObjectShadowTest, AnUnseenCasterCountsWhileItsWiderSphereTouchesTheView) {
    // Eye at the origin looking along +z with a 90 degree view: at z = 50 the right side of
    // the view is at x = 50.
    ASSERT_EQ(rig.states->setView(d3dx::matrixLookAtLH({0, 5, 0}, {0, 5, 1}, {0, 1, 0})), S_OK);
    ASSERT_EQ(rig.states->setProjection(d3dx::matrixPerspectiveFovLH(std::numbers::pi_v<float> / 2, 1, 1, 2000)),
              S_OK);
    // Called after the view and projection are set, with the same far distance of 2000 as the
    // projection.
    rig.states->updateFrustumFar(2000);
    ground.position = {50, 0, 50};
    ground.updateWorldMatrix();
    ground.shadowLod = 0;
    caster.visible = false;

    // The caster's sphere has the radius sqrt(3); its centre is (x - 50) / sqrt(2) beyond the side.
    moveCaster({54, 5, 50});  // its own sphere is out of view, 2.5 times it is not
    ground.projectShadows(*rig.layer);
    EXPECT_TRUE(caster.shadowRasters->levelCurrent[0]);

    // Without this reset the flag from the first half would still be set and the second check
    // would fail.
    caster.shadowRasters->levelCurrent[0] = false;
    // Now the centre is 10 / sqrt(2) = 7.07 beyond the side, past the widened radius of 4.33 too.
    moveCaster({60, 5, 50});
    ground.projectShadows(*rig.layer);
    EXPECT_FALSE(caster.shadowRasters->levelCurrent[0]);
}

}  // namespace
}  // namespace world
