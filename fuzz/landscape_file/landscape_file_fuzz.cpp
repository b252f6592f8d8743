// Feeds arbitrary text to the landscape loader as a scene file, in a landscape folder
// whose terrain folder holds one ground mesh, with a stub factory: the terrain kinds are
// the world's own (their tiles take the mesh, and are repeated when the data says so),
// every other kind is a stub that reads "V" and an integer, refuses a negative one and
// counts the stubs alive. A load that succeeds must
// hold a Scene whose header values keep their limits and whose stubs are exactly those
// alive; a refused file must leave no object behind, and deleting the Scene must delete
// every stub.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "engine/render/renderer.h"
#include "fuzz/support/empty_scene.h"
#include "platform/base/log.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "world/landscape/landscape_loader.h"

namespace {

int liveStubs = 0;

class Stub final : public world::SceneObject {
public:
    Stub() { ++liveStubs; }
    ~Stub() override { --liveStubs; }
    Status readObjectRecord(sys::TokenReader& in, world::SceneServices&, std::string& error) override {
        int read = 0;
        if (!in.skip() || !in.value(read) || read < 0) {
            error = "refused";
            return E_FAIL;
        }
        value = read;
        return S_OK;
    }
    int value = -1;
};

void registerKinds(world::ObjectFactory& factory, world::Scene&) {
    for (std::int32_t id = 0; id < world::kObjectTypeCount; ++id) {
        const auto type = static_cast<world::ObjectType>(id);
        if (type == world::ObjectType::TerSplat || type == world::ObjectType::TerSquare) continue;
        (void)factory.registerKind(type, [](const world::ObjectContext&) { return std::make_unique<Stub>(); });
    }
}

// One landscape folder for the whole run, removed at exit.
struct Rig {
    Rig() {
        // Refused records and missing files are logged; thousands of runs need not say so.
        qxlog::setSink([](qxlog::Level, std::string_view, std::string_view) {});
        if (renderer.createD3D(std::make_unique<gfx::RecordingSystem>()) != S_OK ||
            renderer.createDevice(false, 0, 0, false) != S_OK) {
            __builtin_trap();
        }
        std::random_device seed;
        root = std::filesystem::temp_directory_path() /
               ("qx-fuzz-landscape-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(root / "terrain");
        fuzzsupport::MeshShelf shelf;
        if (shelf.box({-100, 0, -100}, {100, 0, 100})->saveMesh(sys::ContentFolder(root / "terrain"), "g.x") != S_OK) {
            __builtin_trap();
        }
    }
    ~Rig() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    fuzzsupport::NoTextures textures;
    std::filesystem::path root;
};

Rig& rig() {
    static Rig shared;
    return shared;
}

void checkScene(const world::Scene& scene) {
    if (scene.gridColumns < 1 || scene.gridColumns > world::kMaxGridCells || scene.gridRows < 1 ||
        scene.gridRows > world::kMaxGridCells || !(scene.boxSize.x > 0) || !(scene.boxSize.y > 0) ||
        !(scene.boxSize.z > 0) || !(scene.nearClip > 0) || !(scene.nearClip < scene.farClip) || !scene.groundGrid()) {
        __builtin_trap();
    }
    for (const world::StartPointList& list : scene.startLists) {
        if (list.count < 0 || list.count > world::kMaxStartPoints) __builtin_trap();
    }
    int stubs = 0;
    for (world::SceneObject* o : scene.sceneObjects()) {
        if (auto* stub = dynamic_cast<Stub*>(o)) {
            if (stub->value < 0 || stub->scene != &scene) __builtin_trap();
            ++stubs;
        }
    }
    if (stubs != liveStubs) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Rig& r = rig();
    const world::LandscapeMakers makers{
        [&r](const world::SceneSettings& s, const sys::ContentFolder& folder) {
            return std::make_unique<world::Scene>(s, world::SceneGraphics{r.renderer.deviceContext(), r.textures}, folder);
        },
        registerKinds};
    world::SceneSettings settings;
    // The data decides whether the scenery filter and the repeated terrain are on.
    settings.sceneryObjects = size % 2 == 0;
    settings.terrainExtent = size % 3 == 0;
    std::unique_ptr<world::Scene> scene;
    std::string error;
    const Status status = world::loadLandscapeText(scene, sys::ContentFolder(r.root), "fuzz.scn",
                                                   std::string_view(reinterpret_cast<const char*>(data), size),
                                                   settings, nullptr, makers, error);
    if (failed(status)) {
        if (scene || error.empty() || liveStubs != 0) __builtin_trap();
        return 0;
    }
    if (!scene) __builtin_trap();
    checkScene(*scene);
    scene.reset();
    if (liveStubs != 0) __builtin_trap();
    return 0;
}
