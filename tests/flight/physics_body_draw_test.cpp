// What a physics body does in the frame and at water: the reflection passes of a craft's
// part on the recording device, the whole craft in the root part's shadow raster, the
// splash on reflective water, and the water's drag and lift at a contact.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/render_state_layer.h"
#include "tests/flight/physics_scene_rig.h"
#include "tests/support/recording_renderer.h"
#include "tests/world/draw_watch.h"
#include "world/objects/object_shadow_geometry.h"
#include "world/scene/water_surface.h"

namespace flight {
namespace {

using gfx::RenderState;
using gfx::StageState;
using testrig::expectNear;
using testrig::PhysicsSceneRig;

// Sets up a scene on a recording device, with the state and draw layers working on that same
// device. A test draws a body through `layer`, then looks at the recorded draws and states.
class BodyDrawTest : public ::testing::Test {
protected:
    // The settings go in through the constructor because the rig takes them when it is built,
    // before a derived fixture's own body runs.
    explicit BodyDrawTest(const world::SceneSettings& settings = {}) : rig(settings) {}

    // Both environment textures, as the frame's environment renders leave them.
    void giveEnvironmentTextures() {
        std::unique_ptr<gfx::CubeTexture> cube;
        ASSERT_EQ(device.createCubeTexture(32, 1, 0, gfx::Format::X8R8G8B8, gfx::Pool::Managed, cube), S_OK);
        std::unique_ptr<gfx::Texture> flat;
        ASSERT_EQ(device.createTexture(32, 32, 1, 0, gfx::Format::X8R8G8B8, gfx::Pool::Managed, flat), S_OK);
        // The scene's targets now own both textures; tests compare against the plain pointers they
        // give out.
        rig.scene->targets.cubeEnvironment = std::move(cube);
        rig.scene->targets.environmentTexture = std::move(flat);
    }

    struct StagesAndStates {
        std::uint32_t normalize, localViewer, blend, texCoordIndex, transformFlags, addressU, addressV;
        d3dx::Matrix textureMatrix;
        gfx::BaseTexture* texture;
        gfx::Material material;
    };
    // Uses EXPECT checks because GoogleTest's ASSERT macros return without a value and cannot
    // stand in a function that returns one.
    StagesAndStates snapshot() const {
        // Zeroed first, so a read that fails leaves a defined value behind.
        StagesAndStates s{};
        EXPECT_EQ(device.getRenderState(RenderState::NormalizeNormals, s.normalize), S_OK);
        EXPECT_EQ(device.getRenderState(RenderState::LocalViewer, s.localViewer), S_OK);
        EXPECT_EQ(device.getRenderState(RenderState::AlphaBlendEnable, s.blend), S_OK);
        EXPECT_EQ(device.getTextureStageState(0, StageState::TexCoordIndex, s.texCoordIndex), S_OK);
        EXPECT_EQ(device.getTextureStageState(0, StageState::TextureTransformFlags, s.transformFlags), S_OK);
        EXPECT_EQ(device.getTextureStageState(0, StageState::AddressU, s.addressU), S_OK);
        EXPECT_EQ(device.getTextureStageState(0, StageState::AddressV, s.addressV), S_OK);
        EXPECT_EQ(device.getTransform(gfx::textureTransform(0), s.textureMatrix), S_OK);
        EXPECT_EQ(device.getTexture(0, s.texture), S_OK);
        EXPECT_EQ(device.getMaterial(s.material), S_OK);
        return s;
    }

