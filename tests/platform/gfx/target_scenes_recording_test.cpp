// The rendered feature scenes on the recording backend: the calls arrive in the
// order the scenes make them, and every state a scene sets is back at its default
// afterwards, so the next pass starts from the defaults.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/recording_device.h"
#include "target_scenes.h"

namespace gfx {
namespace {

// Runs each feature scene against a device that logs calls, then checks what state is left behind
// and in what order the calls came. The restore tests take a Snapshot of a fresh device, run the
// scene, take a second one and compare the two through differences, whose empty result means
// success. The order tests match the device's call log against a list of expected strings with
// inOrder. Each test builds its own device from the same parameters, so nothing carries over from
// one test to another.
PresentParameters frameParams() {
    PresentParameters p;
    p.backBufferWidth = scenes::kFrameEdge;
    p.backBufferHeight = scenes::kFrameEdge;
    p.backBufferFormat = Format::X8R8G8B8;
    // The tests fetch a depth-stencil surface from the device and hand it to the scenes, so one is
    // requested along with the back buffer.
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = Format::D24S8;
    return p;
}

// Everything a pass can leave behind, read through the device's getters.
struct Snapshot {
    // A flat list with a fixed layout: the render states, then every stage state grouped by stage,
    // then the four viewport numbers. The function differences turns an index back into a name
    // from this layout, so both must change together.
    std::vector<std::uint32_t> values;
    std::vector<float> matrices;
    // Compared by address only, so rebinding a different texture with equal contents still counts
    // as a difference.
    std::vector<const BaseTexture*> textures;

    static Snapshot of(const Device& d) {
        Snapshot s;
        for (int i = 0; i < kRenderStateCount; ++i) {
            std::uint32_t v = 0;
            // A failed read is reported without stopping, and the zero is still pushed, so later
            // entries keep their index. The fatal ASSERT macros cannot be used here because the
            // function returns a value.
            EXPECT_EQ(d.getRenderState(static_cast<RenderState>(i), v), S_OK);
            s.values.push_back(v);
        }
        for (std::uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
            for (int i = 0; i < kStageStateCount; ++i) {
                std::uint32_t v = 0;
                EXPECT_EQ(d.getTextureStageState(stage, static_cast<StageState>(i), v), S_OK);
                s.values.push_back(v);
            }
            BaseTexture* t = nullptr;
            EXPECT_EQ(d.getTexture(stage, t), S_OK);
            s.textures.push_back(t);
        }
        for (int i = 0; i < static_cast<int>(TransformState::Count); ++i) {
            d3dx::Matrix m;
            EXPECT_EQ(d.getTransform(static_cast<TransformState>(i), m), S_OK);
            // Copies the sixteen floats from the first element onward as one block, so the
            // matrices can be compared as plain vectors.
            s.matrices.insert(s.matrices.end(), &m.m[0][0], &m.m[0][0] + 16);
        }
        Viewport vp;
        EXPECT_EQ(d.getViewport(vp), S_OK);
        s.values.insert(s.values.end(), {vp.x, vp.y, vp.width, vp.height});
        std::uint32_t f = 0;
        EXPECT_EQ(d.getVertexShader(f), S_OK);
        return s;
    }
};

// Names of the differing render states and stage states, for a readable failure.
std::vector<std::string> differences(const Snapshot& a, const Snapshot& b) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < a.values.size() && i < b.values.size(); ++i) {
        if (a.values[i] == b.values[i]) continue;
        const int index = static_cast<int>(i);
        if (index < kRenderStateCount) {
            out.emplace_back(renderStateName(static_cast<RenderState>(index)));
        } else if (index < kRenderStateCount + kMaxTextureStages * kStageStateCount) {
            // Undoes the stage-by-stage layout. For example, k = kStageStateCount + 2 gives stage
            // 1 and stage state 2.
            const int k = index - kRenderStateCount;
            out.push_back("stage " + std::to_string(k / kStageStateCount) + " " +
                          stageStateName(static_cast<StageState>(k % kStageStateCount)));
        } else {
            // Added once per differing number, so a viewport whose width and height both changed
            // is listed twice.
            out.emplace_back("viewport");
        }
    }
    if (a.matrices != b.matrices) out.emplace_back("transforms");
    if (a.textures != b.textures) out.emplace_back("textures");
    return out;
}

struct SceneCase {
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    // Gives all scenes one signature; those that need only the device ignore the two surfaces.
    std::function<void(Device&, Surface&, Surface&)> run;
};

class SceneRestoreTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SceneRestoreTest, EveryStateTheSceneSetsIsBackAtItsDefault) {
    RecordingDevice device{frameParams()};
    // Declared after the device so that the surfaces are destroyed before it.
    std::unique_ptr<Surface> back;
    std::unique_ptr<Surface> depth;
    ASSERT_EQ(device.backBuffer(back), S_OK);
    ASSERT_EQ(device.depthStencilSurface(depth), S_OK);
    const Snapshot before = Snapshot::of(device);
    GetParam().run(device, *back, *depth);
    // A scene that did nothing would pass the comparison below trivially, so at least one draw is
    // required.
    EXPECT_GT(device.drawCount(), 0);
    // Comparing with an empty vector, rather than testing for emptiness, makes a failure print the
    // names of the leftover states.
    EXPECT_EQ(differences(before, Snapshot::of(device)), std::vector<std::string>{});
    EXPECT_FALSE(device.inScene());
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneRestoreTest,
    ::testing::Values(
        SceneCase{"mirror", [](Device& d, Surface& b, Surface& z) { scenes::MirrorScene{}.run(d, b, z); }},
        SceneCase{"cube_faces",
                  [](Device& d, Surface& b, Surface& z) {
                      // Both steps share one scene object, and the state is compared only after
                      // the second.
                      scenes::CubeScene scene;
                      scene.renderFaces(d, b, z);
                      scene.lookThrough(d, 0);
                  }},
        SceneCase{"bump",
                  [](Device& d, Surface&, Surface&) {
                      scenes::BumpScene scene;
                      scene.du = 127;
                      scene.matrix = {0.25f, 0.5f, 0.75f, 1.0f};
                      scene.run(d);
                  }},
        SceneCase{"projection", [](Device& d, Surface&, Surface&) { scenes::ProjectionScene{}.run(d); }},
        SceneCase{"mirror_addressing",
                  [](Device& d, Surface&, Surface&) {
                      scenes::AddressScene scene;
                      scene.mode = address::Mirror;
                      scene.run(d);
                  }},
        SceneCase{"mip_levels",
                  [](Device& d, Surface&, Surface&) {
                      scenes::MipScene scene;
                      scene.maxMipLevel = 2;
                      scene.run(d);
                  }},
        SceneCase{"clip_plane", [](Device& d, Surface&, Surface&) { scenes::ClipScene{}.run(d); }},
        SceneCase{"additive_blend",
                  [](Device& d, Surface&, Surface&) {
                      scenes::BlendScene scene;
                      scene.dest = 0xFF404040u;
                      scene.source = 0xFF808080u;
                      scene.run(d);
                  }},
        SceneCase{"dynamic_buffer", [](Device& d, Surface&, Surface&) { scenes::DynamicBufferScene{}.run(d); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The calls of `wanted` appear in the log in this order (other calls between them).
::testing::AssertionResult inOrder(const std::vector<std::string>& log, const std::vector<std::string>& wanted) {
    auto it = log.begin();
    for (const std::string& w : wanted) {
        it = std::find(it, log.end(), w);
        if (it == log.end()) return ::testing::AssertionFailure() << "missing or out of order: " << w;
        // Steps past the match so that one logged call cannot satisfy two expected ones. With the
        // log a, b, a, the list a, a matches the first and third entries, while b, b fails.
        ++it;
    }
    return ::testing::AssertionSuccess();
}

TEST(SceneCallOrder, ReflectionPassSetsItsStatesBeforeDrawingAndUndoesThemBeforeTheCopy) {
    RecordingDevice device{frameParams()};
    std::unique_ptr<Surface> back;
    std::unique_ptr<Surface> depth;
    ASSERT_EQ(device.backBuffer(back), S_OK);
    ASSERT_EQ(device.depthStencilSurface(depth), S_OK);
    scenes::MirrorScene{}.run(device, *back, *depth);
    // The two draws log identical text, as do the two render target changes, so only their
    // position among the other calls tells them apart. The first draw must fall between enabling
    // and disabling the clip plane, the second after the copy and the texture binding.
    EXPECT_TRUE(inOrder(device.calls(), {"setRenderTarget(surface, surface)", "setClipPlane(0)",
                                         "setRenderState(ClipPlaneEnable, 1)", "setRenderState(CullMode, 2)",
                                         "drawPrimitiveUP(4, 2, 16)", "setRenderState(CullMode, 3)",
                                         "setRenderState(ClipPlaneEnable, 0)", "setRenderTarget(surface, surface)",
                                         "copyRects", "setTexture(0, texture)", "setTransform(Texture0)",
                                         "drawPrimitiveUP(4, 2, 16)", "setTexture(0, null)"}));
    // Disabling clipping leaves the plane's coefficients in the device, so they can still be read
    // after the scene ends.
    d3dx::Plane plane;
    ASSERT_EQ(device.getClipPlane(0, plane), S_OK);
    EXPECT_EQ(plane.b, -1.0f);
}

TEST(SceneCallOrder, BumpStageStatesPrecedeTheDrawInTheOrderSet) {
    RecordingDevice device{frameParams()};
    scenes::BumpScene scene;
    scene.du = 10;
    // Four distinct values, so that swapped matrix entries would break the match.
    scene.matrix = {0.25f, 0.5f, 0.75f, 1.0f};
    scene.run(device);
    // Stage states are integers, so a float is logged as the decimal value of its bit pattern:
    // 1.0f appears as 1065353216. The closing reset to 0 is likewise the pattern of 0.0f.
    const auto bits = [](float f) { return std::to_string(floatBits(f)); };
    EXPECT_TRUE(inOrder(device.calls(),
                        {"setTexture(0, texture)", "setTextureStageState(0, ColorOp, " + std::to_string(top::BumpEnvMap) + ")",
                         "setTextureStageState(0, BumpEnvMat00, " + bits(0.25f) + ")",
                         "setTextureStageState(0, BumpEnvMat01, " + bits(0.5f) + ")",
                         "setTextureStageState(0, BumpEnvMat10, " + bits(0.75f) + ")",
                         "setTextureStageState(0, BumpEnvMat11, " + bits(1.0f) + ")", "setTexture(1, texture)",
                         "drawPrimitiveUP(5, 2, 28)", "setTextureStageState(0, BumpEnvMat00, 0)"}));
}

}  // namespace
}  // namespace gfx
