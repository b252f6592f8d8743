/*
 * Turns a landscape index and the stored settings into a finished flight world. loadLandscapeWorld
 * checks the index, then the folder's integrity, then calls the context's maker with the options
 * from landscapeOptions, and hands the world out only at the end. sceneWorldMaker builds such a
 * maker: a closure that makes a texture source, reads the Scene with it and passes both on
 * together, because the Scene's meshes depend on that source.
 */
#include "game/flight_screen_landscape.h"

#include "engine/mesh/layer_textures.h"
#include "platform/base/log.h"
#include "world/landscape/landscape_integrity.h"

namespace game {

namespace {

constexpr const char* kLog = "flight";

// A two-valued setting: 0 or 1, anything else the default.
bool switchOf(std::int32_t value, bool fallback) {
    if (value == 0) return false;
    if (value == 1) return true;
    return fallback;
}

// Levels 1 to 4 double from 128 to 1024, so level 3 gives 512. An unlisted level such as 5 gets
// the 256 of level 2.
std::int32_t reflectionSizeOf(std::int32_t level) {
    switch (level) {
        case 0: return 0;
        case 1: return 128;
        case 2: return 256;
        case 3: return 512;
        case 4: return 1024;
        default: return 256;
    }
}

// The default is a value of its own, not one of the three levels: an unlisted level such as 3
// gives 50000, between levels 0 and 1.
float cullRatioOf(std::int32_t level) {
    switch (level) {
        case 0: return 25000.0f;
        case 1: return 75000.0f;
        case 2: return 200000.0f;
        default: return 50000.0f;
    }
}

}  // namespace

world::SceneSettings landscapeOptions(const app::Settings& s) {
    world::SceneSettings o;
    o.envMapMode = s.envMapping;
    o.reflectionSize = reflectionSizeOf(s.reflections);
    // The second argument decides what a stored value other than 0 or 1 becomes: a terrainDetail
    // of 7 reads as on, a terrainExtent of 7 as off.
    o.wavyReflections = switchOf(s.wavyReflections, true);
    o.terrainBumpMapping = switchOf(s.terrainBumpmapping, true);
    o.terrainDetail = switchOf(s.terrainDetail, true);
    o.shadowMapSize = s.shadowDetail == 1 ? 256 : 128;
    o.sceneryObjects = switchOf(s.sceneryDetail, true);
    o.particleEffects = switchOf(s.particleFx, true);
    o.terrainExtent = switchOf(s.terrainExtent, false);
    o.cullRatio = cullRatioOf(s.objectVisibility);
    // The stored volumes stay as they are while sound is off; only the options built from them
    // become 0.
    o.effectsVolume = s.soundOn ? s.soundFxVolume : 0;
    o.engineVolume = s.soundOn ? s.engineVolume : 0;
    return o;
}

FlightWorldMaker sceneWorldMaker(const image::DeviceContext& device, render::RenderStateLayer& layer,
                                 sys::ContentFolder textureRoot, LandscapeMakersFor makersFor, SceneWorldWrap wrap) {
    // The closure holds the layer by reference and its other captures by value. None of them is
    // moved out in a call, so one maker can make several worlds.
    return [device, &layer, root = std::move(textureRoot), makersFor = std::move(makersFor), wrap = std::move(wrap)](
               const sys::ContentFolder& landscapeFolder, std::string_view sceneFileName,
               const world::SceneSettings& options, sound::SoundSystem* soundSystem,
               std::string& error) -> std::unique_ptr<FlightWorld> {
        auto textures = std::make_unique<mesh::LayerTextures>(layer, root);
        const world::SceneGraphics graphics{device, *textures};
        world::LandscapeMakers makers;
        if (makersFor) {
            makers = makersFor(graphics);
        } else {
            makers.makeScene = [graphics](const world::SceneSettings& settings, const sys::ContentFolder& folder) {
                return std::make_unique<world::Scene>(settings, graphics, folder);
            };
        }
        // Declared after the textures, so on the failing return below the scene is destroyed
        // before its texture source.
        std::unique_ptr<world::Scene> scene;
        if (world::loadLandscape(scene, landscapeFolder, sceneFileName, options, soundSystem, makers, error) != S_OK) {
            return nullptr;
        }
        // Moving the two owners leaves the objects where they are, so what the scene took from its
        // texture source stays valid.
        if (wrap) return wrap(std::move(textures), std::move(scene));
        return std::make_unique<SceneFlightWorld>(std::move(textures), std::move(scene));
    };
}

bool loadLandscapeWorld(std::unique_ptr<FlightWorld>& out, std::int32_t landscapeIndex,
                        const LandscapeWorldContext& context) {
    // Emptied first: the old world is destroyed before the new one is read, and each failing
    // return below leaves the pointer null.
    out.reset();
    // The sign is tested before the cast, since -1 would become a huge unsigned value. With five
    // names, indexes 0 to 4 pass.
    if (landscapeIndex < 0 || static_cast<std::size_t>(landscapeIndex) >= context.landscapeNames.size()) {
        qxlog::write(qxlog::Level::Error, kLog, "landscape %d: there is no such landscape (%zu found)", landscapeIndex,
                     context.landscapeNames.size());
        return false;
    }
    // The name serves twice: "coast" stands for the folder landscapes/3d/coast and for the file
    // coast.scn in it.
    const std::string& name = context.landscapeNames[static_cast<std::size_t>(landscapeIndex)];
    const sys::ContentFolder folder = context.startFolder.subfolder("landscapes").subfolder("3d").subfolder(name);
    const std::string sceneFile = name + ".scn";

    std::string error;
    if (!world::checkLandscapeIntegrity(folder, sceneFile, error)) {
        qxlog::write(qxlog::Level::Error, kLog, "landscape %s: integrity test failed: %s", name.c_str(), error.c_str());
        return false;
    }
    if (!context.makeWorld) {
        qxlog::write(qxlog::Level::Error, kLog, "landscape %s: no world can be made for it", name.c_str());
        return false;
    }
    std::unique_ptr<FlightWorld> made =
        context.makeWorld(folder, sceneFile, landscapeOptions(context.settings), context.soundSystem, error);
    if (!made) {
        qxlog::write(qxlog::Level::Error, kLog, "landscape %s: the scene file does not load: %s", name.c_str(),
                     error.c_str());
        return false;
    }
    // Without the mesh the rounds fly unseen; the match goes on.
    const sys::ContentFolder pics = context.startFolder.subfolder("pics");
    if (!made->loadBulletMesh(pics, kBulletMeshFile)) {
        qxlog::writeOnce(qxlog::Level::Warning, kLog, "%s not loaded", pics.pathForNotice(kBulletMeshFile).c_str());
    }
    out = std::move(made);
    return true;
}

}  // namespace game
