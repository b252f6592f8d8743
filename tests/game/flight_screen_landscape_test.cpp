/*
 * Checks how the flight screen turns a landscape index into a loaded world, and how the settings
 * become the options of that load. The index picks a name from the startup data, the integrity
 * file in that landscape's folder is checked, the old world is dropped, and only then does the
 * world maker run. The first fixture installs a maker that records its arguments and hands back a
 * stub; a later test runs the real loader on a generated landscape. Names, settings and folders
 * are global state, so each test sets them before it loads.
 */
#include "game/flight_screen_landscape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/startup_data.h"
#include "engine/render/render_state_layer.h"
#include "engine/sys/dir_listing.h"
#include "game/flight_screen.h"
#include "game/flight_screen_scene_world.h"
#include "tests/game/flight_screen_rig.h"
#include "world/landscape/landscape_integrity.h"

namespace {

using flighttest::FlightRig;
using flighttest::LogCapture;
using flighttest::RecordingFlight;
using flighttest::StubWorld;

// The stub maker never parses this text; in this fixture only its size counts, as the integrity
// file is made from it.
constexpr const char* kSceneText = "OBJECTS 0\nBOX_ORIGIN_X 0\n";

enum class Integrity { Missing, Wrong, Right };

struct IntegrityCase {
    const char* name;
    Integrity integrity;
    bool loads;
};

// FlightRig is already a GoogleTest fixture, so only the parameter interface is added. The TEST_F
// tests on this class have no parameter and must not call GetParam.
class LandscapeWorldTest : public FlightRig, public ::testing::WithParamInterface<IntegrityCase> {
protected:
    LandscapeWorldTest() {
        // Two names, with only the second given a folder: index 1 must lead to Meadow, and a load
        // that took the first name would find no files.
        app::startupData().landscapeNames = {"Alps", "Meadow"};
        start.write("landscapes/3d/Meadow/Meadow.scn", kSceneText);
        flight.setLandscapeIndex(1);
        flight.setWorldMaker([this](const sys::ContentFolder& folder, std::string_view sceneFile,
                                    const world::SceneSettings& options, sound::SoundSystem* sound,
                                    std::string& error) {
            ++makes;
            madeFrom = folder.path();
            madeScene = std::string(sceneFile);
            madeOptions = options;
            madeWithSound = sound;
            // This has to be read during the call, since after the load the new world is already
            // in place and the order can no longer be seen.
            oldWorldGone = flight.flightWorld() == nullptr;
            if (!sceneLoads) {
                // A failed make returns null and explains itself through the error text, which the
                // load is expected to put in the log.
                error = "a header value breaks its limits";
                return std::unique_ptr<game::FlightWorld>();
            }
            auto stub = std::make_unique<StubWorld>(flight.log);
            // The plain pointer is taken before ownership moves to the flight. It is valid only
            // while the flight keeps this world.
            made = stub.get();
            // Both returns name the same type, because a lambda without a declared return type
            // must deduce one type from all of them.
            return std::unique_ptr<game::FlightWorld>(std::move(stub));
        });
    }

    void writeIntegrity(Integrity integrity) {
        const std::uint64_t size = std::string_view(kSceneText).size();
        const std::string file = "landscapes/3d/Meadow/fsi.qxf";
        if (integrity == Integrity::Right) start.write(file, world::integrityFileText(size));
        // One byte more than the scene file has, so the file exists and is well formed but does
        // not match. Missing writes nothing at all.
        if (integrity == Integrity::Wrong) start.write(file, world::integrityFileText(size + 1));
    }

