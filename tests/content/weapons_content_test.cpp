// The weapons' content as the build writes it: the cannon round's mesh, the pickup and
// missile sounds, and every landscape's pickups and missiles loaded into a physics scene
// the way a match loads them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/mesh/layer_textures.h"
#include "engine/mesh/mesh.h"
#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "engine/sound/sound_system.h"
#include "flight/body/part_sound.h"
#include "flight/scene/physics_landscape.h"
#include "flight/weapons/missile.h"
#include "flight/weapons/pickup.h"
#include "platform/audio/null_audio_device.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"
#include "world/landscape/landscape_loader.h"

namespace {

// The tests load weapons content through the program's loaders on a recording renderer and a null
// audio device, then check properties a match relies on, such as sizes, motor force, routes and
// sounds. The fixture supplies the renderer, textures and sound system. The parameterised test
// walks the objects of each landscape once, checks them one by one and gathers totals, which it
// judges after the loop. This function supplies the root path for all of it, and on an unset
// variable it records a failure and returns an empty path.
std::filesystem::path dataPath() {
    const char* data = std::getenv("QX_DATA_DIR");
    if (data == nullptr) {
        ADD_FAILURE() << "QX_DATA_DIR does not name the data folder";
        return {};
    }
    return data;
}

// The members are declared in the order they depend on each other: the renderer takes the window's
// address, and the textures are made on the state layer. Destruction runs in reverse.
class WeaponsContentTest : public ::testing::Test {
protected:
    WeaponsContentTest() {
        testsupport::startRecordingRenderer(renderer);
        states = std::make_unique<render::RenderStateLayer>(renderer);
        textures = std::make_unique<mesh::LayerTextures>(*states, sys::ContentFolder(dataPath()));
        EXPECT_EQ(sounds.initSoundSystem(), S_OK);
    }

    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    std::unique_ptr<render::RenderStateLayer> states;
    std::unique_ptr<mesh::LayerTextures> textures;
    sound::SoundSystem sounds{std::make_unique<audio::NullAudioDevice>()};
};

TEST_F(WeaponsContentTest, TheRoundsMeshIsAShortTracerAlongItsFlight) {
    std::unique_ptr<mesh::Mesh> round;
    ASSERT_EQ(mesh::loadMesh(round, *renderer.device(), *textures, sys::ContentFolder(dataPath() / "pics"),
                             "bulletmesh.x"),
              S_OK);
    // The extent of the bounding box along each axis. The round must be 0.3 long on z, within a
    // thousandth, and thinner on x and y, so a mesh exported along another axis fails.
    const d3dx::Vector3 size = round->boundsMax() - round->boundsMin();
    EXPECT_NEAR(size.z, 0.3f, 1e-3f);
    EXPECT_LT(size.x, size.z);
    EXPECT_LT(size.y, size.z);
}

TEST_F(WeaponsContentTest, ThePickupAndMissileSoundsLoadAsThreeDimensionalSounds) {
    const sys::ContentFolder folder(dataPath() / "sounds");
    for (const char* name : {flight::kCollectSoundName, flight::kMissileLaunchSound, flight::kMissileFlightSound}) {
        // A fresh object for each name, so nothing carries over from the sound before. The load is
        // asserted because the buffer is dereferenced on the next line.
        flight::PartSound s;
        ASSERT_EQ(s.load(name, &sounds, folder), S_OK) << name;
        EXPECT_TRUE(s.audioBuffer()->is3D()) << name;
        EXPECT_GT(s.bufferBytes(), 2000u) << name;
    }
}

class LandscapeWeaponsTest : public WeaponsContentTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LandscapeWeaponsTest, EveryKindOfPickupAndMissilesThatCanFly) {
    // The parameter names both the folder and the scene file in it, so "Mars" loads Mars.scn from
    // the Mars folder.
    const sys::ContentFolder landscape(dataPath() / "landscapes" / "3d" / GetParam());
    const world::LandscapeMakers makers =
        flight::physicsLandscapeMakers(world::SceneGraphics{renderer.deviceContext(), *textures});
    std::unique_ptr<world::Scene> scene;
    std::string error;
    ASSERT_EQ(world::loadLandscape(scene, landscape, std::string(GetParam()) + ".scn", {}, &sounds, makers, error),
              S_OK)
        << error;
    // A set, so repeated kinds collapse into one entry and the comparison after the loop asks only
    // which kinds occur, not how often.
    std::set<std::int32_t> types;
    int missiles = 0;
    int routed = 0;
    const sys::ContentFolder soundFolder(dataPath() / "sounds");
    for (world::SceneObject* o : scene->sceneObjects()) {
        // The missile cast comes first, so an object that is both a missile and a pickup counts as
        // a missile and its kind stays out of `types`.
        if (auto* missile = dynamic_cast<flight::Missile*>(o)) {
            ++missiles;
            EXPECT_EQ(missile->type, world::ObjectType::Body);
            // Without this, two null pointers would pass the comparison below, which tests that
            // the missile shares the scene's own mesh and not merely an equal one.
            ASSERT_NE(missile->mesh, nullptr);
            EXPECT_EQ(missile->mesh, scene->getMesh(flight::kMissileLyingMesh)) << "lying, it shows its rack";
            dMass m;
            // With drag taking half the speed each second, speed settles where thrust / mass = 0.5
            // * speed, that is at thrust / (0.5 * mass). A missile of 2 kg therefore needs more
            // than 50 N to pass the limit of 50.
            dBodyGetMass(missile->body, &m);
            // Its motor must drive it well past a model aircraft's speed against the drag
            // that takes half its speed a second.
            EXPECT_GT(missile->thrustN / (0.5 * m.mass), 50.0) << "mass " << m.mass << " kg";
            // The folder is set first because setBodySound is given only the sound system.
            missile->soundFolder = soundFolder;
            missile->setBodySound(&sounds);
            EXPECT_NE(missile->partSound, nullptr) << "flight sound";
            EXPECT_NE(missile->launchSound, nullptr);
            EXPECT_NE(missile->collectSound, nullptr);
        } else if (auto* pickup = dynamic_cast<flight::Pickup*>(o)) {
            types.insert(pickup->typ);
            EXPECT_EQ(pickup->type, world::ObjectType::Body);
            EXPECT_NE(pickup->mesh, nullptr) << pickup->modelName;
            // A pickup without a route is allowed. The test for a positive count also keeps the
            // index of the last point valid: three waypoints give index 2, while none would give
            // -1.
            if (pickup->waypointCount > 0) {
                ++routed;
                // A computer pilot's run ends at the pickup itself.
                const d3dx::Vector3 last = pickup->waypoints[static_cast<std::size_t>(pickup->waypointCount - 1)];
                EXPECT_LT(d3dx::vec3Length(last - pickup->pickupPosition()), 0.5f) << pickup->modelName;
                EXPECT_GT(pickup->waypointW[0], 0.0f) << "each point has its radius";
            }
            // Medal numbers start at 1 and include kMedalCount itself.
            if (pickup->typ == flight::kPickupMedal) {
                EXPECT_GE(pickup->medal, 1);
                EXPECT_LE(pickup->medal, flight::kMedalCount);
            }
        }
    }
    // Equality works both ways: a landscape that lacks one of these five kinds fails, and so does
    // one with a kind not listed here.
    EXPECT_EQ(types, (std::set<std::int32_t>{flight::kPickupFuel, flight::kPickupAmmunition, flight::kPickupRepair,
                                             flight::kPickupCheckpoint, flight::kPickupMedal}));
    EXPECT_GE(missiles, 1);
    EXPECT_GE(routed, 4) << "checkpoints and medals carry their approach routes";
}

// Each landscape has to meet the totals on its own. The names also become test names, for which
// gtest accepts letters, digits and underscores, so a landscape with a space in its name would
// need converting here.
INSTANTIATE_TEST_SUITE_P(Landscapes, LandscapeWeaponsTest, ::testing::Values("Greenvale", "Mars"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
