// The tree: its defaults, how it turns toward the eye every frame (drawing and collision
// transforms only), and the clamped texture addressing of its draws.

#include "world/objects/tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/world/draw_watch.h"
#include "tests/world/scene_object_rig.h"

namespace world {
namespace {

// The default tolerance absorbs the rounding of the sines and cosines; tests whose yaw comes from
// a rounded angle, or whose points are scaled, pass a wider one.
void expectNear(d3dx::Vector3 actual, d3dx::Vector3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// vec3TransformNormal leaves out the translation, so this tells where a direction points. placed()
// below applies the translation too and tells where a point ends up.
d3dx::Vector3 turned(d3dx::Vector3 v, const d3dx::Matrix& m) { return d3dx::vec3TransformNormal(v, m); }
d3dx::Vector3 placed(d3dx::Vector3 p, const d3dx::Matrix& m) { return d3dx::vec3TransformCoord(p, m); }

TEST(Tree, IsATreeThatReceivesNoShadowsAndStaysStill) {
    const d3dx::Vector3 eye{};
    const std::unique_ptr<Tree> tree = treeCreate(eye);
    EXPECT_EQ(tree->type, ObjectType::Tree);
    EXPECT_FALSE(tree->receivesShadows);
    EXPECT_FALSE(tree->dynamic);
    EXPECT_TRUE(tree->castsShadows && tree->collidable);
    // Addresses are compared, not values: the tree refers to the caller's eye instead of copying
    // it. A later change of that variable reaches animate() without a setter, so the variable has
    // to outlive the tree.
    EXPECT_EQ(&tree->eye, &eye);
}

// A tree of a 2 x 6 x 0.5 box read from a record, with its collision box.
class TreeRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.folder = sys::ContentFolder(temp.path());
        scene.addMesh("pine.x", shelf.box({-1, 0, -0.25f}, {1, 6, 0.25f}));
    }
    // Reads everything after the TYPE words, so the text starts at ALPHA. The collision model is
    // asserted here because the tests dereference it without a check of their own.
    void read(const std::string& record) {
        sys::TokenReader in(record);
        std::string error;
        ASSERT_EQ(tree.readObjectRecord(in, scene, error), S_OK) << error;
        ASSERT_TRUE(tree.collisionModel);
    }

