// Drawing of the base object on the recording device: the states each switch sets while
// the mesh is drawn, that every one is undone, and the passes of two-sided, face-sorted
// and mirrored drawing.

#include "world/objects/scene_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/scene_object_rig.h"

namespace world {
namespace {

using gfx::RenderState;

// The flags are both the switches given to the object and the states expected at its draws. The
// length of `culls` is also the expected number of draws.
struct DrawSwitches {
    const char* name;
    bool lit, alphaTest, alphaBlend, specular, twoSided, faceSorted;
    // Culling of each mesh draw, in order.
    std::vector<std::uint32_t> culls;
};

class SceneObjectDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        object.setModel(&rig.box({-1, -1, -1}, {1, 1, 1}));
        object.position = {3, 0, 0};
        object.updateWorldMatrix();
        // Drops the calls made while setting up, so that drawStates and the checks for an empty
        // log see nothing but the draws of the test itself.
        rig.device->clearCalls();
    }
    // The render states in force at each mesh draw.
    struct DrawState {
        std::uint32_t lighting, alphaTest, alphaRef, alphaFunc, alphaBlend, specular, cull;
    };
    // Replays the log of device calls: state calls update `current`, and a mesh draw stores a copy
    // of it. This shows what was in force at the draw, which the device's final state cannot show
    // once the switches are undone.
    std::vector<DrawState> drawStates() const {
        std::vector<DrawState> out;
        // The log starts empty after SetUp, so states set earlier do not appear in it. These
        // starting values stand in for them and match what expectStatesRestored asks for.
        DrawState current{1, 0, 0, gfx::cmp::Always, 0, 0, gfx::cull::Ccw};
        for (const std::string& call : rig.device->calls()) {
            unsigned v = 0;
            char name[64] = {};
            // For "setRenderState(Lighting, 0)" this reads the name up to the comma and then the
            // number. Both must convert for the line to count, and the limit of 63 leaves room for
            // the terminator in the 64 bytes.
            if (std::sscanf(call.c_str(), "setRenderState(%63[^,], %u)", name, &v) == 2) {
                const std::string n = name;
                if (n == "Lighting") current.lighting = v;
                if (n == "AlphaTestEnable") current.alphaTest = v;
                if (n == "AlphaRef") current.alphaRef = v;
                if (n == "AlphaFunc") current.alphaFunc = v;
                if (n == "AlphaBlendEnable") current.alphaBlend = v;
                if (n == "SpecularEnable") current.specular = v;
                if (n == "CullMode") current.cull = v;
            } else if (call.rfind("drawIndexedPrimitive(", 0) == 0) {
                out.push_back(current);
            }
        }
        return out;
    }
    // Asks the device itself and not the log. AlphaRef and AlphaFunc are left out, so a draw may
    // leave those two changed.
    void expectStatesRestored() const {
        EXPECT_EQ(rig.renderState(RenderState::Lighting), 1u);
        EXPECT_EQ(rig.renderState(RenderState::AlphaTestEnable), 0u);
        EXPECT_EQ(rig.renderState(RenderState::AlphaBlendEnable), 0u);
        EXPECT_EQ(rig.renderState(RenderState::SpecularEnable), 0u);
        EXPECT_EQ(rig.renderState(RenderState::CullMode), gfx::cull::Ccw);
    }

    // The rig owns the mesh that the object draws, and is declared first so that it outlives the
    // object.
    testrig::DrawRig rig;
    SceneObject object;
};

class SceneObjectSwitchTest : public SceneObjectDrawTest, public ::testing::WithParamInterface<DrawSwitches> {};

TEST_P(SceneObjectSwitchTest, DrawsWithItsSwitchesAndUndoesThem) {
    const DrawSwitches& c = GetParam();
    object.lit = c.lit;
    object.alphaTest = c.alphaTest;
    object.alphaBlend = c.alphaBlend;
    object.specular = c.specular;
    object.twoSided = c.twoSided;
    object.faceSorted = c.faceSorted;
    object.drawGeometry(*rig.layer);

    const std::vector<DrawState> draws = drawStates();
    // A fatal check, since the loop below indexes `culls` by draw number.
    ASSERT_EQ(draws.size(), c.culls.size());
    for (std::size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE("draw " + std::to_string(i));
        EXPECT_EQ(draws[i].lighting, c.lit ? 1u : 0u);
        EXPECT_EQ(draws[i].alphaTest, c.alphaTest ? 1u : 0u);
        // The reference value and comparison matter only while alpha testing is on, so they are
        // not checked otherwise.
        if (c.alphaTest) {
            EXPECT_EQ(draws[i].alphaRef, 1u);
            EXPECT_EQ(draws[i].alphaFunc, gfx::cmp::GreaterEqual);
        }
        EXPECT_EQ(draws[i].alphaBlend, c.alphaBlend ? 1u : 0u);
        EXPECT_EQ(draws[i].specular, c.specular ? 1u : 0u);
        EXPECT_EQ(draws[i].cull, c.culls[i]);
    }
    // The world transform is not among the things undone: the object's matrix is still on the
    // device after the draw.
    d3dx::Matrix world{};
    ASSERT_EQ(rig.device->getTransform(gfx::TransformState::World, world), S_OK);
    EXPECT_EQ(world, object.worldMatrix);
    expectStatesRestored();
}

