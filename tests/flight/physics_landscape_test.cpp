// A landscape loaded for a flight: its Scene is a physics scene, its BODY records become
// physics bodies of that scene's world, and a second flight landscape cannot be loaded
// while one is open.

#include "flight/scene/physics_landscape.h"

#include <gtest/gtest.h>

#include <string>

#include "flight/scene/physics_scene.h"
#include "flight/weapons/missile.h"
#include "flight/weapons/pickup.h"
#include "tests/flight/body_rig.h"
#include "tests/world/landscape_rig.h"

namespace flight {
namespace {

// Writes a landscape folder with generated box meshes and a Test.scn text, loads it through the
// makers from physicsLandscapeMakers, and checks the objects that come out. The records name their
// mesh files, so each test writes the meshes and the scene before it loads. The makers are built
// from the SceneRig's device context and textures, so the rig is declared before the loaded scene
// and is destroyed after it. The first test also steps the scene and loads again; the second looks
// at pickup and missile records.
constexpr const char* kCrate =
    "TYPE BODY ALPHA 0 0 0 crate.x POS 3 5 -2 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1 MASS 2 \tMOI 1 1 1 \tMAT 3 \t\n";

TEST(PhysicsLandscapeTest, BodyRecordsBecomeBodiesOfThePhysicsScenesWorld) {
    world::testrig::LandscapeRig landscape;
    world::testrig::SceneRig graphics;
    graphics.writeBoxMesh(landscape.folder(), "crate.x", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    landscape.writeScene(world::testrig::SceneHeader{}, kCrate);
    const world::LandscapeMakers makers = physicsLandscapeMakers({graphics.renderer.deviceContext(), graphics.textures});

    std::unique_ptr<world::Scene> loaded;
    std::string error;
    ASSERT_EQ(world::loadLandscape(loaded, landscape.folder(), "Test.scn", {}, nullptr, makers, error), S_OK) << error;
    // A view into loaded, which keeps ownership; scene and crate both dangle once loaded is reset
    // below.
    auto* scene = dynamic_cast<PhysicsScene*>(loaded.get());
    ASSERT_NE(scene, nullptr);
    PhysicsBody* crate = nullptr;
    for (world::SceneObject* object : scene->sceneObjects()) {
        if (object->type == world::ObjectType::Body) crate = dynamic_cast<PhysicsBody*>(object);
    }
    ASSERT_NE(crate, nullptr);
    // Compares world pointers, so a body created in some other ODE world would fail even with the
    // right mass and position.
    EXPECT_EQ(dBodyGetWorld(crate->body), scene->world());
    EXPECT_TRUE(crate->useColl);
    EXPECT_EQ(crate->material, kMaterialOrdinary);
    EXPECT_FLOAT_EQ(crate->mass, 2.0f);
    testrig::expectNear(crate->bodyPosition(), {3, 5, -2});

    // ODE skips disabled bodies when it steps a world, so the crate is woken first; the ten steps
    // then cover 0.2 s.
    dBodyEnable(crate->body);
    for (int i = 0; i < 10; ++i) scene->physicsStep(0.02f);
    EXPECT_LT(crate->bodyPosition().y, 5.0f) << "the scene's step moves it";

    std::unique_ptr<world::Scene> second;
    // The same arguments succeed after the reset, so only the open first scene can account for
    // this failure.
    EXPECT_NE(world::loadLandscape(second, landscape.folder(), "Test.scn", {}, nullptr, makers, error), S_OK);
    EXPECT_EQ(second, nullptr);
    // Destroys the first scene, which has to happen before the next load can succeed.
    loaded.reset();
    EXPECT_EQ(world::loadLandscape(second, landscape.folder(), "Test.scn", {}, nullptr, makers, error), S_OK) << error;
}

TEST(PhysicsLandscapeTest, PickupAndMissileRecordsBecomeTheirKindsInTheScenesGrid) {
    world::testrig::LandscapeRig landscape;
    world::testrig::SceneRig graphics;
    graphics.writeBoxMesh(landscape.folder(), "medal.x", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    graphics.writeBoxMesh(landscape.folder(), "missile.x", {-0.03f, -0.03f, -0.18f}, {0.03f, 0.03f, 0.18f});
    graphics.writeBoxMesh(landscape.folder(), "missilePickup.x", {-0.4f, -0.15f, -1.1f}, {0.4f, 0.15f, 1.1f});
    // Adjacent literals join into one string, and only the \n ends a record: this is two records,
    // not four.
    landscape.writeScene(world::testrig::SceneHeader{},
                         "TYPE PICKUP ALPHA 0 0 0 medal.x POS 10 4 10 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1 "
                         "TYP 7 \tDIFF 5 \tWAYPOINTS 1 | 1 2 3 4 \tMEDAL 6\t\n"
                         "TYPE MISSILE ALPHA 0 0 0 missile.x POS -20 0.4 30 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1 "
                         "DIFF 4 \tWAYPOINTS 0 \t\n");
    const world::LandscapeMakers makers = physicsLandscapeMakers({graphics.renderer.deviceContext(), graphics.textures});
    std::unique_ptr<world::Scene> loaded;
    std::string error;
    ASSERT_EQ(world::loadLandscape(loaded, landscape.folder(), "Test.scn", {}, nullptr, makers, error), S_OK) << error;
    Pickup* medal = nullptr;
    Missile* missile = nullptr;
    for (world::SceneObject* object : loaded->sceneObjects()) {
        if (auto* m = dynamic_cast<Missile*>(object)) {
            missile = m;
        } else if (auto* p = dynamic_cast<Pickup*>(object)) {
            medal = p;
        }
    }
    ASSERT_NE(medal, nullptr);
    ASSERT_NE(missile, nullptr);
    // A PICKUP record still gets the general Body type; kind is what tells it from other bodies.
    EXPECT_EQ(medal->type, world::ObjectType::Body);
    EXPECT_EQ(medal->kind, kKindPickup);
    EXPECT_EQ(medal->medal, 6);
    // The 1 before the bar in WAYPOINTS is the count; the four numbers after it do not add to it.
    EXPECT_EQ(medal->waypointCount, 1);
    EXPECT_EQ(missile->kind, kKindMissile);
    testrig::expectNear(missile->homePosition, {-20, 0.4f, 30});
    // Both lie where crafts look for them.
    EXPECT_GE(medal->gridColMin, 0);
    EXPECT_GE(missile->gridColMin, 0);
    // The reference form of dynamic_cast throws std::bad_cast if the scene is of another class, so
    // no null check is needed.
    EXPECT_EQ(dBodyGetWorld(missile->body), dynamic_cast<PhysicsScene&>(*loaded).world());
}

}  // namespace
}  // namespace flight
