// The camera rigs of a six-player match: one updateCameras (the four cameras of every
// player slot, after each 0.02 s step) over 6 aircraft of 20 parts each, flying over a
// ground grid with its static grid, as the content generator's box craft. The aircraft
// are moved between rounds so that every chase camera has a gap to close.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/render/renderer.h"
#include "flight/aircraft/aircraft_loader.h"
#include "flight/scene/physics_scene.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "tools/modelgen/first_aircraft.h"

namespace {

constexpr int kCrafts = 6;
constexpr int kPartsPerCraft = 20;

// Hands out no texture for any name, so the aircraft load without image files and there is nothing
// to release.
struct NoTextures final : mesh::TextureSource {
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override { return nullptr; }
    void releaseCachedTexture(gfx::Texture*) override {}
};

// Owns everything the benchmark needs, including a temporary model folder. A constructor step that
// fails leaves `scene` null, which is the one sign of failure callers have to test before using
// fly or the scene.
class CameraScene {
public:
    CameraScene() {
        // The random number keeps two runs at the same time from writing to, or deleting, the same
        // folder.
        folder = std::filesystem::temp_directory_path() / ("qx-bench-cameras-" + std::to_string(std::random_device{}()));
        // The recording device stands in for real graphics, so no display is needed. The device is
        // created only if the first step succeeded.
        if (renderer.createD3D(std::make_unique<gfx::RecordingSystem>()) != S_OK ||
            renderer.createDevice(false, 0, 0, false) != S_OK) {
            return;
        }
        std::string error;
        scene = flight::PhysicsScene::physicsSceneCreate({}, {renderer.deviceContext(), textures}, {}, error);
        if (!scene) return;
        constexpr float kHalf = 2000.0f;
        auto grid = world::GroundGrid::groundGridCreate(2, -kHalf, kHalf, -kHalf, kHalf);
        // Four corners make a flat square of 4000 m a side at height 0; the two faces share the
        // diagonal from corner 0 to corner 2.
        const d3dx::Vector3 corners[] = {{-kHalf, 0, -kHalf}, {-kHalf, 0, kHalf}, {kHalf, 0, kHalf}, {kHalf, 0, -kHalf}};
        const std::uint16_t faces[] = {0, 1, 2, 0, 2, 3};
        (void)grid->addGroundMesh(corners, faces);
        scene->setGroundGrid(std::move(grid));
        scene->staticGrid = world::BroadphaseGrid::broadphaseGridCreate(100, 100, -kHalf, -kHalf, 2 * kHalf, 2 * kHalf);
        // The craft goes to disk first because the aircraft are read back through the normal
        // loader. It is built with the scene's world, so the scene has to exist by now.
        if (!modelgen::writeModelFolder(folder / "models",
                                        modelgen::boxCraft(scene->world(), "Bench", kPartsPerCraft), error)) {
            scene.reset();
            return;
        }
        const flight::AircraftAssets assets{sys::ContentFolder(folder / "models"), renderer.device(), &textures,
                                            nullptr};
        for (int i = 0; i < kCrafts; ++i) {
            flight::Aircraft* craft = scene->addAircraft();
            // The loader returns 0 on success. One failed aircraft discards the whole scene, so
            // the benchmark never runs with fewer than six.
            if (!craft || flight::loadAircraft(*craft, "Bench", assets, error) != 0) {
                scene.reset();
                return;
            }
            craft->craftBounds();
            craft->addCraftToScene(*scene);
            (void)scene->addStartPoint({{-50.0f + 20.0f * static_cast<float>(i), 0.0f, 0.0f}, {0, 0, 1}, true}, 0);
        }
        // Comes after the loop, when all six crafts and their start points are in the scene. The
        // points lie 20 m apart, from x -50 to x 50.
        scene->restartCrafts();
        // The six slots get modes 0, 1, 2, 3, 0 and 1, so one update covers all four modes.
        for (int i = 0; i < kCrafts; ++i) scene->playerCameras[static_cast<std::size_t>(i)].cameraMode = i % 4;
    }
    ~CameraScene() {
        // The scene was given the renderer's device context and the textures, yet is declared
        // before them. Members are destroyed in reverse order, so without this reset it would
        // outlive both.
        scene.reset();
        std::error_code ec;
        // The error code overload is used so that a failed removal does not throw out of the
        // destructor.
        std::filesystem::remove_all(folder, ec);
    }

    // Every craft 200 m up and `ahead` m along, so the chase cameras trail behind.
    void fly(float ahead) {
        for (int i = 0; i < scene->aircraftCount(); ++i) {
            flight::Aircraft& craft = *scene->aircraft(i);
            // Each craft keeps the x lane of its start point; only height and distance change.
            craft.moveCraft({-50.0f + 20.0f * static_cast<float>(i), 200.0f, ahead});
            craft.aircraftPostStep();
        }
    }

    std::unique_ptr<flight::PhysicsScene> scene;

private:
    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    NoTextures textures;
    std::filesystem::path folder;
};

// Scene building happens before the timed loop and is not measured. The first 50 updates run with
// the crafts where the restart left them; after that they jump forward every 50 updates.
void BM_UpdateCamerasSixAircraft(benchmark::State& state) {
    CameraScene bench;
    if (!bench.scene) {
        state.SkipWithError("the scene or its aircraft could not be made");
        return;
    }
    float ahead = 0.0f;
    int rounds = 0;
    for (auto _ : state) {
        bench.scene->updateCameras();
        if (++rounds == 50) {
            // Moving the aircraft is left out of the measured time, so the result is the camera
            // update alone.
            state.PauseTiming();
            // Runs 0, 30, 60 up to 1020 and then starts again at 0, which keeps the crafts well
            // inside the ground's edge at 2000 however long the benchmark runs.
            ahead = ahead > 1000.0f ? 0.0f : ahead + 30.0f;
            bench.fly(ahead);
            rounds = 0;
            state.ResumeTiming();
        }
    }
    // One item is one aircraft's share of an update, so items per second come out as six times
    // `updates_per_second`, which counts whole updates.
    state.SetItemsProcessed(state.iterations() * kCrafts);
    state.counters["aircraft"] = kCrafts;
    state.counters["updates_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_UpdateCamerasSixAircraft)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
