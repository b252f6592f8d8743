// Start points and thermal columns of a Scene.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/world/scene_rig.h"
#include "world/culling/cull_tree_frustum.h"
#include "world/scene/scene.h"
#include "world/objects/thermal_object.h"

namespace world {
namespace {

using testrig::SceneRig;

// Fills list 2 to its limit, then tries one point too many and two list numbers just outside the
// valid range, -1 and kStartLists. Each refusal returns false and leaves the stored points alone.
TEST(SceneStartPoints, StoredWithUnitDirectionsAndAtMostEightPerList) {
    SceneRig rig;
    auto scene = rig.makeScene();
    for (int i = 0; i < kMaxStartPoints; ++i) {
        // The direction has length 3 and is stored as (0, 0, 1). The x position and the
        // alternating ground flag let each stored point be recognised later.
        EXPECT_TRUE(scene->addStartPoint({{float(i), 1, 0}, {0, 0, 3}, i % 2 == 0}, 2));
    }
    EXPECT_FALSE(scene->addStartPoint({{99, 1, 0}, {1, 0, 0}, false}, 2));
    EXPECT_FALSE(scene->addStartPoint({{0, 0, 0}, {1, 0, 0}, false}, -1));
    EXPECT_FALSE(scene->addStartPoint({{0, 0, 0}, {1, 0, 0}, false}, kStartLists));

    const StartPointList& list = scene->startLists[2];
    ASSERT_EQ(list.count, kMaxStartPoints);
    // The last slot still holds the eighth point, at x = 7, so the refused point at x = 99 did not
    // overwrite it.
    EXPECT_EQ(list.points[7].position, (d3dx::Vector3{7, 1, 0}));
    EXPECT_EQ(list.points[0].direction, (d3dx::Vector3{0, 0, 1}));
    EXPECT_TRUE(list.points[0].groundStart);
    EXPECT_FALSE(list.points[1].groundStart);
    EXPECT_EQ(scene->startLists[0].count, 0);
    EXPECT_EQ(scene->startLists[3].count, 0);
}

TEST(SceneStartPoints, NormalizingFixesDirectWritesAndKeepsCountsInRange) {
    SceneRig rig;
    auto scene = rig.makeScene();
    // Writing straight into the lists bypasses the scaling and limits of addStartPoint, so
    // normalizeStartDirections has to restore both afterwards. The vector (3, 0, 4) has length 5
    // and becomes (0.6, 0, 0.8).
    scene->startLists[0].points[0].direction = {3, 0, 4};
    // A zero vector has no direction to scale to and must stay zero instead of turning into a
    // division by zero.
    scene->startLists[0].points[1].direction = {0, 0, 0};
    scene->startLists[0].count = 2;
    // A count beyond the array has to be cut to kMaxStartPoints, as a loop that trusted 40 would
    // read past the end. A negative count becomes 0.
    scene->startLists[1].count = 40;
    scene->startLists[3].count = -5;
    scene->normalizeStartDirections();
    const d3dx::Vector3 d = scene->startLists[0].points[0].direction;
    EXPECT_FLOAT_EQ(d.x, 0.6f);
    EXPECT_FLOAT_EQ(d.z, 0.8f);
    EXPECT_EQ(scene->startLists[0].points[1].direction, (d3dx::Vector3{0, 0, 0}));
    EXPECT_EQ(scene->startLists[1].count, kMaxStartPoints);
    EXPECT_EQ(scene->startLists[3].count, 0);
}

// The column leans by 2 in x and widens from radius 30 to 60, so a mix-up of the two centres or
// the two radii shows in the ring checks.
const ThermalColumn kColumn{{10, 0, 20}, {12, 300, 20}, 30.0f, 60.0f};

TEST(SceneThermals, EachColumnAddsATubeBetweenItsRings) {
    SceneRig rig;
    auto scene = rig.makeScene();
    scene->addThermal(kColumn);
    ASSERT_EQ(scene->thermalCount(), 1);
    ASSERT_EQ(scene->objectCount(), 1);
    SceneObject& tube = *scene->object(0);
    EXPECT_EQ(tube.type, ObjectType::ThermalObject);
    EXPECT_FALSE(tube.writesRecord);
    EXPECT_FALSE(tube.collidable || tube.dynamic || tube.castsShadows || tube.receivesShadows);
    EXPECT_TRUE(tube.alphaBlend && tube.twoSided);
    EXPECT_EQ(tube.scene, scene.get());
    EXPECT_EQ(scene->collidableCount(), 0);
    ASSERT_NE(tube.mesh, nullptr);
    EXPECT_EQ(tube.mesh->vertexCount(), 2 * kThermalRingVertices);
    // Neighbouring vertices of the two rings span a quad of two triangles. The last vertex of a
    // ring repeats the first, so a ring of n vertices has n - 1 quads.
    EXPECT_EQ(tube.mesh->faceCount(), 2 * (kThermalRingVertices - 1));
    // Not a cached mesh: the tube belongs to its object.
    EXPECT_EQ(scene->meshCache().count(), 0);

    const auto vertices = tube.mesh->meshInterface().vertices();
    // The bottom ring comes first in the vertex buffer and the top ring follows at an offset of
    // kThermalRingVertices. Each vertex is measured from the centre of its own ring, x = 10 below
    // and x = 12 above.
    for (int i = 0; i < kThermalRingVertices; ++i) {
        const d3dx::Vector3 bottom = vertices[static_cast<std::size_t>(i)].position;
        const d3dx::Vector3 top = vertices[static_cast<std::size_t>(kThermalRingVertices + i)].position;
        EXPECT_FLOAT_EQ(bottom.y, 0.0f);
        EXPECT_FLOAT_EQ(top.y, 300.0f);
        EXPECT_NEAR(std::hypot(bottom.x - 10.0f, bottom.z - 20.0f), 30.0f, 1e-3f);
        EXPECT_NEAR(std::hypot(top.x - 12.0f, top.z - 20.0f), 60.0f, 1e-3f);
    }
    // The first vertex lies one step past angle 0, and the last closes the ring on it.
    const d3dx::Vector3 first = vertices[0].position;
    const d3dx::Vector3 last = vertices[kThermalRingVertices - 1].position;
    // With 49 steps to a full turn, x is 10 + 30 * 0.9918, about 39.75, and the fiftieth vertex
    // falls on the first again.
    EXPECT_NEAR(first.x, 10.0f + 30.0f * std::cos(2.0f * 3.14159265f / 49.0f), 1e-3f);
    EXPECT_NEAR(last.x, first.x, 1e-3f);
    EXPECT_NEAR(last.z, first.z, 1e-3f);
    // Normals were computed: they point away from the axis.
    const d3dx::Vector3 n = vertices[10].normal;
    const d3dx::Vector3 out = vertices[10].position - kColumn.bottomCentre;
    // Only x and z are compared, because the wall slopes and its normal may tilt up or down while
    // still facing outward.
    EXPECT_GT(n.x * out.x + n.z * out.z, 0.0f);

    const auto& materials = tube.mesh->meshMaterials();
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_FLOAT_EQ(materials[0].diffuse.r, 0.85f);
    EXPECT_FLOAT_EQ(materials[0].diffuse.a, 0.25f);
    EXPECT_FLOAT_EQ(materials[0].power, 50.0f);
}

TEST(SceneThermals, SeventeenthColumnIsIgnored) {
    SceneRig rig;
    auto scene = rig.makeScene();
    for (int i = 0; i < kMaxThermals + 1; ++i) {
        ThermalColumn c = kColumn;
        c.bottomCentre.x = float(i);
        scene->addThermal(c);
    }
    EXPECT_EQ(scene->thermalCount(), kMaxThermals);
    // The refused column adds no tube either, so columns and tube objects stay equal in number.
    EXPECT_EQ(scene->objectCount(), kMaxThermals);
    // Each column carries its number in x, which shows that the extra one did not replace the last
    // one kept.
    EXPECT_FLOAT_EQ(scene->thermal(kMaxThermals - 1).bottomCentre.x, float(kMaxThermals - 1));
}

TEST(SceneThermals, TubesAreSeenOnlyWhileShownAndNeverInReflections) {
    SceneRig rig;
    auto scene = rig.makeScene();
    scene->addThermal(kColumn);
    SceneObject& tube = *scene->object(0);
    const CullFrustum everything;  // all-zero planes reject nothing
    const auto cull = [&] {
        // Both flags are cleared first so that the answer comes from this one cull and not from
        // the call before. As the frustum rejects nothing, a hidden tube was hidden by its own
        // rules.
        tube.visible = tube.viewCulled = false;
        tube.frustumCull(everything);
        return tube.visible;
    };
    EXPECT_FALSE(cull());
    scene->showThermals = true;
    EXPECT_TRUE(cull());
    scene->targets.environmentPass = true;
    EXPECT_FALSE(cull());
    scene->targets.environmentPass = false;

    // Set to true beforehand so that the false below must have been written by reflectionCull.
    // Thermals are still shown and the environment pass is off at this point, so the refusal is
    // due to the reflection alone.
    tube.reflectionVisible = true;
    tube.reflectionCull(everything, d3dx::matrixIdentity(), {0, 1, 0, 0});
    EXPECT_FALSE(tube.reflectionVisible);
}

}  // namespace
}  // namespace world