using gfx::cull::Ccw;
using gfx::cull::Cw;
using gfx::cull::None;

// A two-sided object is drawn twice: culling Cw first leaves the back faces, then culling Ccw
// paints the front faces over them. With face sorting on, the order of the triangles does that
// work, so one draw without culling is enough. A sorted object that is not two-sided keeps the
// usual Ccw.
INSTANTIATE_TEST_SUITE_P(
    Switches, SceneObjectSwitchTest,
    ::testing::Values(DrawSwitches{"plain", true, false, false, false, false, false, {Ccw}},
                      DrawSwitches{"unlit", false, false, false, false, false, false, {Ccw}},
                      DrawSwitches{"every_switch", false, true, true, true, false, false, {Ccw}},
                      DrawSwitches{"two_sided_back_faces_first", true, false, false, false, true, false, {Cw, Ccw}},
                      DrawSwitches{"two_sided_sorted_once_unculled", true, false, true, false, true, true, {None}},
                      DrawSwitches{"sorted_once", true, true, false, false, false, true, {Ccw}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneObjectDrawTest, DrawRunsOnlyWhenVisibleAndRenormalisesScaledNormals) {
    // An object starts out not visible. Draw then returns false and must not touch the device at
    // all.
    EXPECT_FALSE(object.draw(*rig.layer));
    EXPECT_TRUE(rig.device->calls().empty());

    object.visible = true;
    // Scaling by 2 also doubles the length of the normals, while lighting expects unit length, so
    // the device has to renormalise them. The state stays on after this draw, and the next object,
    // unscaled, has to turn it off.
    object.scale = {2, 2, 2};
    object.updateWorldMatrix();
    EXPECT_TRUE(object.draw(*rig.layer));
    EXPECT_EQ(rig.renderState(RenderState::NormalizeNormals), 1u);
    EXPECT_EQ(drawStates().size(), 1u);

    SceneObject unscaled(object.mesh);
    unscaled.visible = true;
    EXPECT_TRUE(unscaled.draw(*rig.layer));
    EXPECT_EQ(rig.renderState(RenderState::NormalizeNormals), 0u);
}

TEST_F(SceneObjectDrawTest, AnObjectWithoutAMeshDrawsNothing) {
    SceneObject bare;
    bare.visible = true;
    // These switches would change states on an object with a mesh. The empty log shows that the
    // check for a mesh comes before the state changes too.
    bare.twoSided = bare.alphaBlend = true;
    bare.lit = false;
    bare.drawGeometry(*rig.layer);
    bare.drawReflected(*rig.layer, d3dx::Plane{0, 1, 0, 0});
    EXPECT_TRUE(rig.device->calls().empty());
}

TEST_F(SceneObjectDrawTest, ReflectedDrawMirrorsTheWorldAndKeepsTheReflectionPassCulling) {
    // The plane y = 2. The mirror is applied after the world matrix, so the object's origin (3, 0,
    // 0) lands at (3, 4, 0).
    const d3dx::Plane water{0, 1, 0, -2};
    object.twoSided = true;
    object.alphaBlend = true;
    object.lit = false;  // the reflected draw leaves lighting alone
    object.drawReflected(*rig.layer, water);

    d3dx::Matrix world{};
    ASSERT_EQ(rig.device->getTransform(gfx::TransformState::World, world), S_OK);
    EXPECT_EQ(world, object.worldMatrix * d3dx::matrixReflect(water));
    const std::vector<DrawState> draws = drawStates();
    ASSERT_EQ(draws.size(), 2u);
    // Mirroring reverses the winding of the triangles, so the two passes swap against a direct
    // draw: Ccw now leaves the back faces, drawn first, and Cw the front ones. Culling must end at
    // Cw, which the rest of the reflection pass counts on.
    EXPECT_EQ(draws[0].cull, Ccw);
    EXPECT_EQ(draws[1].cull, Cw);
    EXPECT_EQ(draws[0].alphaBlend, 1u);
    EXPECT_EQ(draws[0].lighting, 1u);
    EXPECT_EQ(rig.renderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(rig.renderState(RenderState::CullMode), Cw);
}

TEST_F(SceneObjectDrawTest, BlendedSortedObjectDrawsItsFarthestFacesFirst) {
    testrig::FakeScene scene;
    scene.addMesh("box.x", *object.mesh);
    object.scene = &scene;
    object.alphaBlend = true;
    object.createFaceSorter(scene);
    ASSERT_TRUE(object.faceSorter);
    EXPECT_TRUE(object.faceSorted);
    scene.eye = {100, 0, 0};  // far along +x: the faces at x = -1 (mesh space) are farthest
    // The order is checked after 20 draws, not after the first one, so the test does not demand a
    // finished sort at once.
    for (int i = 0; i < 20; ++i) object.drawGeometry(*rig.layer);
    const std::vector<std::uint16_t> indices = object.mesh->copyIndices();
    // boxMesh numbers its corners so that bit 0 is set on the high x side. Even indices therefore
    // lie at x = -1, and the first six indices are the two triangles of that side.
    for (int corner = 0; corner < 6; ++corner) {
        EXPECT_EQ(indices[static_cast<std::size_t>(corner)] & 1, 0) << "the first two faces lie on the far side";
    }
}

TEST_F(SceneObjectDrawTest, ShadowStagesAreSetOnStageZeroAndResetToTheLayersSetUp) {
    using gfx::StageState;
    auto stage = [&](StageState s) {
        std::uint32_t v = 0;
        EXPECT_EQ(rig.device->getTextureStageState(0, s, v), S_OK);
        return v;
    };
    // These six are the states compared with their values from before. The colour and alpha
    // operations are checked after setting but not after the reset.
    const StageState resetStates[] = {StageState::AddressU,      StageState::AddressV,
                                      StageState::TextureTransformFlags, StageState::TexCoordIndex,
                                      StageState::MipFilter,     StageState::MaxMipLevel};
    std::vector<std::uint32_t> before;
    for (const StageState s : resetStates) before.push_back(stage(s));

    std::unique_ptr<gfx::Texture> texture;
    ASSERT_EQ(rig.device->createTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture), S_OK);
    const d3dx::Matrix t = d3dx::matrixTranslation(0.5f, 0.5f, 0);
    object.setShadowStages(*rig.layer, t, texture.get());
    EXPECT_EQ(stage(StageState::AddressU), gfx::address::Clamp);
    EXPECT_EQ(stage(StageState::AddressV), gfx::address::Clamp);
    EXPECT_EQ(stage(StageState::TextureTransformFlags), gfx::ttff::Count3);
    EXPECT_EQ(stage(StageState::TexCoordIndex), gfx::tci::CameraSpacePosition);
    EXPECT_EQ(stage(StageState::MipFilter), gfx::filter::None);
    EXPECT_EQ(stage(StageState::ColorOp), gfx::top::Modulate);
    EXPECT_EQ(stage(StageState::ColorArg1), gfx::ta::Texture);
    EXPECT_EQ(stage(StageState::ColorArg2), gfx::ta::Diffuse);
    EXPECT_EQ(stage(StageState::AlphaOp), gfx::top::Modulate);
    d3dx::Matrix applied{};
    ASSERT_EQ(rig.device->getTransform(gfx::textureTransform(0), applied), S_OK);
    // The matrix must arrive unchanged. With camera-space positions as texture coordinates, it is
    // what turns a point seen by the camera into a place in the shadow texture.
    EXPECT_EQ(applied, t);
    EXPECT_EQ(rig.device->state().textures[0].object, texture.get());

    object.resetShadowStages(*rig.layer);
    for (std::size_t i = 0; i < std::size(resetStates); ++i) {
        EXPECT_EQ(stage(resetStates[i]), before[i]) << gfx::stageStateName(resetStates[i]);
    }
    // The texture has to be unbound as well, so that later draws do not sample it and it can be
    // destroyed.
    EXPECT_EQ(rig.device->state().textures[0].object, nullptr);
}

}  // namespace
}  // namespace world