    RecordingFlight flight{pulses};
    int makes = 0;
    std::filesystem::path madeFrom;
    std::string madeScene;
    world::SceneSettings madeOptions;
    sound::SoundSystem* madeWithSound = nullptr;
    bool oldWorldGone = false;
    bool sceneLoads = true;
    StubWorld* made = nullptr;
};

TEST_P(LandscapeWorldTest, LoadsOnlyAFolderWhoseIntegrityFilePasses) {
    writeIntegrity(GetParam().integrity);
    // The sound system must be in the environment before the load, which passes it on to the
    // maker.
    app::screenEnvironment().sounds.system = &soundSystem;
    LogCapture log;
    // An old world is put in first, so both outcomes can show that it is gone: replaced on
    // success, and not left behind on failure.
    flight.giveStubWorld();
    const Status s = flight.loadFlightWorld();
    if (GetParam().loads) {
        EXPECT_EQ(s, S_OK);
        // ASSERT stops the test here if the maker did not run, as made would still be null and is
        // used below.
        ASSERT_EQ(makes, 1);
        EXPECT_EQ(flight.flightWorld(), made);
        EXPECT_TRUE(oldWorldGone) << "only one physics world may exist at a time";
        // Compares the folders themselves, so a different spelling of the same path still passes.
        EXPECT_TRUE(std::filesystem::equivalent(madeFrom, start.path() / "landscapes" / "3d" / "Meadow"));
        EXPECT_EQ(madeScene, "Meadow.scn");
        EXPECT_EQ(madeWithSound, &soundSystem);
        // The bullet mesh comes from the pics folder of the start folder, not from the landscape's
        // own folder.
        EXPECT_EQ(made->bulletMeshPath, (start.path() / "pics" / "bulletmesh.x").string());
    } else {
        EXPECT_EQ(s, D3DERR_NOTAVAILABLE);
        // The check comes before the maker, so a bad integrity file means that no scene is read at
        // all.
        EXPECT_EQ(makes, 0);
        EXPECT_EQ(flight.flightWorld(), nullptr);
        EXPECT_TRUE(log.has("Meadow", "integrity")) << "the log names the landscape and the step";
    }
}

INSTANTIATE_TEST_SUITE_P(IntegrityFiles, LandscapeWorldTest,
                         ::testing::Values(IntegrityCase{"missing", Integrity::Missing, false},
                                           IntegrityCase{"wrong", Integrity::Wrong, false},
                                           IntegrityCase{"right", Integrity::Right, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LandscapeWorldTest, ASceneFileThatDoesNotLoadEndsTheLoadInTheLog) {
    // With a right integrity file, the failure can only come from the maker, which is therefore
    // called once.
    writeIntegrity(Integrity::Right);
    sceneLoads = false;
    LogCapture log;
    EXPECT_EQ(flight.loadFlightWorld(), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(makes, 1);
    EXPECT_EQ(flight.flightWorld(), nullptr);
    EXPECT_TRUE(log.has("Meadow", "breaks its limits"));
}

TEST_F(LandscapeWorldTest, AnIndexOutsideTheListLoadsNothing) {
    writeIntegrity(Integrity::Right);
    LogCapture log;
    // The list has two names, so 0 and 1 are valid; -1 and 2 are the nearest values outside on
    // either side.
    for (const int index : {-1, 2}) {
        flight.setLandscapeIndex(index);
        EXPECT_EQ(flight.loadFlightWorld(), D3DERR_NOTAVAILABLE);
    }
    EXPECT_EQ(makes, 0);
    EXPECT_TRUE(log.has("landscape 2", "no such landscape"));
}

// A world of its own kind around the loaded Scene, as the match's physics world is.
class CameraCountingWorld final : public game::SceneFlightWorld {
public:
    using SceneFlightWorld::SceneFlightWorld;
    // Only counts and does not call the base class, so the number shows how often the flight asks
    // for a camera update.
    void updateCameras() override { ++cameraUpdates; }
    int cameraUpdates = 0;
};

// The landscapes the build writes into the data folder, read by the landscape loader
// into a Scene made and wrapped by the makers given.
TEST_F(FlightRig, FliesOverAGeneratedLandscapeOfTheDataFolder) {
    const char* data = std::getenv("QX_DATA_DIR");
    // Without the variable the test fails rather than being skipped, so a build that wrote no data
    // folder is noticed.
    ASSERT_NE(data, nullptr);
    const sys::ContentFolder dataFolder{std::filesystem::path(data)};
    // The flight looks for landscapes under the start folder, so the data folder has to take that
    // place before the load.
    app::screenEnvironment().startFolder = dataFolder;
    std::vector<std::string> names = sys::listSubfolders(dataFolder.subfolder("landscapes").subfolder("3d").path());
    std::sort(names.begin(), names.end());
    const auto greenvale = std::find(names.begin(), names.end(), "Greenvale");
    ASSERT_NE(greenvale, names.end());
    // Copied in sorted order, so a position in names is also the landscape index. The copy leaves
    // the iterator into names valid.
    app::startupData().landscapeNames = names;

    render::RenderStateLayer layer(renderer);
    // Captured by reference, as is made below; both are declared before the flight, so they
    // outlive the makers it holds.
    int scenesMade = 0;
    auto makersFor = [&scenesMade](world::SceneGraphics graphics) {
        world::LandscapeMakers makers;
        // The graphics are captured by value because this runs after makersFor has returned and
        // its parameter is gone.
        makers.makeScene = [&scenesMade, graphics](const world::SceneSettings& settings,
                                                   const sys::ContentFolder& folder) {
            ++scenesMade;
            EXPECT_EQ(settings.reflectionSize, 0) << "the options the flight read the settings into";
            return std::make_unique<world::Scene>(settings, graphics, folder);
        };
        return makers;
    };
    CameraCountingWorld* made = nullptr;
    auto wrap = [&made](std::unique_ptr<mesh::TextureSource> textures, std::unique_ptr<world::Scene> scene) {
        auto w = std::make_unique<CameraCountingWorld>(std::move(textures), std::move(scene));
        made = w.get();
        return std::unique_ptr<game::SceneFlightWorld>(std::move(w));
    };
    // Set before the load, which reads the settings into the scene options; the maker above
    // expects a reflection size of 0 as the result.
    app::globalSettings().reflections = 0;
    RecordingFlight flight(pulses);
    // The distance from the start of the sorted list is the index of Greenvale.
    flight.setLandscapeIndex(static_cast<std::int32_t>(greenvale - names.begin()));
    flight.setWorldMaker(game::sceneWorldMaker(renderer.deviceContext(), layer, dataFolder, makersFor, wrap));
    ASSERT_EQ(flight.loadFlightWorld(), S_OK);
    EXPECT_EQ(scenesMade, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(flight.flightWorld(), made);
    EXPECT_GT(made->scene().objectCount(), 0);
    EXPECT_NE(made->scene().groundGrid(), nullptr);

    flight.applyWindSettings();
    flight.setCameraView(2, true);
    for (int i = 0; i < 5; ++i) frame(flight, 100);
    // Five frames of 100 ms make 500 ms, which gives 25 steps of 20 ms.
    EXPECT_EQ(flight.worldStepCount(), 25);
    // One camera update belongs to each step, not to each frame; per frame there would be 5.
    EXPECT_EQ(made->cameraUpdates, 25);
    // Release destroys the world and leaves made dangling, so everything read through it is
    // checked before this line.
    flight.release();
    EXPECT_EQ(flight.flightWorld(), nullptr);
}

// ---- the options a landscape is read with ----

struct OptionsCase {
    const char* name;
    // Changes fresh default settings; the predicate below then judges only the options that the
    // case is about.
    std::function<void(app::Settings&)> change;
    std::function<bool(const world::SceneSettings&)> holds;
};

// Needs no flight rig, because the options are worked out from the settings passed in alone.
class LandscapeOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(LandscapeOptionsTest, FollowTheGraphicsAndSoundSettings) {
    app::Settings s;
    GetParam().change(s);
    EXPECT_TRUE(GetParam().holds(game::landscapeOptions(s)));
}

// Levels map through fixed choices, such as reflections 3 to a size of 512. A level outside them
// keeps the default, so 9 gives 256 and not 0.
INSTANTIATE_TEST_SUITE_P(
    Settings, LandscapeOptionsTest,
    ::testing::Values(
        OptionsCase{"reflection_levels",
                    [](app::Settings& s) { s.reflections = 3; },
                    [](const world::SceneSettings& o) { return o.reflectionSize == 512; }},
        OptionsCase{"reflections_off", [](app::Settings& s) { s.reflections = 0; },
                    [](const world::SceneSettings& o) { return o.reflectionSize == 0; }},
        OptionsCase{"unknown_reflection_level_keeps_256", [](app::Settings& s) { s.reflections = 9; },
                    [](const world::SceneSettings& o) { return o.reflectionSize == 256; }},
        OptionsCase{"switches_off",
                    [](app::Settings& s) {
                        // These switches are on by default, so every one of them has to be set to
                        // 0 to show that the setting gets through.
                        s.wavyReflections = 0;
                        s.terrainBumpmapping = 0;
                        s.terrainDetail = 0;
                        s.sceneryDetail = 0;
                        s.particleFx = 0;
                    },
                    [](const world::SceneSettings& o) {
                        return !o.wavyReflections && !o.terrainBumpMapping && !o.terrainDetail && !o.sceneryObjects &&
                               !o.particleEffects;
                    }},
        OptionsCase{"unknown_switch_values_keep_their_defaults",
                    [](app::Settings& s) {
                        // Only 0 and 1 count as switch values. Here 2 and -1 leave their options
                        // on and 5 leaves the terrain extent off, as the defaults differ.
                        s.wavyReflections = 2;
                        s.terrainDetail = -1;
                        s.terrainExtent = 5;
                    },
                    [](const world::SceneSettings& o) {
                        return o.wavyReflections && o.terrainDetail && !o.terrainExtent;
                    }},
        OptionsCase{"shadow_detail", [](app::Settings& s) { s.shadowDetail = 1; },
                    [](const world::SceneSettings& o) { return o.shadowMapSize == 256; }},
        OptionsCase{"object_visibility", [](app::Settings& s) { s.objectVisibility = 0; },
                    [](const world::SceneSettings& o) { return o.cullRatio == 25000.0f; }},
        OptionsCase{"unknown_visibility_keeps_50000", [](app::Settings& s) { s.objectVisibility = 7; },
                    [](const world::SceneSettings& o) { return o.cullRatio == 50000.0f; }},
        OptionsCase{"environment_mapping_copied", [](app::Settings& s) { s.envMapping = 2; },
                    [](const world::SceneSettings& o) { return o.envMapMode == 2; }},
        OptionsCase{"volumes_with_sound",
                    [](app::Settings& s) {
                        // The case leaves soundOn alone and so relies on sound being on by
                        // default. With sound off, both volumes become 0 instead, as the last case
                        // shows.
                        s.soundFxVolume = 60;
                        s.engineVolume = 30;
                    },
                    [](const world::SceneSettings& o) { return o.effectsVolume == 60 && o.engineVolume == 30; }},
        OptionsCase{"no_volumes_without_sound", [](app::Settings& s) { s.soundOn = false; },
                    [](const world::SceneSettings& o) { return o.effectsVolume == 0 && o.engineVolume == 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