    // The device reference and both layers refer to the rig's renderer, so the rig has to be
    // declared before them.
    PhysicsSceneRig rig;
    gfx::RecordingDevice& device = testsupport::recordingDevice(rig.sceneRig.renderer);
    render::RenderStateLayer states{rig.sceneRig.renderer};
    world::DrawLayer layer{states, device};
};

TEST_F(BodyDrawTest, ACraftsPartIsDrawnAgainWithEachEnvironmentAndEveryStateIsPutBack) {
    giveEnvironmentTextures();
    Aircraft& craft = rig.boxCraft();
    PhysicsBody& part = *craft.getPart(0);
    // The weight of the reflection passes, expected further down as the alpha of their material.
    part.reflectivity = 0.25f;
    part.visible = true;
    rig.scene->viewMatrix = d3dx::matrixLookAtLH({0, 5, -20}, {0, 0, 0}, {0, 1, 0});
    // Taken before the scene begins, and compared with one taken after it ends, so a state changed
    // anywhere between must have been restored.
    const StagesAndStates before = snapshot();
    world::testrig::DrawWatch watch(device);
    // Capture is switched on before drawing, since the texture checks below read the captured
    // draws.
    device.captureDraws(true);

    ASSERT_EQ(states.beginScene(), S_OK);
    part.drawGeometry(layer);
    ASSERT_EQ(states.endScene(), S_OK);

    const auto draws = watch.draws();
    // The count is fatal because the loop below indexes draws 1 and 2.
    ASSERT_EQ(draws.size(), 3u) << "the mesh, the cube reflection, the view reflection";
    EXPECT_EQ(draws[0].ts0(StageState::TexCoordIndex), before.texCoordIndex);
    // The scene's textures are what each pass reads.
    EXPECT_EQ(draws[0].rs(RenderState::AlphaBlendEnable), 0u);
    // The expected passes in drawing order. The cube map is looked up by a three-part reflection
    // vector, the flat texture by two coordinates taken from the camera-space normal.
    const struct {
        std::uint32_t source, count;
        const gfx::BaseTexture* texture;
    } passes[] = {{gfx::tci::CameraSpaceReflectionVector, gfx::ttff::Count3, rig.scene->targets.cubeEnvironment.get()},
                  {gfx::tci::CameraSpaceNormal, gfx::ttff::Count2, rig.scene->targets.environmentTexture.get()}};
    ASSERT_EQ(device.capturedDraws().size(), 3u);
    for (int p = 0; p < 2; ++p) {
        // Draw 0 is the mesh itself, so pass p is draw p + 1.
        const world::testrig::StatesAtDraw& at = draws[static_cast<std::size_t>(p + 1)];
        EXPECT_EQ(at.ts0(StageState::TexCoordIndex), passes[p].source) << "pass " << p;
        EXPECT_EQ(at.ts0(StageState::TextureTransformFlags), passes[p].count);
        EXPECT_EQ(at.ts0(StageState::AddressU), gfx::address::Mirror);
        EXPECT_EQ(at.ts0(StageState::AddressV), gfx::address::Mirror);
        EXPECT_EQ(at.rs(RenderState::AlphaBlendEnable), 1u);
        EXPECT_EQ(at.rs(RenderState::NormalizeNormals), 1u);
        EXPECT_EQ(at.rs(RenderState::LocalViewer), 1u);
        EXPECT_EQ(device.capturedDraws()[static_cast<std::size_t>(p + 1)].texture, passes[p].texture);
    }
    // The text matches by its start: white diffuse with alpha 0.25, the part's reflectivity. More
    // calls than two are accepted, as setting the same material twice does no harm to the picture.
    const auto materials = device.callsStartingWith("setMaterial(diffuse 1 1 1 0.25)");
    EXPECT_GE(materials.size(), 2u) << "each pass is weighted by the reflectivity";

    const StagesAndStates after = snapshot();
    EXPECT_EQ(after.normalize, before.normalize);
    EXPECT_EQ(after.localViewer, before.localViewer);
    EXPECT_EQ(after.blend, before.blend);
    EXPECT_EQ(after.texCoordIndex, before.texCoordIndex);
    EXPECT_EQ(after.transformFlags, before.transformFlags);
    EXPECT_EQ(after.addressU, before.addressU);
    EXPECT_EQ(after.addressV, before.addressV);
    EXPECT_TRUE(after.textureMatrix == before.textureMatrix);
    EXPECT_EQ(after.texture, before.texture);
    EXPECT_EQ(after.material.diffuse.a, before.material.diffuse.a);
}

TEST_F(BodyDrawTest, AFreeBodyGetsNoReflectionAndAHiddenPartNothingAtAll) {
    giveEnvironmentTextures();
    PhysicsBody& free = rig.freeBox({0, 0, 0});
    // High reflectivity and both textures are in place, so having no craft is what leaves the body
    // with its mesh draw alone.
    free.reflectivity = 0.9f;
    world::testrig::DrawWatch watch(device);
    free.drawGeometry(layer);
    EXPECT_EQ(watch.draws().size(), 1u);

    Aircraft& craft = rig.boxCraft();
    craft.getPart(0)->hide = true;
    // A second watch is started so that the free body's draw is not counted against the hidden
    // part.
    world::testrig::DrawWatch hiddenWatch(device);
    craft.getPart(0)->drawGeometry(layer);
    EXPECT_TRUE(hiddenWatch.draws().empty());
}

// The same fixture with shadow maps switched on, at a size of 64 so that scanning a whole raster
// stays quick.
class CraftShadowTest : public BodyDrawTest {
protected:
    // Static because it is called while the base class is still being constructed, before this
    // object's own part exists.
    static world::SceneSettings withShadows() {
        world::SceneSettings s;
        s.shadowMapSize = 64;
        return s;
    }
    CraftShadowTest() : BodyDrawTest(withShadows()) {}

