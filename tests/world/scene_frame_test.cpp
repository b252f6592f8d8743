// A frame of the Scene on the recording backend: which waters are told which reflection
// texture, the order the lists draw in, the states every pass puts back (also when a
// step fails), one shadow raster serving two receivers, and the environment renders.

#include <gtest/gtest.h>

#include <string>

#include "tests/world/frame_rig.h"
#include "world/shadows/shadow_raster_set.h"
#include "world/shadows/shadow_texture_set.h"
#include "world/sky/sun.h"

namespace world {
namespace {

using d3dx::Vector3;
using gfx::RenderState;
using gfx::StageState;
using testrig::FrameRig;
using testrig::ReflectionWater;

// Each test builds a FrameRig, fills its scene with numbered objects, renders, and reads back what
// was recorded: the draws in rig.log, the textures in a water's told list, and the calls and state
// of the recording device. Recordings pile up across renders, so a test that renders twice or
// counts calls clears them just before the render it measures. Where buildCullTree is used, it
// comes after the last object is added. Table rows drive the parameterized suites, while
// FrameStates rebuilds one scene and one set of caller states for each of its tests.
constexpr Vector3 kOrigin{0, 0, 0};

// Compares exactly, with no tolerance, so the wanted plane must hold values the passes yield
// without rounding. A zero of either sign matches 0.
void expectPlane(const d3dx::Plane& got, const d3dx::Plane& want) {
    EXPECT_EQ(got.a, want.a);
    EXPECT_EQ(got.b, want.b);
    EXPECT_EQ(got.c, want.c);
    EXPECT_EQ(got.d, want.d);
}

// ---- the water reflection ----

struct ReflectionCase {
    // Becomes the suffix of the test's name, where gtest accepts only letters, digits and
    // underscores and wants no duplicates within the suite.
    const char* name;
    // The waters lie at level 0, so this is also the height above them. A height of exactly 0
    // counts as not above.
    float eyeHeight;
    bool watersInView;
    std::int32_t reflectionSize;
    // Kept apart from texture because the two can differ: with the eye above but both waters out
    // of view, no mirrored draw happens, yet the waters are still told the texture.
    bool passRuns;
    bool texture;  // the waters are told the reflection texture, else none
};

class FrameReflection : public ::testing::TestWithParam<ReflectionCase> {};

// Two waters at level 0, a box above the first; the camera looks at the box, or away
// from both waters.
TEST_P(FrameReflection, TellsEveryListedWaterTheTextureOrNone) {
    const ReflectionCase& c = GetParam();
    FrameRig rig(testrig::reflectiveSettings(c.reflectionSize));
    ReflectionWater& first = rig.addWater(kOrigin, 50);
    ReflectionWater& second = rig.addWater({200, 0, 0}, 50);
    rig.addBox(1, {0, 5, 0});
    rig.buildCullTree();
    // A frame from above hands the texture first, so a later "none" is a change.
    rig.look({0, 10, -30}, kOrigin);
    first.told.clear();
    second.told.clear();
    rig.log.draws.clear();

    const Vector3 eye{0, c.eyeHeight, -30};
    // Looking away aims up and backwards: for eye height 10 the target is (0, 40, -60), a
    // direction of (0, 30, -30), while both waters are centred at z = 0 in front of the first
    // camera.
    rig.look(eye, c.watersInView ? Vector3{0, 0, 0} : Vector3{0, c.eyeHeight + 30, -60});

    gfx::BaseTexture* expected = c.texture ? rig.scene->targets.reflectionTexture.get() : nullptr;
    // Without this check a reflection texture that was never created would be null, and a water
    // told "none" would pass as one told the texture.
    if (c.texture) {
        ASSERT_NE(expected, nullptr);
    }
    // A one-element list also fixes the count: one frame tells each water once, and the second
    // water hears the same answer although no box stands above it.
    EXPECT_EQ(first.told, std::vector<gfx::BaseTexture*>{expected});
    EXPECT_EQ(second.told, std::vector<gfx::BaseTexture*>{expected});
    EXPECT_EQ(rig.log.order(true), c.passRuns ? std::vector<int>{1} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(
    Eyes, FrameReflection,
    ::testing::Values(ReflectionCase{"eye_above_water", 10, true, 256, true, true},
                      ReflectionCase{"eye_exactly_at_water_height", 0, true, 256, false, false},
                      ReflectionCase{"eye_below_water", -5, true, 256, false, false},
                      ReflectionCase{"no_listed_water_in_view", 10, false, 256, false, true},
                      ReflectionCase{"reflections_off", 10, true, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- list order ----

struct SortCase {
    const char* name;
    gfx::Format backBuffer;
    // Box 1 is nearest and box 3 farthest, so {1, 2, 3} means near to far and {3, 2, 1} far to
    // near.
    std::vector<int> opaqueOrder;
};

class FrameSort : public ::testing::TestWithParam<SortCase> {};

// Opaque boxes 1, 2, 3 and blended boxes 4, 5 at rising distances along the view, added
// out of order.
TEST_P(FrameSort, OpaqueOrderFollowsTheBackBufferAndBlendedGoFarToNear) {
    FrameRig rig(testrig::reflectiveSettings(0), GetParam().backBuffer);
    // If the renderer had settled on another format, the order below would be judged against the
    // wrong row, so the test stops here.
    ASSERT_EQ(rig.renderer.backBufferFormat(), GetParam().backBuffer);
    rig.addBox(2, {0, 0, 20}, {-1, -1, -1}, {1, 1, 1}, true);
    rig.addBox(3, {0, 0, 30}, {-1, -1, -1}, {1, 1, 1}, true);
    rig.addBox(1, {0, 0, 10}, {-1, -1, -1}, {1, 1, 1}, true);
    // The sideways offsets do not change the order: squared distances from the eye are 4 + 225 =
    // 229 for box 4 and 4 + 625 = 629 for box 5. One is marked by alphaBlend and the other by
    // alphaTest, and both must land in the same far-to-near sequence.
    rig.addBox(4, {2, 0, 15}, {-1, -1, -1}, {1, 1, 1}, true).alphaBlend = true;
    rig.addBox(5, {-2, 0, 25}, {-1, -1, -1}, {1, 1, 1}, true).alphaTest = true;
    rig.look({0, 0, 0}, {0, 0, 1});

    // The blended pair follows the opaque boxes whatever the format; only the opaque part varies
    // by row.
    std::vector<int> expected = GetParam().opaqueOrder;
    expected.insert(expected.end(), {5, 4});
    EXPECT_EQ(rig.log.order(false), expected);
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, FrameSort,
                         ::testing::Values(SortCase{"x8r8g8b8", gfx::Format::X8R8G8B8, {1, 2, 3}},
                                           SortCase{"a8r8g8b8", gfx::Format::A8R8G8B8, {1, 2, 3}},
                                           SortCase{"r5g6b5", gfx::Format::R5G6B5, {3, 2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameSortFixed, DistantObjectsAreNotListedAndDynamicObjectsOutOfViewAreNot) {
    FrameRig rig(testrig::reflectiveSettings(0));
    // The control that must survive: its squared distance 100 over its squared radius 3 is about
    // 33, far under the limit, while box 2 below reaches 90000 / 0.75 = 120000.
    rig.addBox(1, {0, 0, 10}, {-1, -1, -1}, {1, 1, 1}, true);
    // Beyond the cull ratio (50000 by default): 300 squared over the radius 0.87 squared.
    rig.addBox(2, {0, 0, 300}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true);
    // Close enough to pass the distance test, but behind an eye that looks along +z.
    rig.addBox(3, {0, 0, -10}, {-1, -1, -1}, {1, 1, 1}, true);
    rig.look({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(rig.log.order(false), std::vector<int>{1});
    // The draw order alone could not tell a box left out of the list from one listed and skipped
    // later, so the list itself is counted.
    EXPECT_EQ(rig.scene->opaqueList.size(), 1u);
}

// ---- states put back ----

// The states a caller has before the frame, chosen apart from everything a pass sets.
class FrameStates : public ::testing::Test {
protected:
    void SetUp() override {
        rig.addWater(kOrigin, 50);
        rig.addBox(1, {0, 5, 0});
        rig.addPlane(2, {0, 0.5f, 40}, 20, ObjectType::TerSquare);
        rig.buildCullTree();
        gfx::Device& d = *rig.device;
        ASSERT_EQ(rig.states->setProjection(FrameRig::projection()), S_OK);
        ASSERT_EQ(d.setViewport(callerViewport), S_OK);
        ASSERT_EQ(d.setClipPlane(0, callerPlane), S_OK);
        ASSERT_EQ(d.setRenderState(RenderState::ClipPlaneEnable, 0), S_OK);
        ASSERT_EQ(d.setRenderState(RenderState::CullMode, gfx::cull::None), S_OK);
        ASSERT_EQ(d.setTextureStageState(0, StageState::MaxMipLevel, 2), S_OK);
        ASSERT_EQ(d.setTextureStageState(0, StageState::TextureTransformFlags, gfx::ttff::Count3), S_OK);
        // The view is read rather than chosen, after the rig is set up. The cube environment test
        // compares against this copy.
        ASSERT_EQ(d.getTransform(gfx::TransformState::View, callerView), S_OK);
    }

    // Checks everything SetUp set, plus the targets and scene fields that passes change. The view
    // matrix is left out, so a test that needs it put back must compare it with callerView itself.
    void expectCallerStates() {
        const gfx::DeviceState& st = rig.device->state();
        EXPECT_EQ(st.renderTarget.object, nullptr);
        EXPECT_TRUE(st.depthIsAuto);
        EXPECT_EQ(st.viewport.x, callerViewport.x);
        EXPECT_EQ(st.viewport.y, callerViewport.y);
        EXPECT_EQ(st.viewport.width, callerViewport.width);
        EXPECT_EQ(st.viewport.height, callerViewport.height);
        expectPlane(st.clipPlanes[0], callerPlane);
        EXPECT_EQ(st.rs(RenderState::ClipPlaneEnable), 0u);
        EXPECT_EQ(st.rs(RenderState::CullMode), gfx::cull::None);
        EXPECT_EQ(st.ts(0, StageState::MaxMipLevel), 2u);
        EXPECT_EQ(st.ts(0, StageState::TextureTransformFlags), gfx::ttff::Count3);
        // SetUp never touches stage 1, so this catches a pass that turns its texture transform on
        // and leaves it on.
        EXPECT_EQ(st.ts(1, StageState::TextureTransformFlags), gfx::ttff::Disable);
        EXPECT_EQ(st.transform(gfx::TransformState::Projection), FrameRig::projection());
        EXPECT_EQ(rig.scene->targets.drawTargets.colour, nullptr);
        EXPECT_FALSE(rig.scene->targets.environmentPass);
        EXPECT_EQ(rig.scene->viewDistance, 2000.0f);
    }
    // Finds the first draw of an object, mirrored or not, or null if there was none. The pointer
    // leads into rig.log.draws and dies when that vector is cleared or grows, so use it before the
    // next render.
    const testrig::DrawSeen* seen(int id, bool reflected) const {
        for (const auto& d : rig.log.draws) {
            if (d.id == id && d.reflected == reflected) return &d;
        }
        return nullptr;
    }

    // The settings must be complete before the rig is constructed, hence the lambda run in the
    // initializer. Size 128 gives the mirrored viewport checked below, and mode 2 is the one the
    // cube render is tested with.
    FrameRig rig{[] {
        SceneSettings s = testrig::reflectiveSettings(128);
        s.envMapMode = 2;
        return s;
    }()};
    gfx::Viewport callerViewport{2, 3, 40, 30, 0.0f, 1.0f};
    // Four different components, so that a plane restored with fields swapped or partly written
    // would show.
    d3dx::Plane callerPlane{1, 2, 3, 4};
    d3dx::Matrix callerView{};
};

TEST_F(FrameStates, ReflectionAndGroundPassesSetTheirStatesAndPutTheCallersBack) {
    rig.frame({0, 10, -30}, kOrigin);

    const testrig::DrawSeen* mirrored = seen(1, true);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_FALSE(mirrored->onBackBuffer);
    EXPECT_EQ(mirrored->viewport.width, 128u);
    EXPECT_EQ(mirrored->viewport.height, 128u);
    // This and the mip level 1 below differ from the caller's None and 2, so the later check that
    // the box draws with the caller's values proves a real restore.
    EXPECT_EQ(mirrored->cullMode, gfx::cull::Cw);
    EXPECT_EQ(mirrored->clipPlaneEnable, 1u);
    // For a point at height y this plane gives -y, so its boundary is the water level, 0.
    expectPlane(mirrored->clipPlane0, {0, -1, 0, 0});
    EXPECT_EQ(mirrored->maxMipLevel0, 1u);

    const testrig::DrawSeen* ground = seen(2, false);
    ASSERT_NE(ground, nullptr);
    EXPECT_TRUE(ground->onBackBuffer);
    // Count2 against the caller's Count3 makes a missing restore after the ground pass visible.
    EXPECT_EQ(ground->textureTransformFlags0, gfx::ttff::Count2);
    EXPECT_EQ(ground->textureTransform0, d3dx::matrixScaling(32, 32, 1));
    // The box itself draws after the reflection, with the caller's states.
    const testrig::DrawSeen* box = seen(1, false);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->onBackBuffer);
    EXPECT_EQ(box->cullMode, gfx::cull::None);
    EXPECT_EQ(box->maxMipLevel0, 2u);

    expectCallerStates();
}

TEST_F(FrameStates, AReflectionThatCannotBeCopiedIsOfferedToNoWaterAndPutsTheStatesBack) {
    // A texture of another format than the reflection surface refuses the copy.
    std::unique_ptr<gfx::Texture> other;
    // Size and format are the only things that could block the copy, and the size matches the 128
    // of the settings, so the format alone causes the failure.
    ASSERT_EQ(rig.device->createTexture(128, 128, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Default, other), S_OK);
    rig.scene->targets.reflectionTexture = std::move(other);
    // The reference form of dynamic_cast throws if the first reflective water is of another type,
    // so a wrong object cannot slip through as null.
    auto& water = dynamic_cast<ReflectionWater&>(*rig.scene->reflectiveWater(0));

    rig.frame({0, 10, -30}, kOrigin);

    // The mirrored box was drawn, so the pass ran and failed only afterwards, at the copy. SetUp
    // renders nothing, which is why told needs no clearing before it is compared with a single
    // null.
    ASSERT_NE(seen(1, true), nullptr);
    EXPECT_EQ(water.told, std::vector<gfx::BaseTexture*>{nullptr});
    expectCallerStates();
}

TEST_F(FrameStates, CubeEnvironmentPutsTheCallersStatesBackAlsoWhenAFaceCannotBegin) {
    ASSERT_EQ(rig.scene->renderCubeEnvironment(*rig.layer, {0, 5, 0}), S_OK);
    expectCallerStates();
    EXPECT_EQ(rig.device->state().transform(gfx::TransformState::View), callerView);

    // Inside the caller's own begin-scene the first face cannot begin its scene.
    rig.log.draws.clear();
    ASSERT_EQ(rig.device->beginScene(), S_OK);
    EXPECT_TRUE(failed(rig.scene->renderCubeEnvironment(*rig.layer, {0, 5, 0})));
    // The caller closes the scene it opened itself; the failed render must not have ended it.
    ASSERT_EQ(rig.device->endScene(), S_OK);
    EXPECT_TRUE(rig.log.draws.empty());
    expectCallerStates();
    EXPECT_EQ(rig.device->state().transform(gfx::TransformState::View), callerView);
}

// ---- shadows ----

// A caster that counts the rasters it really draws (its level not yet current).
class CountingCaster final : public testrig::Probe {
public:
    using Probe::Probe;
    void renderShadowMap(DrawLayer& layer) override {
        const auto level = static_cast<std::size_t>(shadowLod);
        // Read before the base call, which may make the level current. For a second receiver in
        // the same frame it is already true, so nothing is counted. The test for a negative
        // shadowLod comes first because the level would otherwise index far out of range.
        const bool wasCurrent = shadowLod >= 0 && shadowRasters->levelCurrent[level];
        Probe::renderShadowMap(layer);
        if (shadowLod >= 0 && !wasCurrent && shadowRasters->levelCurrent[level]) ++rasterDraws;
    }
    int rasterDraws = 0;
};

TEST(FrameShadows, OneRasterDrawServesTwoReceiversInOneFrame) {
    FrameRig rig(testrig::reflectiveSettings(0));
    // The light is very high above the origin, so the shadow falls almost straight down from the
    // caster, which stands midway between the planes centred at x = -5 and x = 5 and can reach
    // both.
    rig.scene->light.position = {0, 10000, 0};
    rig.addPlane(1, {-5, 0, 0}, 5);
    rig.addPlane(2, {5, 0, 0}, 5);
    auto& caster = rig.addBox<CountingCaster>(3, {0, 3, 0}, {-1, -1, -1}, {1, 1, 1}, true);
    // Keeps the caster from becoming a third receiver, which would upset the count of two shadow
    // batches.
    caster.receivesShadows = false;
    caster.shadowRadius = 2.0f;
    caster.shadowRasters = createShadowRasters(64);
    caster.shadowTextures =
        createShadowTextures(*rig.renderer.graphicsSystem(), rig.renderer.backBufferFormat(), *rig.device, 64);
    ASSERT_NE(caster.shadowTextures, nullptr);
    ASSERT_EQ(rig.scene->collidableCount(), 1);
    rig.buildCullTree();
    rig.device->clearCalls();

    rig.look({0, 15, -15}, kOrigin);

    EXPECT_EQ(caster.shadowLod, 0);
    EXPECT_EQ(caster.rasterDraws, 1);
    // Each receiver draws the caster's shadow batch once.
    EXPECT_EQ(rig.device->callsStartingWith("drawPrimitive(").size(), 2u);
}

// ---- environment renders ----

struct EnvironmentCase {
    const char* name;
    std::int32_t envMapMode;
    // Renders of the scene per call: six for the faces of the cube, one for the wide view. It is
    // checked through how often the water is told.
    std::size_t views;
};

class FrameEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

// Draws of a thermal tube: its two rings of 50 vertices joined by 98 triangles.
std::size_t tubeDraws(const gfx::RecordingDevice& device) {
    std::size_t n = 0;
    for (const std::string& call : device.callsStartingWith("drawIndexedPrimitive(")) {
        // Matches the end of the recorded argument list. The leading comma and the closing bracket
        // keep longer numbers, such as 1100 or 980, from matching.
        if (call.find(", 100, 0, 98)") != std::string::npos) ++n;
    }
    return n;
}

TEST_P(FrameEnvironment, HalvesTheViewDistanceAndKeepsSplatLayersSunThermalsAndReflectionOut) {
    SceneSettings settings = testrig::reflectiveSettings(256);
    settings.envMapMode = GetParam().envMapMode;
    FrameRig rig(settings);
    rig.scene->splatRenderer = std::make_unique<SplatRenderer>();
    ReflectionWater& water = rig.addWater(kOrigin, 50);
    rig.addBox(1, {0, 3, 0}, {-1, -1, -1}, {1, 1, 1}, true);
    rig.scene->addThermal({{10, 0, 10}, {10, 100, 10}, 20, 40});
    rig.scene->showThermals = true;
    // The thermal is the last object only until the sun is added, so its type is checked here. It
    // also makes the later count of zero tube draws mean "left out" rather than "never there".
    ASSERT_EQ(rig.scene->object(rig.scene->objectCount() - 1)->type, ObjectType::ThermalObject);
    auto sun = std::make_unique<Sun>(rig.scene->eye, rig.scene->targets.environmentPass, *rig.device, rig.textures);
    ASSERT_EQ(sun->buildSunMesh({}), S_OK);
    // Taken before the move, which leaves sun empty. The reference stays usable only as long as
    // the scene keeps the object.
    Sun& sunRef = *sun;
    std::unique_ptr<SceneObject> owned = std::move(sun);
    ASSERT_TRUE(rig.scene->addObject(owned));
    rig.buildCullTree();
    ASSERT_EQ(rig.states->setProjection(FrameRig::projection()), S_OK);
    water.told.clear();
    rig.device->clearCalls();

    const Vector3 point{0, 8, -20};
    const Status s = GetParam().envMapMode == 2
                         ? rig.scene->renderCubeEnvironment(*rig.layer, point)
                         : rig.scene->renderEnvView(*rig.layer, point, {0, 0, 0}, {0, 1, 0});
    ASSERT_EQ(s, S_OK);

    // Only the number of tellings is checked, one per view, not which texture was passed.
    EXPECT_EQ(water.told.size(), GetParam().views);
    EXPECT_TRUE(rig.log.order(true).empty());
    ASSERT_FALSE(rig.log.order(false).empty());
    for (const testrig::DrawSeen& d : rig.log.draws) {
        // Half of the scene's 2000, seen at the moment of each draw; the full distance must be
        // back once the render returns.
        EXPECT_EQ(d.viewDistance, 1000.0f);
        EXPECT_TRUE(d.environmentPass);
        EXPECT_FALSE(d.splatLayerPass);
        EXPECT_FALSE(d.onBackBuffer);
    }
    // The draws saw the layer pass switched off, so finding it on again here shows it was only
    // suspended for the render.
    EXPECT_TRUE(rig.scene->splatRenderer->layerPass);
    EXPECT_FALSE(sunRef.visible);
    EXPECT_EQ(tubeDraws(*rig.device), 0u);
    EXPECT_EQ(rig.scene->viewDistance, 2000.0f);
    EXPECT_FALSE(rig.scene->targets.environmentPass);

    // The same scene in the main view shows all three.
    rig.log.draws.clear();
    rig.device->clearCalls();
    rig.frame({0, 8, -20}, {0, 3, 0});
    // Same eye point as the environment render, so the mirrored draw missing there was held back
    // by the environment pass and not by the position.
    EXPECT_EQ(rig.log.order(true), std::vector<int>{1});
    EXPECT_TRUE(sunRef.visible);
    EXPECT_GT(tubeDraws(*rig.device), 0u);
}

INSTANTIATE_TEST_SUITE_P(Renders, FrameEnvironment,
                         ::testing::Values(EnvironmentCase{"cube_faces", 2, 6}, EnvironmentCase{"wide_view", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing target is not an error: both renders return S_OK and leave before they touch any
// device state, as the empty call list shows.
TEST(FrameEnvironmentTargets, WithoutItsTargetAnEnvironmentRenderDrawsNothing) {
    FrameRig rig(testrig::reflectiveSettings(256));
    rig.addBox(1, {0, 3, 0}, {-1, -1, -1}, {1, 1, 1}, true);
    // Building the rig and the box may record calls of its own, which must not count against the
    // renders.
    rig.device->clearCalls();
    EXPECT_EQ(rig.scene->renderCubeEnvironment(*rig.layer, kOrigin), S_OK);
    EXPECT_EQ(rig.scene->renderEnvView(*rig.layer, kOrigin, {0, 0, 1}, {0, 1, 0}), S_OK);
    EXPECT_TRUE(rig.device->calls().empty());
}

}  // namespace
}  // namespace world
