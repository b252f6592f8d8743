// Physics steps per second of a scene with 6 aircraft of 20 parts each, loaded from model
// folders the content generator writes: in the air (the world step, the crafts' own steps
// and their broadphase, no contacts) and rolling on the ground (ground contacts of every
// part each step). Each step is the 0.02 s fixed step of a match. Then the generated
// aircraft of the data folder (QX_DATA_DIR) in level flight, one and six at a time, with
// engines, propellers or rotors and servo joints at work: simulated seconds per wall
// second.

#include <benchmark/benchmark.h>

#include <cstdlib>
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
constexpr float kStepS = 0.02f;

struct NoTextures final : mesh::TextureSource {
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override { return nullptr; }
    void releaseCachedTexture(gfx::Texture*) override {}
};

class BenchScene {
public:
    explicit BenchScene(bool onTheGround) {
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("qx-bench-physics-" + std::to_string(rd()));
        if (renderer.createD3D(std::make_unique<gfx::RecordingSystem>()) != S_OK ||
            renderer.createDevice(false, 0, 0, false) != S_OK) {
            return;
        }
        std::string error;
        scene = flight::PhysicsScene::physicsSceneCreate({}, {renderer.deviceContext(), textures}, {}, error);
        if (!scene) return;
        buildGround();
        if (!modelgen::writeModelFolder(folder / "models",
                                        modelgen::boxCraft(scene->world(), "Bench", kPartsPerCraft), error)) {
            scene.reset();
            return;
        }
        const flight::AircraftAssets assets{sys::ContentFolder(folder / "models"), renderer.device(), &textures,
                                            nullptr};
        for (int i = 0; i < kCrafts; ++i) {
            flight::Aircraft* craft = scene->addAircraft();
            if (!craft || flight::loadAircraft(*craft, "Bench", assets, error) != 0) {
                scene.reset();
                return;
            }
            craft->addCraftToScene(*scene);
            const float x = -50.0f + 20.0f * static_cast<float>(i);
            (void)scene->addStartPoint({{x, onTheGround ? 0.0f : 300.0f, 0.0f}, {0, 0, 1}, onTheGround}, 0);
        }
        ground = onTheGround;
        place();
    }
    ~BenchScene() {
        scene.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Every craft back at its start, rolling or falling.
    void place() {
        scene->restartCrafts();
        for (int i = 0; i < scene->aircraftCount(); ++i) {
            scene->aircraft(i)->setCraftLinearVelocity(ground ? d3dx::Vector3{0, 0, 15} : d3dx::Vector3{0, 0, 40});
        }
    }

    std::unique_ptr<flight::PhysicsScene> scene;

private:
    void buildGround() {
        constexpr float kHalf = 2000.0f;
        auto grid = world::GroundGrid::groundGridCreate(2, -kHalf, kHalf, -kHalf, kHalf);
        const d3dx::Vector3 corners[] = {{-kHalf, 0, -kHalf}, {-kHalf, 0, kHalf}, {kHalf, 0, kHalf}, {kHalf, 0, -kHalf}};
        const std::uint16_t faces[] = {0, 1, 2, 0, 2, 3};
        (void)grid->addGroundMesh(corners, faces);
        scene->setGroundGrid(std::move(grid));
        scene->staticGrid = world::BroadphaseGrid::broadphaseGridCreate(100, 100, -kHalf, -kHalf, 2 * kHalf, 2 * kHalf);
        scene->dynamicGrid = world::BroadphaseGrid::broadphaseGridCreate(100, 100, -kHalf, -kHalf, 2 * kHalf, 2 * kHalf);
    }

    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    NoTextures textures;
    std::filesystem::path folder;
    bool ground = false;
};

void runSteps(benchmark::State& state, bool onTheGround) {
    BenchScene bench(onTheGround);
    if (!bench.scene) {
        state.SkipWithError("the scene or its aircraft could not be made");
        return;
    }
    int stepsSincePlaced = 0;
    for (auto _ : state) {
        bench.scene->physicsStep(kStepS);
        if (++stepsSincePlaced == 100) {
            // Before they roll to a stop or reach the ground.
            state.PauseTiming();
            bench.place();
            stepsSincePlaced = 0;
            state.ResumeTiming();
        }
    }
    int wrecks = 0;
    for (int i = 0; i < bench.scene->aircraftCount(); ++i) wrecks += bench.scene->aircraft(i)->dead ? 1 : 0;
    state.SetItemsProcessed(state.iterations());
    // Whole crafts are what the figure is for; a wreck steps its parts on their own.
    state.counters["wrecked_aircraft"] = wrecks;
    state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
    state.counters["aircraft"] = kCrafts;
    state.counters["parts"] = kCrafts * kPartsPerCraft;
}

void BM_PhysicsStepInTheAir(benchmark::State& state) { runSteps(state, false); }
void BM_PhysicsStepOnTheGround(benchmark::State& state) { runSteps(state, true); }

// The generated aircraft, `count` of them side by side at 200 m, at full throttle and
// 25 m/s; every craft is put back every 10 simulated seconds.
class GeneratedFlight {
public:
    explicit GeneratedFlight(int count) {
        const char* data = std::getenv("QX_DATA_DIR");
        if (!data || renderer.createD3D(std::make_unique<gfx::RecordingSystem>()) != S_OK ||
            renderer.createDevice(false, 0, 0, false) != S_OK) {
            return;
        }
        std::string error;
        scene = flight::PhysicsScene::physicsSceneCreate({}, {renderer.deviceContext(), textures}, {}, error);
        if (!scene) return;
        const flight::AircraftAssets assets{sys::ContentFolder(std::string(data)).subfolder("models"),
                                            renderer.device(), &textures, nullptr};
        const char* names[] = {"SpitfireVIII", "Camel", "F-16", "Cessna", "EuroFighter", "Wildcat"};
        for (int i = 0; i < count; ++i) {
            flight::Aircraft* craft = scene->addAircraft();
            if (!craft || flight::loadAircraft(*craft, names[i % 6], assets, error) != 0) {
                scene.reset();
                return;
            }
            craft->addCraftToScene(*scene);
            (void)scene->addStartPoint({{-50.0f + 20.0f * static_cast<float>(i), 200.0f, 0.0f}, {0, 0, 1}, false}, 0);
        }
        place();
    }
    ~GeneratedFlight() { scene.reset(); }

    void place() {
        scene->restartCrafts();
        for (int i = 0; i < scene->aircraftCount(); ++i) {
            flight::Aircraft& craft = *scene->aircraft(i);
            craft.setCraftLinearVelocity({0, 0, 25});
            craft.controlBlock.setControlChannel(2, 1000);
        }
    }

    std::unique_ptr<flight::PhysicsScene> scene;

private:
    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    NoTextures textures;
};

void BM_GeneratedAircraftFlight(benchmark::State& state) {
    GeneratedFlight bench(static_cast<int>(state.range(0)));
    if (!bench.scene) {
        state.SkipWithError("QX_DATA_DIR names no data folder with the generated aircraft");
        return;
    }
    int stepsSincePlaced = 0;
    for (auto _ : state) {
        bench.scene->physicsStep(kStepS);
        if (++stepsSincePlaced == 500) {
            state.PauseTiming();
            bench.place();
            stepsSincePlaced = 0;
            state.ResumeTiming();
        }
    }
    state.counters["aircraft"] = static_cast<double>(state.range(0));
    state.counters["simulated_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kStepS, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PhysicsStepInTheAir)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneratedAircraftFlight)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepOnTheGround)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
