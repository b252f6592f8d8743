// Surface, water and roof heights of a Scene over a small ground grid, and the projected
// sphere test of the shadows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/world/scene_object_rig.h"
#include "tests/world/scene_rig.h"
#include "world/collision/collision_model.h"
#include "world/scene/scene.h"

namespace world {
namespace {

using testrig::SceneRig;
using testrig::TestWater;

// Ground at height 5 over x, z in -10..10 (a square of two triangles), flat 0 elsewhere;
// one reflective water over x, z in 0..4.
class SceneHeights : public ::testing::Test {
protected:
    // The mesh goes into the grid before the grid is handed over, because the move leaves the
    // local pointer null. A fatal failure here makes gtest skip the test body, so tests can use
    // the scene without checking it again.
    void SetUp() override {
        scene = rig.makeScene();
        auto ground = GroundGrid::groundGridCreate(8, -10.0f, 10.0f, -10.0f, 10.0f);
        ASSERT_NE(ground, nullptr);
        // Both triangles share the diagonal from (-10, -10) to (10, 10). Points with equal x and
        // z, such as (2, 2), lie exactly on that shared edge and must still find ground at 5, with
        // no gap between the faces.
        const std::vector<d3dx::Vector3> corners{{-10, 5, -10}, {-10, 5, 10}, {10, 5, 10}, {10, 5, -10}};
        const std::vector<std::uint16_t> faces{0, 1, 2, 0, 2, 3};
        ASSERT_EQ(ground->addGroundMesh(corners, faces), S_OK);
        scene->setGroundGrid(std::move(ground));
    }

    // The order of calls matters, since where waters overlap the earlier one is expected to
    // answer. addObject takes the pointer by reference, which is why a named base-class pointer is
    // made first. A failed ASSERT here leaves this helper but does not stop the calling test.
    void addWater(WaterRectangle rectangle, float level) {
        std::unique_ptr<SceneObject> water = std::make_unique<TestWater>(rectangle, level);
        ASSERT_TRUE(scene->addObject(water));
    }

