// The render targets a Scene makes on its device, by its settings and the device's answers.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/world/scene_rig.h"
#include "world/scene/scene.h"

namespace world {
namespace {

using testrig::SceneRig;

// Settings and missing formats on one side, the expected targets on the other. The edges are
// compared when their target is expected; the zeros elsewhere are fillers.
struct TargetCase {
    const char* name;
    std::int32_t envMapMode;
    std::int32_t reflectionSize;
    std::set<gfx::Format> unavailable;
    bool reflection;
    bool cube;
    bool environment;
    std::int32_t cubeEdge;
    std::int32_t environmentEdge;
    bool shadows;
};

std::uint32_t widthOf(const gfx::Surface& surface) { return surface.desc().width; }

class SceneTargetsTest : public ::testing::TestWithParam<TargetCase> {};

// Texture, surface and depth buffer of a target are checked together: a target is made whole or
// not at all, so later code need not handle half of one.
TEST_P(SceneTargetsTest, MakesWhatTheSettingsAskAndTheDeviceAllows) {
    const TargetCase& c = GetParam();
    // The formats have to be refused from the start, since the scene makes its targets while it is
    // being created.
    SceneRig rig(c.unavailable);
    SceneSettings settings;
    settings.envMapMode = c.envMapMode;
    settings.reflectionSize = c.reflectionSize;
    auto scene = rig.makeScene(settings);
    const SceneRenderTargets& t = scene->targets;

    EXPECT_EQ(t.reflectionTexture != nullptr, c.reflection);
    EXPECT_EQ(t.reflectionSurface != nullptr, c.reflection);
    EXPECT_EQ(t.reflectionDepth != nullptr, c.reflection);
    // The surfaces are null when no reflection is expected, so their size is read inside this
    // check.
    if (c.reflection) {
        EXPECT_EQ(widthOf(*t.reflectionSurface), static_cast<std::uint32_t>(c.reflectionSize));
        EXPECT_EQ(widthOf(*t.reflectionDepth), static_cast<std::uint32_t>(c.reflectionSize));
    }
    EXPECT_EQ(t.cubeEnvironment != nullptr, c.cube);
    EXPECT_EQ(t.cubeDepth != nullptr, c.cube);
    if (c.cube) {
        EXPECT_EQ(t.cubeEdge, c.cubeEdge);
        EXPECT_EQ(widthOf(*t.cubeDepth), static_cast<std::uint32_t>(c.cubeEdge));
    }
    EXPECT_EQ(t.environmentSurface != nullptr, c.environment);
    EXPECT_EQ(t.environmentTexture != nullptr, c.environment);
    EXPECT_EQ(t.environmentDepth != nullptr, c.environment);
    if (c.environment) {
        EXPECT_EQ(t.environmentEdge, c.environmentEdge);
        EXPECT_EQ(widthOf(*t.environmentSurface), static_cast<std::uint32_t>(c.environmentEdge));
    }
    EXPECT_FALSE(t.environmentPass);
    EXPECT_EQ(scene->shadowsPossible(), c.shadows);
    // The shadow batch has its buffer even in the case where shadows are not possible.
    EXPECT_TRUE(scene->shadowBatch().hasBuffer());
}

using F = gfx::Format;
// The cube edge is 256 with reflections of 1024 and 128 with reflections of 256; the flat map's
// edge is 512 with 1024 and 256 with none. Each failure stays local: without D16 the cube map is
// dropped while the reflection remains. A size of 1048576 or -256 gives no reflection and leaves
// the rest of the scene intact.
INSTANTIATE_TEST_SUITE_P(
    Settings, SceneTargetsTest,
    ::testing::Values(TargetCase{"nothing_asked", 0, 0, {}, false, false, false, 0, 0, true},
                      TargetCase{"reflection_512", 0, 512, {}, true, false, false, 0, 0, true},
                      TargetCase{"reflection_without_d24s8", 0, 512, {F::D24S8}, false, false, false, 0, 0, true},
                      TargetCase{"reflection_size_out_of_range", 0, 1 << 20, {}, false, false, false, 0, 0, true},
                      TargetCase{"negative_reflection_size", 0, -256, {}, false, false, false, 0, 0, true},
                      TargetCase{"cube_with_1024_reflections", 2, 1024, {}, true, true, false, 256, 0, true},
                      TargetCase{"cube_with_256_reflections", 2, 256, {}, true, true, false, 128, 0, true},
                      TargetCase{"cube_without_d16", 2, 256, {F::D16}, true, false, false, 0, 0, true},
                      TargetCase{"flat_map_with_1024_reflections", 1, 1024, {}, true, false, true, 0, 512, true},
                      TargetCase{"flat_map_without_reflections", 1, 0, {}, false, false, true, 0, 256, true},
                      TargetCase{"back_buffer_no_render_target", 1, 256, {F::X8R8G8B8}, false, false, false, 0, 0,
                                 true},
                      TargetCase{"no_a8l8_no_shadows", 0, 0, {F::A8L8}, false, false, false, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the two creation functions directly, because the device needs altered capabilities and not
// a missing format.
TEST(SceneTargets, ReflectionNeedsProjectedTextures) {
    SceneRig rig;
    gfx::Caps caps = rig.device().deviceCaps();
    // Clears this one bit in a copy of the rig's capabilities, so that nothing else can explain
    // the missing reflection.
    caps.textureCaps &= ~gfx::texturecaps::Projected;
    gfx::RecordingDevice device(gfx::PresentParameters{}, caps);
    // Pairs the limited device with the rig's graphics system.
    const image::DeviceContext context{device, *rig.renderer.graphicsSystem(), 0, gfx::Format::X8R8G8B8};
    SceneSettings settings;
    settings.reflectionSize = 256;
    SceneRenderTargets targets;
    createReflectionTarget(targets, context, settings);
    EXPECT_EQ(targets.reflectionTexture, nullptr);
    // The flat environment map does not depend on projected textures. Making it on the same device
    // shows that the device can still create targets.
    settings.envMapMode = 1;
    createEnvMapTarget(targets, context, settings);
    EXPECT_NE(targets.environmentTexture, nullptr);
    // Releasing must also clear the pointers, so a released set looks the same as one that was
    // never filled.
    targets.release();
    EXPECT_EQ(targets.environmentTexture, nullptr);
}

}  // namespace
}  // namespace world
