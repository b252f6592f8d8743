// An object removed from its Scene leaves every structure that points at it, so that the
// caller may delete it at once: both broadphase grids and the built cull tree's leaves.
// Run under AddressSanitizer, the queries after the deletion show nothing still reaches it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/world/scene_object_rig.h"
#include "tests/world/scene_rig.h"
#include "world/collision/collision_model.h"
#include "world/culling/cull_tree.h"
#include "world/culling/cull_tree_frustum.h"
#include "world/scene/scene.h"

namespace world {
namespace {

using testrig::SceneRig;

bool listHolds(const ObjectListNode* node, const SceneObject* object) {
    for (; node; node = node->next()) {
        if (node->object() == object) return true;
    }
    return false;
}

int chainLength(const ObjectListNode* node) {
    int length = 0;
    for (; node; node = node->next()) ++length;
    return length;
}

// Leaves below `node` whose chain holds the object; every leaf's count must match its chain.
int leavesHolding(const CullTreeNode& node, const SceneObject* object) {
    if (node.isLeaf()) {
        EXPECT_EQ(node.objectCount, chainLength(node.objects.first()));
        return listHolds(node.objects.first(), object) ? 1 : 0;
    }
    return (node.childA ? leavesHolding(*node.childA, object) : 0) +
           (node.childB ? leavesHolding(*node.childB, object) : 0);
}

bool gridHolds(const BroadphaseGrid& grid, const SceneObject* object) {
    for (std::int32_t row = 0; row < grid.rows(); ++row) {
        for (std::int32_t column = 0; column < grid.columns(); ++column) {
            if (listHolds(grid.cellObjects(column, row), object)) return true;
        }
    }
    return false;
}

// A scene with both grids over x, z in -50..50 (cells of 10) and a row of small static
// objects, enough for the cull tree to split at x = 0.
class SceneRemoval : public ::testing::Test {
protected:
    void SetUp() override {
        scene = rig.makeScene();
        scene->staticGrid = BroadphaseGrid::broadphaseGridCreate(10, 10, -50.0f, -50.0f, 100.0f, 100.0f);
        scene->dynamicGrid = BroadphaseGrid::broadphaseGridCreate(10, 10, -50.0f, -50.0f, 100.0f, 100.0f);
        for (int i = 0; i < 30; ++i) addStatic({-45.0f + 3.0f * static_cast<float>(i), 0, 30}, {1, 1, 1});
    }

    SceneObject& addStatic(d3dx::Vector3 low, d3dx::Vector3 size) {
        auto object = std::make_unique<SceneObject>(&shelf.box({0, 0, 0}, size));
        object->position = low;
        object->updateWorldMatrix();
        object->collisionModel = collisionModelFromMesh(MeshBounds::fromBox(low, low + size));
        SceneObject& placed = *object;
        scene->staticGrid->gridInsert(placed);
        std::unique_ptr<SceneObject> asBase = std::move(object);
        EXPECT_TRUE(scene->addObject(asBase));
        return placed;
    }

    void buildCullTree() {
        scene->cullTree = cullTreeBuild(nullptr, scene->boxOrigin.x, scene->boxOrigin.y, scene->boxOrigin.z,
                                        scene->boxSize.x, scene->boxSize.y, scene->boxSize.z, scene->sceneObjects());
    }

    // Every plane far away: the root is neither wholly inside nor outside, so every leaf
    // lets its objects test themselves.
    void cullPass() {
        const CullFrustum frustum({d3dx::Plane{1, 0, 0, 10}, d3dx::Plane{-1, 0, 0, 10}, d3dx::Plane{0, -1, 0, 10},
                                   d3dx::Plane{0, 1, 0, 10}, d3dx::Plane{0, 0, 1, 10}, d3dx::Plane{0, 0, -1, 10}});
        for (SceneObject* o : scene->sceneObjects()) o->viewCulled = false;
        cullTreeCullView(*scene->cullTree, frustum);
    }

    testrig::MeshShelf shelf;
    SceneRig rig;
    std::unique_ptr<Scene> scene;
};

TEST_F(SceneRemoval, StaticBuildingRemovedAndDeletedLeavesGridAndCullTreeClean) {
    // Across x = 0, so it lies in the leaves on both sides of the first split.
    SceneObject& building = addStatic({-2, 0, -2}, {4, 6, 4});
    buildCullTree();
    ASSERT_FALSE(scene->cullTree->isLeaf());
    ASSERT_GE(leavesHolding(*scene->cullTree, &building), 2);
    EXPECT_EQ(building.cullTreeEntries, leavesHolding(*scene->cullTree, &building));
    ASSERT_NEAR(scene->roofHeightAt({0, 1, 0}), 6.0f, 0.02f);

    std::unique_ptr<SceneObject> removed = scene->removeObject(building.objectIndex);
    ASSERT_EQ(removed.get(), &building);
    EXPECT_FALSE(gridHolds(*scene->staticGrid, removed.get()));
    EXPECT_EQ(leavesHolding(*scene->cullTree, removed.get()), 0);
    EXPECT_EQ(removed->cullTreeEntries, 0);
    removed.reset();

    EXPECT_FLOAT_EQ(scene->roofHeightAt({0, 1, 0}), 0.0f);
    cullPass();
    // The others are all still there.
    EXPECT_EQ(scene->objectCount(), 30);
    for (SceneObject* o : scene->sceneObjects()) {
        EXPECT_GE(leavesHolding(*scene->cullTree, o), 1);
        EXPECT_TRUE(gridHolds(*scene->staticGrid, o));
    }
}

TEST_F(SceneRemoval, MovingObjectRemovedAndDeletedLeavesTheDynamicGrid) {
    auto moving = std::make_unique<testrig::RecordingObject>(true, true);
    moving->boundCentre = {5, 5, 5};
    moving->boundRadius = 12.0f;
    testrig::RecordingObject& mover = *moving;
    std::unique_ptr<SceneObject> asBase = std::move(moving);
    ASSERT_TRUE(scene->addObject(asBase));
    scene->step(0.02f);
    ASSERT_TRUE(gridHolds(*scene->dynamicGrid, &mover));

    std::unique_ptr<SceneObject> removed = scene->removeObject(mover.objectIndex);
    EXPECT_FALSE(gridHolds(*scene->dynamicGrid, removed.get()));
    removed.reset();
    EXPECT_EQ(scene->collidableCount(), 0);
    // Every static object asks the dynamic grid for partners: none may be a deleted one.
    for (SceneObject* o : scene->sceneObjects()) (void)scene->dynamicGrid->gridQueryPairs(*scene, *o);
}

}  // namespace
}  // namespace world