    // Declared before the scene, so it is destroyed after the scene it made.
    SceneRig rig;
    std::unique_ptr<Scene> scene;
};

// The last two fields are expected results: `water` is what waterHeightAt must return, with 0
// standing for a point no water holds, and `surface` is what surfaceHeightAt must return.
struct HeightCase {
    const char* name;
    float waterLevel;
    float x;
    float z;
    float water;
    float surface;
};

class SceneSurfaceTest : public SceneHeights, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(SceneSurfaceTest, HigherOfGroundAndWater) {
    const HeightCase& c = GetParam();
    addWater({0.0f, 4.0f, 0.0f, 4.0f}, c.waterLevel);
    // The point is 100 up, far above each level used, yet still gets the water's height: the
    // lookup goes by x and z. The next test asks from y = 0, below its waters, with the same
    // outcome.
    EXPECT_FLOAT_EQ(scene->waterHeightAt({c.x, 100.0f, c.z}), c.water);
    EXPECT_FLOAT_EQ(scene->surfaceHeightAt(c.x, c.z), c.surface);
}

// At (2, 2) level 7 beats the ground's 5, while level 3 loses to it and the surface stays 5. The
// bounds are exclusive: x = 0 and the corner (4, 4) lie on the rectangle's border and count as
// dry, giving water 0 and surface 5. At x = 50 there is neither ground mesh nor water, so both are
// 0.
INSTANTIATE_TEST_SUITE_P(Points, SceneSurfaceTest,
                         ::testing::Values(HeightCase{"water_above_ground", 7.0f, 2.0f, 2.0f, 7.0f, 7.0f},
                                           HeightCase{"water_below_ground", 3.0f, 2.0f, 2.0f, 3.0f, 5.0f},
                                           HeightCase{"tie_gives_ground", 5.0f, 2.0f, 2.0f, 5.0f, 5.0f},
                                           HeightCase{"beside_the_water", 7.0f, -2.0f, 2.0f, 0.0f, 5.0f},
                                           HeightCase{"on_the_water_edge", 7.0f, 0.0f, 2.0f, 0.0f, 5.0f},
                                           HeightCase{"on_the_far_corner", 7.0f, 4.0f, 4.0f, 0.0f, 5.0f},
                                           HeightCase{"beyond_the_ground", 7.0f, 50.0f, 0.0f, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// (1, 1) lies in both rectangles and gets 8 from the water added first; (-1, 1) lies in the second
// alone and gets 6.
TEST_F(SceneHeights, FirstListedWaterHoldingThePointDecides) {
    addWater({0.0f, 4.0f, 0.0f, 4.0f}, 8.0f);
    addWater({-4.0f, 4.0f, -4.0f, 4.0f}, 6.0f);
    EXPECT_FLOAT_EQ(scene->waterHeightAt({1, 0, 1}), 8.0f);
    EXPECT_FLOAT_EQ(scene->waterHeightAt({-1, 0, 1}), 6.0f);
    // The edge of the first water lies inside the second.
    EXPECT_FLOAT_EQ(scene->waterHeightAt({0, 0, 1}), 6.0f);
}

TEST_F(SceneHeights, ClampRaisesPointsUpToTheMinimumHeightOnly) {
    struct Case {
        float y;
        float expected;
    };
    // No water is added in this test, so the surface under (1, 1) is the ground at 5 and the
    // lowest permitted height is 5 plus the margin.
    const float floor = 5.0f + kMinHeightAboveSurfaceM;
    // The cases step across the limit: under the ground, on it, exactly at the limit, just over it
    // and far over it. The 0.01 step is far wider than the tolerance of EXPECT_FLOAT_EQ, so a
    // clamp that pulled points down to the limit would fail.
    for (const Case c : {Case{-3.0f, floor}, Case{5.0f, floor}, Case{floor, floor}, Case{floor + 0.01f, floor + 0.01f},
                         Case{40.0f, 40.0f}}) {
        d3dx::Vector3 p{1.0f, c.y, 1.0f};
        scene->clampAboveSurface(p);
        EXPECT_FLOAT_EQ(p.y, c.expected) << "from " << c.y;
        EXPECT_FLOAT_EQ(p.x, 1.0f);
        EXPECT_FLOAT_EQ(p.z, 1.0f);
    }
}

TEST(SceneHeightsWithoutGround, GroundIsFlatAtZero) {
    SceneRig rig;
    // This test sets neither a ground grid nor a static grid, so both lookups must cope without
    // them and answer 0.
    auto scene = rig.makeScene();
    EXPECT_FLOAT_EQ(scene->surfaceHeightAt(123.0f, -45.0f), 0.0f);
    EXPECT_FLOAT_EQ(scene->roofHeightAt({0, 0, 0}), 0.0f);
}

// A box building from (0, 0, 0) to (4, 6, 4) registered in the static grid.
class SceneRoof : public ::testing::Test {
protected:
    void SetUp() override {
        scene = rig.makeScene();
        scene->staticGrid = BroadphaseGrid::broadphaseGridCreate(10, 10, -50.0f, -50.0f, 100.0f, 100.0f);
        ASSERT_NE(scene->staticGrid, nullptr);
    }

    // Puts a box in both places: the static grid, which refers to it, and the Scene, which owns
    // it. The returned reference stays good after the moves because the object itself does not
    // change address. EXPECT is used since ASSERT needs a function returning void.
    SceneObject& addBox(d3dx::Vector3 low, d3dx::Vector3 high, ObjectType type = ObjectType::Standard) {
        auto object = std::make_unique<SceneObject>();
        object->type = type;
        object->collisionModel = collisionModelFromMesh(MeshBounds::fromBox(low, high));
        // The bounding sphere is set before the object enters the grid. For the box (0, 0, 0) to
        // (4, 6, 4) the centre is (2, 3, 2) and the radius half the diagonal, sqrt(68) / 2, about
        // 4.12.
        object->boundCentre = (low + high) * 0.5f;
        object->boundRadius = d3dx::vec3Length(high - low) * 0.5f;
        SceneObject& placed = *object;
        scene->staticGrid->gridInsert(placed);
        std::unique_ptr<SceneObject> asBase = std::move(object);
        EXPECT_TRUE(scene->addObject(asBase));
        return placed;
    }

    SceneRig rig;
    std::unique_ptr<Scene> scene;
};

TEST_F(SceneRoof, ProbesUpToTheTopOfTheBuilding) {
    addBox({0, 0, 0}, {4, 6, 4});
    // The search may end slightly off the exact top, hence the tolerance of 0.02. Starting low at
    // y = 1 or close under the roof at 5.5 must lead to the same 6.
    EXPECT_NEAR(scene->roofHeightAt({2, 1, 2}), 6.0f, 0.02f);
    EXPECT_NEAR(scene->roofHeightAt({1, 5.5f, 3}), 6.0f, 0.02f);
}

TEST_F(SceneRoof, NoRoofBesideTheGridAboveNothingOrAboveOtherKinds) {
    addBox({0, 0, 0}, {4, 6, 4});
    SceneObject& passive = addBox({20, 0, 20}, {24, 6, 24});
    // Cleared after the box is already in the grid and the Scene, so the test relies on the flag
    // being looked at when the roof is asked for.
    passive.collidable = false;
    addBox({-20, 0, -20}, {-16, 6, -16}, ObjectType::Body);
    // In order: outside the grid, above the top at 6, beside the box, inside the box that is not
    // collidable, and inside the one of type Body.
    EXPECT_FLOAT_EQ(scene->roofHeightAt({200, 1, 2}), 0.0f);
    EXPECT_FLOAT_EQ(scene->roofHeightAt({2, 9, 2}), 0.0f);
    EXPECT_FLOAT_EQ(scene->roofHeightAt({10, 1, 2}), 0.0f);
    EXPECT_FLOAT_EQ(scene->roofHeightAt({22, 1, 22}), 0.0f);
    EXPECT_FLOAT_EQ(scene->roofHeightAt({-18, 1, -18}), 0.0f);
}

TEST_F(SceneRoof, ProbeKeepsItsHeightFromOneObjectToTheNext) {
    // Stacked in one cell, the low block first in the cell's list (the cell lists the
    // latest registered first): the probe leaves the low block at its top, which lies
    // inside the tall one, so the tall one's top is found too.
    addBox({0, 2, 0}, {4, 9, 4});
    // From y = 1 the probe leaves this block at 3, inside the tall one's span of 2 to 9, and
    // climbs on to 9. Restarted at 1 for the tall one it would be below that box and miss it.
    addBox({0, 0, 0}, {4, 3, 4});
    EXPECT_NEAR(scene->roofHeightAt({2, 1, 2}), 9.0f, 0.02f);
}

// A tower read with a scale: its collision box is the mesh box scaled, and the probe's
// first step, the model's radius, must be the scaled one or the search stops short.
TEST_F(SceneRoof, ScaledBuildingIsProbedToItsScaledTop) {
    // An empty folder holds no file for "tower.x", so the collision model has to come from the
    // mesh passed along with the name.
    testsupport::TempFolder noShapeFiles;
    testrig::MeshShelf shelf;
    mesh::Mesh& unit = shelf.box({-1, 0, -1}, {1, 2, 1});
    auto tower = std::make_unique<SceneObject>(&unit);
    // The mesh box spans -1..1 in x and z and 0..2 in y. Scaled by 4 in y and moved by (2, 0, 2),
    // it covers 1..3 in x and z and reaches 2 * 4 = 8. So (2.9, 7.5, 1.1) is just inside near a
    // corner, and x = 3.5 is outside.
    tower->position = {2, 0, 2};
    tower->scale = {1, 4, 1};
    tower->updateWorldMatrix();
    tower->loadCollisionModel(tower->collisionModel, sys::ContentFolder(noShapeFiles.path()), "tower.x", &unit);
    ASSERT_NE(tower->collisionModel, nullptr);
    scene->staticGrid->gridInsert(*tower);
    std::unique_ptr<SceneObject> asBase = std::move(tower);
    ASSERT_TRUE(scene->addObject(asBase));
    EXPECT_NEAR(scene->roofHeightAt({2, 1, 2}), 8.0f, 0.02f);
    EXPECT_NEAR(scene->roofHeightAt({2.9f, 7.5f, 1.1f}), 8.0f, 0.02f);
    EXPECT_FLOAT_EQ(scene->roofHeightAt({3.5f, 1, 2}), 0.0f) << "beside the tower";
}

struct OverlapCase {
    const char* name;
    d3dx::Vector3 b;
    float radiusB;
    bool overlap;
};

class ProjectedSpheresTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(ProjectedSpheresTest, MovesBOntoThePlaneAndComparesStrictly) {
    const OverlapCase& c = GetParam();
    // The plane equation is y - 2 = 0, so it is the level y = 2, and the first sphere's centre
    // already lies on it.
    const d3dx::Plane ground{0.0f, 1.0f, 0.0f, -2.0f};
    EXPECT_EQ(Scene::projectedSpheresOverlap(ground, {0.0f, 2.0f, 0.0f}, 1.0f, c.b, c.radiusB), c.overlap);
}

// Moving b onto the plane sets its y to 2, leaving the distance across to compare with the sum of
// the radii. 1.5 against 1 + 1 overlaps; 2 against 2 only touches and counts as apart; 1 against
// 1.5 overlaps from below the plane; 9 against 1 + 3 does not.
INSTANTIATE_TEST_SUITE_P(Spheres, ProjectedSpheresTest,
                         ::testing::Values(OverlapCase{"high_above_but_close_across", {1.5f, 40.0f, 0.0f}, 1.0f, true},
                                           OverlapCase{"touching_is_apart", {2.0f, 40.0f, 0.0f}, 1.0f, false},
                                           OverlapCase{"below_the_plane", {0.0f, -30.0f, 1.0f}, 0.5f, true},
                                           OverlapCase{"far_across", {0.0f, 2.0f, 9.0f}, 3.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace world
