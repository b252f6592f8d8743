// A match's world: a landscape of the data folder read into a physics scene through the
// physics world maker, stepped as a flight steps it, with the camera distances and sound
// volumes in the physics scene, and no second one while it exists.

#include "game/physics_flight_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup_data.h"
#include "engine/render/render_state_layer.h"
#include "engine/sys/dir_listing.h"
#include "game/flight_screen.h"
#include "tests/game/flight_screen_rig.h"

namespace {

using flighttest::FlightRig;
using flighttest::RecordingFlight;

TEST_F(FlightRig, AGeneratedLandscapeFliesAsAPhysicsScene) {
    const char* data = std::getenv("QX_DATA_DIR");
    ASSERT_NE(data, nullptr);
    const sys::ContentFolder dataFolder{std::filesystem::path(data)};
    app::screenEnvironment().startFolder = dataFolder;
    std::vector<std::string> names = sys::listSubfolders(dataFolder.subfolder("landscapes").subfolder("3d").path());
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    app::startupData().landscapeNames = names;

    render::RenderStateLayer layer(renderer);
    RecordingFlight flight(pulses);
    flight.setLandscapeIndex(0);
    flight.setWorldMaker(game::physicsWorldMaker(renderer.deviceContext(), layer, dataFolder));
    ASSERT_EQ(flight.loadFlightWorld(), S_OK);
    auto* world = dynamic_cast<game::PhysicsFlightWorld*>(flight.flightWorld());
    ASSERT_NE(world, nullptr);
    flight::PhysicsScene& physics = world->physics();
    EXPECT_NE(physics.groundGrid(), nullptr);

    world->setCameraDistances(35.0f, 144.0f);
    EXPECT_FLOAT_EQ(physics.standDistanceM, 35.0f);
    EXPECT_FLOAT_EQ(physics.chaseDistanceSq, 144.0f);
    world->applySoundVolumes(60, 30);
    EXPECT_EQ(physics.settings.effectsVolume, 60);
    EXPECT_EQ(physics.settings.engineVolume, 30);

    for (int i = 0; i < 5; ++i) frame(flight, 100);
    EXPECT_EQ(physics.worldStepCount, 25) << "the flight's fixed steps are the physics steps";

    // One physics scene at a time: a second world of the same maker is refused while it stands.
    const game::FlightWorldMaker second = game::physicsWorldMaker(renderer.deviceContext(), layer, dataFolder);
    std::string error;
    const sys::ContentFolder folder = dataFolder.subfolder("landscapes").subfolder("3d").subfolder(names[0]);
    EXPECT_EQ(second(folder, names[0] + ".scn", {}, nullptr, error), nullptr);
    flight.release();
    EXPECT_NE(second(folder, names[0] + ".scn", {}, nullptr, error), nullptr) << error;
}

}  // namespace
