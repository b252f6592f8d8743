#pragma once
// A physics scene on the recording renderer: flat or sloped ground grids, broadphase
// grids over them, free boxes and crafts of box parts. The meshes a test hands to free
// bodies live as long as the rig; the scene is deleted first.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flight/aircraft/aircraft.h"
#include "flight/scene/physics_scene.h"
#include "tests/flight/body_rig.h"
#include "tests/world/scene_object_rig.h"
#include "tests/world/scene_rig.h"

namespace flight::testrig {

inline constexpr float kSceneStepS = 0.02f;

class PhysicsSceneRig {
public:
    explicit PhysicsSceneRig(const world::SceneSettings& settings = {}) {
        std::string error;
        scene = PhysicsScene::physicsSceneCreate(settings, {sceneRig.renderer.deviceContext(), sceneRig.textures}, {},
                                                 error);
        EXPECT_TRUE(scene) << error;
    }
    ~PhysicsSceneRig() { scene.reset(); }
    PhysicsSceneRig(const PhysicsSceneRig&) = delete;
    PhysicsSceneRig& operator=(const PhysicsSceneRig&) = delete;

    gfx::Device& device() { return sceneRig.device(); }

    std::unique_ptr<mesh::Mesh> boxMesh(d3dx::Vector3 low, d3dx::Vector3 high) {
        return world::testrig::boxMesh(device(), sceneRig.textures, low, high);
    }
    // A mesh that outlives the scene, for free bodies.
    mesh::Mesh& keptBox(d3dx::Vector3 low, d3dx::Vector3 high) {
        meshes.push_back(boxMesh(low, high));
        return *meshes.back();
    }

    // Ground over -half..half in x and z: the plane y = height + slopeX x x, two triangles.
    void ground(float height, float half = 100.0f, float slopeX = 0.0f) {
        auto grid = world::GroundGrid::groundGridCreate(16, -half, half, -half, half);
        ASSERT_TRUE(grid);
        const auto y = [&](float x) { return height + slopeX * x; };
        const std::vector<d3dx::Vector3> corners{
            {-half, y(-half), -half}, {-half, y(-half), half}, {half, y(half), half}, {half, y(half), -half}};
        const std::vector<std::uint16_t> faces{0, 1, 2, 0, 2, 3};
        ASSERT_EQ(grid->addGroundMesh(corners, faces), S_OK);
        scene->setGroundGrid(std::move(grid));
    }

    // Both broadphase grids, 20 x 20 cells over -half..half.
    void grids(float half = 100.0f) {
        scene->staticGrid = world::BroadphaseGrid::broadphaseGridCreate(20, 20, -half, -half, 2 * half, 2 * half);
        scene->dynamicGrid = world::BroadphaseGrid::broadphaseGridCreate(20, 20, -half, -half, 2 * half, 2 * half);
    }

    // A free box of the given half-size and mass at `at`, awake, in the scene's table.
    template <typename Body = PhysicsBody>
    Body& freeBox(d3dx::Vector3 at, float halfSize = 0.5f, float massKg = 1.0f) {
        auto body = std::make_unique<Body>(scene->world());
        body->setModel(&keptBox({-halfSize, -halfSize, -halfSize}, {halfSize, halfSize, halfSize}));
        const float inertia = massKg * halfSize * halfSize * 2.0f / 3.0f;
        EXPECT_TRUE(body->setBodyMass(massKg, {inertia, inertia, inertia}));
        body->setBodyPosition(at);
        body->bodyPostStep();
        // Twice: the first swept test then starts where the box is.
        body->moveCollisionShape();
        body->moveCollisionShape();
        dBodyEnable(body->body);
        body->scene = scene.get();
        Body& added = *body;
        std::unique_ptr<world::SceneObject> object = std::move(body);
        EXPECT_TRUE(scene->addObject(object));
        return added;
    }

    // A part of a box mesh for `craft`, at `offset` in the craft, below `parent`.
    PhysicsBody& addPart(Aircraft& craft, d3dx::Vector3 low, d3dx::Vector3 high, d3dx::Vector3 offset = {},
                         int parent = 0) {
        auto part = std::make_unique<PhysicsBody>(scene->world());
        part->setOwnedModel(boxMesh(low, high));
        part->parentIndex = craft.partCount() == 0 ? 0 : parent;
        part->offset = offset;
        const d3dx::Vector3 extent = high - low;
        EXPECT_TRUE(part->setBodyMass(1.0f, {extent.x * extent.x / 12 + 0.01f, extent.y * extent.y / 12 + 0.01f,
                                             extent.z * extent.z / 12 + 0.01f}));
        PhysicsBody& added = *part;
        EXPECT_EQ(craft.addPart(part), 0);
        added.placeFromOffset();
        added.setBodyPosition(added.modelPosition);
        return added;
    }

    // A craft of one box part from `low` to `high`, its bounds taken, in the scene.
    Aircraft& boxCraft(d3dx::Vector3 low = {-1, -0.5f, -2}, d3dx::Vector3 high = {1, 0.5f, 2}) {
        Aircraft* craft = scene->addAircraft();
        EXPECT_NE(craft, nullptr);
        addPart(*craft, low, high);
        return finish(*craft);
    }

    Aircraft& finish(Aircraft& craft) {
        craft.aircraftPostStep();
        craft.craftBounds();
        craft.addCraftToScene(*scene);
        return craft;
    }

    void steps(int n, float dtS = kSceneStepS) {
        for (int i = 0; i < n; ++i) scene->physicsStep(dtS);
    }

    world::testrig::SceneRig sceneRig;
    std::vector<std::unique_ptr<mesh::Mesh>> meshes;
    std::unique_ptr<PhysicsScene> scene;
};

}  // namespace flight::testrig
