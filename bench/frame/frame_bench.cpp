// Frame time of each generated landscape of the data folder at 1280 x 720 on the GL
// device (llvmpipe where there is no GPU): the landscape loaded through the landscape
// loader with every detail on (512-pixel wavy water reflections, terrain detail and bump
// map, scenery objects, particles), then one frame after another along a circle over the
// landscape, each frame the objects' animation, one renderView and the present, as the
// match draws its view. Prints the median and the 99th percentile of the frame times
// (`median_ms`, `p99_ms`); the goal is a median of 33 ms or less. Run under a display
// (xvfb-run) or SDL_VIDEODRIVER=offscreen; the figures that count come from a release
// build.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/mesh/layer_textures.h"
#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "platform/gfx/gl/gl_system.h"
#include "platform/window/sdl_window.h"
#include "world/landscape/landscape_loader.h"
#include "world/scene/draw_layer.h"
#include "world/scene/scene.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kWarmUpFrames = 10;
// One turn of the circle takes this many frames.
constexpr int kFramesPerTurn = 300;
constexpr float kFrameTimeS = 1.0f / 30.0f;
constexpr float kCircleRadiusM = 450.0f;
constexpr float kHeightAboveSurfaceM = 60.0f;

struct FrameRig {
    std::unique_ptr<window::SdlWindow> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<render::RenderStateLayer> states;
    std::unique_ptr<world::DrawLayer> layer;
    std::unique_ptr<mesh::LayerTextures> textures;
    std::unique_ptr<world::Scene> scene;

    ~FrameRig() {
        scene.reset();
        textures.reset();
        layer.reset();
        states.reset();
        renderer.reset();
        window.reset();
    }
};

world::SceneSettings fullDetail() {
    world::SceneSettings settings;
    settings.reflectionSize = 512;
    settings.wavyReflections = true;
    settings.terrainDetail = true;
    settings.terrainBumpMapping = true;
    settings.shadowMapSize = 256;
    settings.sceneryObjects = true;
    settings.particleEffects = true;
    settings.cullRatio = 75000.0f;
    return settings;
}

bool openRig(FrameRig& rig, const std::string& name, std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window::WindowPlacement placement;
    placement.width = kWidth;
    placement.height = kHeight;
    placement.hidden = true;
    rig.window = window::SdlWindow::create("frame bench", placement);
    if (!rig.window) {
        error = "no window";
        return false;
    }
    rig.renderer = std::make_unique<render::Renderer>(rig.window.get());
    if (failed(rig.renderer->createD3D(std::make_unique<gfx::gl::GlGraphicsSystem>())) ||
        failed(rig.renderer->createDevice(false, 0, 0, true))) {
        error = "no GL device";
        return false;
    }
    rig.states = std::make_unique<render::RenderStateLayer>(*rig.renderer);
    rig.layer = std::make_unique<world::DrawLayer>(*rig.states, *rig.renderer->device());
    const fs::path landscapes = fs::path(QX_DATA_DIR) / "landscapes" / "3d";
    rig.textures = std::make_unique<mesh::LayerTextures>(*rig.states, sys::ContentFolder(landscapes));
    world::LandscapeMakers makers{[&rig](const world::SceneSettings& s, const sys::ContentFolder& folder) {
                                      return std::make_unique<world::Scene>(
                                          s, world::SceneGraphics{rig.renderer->deviceContext(), *rig.textures}, folder);
                                  },
                                  nullptr};
    return succeeded(world::loadLandscape(rig.scene, sys::ContentFolder(landscapes / name), name + ".scn",
                                          fullDetail(), nullptr, makers, error));
}

// Frame i of the circle around the landscape's middle: the eye above the ground or water,
// looking along the circle 10 degrees down.
void drawFrame(FrameRig& rig, int i, const d3dx::Matrix& projection) {
    world::Scene& scene = *rig.scene;
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kFramesPerTurn;
    d3dx::Vector3 eye{kCircleRadiusM * std::cos(angle), 0.0f, kCircleRadiusM * std::sin(angle)};
    eye.y = scene.surfaceHeightAt(eye.x, eye.z) + kHeightAboveSurfaceM;
    const float down = 10.0f * 0.017453292f;
    const d3dx::Vector3 along{-std::sin(angle) * std::cos(down), -std::sin(down), std::cos(angle) * std::cos(down)};
    const d3dx::Vector3 target = eye + along * 100.0f;

    scene.animateAll(kFrameTimeS);
    (void)rig.renderer->clearTargetDepth(scene.backgroundColour, 1.0f);
    (void)rig.states->setProjection(projection);
    (void)rig.states->beginScene();
    scene.renderView(*rig.layer, d3dx::matrixLookAtLH(eye, target, {0, 1, 0}), eye, target, along);
    (void)rig.states->endScene();
    (void)rig.renderer->present();
}

void LandscapeFrame(benchmark::State& state, const std::string& name) {
    FrameRig rig;
    std::string error;
    if (!openRig(rig, name, error)) {
        state.SkipWithError(("cannot load " + name + ": " + error).c_str());
        return;
    }
    const d3dx::Matrix projection =
        d3dx::matrixPerspectiveFovLH(std::numbers::pi_v<float> / 4.0f, static_cast<float>(kWidth) / kHeight,
                                     rig.scene->nearClip, rig.scene->farClip);
    int frame = 0;
    for (; frame < kWarmUpFrames; ++frame) drawFrame(rig, frame, projection);

    std::vector<double> frameMs;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        drawFrame(rig, frame++, projection);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        frameMs.push_back(seconds * 1000.0);
    }
    std::sort(frameMs.begin(), frameMs.end());
    const auto percentile = [&](double p) {
        const auto at = static_cast<std::size_t>(p * static_cast<double>(frameMs.size() - 1) + 0.5);
        return frameMs[std::min(at, frameMs.size() - 1)];
    };
    state.counters["median_ms"] = percentile(0.5);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["objects"] = rig.scene->objectCount();
}

}  // namespace

// One benchmark per landscape folder of the data folder.
int main(int argc, char** argv) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(QX_DATA_DIR) / "landscapes" / "3d", ec)) {
        if (e.is_directory()) names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        benchmark::RegisterBenchmark(("LandscapeFrame/" + name).c_str(),
                                     [name](benchmark::State& state) { LandscapeFrame(state, name); })
            ->UseManualTime()
            ->Iterations(kFramesPerTurn)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