    testsupport::TempFolder temp;
    testrig::MeshShelf shelf;
    testrig::FakeScene scene;
    // Declared before the tree, which binds to it on construction. The tests move the viewer by
    // assigning to this member and calling animate() again.
    d3dx::Vector3 eye{};
    Tree tree{eye};
};

struct FacingCase {
    const char* name;
    d3dx::Vector3 eye;
    // Where the tree's local +z points once it has turned: from the eye toward the tree.
    d3dx::Vector3 facing;
};

class TreeFacingTest : public TreeRecordTest, public ::testing::WithParamInterface<FacingCase> {};

// One animate() call has to bring the tree all the way round: the expected facing is complete
// after a single 0.02 s step, so the turn is not eased over time.
TEST_P(TreeFacingTest, TurnsAboutItsVerticalTowardTheEyeLeavingItsPlaceAlone) {
    read("ALPHA 1 1 0 pine.x POS 10 2 0 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1");
    // Copied before the turn and compared exactly afterwards, so even a recomputation with a
    // rounding difference would fail.
    const d3dx::Vector3 centre = tree.boundCentre;
    const float radius = tree.boundRadius;
    eye = GetParam().eye;
    tree.animate(0.02f);

    expectNear(turned({0, 0, 1}, tree.worldMatrix), GetParam().facing);
    // Local up must stay world up however high or low the eye is; the eye at height 500 would tip
    // the tree if its height entered the direction.
    expectNear(turned({0, 1, 0}, tree.worldMatrix), {0, 1, 0});
    expectNear(placed({0, 0, 0}, tree.worldMatrix), {10, 2, 0});
    // The collision transform is held apart from worldMatrix, so it is checked on its own. If only
    // the drawing turned, the tree seen and the tree hit would disagree.
    const d3dx::Matrix& collision = tree.collisionModel->currentTransform();
    expectNear(turned({0, 0, 1}, collision), GetParam().facing);
    expectNear(placed({0, 0, 0}, collision), {10, 2, 0});

    EXPECT_EQ(tree.position, (d3dx::Vector3{10, 2, 0}));
    EXPECT_EQ(tree.boundCentre, centre);
    EXPECT_EQ(tree.boundRadius, radius);
}

// The facing is tree minus eye with y dropped, then normalised. For the last case (10, 0) - (20,
// 10) in x and z gives (-10, -10), which becomes (-0.7071, -0.7071); the eye's height of -3 plays
// no part.
INSTANTIATE_TEST_SUITE_P(
    Eyes, TreeFacingTest,
    ::testing::Values(FacingCase{"west_of_it", {0, 5, 0}, {1, 0, 0}},
                      FacingCase{"south_far_above", {10, 500, -30}, {0, 0, 1}},
                      FacingCase{"north_east_below", {20, -3, 10}, {-0.70710678f, 0, -0.70710678f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeRecordTest, KeepsItsOwnTurnAndScaleUnderTheTurnTowardTheEye) {
    // Yawed a quarter turn (local +z onto world +x) and doubled.
    read("ALPHA 0 0 0 pine.x POS 10 2 0 OR 1.5707964 0 0 SC 2 2 2 TER 1 0 MISC 0 0 1");
    // Scale comes first, then yaw, then position: (0, 0, 1) doubles to (0, 0, 2), yaws to (2, 0,
    // 0) and lands at (12, 2, 0).
    expectNear(placed({0, 0, 1}, tree.worldMatrix), {12, 2, 0}, 1e-4f);
    // baseMatrix carries the scale and the tree's own turn but no position. That lets the facing
    // turn be put between it and the move to (10, 2, 0), so the tree pivots about its own origin
    // and not the world's.
    expectNear(placed({0, 0, 0}, tree.baseMatrix), {0, 0, 0});

    eye = {10, 5, -30};  // south: the unturned tree would face +z
    tree.animate(0.02f);
    // The quarter turn now acts after the facing: +z goes where the facing's +x goes.
    expectNear(placed({0, 0, 1}, tree.worldMatrix), {12, 2, 0}, 1e-4f);
    eye = {0, 5, 0};  // west: facing +x, whose right hand is -z
    tree.animate(0.02f);
    // The base takes (0, 0, 1) to (2, 0, 0), the west facing takes that to (0, 0, -2), and the
    // position brings it to (10, 2, -2).
    expectNear(placed({0, 0, 1}, tree.worldMatrix), {10, 2, -2}, 1e-4f);
    // The scale must survive the turn: one unit up becomes two, so 2 + 2 = 4.
    expectNear(placed({0, 1, 0}, tree.worldMatrix), {10, 4, 0}, 1e-4f);
    // The scaled collision model takes the turn without the scale.
    expectNear(placed({0, 0, 1}, tree.collisionModel->currentTransform()), {10, 2, -1}, 1e-4f);
}

// With the eye at (10, 300, 0) over a tree at (10, 2, 0) the flat direction is (0, 0), which has
// no length to normalise. The tree is first turned east, so that keeping the old orientation can
// be told from falling back to the unturned one.
TEST_F(TreeRecordTest, AnEyeStraightAboveKeepsTheLastOrientation) {
    read("ALPHA 0 0 0 pine.x POS 10 2 0 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1");
    eye = {0, 5, 0};
    tree.animate(0.02f);
    const d3dx::Matrix facingEast = tree.worldMatrix;
    const d3dx::Matrix collision = tree.collisionModel->currentTransform();

    eye = {10, 300, 0};
    tree.animate(0.02f);
    EXPECT_EQ(tree.worldMatrix, facingEast);
    EXPECT_EQ(tree.collisionModel->currentTransform(), collision);
}

// No record is read, so collisionModel is null when animate() runs and the turn has to skip it.
// The eye at z = 50 and the tree at 0 give a facing of -50 along z, hence (0, 0, -1).
TEST(Tree, WithoutACollisionModelOnlyTheDrawingTurns) {
    const d3dx::Vector3 eye{0, 0, 50};
    Tree tree(eye);
    tree.position = {0, 0, 0};
    tree.updateWorldMatrix();
    tree.animate(0.02f);
    expectNear(turned({0, 0, 1}, tree.worldMatrix), {0, 0, -1});
    EXPECT_FALSE(tree.collisionModel);
}

struct TreeDrawCase {
    const char* name;
    const char* alpha;  // the record's ALPHA values
    // Both the switches as the record sets them and the render state values expected during the
    // draw, 0 or 1.
    std::uint32_t blend, test;
};

class TreeDrawTest : public ::testing::TestWithParam<TreeDrawCase> {
protected:
    void SetUp() override {
        scene.folder = sys::ContentFolder(temp.path());
        scene.addMesh("pine.x", rig.box({-1, 0, -1}, {1, 4, 1}));
        const std::string record =
            std::string("ALPHA ") + GetParam().alpha + " pine.x POS 0 0 5 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1";
        sys::TokenReader in(record);
        std::string error;
        ASSERT_EQ(tree.readObjectRecord(in, scene, error), S_OK) << error;
    }
    // Looks at two moments: the watch holds the state as it was when the draw was issued, while
    // the device is asked for what is left afterwards. Clamp must be in force only for the draw;
    // left behind, it would stretch the edge texels of whatever tiled texture is drawn next.
    void expectClampedDrawsThenWrap(const testrig::DrawWatch& watch) const {
        const auto draws = watch.draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].ts0(gfx::StageState::AddressU), gfx::address::Clamp);
        EXPECT_EQ(draws[0].ts0(gfx::StageState::AddressV), gfx::address::Clamp);
        EXPECT_EQ(draws[0].rs(gfx::RenderState::AlphaBlendEnable), GetParam().blend);
        EXPECT_EQ(draws[0].rs(gfx::RenderState::AlphaTestEnable), GetParam().test);
        std::uint32_t u = 0, v = 0;
        ASSERT_EQ(rig.device->getTextureStageState(0, gfx::StageState::AddressU, u), S_OK);
        ASSERT_EQ(rig.device->getTextureStageState(0, gfx::StageState::AddressV, v), S_OK);
        EXPECT_EQ(u, gfx::address::Wrap);
        EXPECT_EQ(v, gfx::address::Wrap);
        EXPECT_EQ(rig.renderState(gfx::RenderState::AlphaBlendEnable), 0u);
        EXPECT_EQ(rig.renderState(gfx::RenderState::AlphaTestEnable), 0u);
    }

    testsupport::TempFolder temp;
    testrig::DrawRig rig;
    testrig::FakeScene scene;
    d3dx::Vector3 eye{};
    Tree tree{eye};
};

TEST_P(TreeDrawTest, DrawsClampedWithTheRecordsAlphaSwitches) {
    // The watch must exist before the draw, since it reports the draws made while it is watching.
    const testrig::DrawWatch watch(*rig.device);
    tree.drawGeometry(*rig.layer);
    expectClampedDrawsThenWrap(watch);
}

TEST_P(TreeDrawTest, DrawsItsReflectionClampedToo) {
    const testrig::DrawWatch watch(*rig.device);
    // The plane y + 1 = 0, a water level of -1. Reflection takes y to -2 - y, so the tree's top at
    // 4 goes to -6. A level other than 0 shows that the plane's distance is used.
    const d3dx::Plane water{0, 1, 0, 1};
    tree.drawReflected(*rig.layer, water);
    expectClampedDrawsThenWrap(watch);
    d3dx::Matrix world{};
    ASSERT_EQ(rig.device->getTransform(gfx::TransformState::World, world), S_OK);
    // Row vectors: the tree is placed in the world first and mirrored second. The world transform
    // is still set on the device after the draw, which is how it can be read here.
    EXPECT_EQ(world, tree.worldMatrix * d3dx::matrixReflect(water));
}

INSTANTIATE_TEST_SUITE_P(Alpha, TreeDrawTest,
                         ::testing::Values(TreeDrawCase{"opaque", "0 0 0", 0, 0},
                                           TreeDrawCase{"blended_and_tested", "1 1 0", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace world
