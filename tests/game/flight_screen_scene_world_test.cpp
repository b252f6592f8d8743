/*
 * Puts a real scene behind a flight screen by way of SceneFlightWorld and checks that calls made
 * on the flight arrive in that scene. Clock time goes in through the flight and comes out as
 * counts on a recording object, while settings and view changes are read back from the scene's own
 * fields. Camera modes and clip distances travel the other way, from the scene out to the flight.
 */
#include "game/flight_screen_scene_world.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/flight_screen.h"
#include "tests/game/flight_screen_rig.h"
#include "tests/support/temp_folder.h"
#include "tests/world/scene_rig.h"

namespace {

using flighttest::FlightRig;
using flighttest::RecordingFlight;
using world::testrig::RecordingObject;

class SceneWorldTest : public FlightRig {
protected:
    SceneWorldTest() {
        // Ownership passes from the object to the scene, then to the world, then to the flight.
        // The raw pointers kept here are for looking only and hold good while the flight keeps its
        // world.
        auto scene = sceneRig.makeScene();
        std::unique_ptr<world::SceneObject> object = std::make_unique<RecordingObject>(true, false);
        recorder = static_cast<RecordingObject*>(object.get());
        EXPECT_TRUE(scene->addObject(object));
        auto made = std::make_unique<game::SceneFlightWorld>(std::move(scene));
        sceneWorld = made.get();
        flight.giveWorld(std::move(made));
    }

    world::testrig::SceneRig sceneRig;
    RecordingFlight flight{pulses};
    game::SceneFlightWorld* sceneWorld = nullptr;
    RecordingObject* recorder = nullptr;
};

TEST_F(SceneWorldTest, TheFlightStepsAndAnimatesTheScene) {
    ASSERT_EQ(flight.load(), S_OK);
    // 45 ms hold two whole 20 ms steps, so there are two updates but one animation, which gets
    // their sum of 0.04 s.
    sys::advanceManualClock(45);
    flight.fixedStepUpdate();
    EXPECT_EQ(recorder->updates, 2);
    EXPECT_EQ(recorder->animations, 1);
    EXPECT_FLOAT_EQ(recorder->lastDt, 0.04f);
}

TEST_F(SceneWorldTest, ViewValuesVolumesAndTheBulletMeshGoIntoTheScene) {
    world::Scene& scene = sceneWorld->scene();
    scene.playerCameras[0].cameraMode = 1;
    scene.playerCameras[4].cameraMode = 3;
    EXPECT_EQ(sceneWorld->cameraMode(0), 1);
    EXPECT_EQ(sceneWorld->cameraMode(4), 3);
    // The record count is one past the last valid index, and out of range answers -1.
    EXPECT_EQ(sceneWorld->cameraMode(world::kPlayerCameraRecords), -1);

    scene.nearClip = 0.75f;
    scene.farClip = 9000.0f;
    ASSERT_EQ(flight.load(), S_OK);
    flight.setCameraView(2, false);
    EXPECT_FLOAT_EQ(scene.fieldOfViewRad, 3.14159265f / 4.0f);
    EXPECT_FLOAT_EQ(scene.secondAngleRad, 3.14159265f / 4.0f * 640.0f / 480.0f);
    // About 1.0000833 here; clip distances of 0.5 and 8000 would give 1.0000625, far enough away
    // to fail.
    const float depth = 9000.0f / (9000.0f - 0.75f);
    EXPECT_FLOAT_EQ(flight.projection().m[2][2], depth) << "the scene's clip distances";

    app::globalSettings().soundFxVolume = 55;
    app::globalSettings().engineVolume = 25;
    flight.applySoundVolumes();
    EXPECT_EQ(scene.settings.effectsVolume, 55);
    EXPECT_EQ(scene.settings.engineVolume, 25);

    app::globalSettings().wind.strength = 20;
    flight.applyWindSettings();
    EXPECT_FLOAT_EQ(scene.wind.speed, 20 * 0.44642857f);

    testsupport::TempFolder pics;
    // The same call fails while the folder is empty and succeeds once the file is written.
    EXPECT_FALSE(sceneWorld->loadBulletMesh(sys::ContentFolder(pics.path()), "bulletmesh.x"));
    sceneRig.writeBoxMesh(sys::ContentFolder(pics.path()), "bulletmesh.x", {-0.1f, -0.1f, -0.5f}, {0.1f, 0.1f, 0.5f});
    EXPECT_TRUE(sceneWorld->loadBulletMesh(sys::ContentFolder(pics.path()), "bulletmesh.x"));
    EXPECT_NE(scene.bulletMesh, nullptr);
}

}  // namespace