    // Counts the covered cells, which gives a measure of how much of the craft the raster holds.
    static int covered(const world::ShadowRaster& raster) {
        int n = 0;
        for (int y = 0; y < raster.size(); ++y) {
            for (int x = 0; x < raster.size(); ++x) n += raster.isCovered(x, y) ? 1 : 0;
        }
        return n;
    }
};

TEST_F(CraftShadowTest, TheRootsRasterHoldsTheWholeCraftButNoPartBrokenOffIt) {
    Aircraft& craft = *rig.scene->addAircraft();
    PhysicsBody& root = rig.addPart(craft, {-1, -1, -1}, {1, 1, 1});
    // The second part added has index 1, the one broken off below, and its box stands 4 units to
    // the side of the root's.
    PhysicsBody& wing = rig.addPart(craft, {-1, -1, -1}, {1, 1, 1}, {4, 0, 0});
    rig.finish(craft);
    ASSERT_TRUE(root.shadowRasters && root.shadowTextures);
    EXPECT_FALSE(wing.shadowRasters) << "only the root part casts the craft's shadow";
    // Both parts are set to level 0, the level whose raster is read here.
    root.shadowLod = 0;
    wing.shadowLod = 0;
    const world::ShadowRaster& raster = *root.shadowRasters->levelRasters[0];

    root.renderShadowMap(layer);
    const int whole = covered(raster);
    EXPECT_TRUE(root.shadowRasters->levelCurrent[0]);

    // The level is still marked current, so drawing again must leave the old picture, wing
    // included, in place.
    craft.breakOff(1, kNoAttacker);
    root.renderShadowMap(layer);
    EXPECT_EQ(covered(raster), whole) << "a level is drawn once until the step clears it";

    // The craft's post step clears the mark, and only then does the next call draw the craft
    // without its wing.
    craft.aircraftPostStep();
    EXPECT_FALSE(root.shadowRasters->levelCurrent[0]);
    root.renderShadowMap(layer);
    const int rootAlone = covered(raster);
    EXPECT_GT(rootAlone, 0);
    // Written without division: the root alone must cover less than two thirds of what both boxes
    // covered.
    EXPECT_LT(rootAlone * 3, whole * 2) << "the broken-off part is left out";
}

TEST_F(CraftShadowTest, TheRasterLiesWhereTheReceiversProjectTheCraftSphere) {
    // Two boxes 4 m apart: the craft sphere is centred between them, far from the root's own.
    Aircraft& craft = *rig.scene->addAircraft();
    PhysicsBody& root = rig.addPart(craft, {-1, -1, -1}, {1, 1, 1});
    PhysicsBody& wing = rig.addPart(craft, {-1, -1, -1}, {1, 1, 1}, {4, 0, 0});
    rig.finish(craft);
    root.shadowLod = 0;
    wing.shadowLod = 0;
    const world::ShadowRaster& raster = *root.shadowRasters->levelRasters[0];
    root.renderShadowMap(layer);

    // Where a receiver's shadow projection puts every corner of both boxes.
    const d3dx::Matrix receivers =
        world::casterLightMatrix(rig.scene->lightPosition(), root.shadowCentre, root.shadowRadius) *
        world::projectionToRaster(raster.size());
    // The limits start reversed, so the first corner replaces them.
    float low[2] = {1e9f, 1e9f};
    float high[2] = {-1e9f, -1e9f};
    for (const PhysicsBody* part : {&root, &wing}) {
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose the sign of x, y and z: i = 5, binary 101, gives {1,
            // -1, 1}. Counting to 8 visits each corner once.
            const d3dx::Vector3 corner{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
            const d3dx::Vector3 at = d3dx::vec3TransformCoord(corner, part->worldMatrix * receivers);
            low[0] = std::min(low[0], at.x);
            low[1] = std::min(low[1], at.y);
            high[0] = std::max(high[0], at.x);
            high[1] = std::max(high[1], at.y);
        }
    }
    // Row 0 holds the smallest covered x and y, row 1 the largest. Row 1 stays at -1 if no cell is
    // covered, which the check after the loops relies on.
    int covered[2][2] = {{raster.size(), raster.size()}, {-1, -1}};
    for (int y = 0; y < raster.size(); ++y) {
        for (int x = 0; x < raster.size(); ++x) {
            if (!raster.isCovered(x, y)) continue;
            covered[0][0] = std::min(covered[0][0], x);
            covered[0][1] = std::min(covered[0][1], y);
            covered[1][0] = std::max(covered[1][0], x);
            covered[1][1] = std::max(covered[1][1], y);
        }
    }
    ASSERT_GE(covered[1][0], 0) << "the craft is in its raster";
    for (int axis = 0; axis < 2; ++axis) {
        // A cell is covered whole or not at all, so the edge may lie a little off the exact
        // projection; 1.5 cells allow for that.
        EXPECT_NEAR(static_cast<float>(covered[0][axis]), low[axis], 1.5f) << "axis " << axis;
        EXPECT_NEAR(static_cast<float>(covered[1][axis]), high[axis], 1.5f) << "axis " << axis;
    }
}

// A water that splashes and records where.
class SplashingWater final : public world::SceneObject, public world::WaterSurface {
public:
    // The object type is the one difference between the two kinds of water tested.
    explicit SplashingWater(world::ObjectType waterType) { type = waterType; }
    world::WaterRectangle waterRectangle() const override { return {-50, 50, -50, 50}; }
    d3dx::Plane waterPlane() const override { return {0, 1, 0, 0}; }
    bool waterContacts(world::CollisionContacts& out, world::CollisionModel&) override {
        // Reports the same contact at the origin, 0.3 deep, whatever the body's shape, so the
        // expected depth does not depend on the collision model.
        return out.add({0, 0, 0}, {0, 1, 0}, 0.3f);
    }
    void waterSplash(d3dx::Vector3 point, d3dx::Vector3 velocity) override {
        splashes.push_back({point, velocity});
    }
    std::vector<std::pair<d3dx::Vector3, d3dx::Vector3>> splashes;
};

class SplashTest : public ::testing::TestWithParam<world::ObjectType> {};

TEST_P(SplashTest, OnlyReflectiveWaterSplashesAtTheBodysBoundingCentre) {
    PhysicsSceneRig rig;
    SplashingWater water(GetParam());
    // Placed away from the reported contact point at the origin, so a splash at the contact could
    // not pass for one at the body's centre.
    PhysicsBody& body = rig.freeBox({3, 0.2f, 4});
    body.setBodyLinearVelocity({1, -4, 0});
    rig.scene->collidePair(body, water);
    EXPECT_FLOAT_EQ(body.waterDepth, 0.3f) << "a water contact either way";
    if (GetParam() == world::ObjectType::WaterRef) {
        ASSERT_EQ(water.splashes.size(), 1u);
        expectNear(water.splashes[0].first, body.boundCentre);
        // Checked against the known position as well, because a stale bounding centre would still
        // agree with itself above.
        expectNear(water.splashes[0].first, {3, 0.2f, 4});
        expectNear(water.splashes[0].second, {1, -4, 0});
    } else {
        EXPECT_TRUE(water.splashes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Waters, SplashTest, ::testing::Values(world::ObjectType::Water, world::ObjectType::WaterRef),
                         [](const auto& info) {
                             return std::string(info.param == world::ObjectType::Water ? "water" : "reflective_water");
                         });

// `flow` along +z at depth 0.1 gives 40 N of drag along -z. Four contacts each take 40 / 4 = 10 N,
// but the lift stays 4.8 N. Flow along x is resisted five times as strongly, 5 x 40 = 200 N, and
// gives no lift.
struct DragCase {
    const char* name;
    std::int32_t count;
    float depth;
    d3dx::Vector3 flow;  // the part's sampled airflow, part frame
    d3dx::Vector3 force;  // on the carrier body, world frame
};

class ContactDragTest : public ::testing::TestWithParam<DragCase> {};

// Calls the drag for a single contact and reads the force it leaves on the body, with `count`
// saying how many contacts share the drag.
TEST_P(ContactDragTest, DragIsSharedAmongTheContactsAndTheLiftIsNot) {
    const DragCase& c = GetParam();
    PhysicsSceneRig rig;
    Aircraft& craft = rig.boxCraft();
    PhysicsBody& root = *craft.getPart(0);
    // The mass is a factor of the drag, so it is fixed at 2 for the expected numbers to hold.
    ASSERT_TRUE(root.setBodyMass(2.0f, {1, 1, 1}));
    root.airVelocity = c.flow;
    // With the spin terms at zero the given airflow is the only motion that enters the result.
    root.spinVelocity = {};
    root.localAngularVelocity = {};
    // Clears what the body already holds, so the force read back comes from this one call.
    dBodySetForce(root.body, 0, 0, 0);
    root.applyContactDrag(c.depth, {0, -0.5f, 0}, c.count);
    expectNear(fromOde(dBodyGetForce(root.body)), c.force, 1e-3f);
}

// 2 x |v|^2 x mass x depth = 2 x 100 x 2 x 0.1 = 40 N against the flow.
INSTANTIATE_TEST_SUITE_P(
    Contacts, ContactDragTest,
    ::testing::Values(DragCase{"no_contacts", 0, 0.1f, {0, 0, 10}, {0, 0, 0}},
                      DragCase{"no_depth", 1, 0.0f, {0, 0, 10}, {0, 0, 0}},
                      DragCase{"one_contact", 1, 0.1f, {0, 0, 10}, {0, 4.8f, -40}},
                      DragCase{"four_contacts_share_the_drag", 4, 0.1f, {0, 0, 10}, {0, 4.8f, -10}},
                      DragCase{"sideways_five_times", 1, 0.1f, {10, 0, 0}, {-200, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flight
