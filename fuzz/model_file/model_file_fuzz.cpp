// Replays model files through the aircraft loader on a headless physics scene: the text
// is the model file of an aircraft folder whose size check always matches, so every
// record of it is read; the folder holds the generated aircraft's meshes and mount file.
// A refused file must say why; a loaded craft must hold a root and at most 50 parts,
// join the scene and step with finite bodies. Either way the craft is then removed, and
// nothing of it may stay behind: no ODE body of it and no body in the scene's table.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "flight/aircraft/aircraft_loader.h"
#include "flight/aircraft/model_file.h"
#include "flight/scene/physics_scene.h"
#include "fuzz/support/empty_scene.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "tests/support/temp_folder.h"
#include "tools/modelgen/first_aircraft.h"

namespace {

// Bodies in the scene's table; the smoke a breaking part leaves is not counted.
int tableBodies(const flight::PhysicsScene& scene) {
    int n = 0;
    for (const world::SceneObject* object : scene.sceneObjects()) n += object->type == world::ObjectType::Body ? 1 : 0;
    return n;
}

bool finite(d3dx::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) __builtin_trap();
}

struct HeadlessScene {
    HeadlessScene() {
        if (renderer.createD3D(std::make_unique<gfx::RecordingSystem>()) != S_OK ||
            renderer.createDevice(false, 0, 0, false) != S_OK) {
            __builtin_trap();
        }
        std::string error;
        scene = flight::PhysicsScene::physicsSceneCreate({}, {renderer.deviceContext(), textures}, {}, error);
        if (!scene) __builtin_trap();
        if (!modelgen::writeModelFolder(data.path() / "models", modelgen::firstAircraft(scene->world()), error)) {
            __builtin_trap();
        }
        (void)scene->addStartPoint({{0, 20, 0}, {0, 0, 1}, false}, 0);
    }
    [[nodiscard]] std::filesystem::path folder() const { return data.path() / "models" / modelgen::kFirstAircraftName; }

    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    fuzzsupport::NoTextures textures;
    testsupport::TempFolder data;
    std::unique_ptr<flight::PhysicsScene> scene;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static HeadlessScene headless;
    flight::PhysicsScene& scene = *headless.scene;
    const std::string model(reinterpret_cast<const char*>(data), size);
    writeFile(headless.folder() / "Cessna.qxm", model);
    writeFile(headless.folder() / "err.dat", std::to_string(flight::modelSizeCheck(model.size())));

    const std::int64_t bodies = flight::PhysicsBody::openWorldBodyCount();
    const int objects = tableBodies(scene);
    flight::Aircraft* craft = scene.addAircraft();
    if (!craft) __builtin_trap();
    const flight::AircraftAssets assets{sys::ContentFolder(headless.data.path() / "models"),
                                        headless.renderer.device(), &headless.textures, nullptr};
    std::string error;
    const int result = flight::loadAircraft(*craft, modelgen::kFirstAircraftName, assets, error);
    if (result != 0) {
        if (error.empty() || result != flight::kAircraftRefused) __builtin_trap();
    } else {
        if (!craft->rootBody() || craft->partCount() < 1 || craft->partCount() > flight::kMaxCraftParts) {
            __builtin_trap();
        }
        craft->addCraftToScene(scene);
        scene.placeCraftAtStart(scene.aircraftCount() - 1);
        for (int step = 0; step < 3; ++step) scene.physicsStep(0.02f);
        for (int i = 0; i < craft->partCount(); ++i) {
            const flight::PhysicsBody& part = *craft->getPart(i);
            if (!finite(part.bodyPosition()) || !finite(part.bodyLinearVelocity())) __builtin_trap();
        }
    }
    if (!scene.removeAircraft(*craft)) __builtin_trap();
    if (flight::PhysicsBody::openWorldBodyCount() != bodies || tableBodies(scene) != objects) __builtin_trap();
    return 0;
}
