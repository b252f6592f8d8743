/*
 * Turns one design into a complete folder on disk. The folders are made first, then the scene text
 * and its integrity file, then the terrain, pictures, meshes and sounds. The steps run one after
 * another and stop at the first failure, whose reason travels back through `error`. Files written
 * before a failure stay where they are.
 */
#include "tools/landgen/landscape_writer.h"

#include <set>
#include <system_error>

#include "engine/sound/wave_file.h"
#include "tools/assets/asset_file.h"
#include "tools/landgen/ambient_sounds.h"
#include "tools/landgen/object_catalogue.h"
#include "tools/landgen/scene_writer.h"
#include "tools/landgen/sky_pictures.h"
#include "tools/landgen/terrain_pictures.h"
#include "tools/landgen/terrain_samples.h"
#include "tools/landgen/terrain_tiles.h"
#include "tools/landgen/view_pictures.h"
#include "tools/qxw/effect_synth.h"
#include "world/landscape/landscape_integrity.h"

namespace landgen {
namespace {

// The raster every terrain picture is drawn from: 2 m per sample.
constexpr int kSampleRaster = 1024;

bool writeText(const std::filesystem::path& file, const std::string& text, std::string& error) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    if (assets::writeFileAtomically(file, bytes)) return true;
    error = "cannot write " + file.string();
    return false;
}

// Collects each mesh once, however many placements use it: a whole forest adds just its two tree
// models. A windmill needs a second mesh for its rotor, and simple water one for its surface.
std::set<std::string> meshNames(const LandscapeDesign& design) {
    std::set<std::string> names{"missilePickup.x"};
    if (design.water.kind == WaterKind::Simple) names.insert("brine.x");
    for (const Placement& p : design.placements) {
        if (p.model == "NULL") continue;
        names.insert(p.model);
        if (p.kind == RecordKind::Windmill) names.insert(rotorMeshName(p.model));
    }
    return names;
}

// The ambient sounds of the sound list and the four effect sounds every landscape plays
// at a place.
bool writeSounds(const LandscapeDesign& design, const std::filesystem::path& folder, std::string& error) {
    for (const qxwtool::EffectSound& effect : qxwtool::synthesiseEffectSounds()) {
        if (!assets::writeFileAtomically(folder / effect.fileName, sound::encodeWave(effect.sound))) {
            error = "cannot write " + (folder / effect.fileName).string();
            return false;
        }
    }
    std::set<std::string> written;
    for (const SoundPlacement& s : design.sounds) {
        // A file name seen before is skipped, so the first placement with that name decides what
        // the file contains.
        if (!written.insert(s.fileName).second) continue;
        if (!assets::writeFileAtomically(folder / s.fileName, sound::encodeWave(synthesiseAmbient(s.sound)))) {
            error = "cannot write " + (folder / s.fileName).string();
            return false;
        }
    }
    return true;
}

}  // namespace

// writeLandscape uses the design's name as its folder, so names here must differ; landgen's
// threads write these designs at the same time.
std::vector<LandscapeDesign> allDesigns() { return {greenvaleDesign(), marsDesign()}; }

bool writeLandscape(const LandscapeDesign& design, const std::filesystem::path& landscapesFolder, std::string& error) {
    const std::filesystem::path folder = landscapesFolder / design.name;
    std::error_code ec;
    for (const char* sub : {"terrain", "splats", "sounds"}) std::filesystem::create_directories(folder / sub, ec);
    if (ec) {
        error = "cannot make the folders of " + folder.string();
        return false;
    }
    const std::string scene = sceneFileText(design);
    // The integrity text is made from the scene's length, so it must be given exactly the text
    // written here.
    if (!writeText(folder / (design.name + ".scn"), scene, error) ||
        !writeText(folder / world::kIntegrityFileName, world::integrityFileText(scene.size()), error)) {
        return false;
    }
    // Sampled once and shared by the terrain and view pictures, so both show the same ground.
    const TerrainSamples samples(design, kSampleRaster);
    // The && chain keeps the order and skips the rest after a failure, so a later step cannot
    // overwrite the reason.
    return writeTerrainTiles(design, folder / "terrain", error) &&
           writeTerrainPictures(design, samples, folder, error) && writeViewPictures(design, samples, folder, error) &&
           writeSkyPictures(design, folder, error) && writeParticlePictures(design, folder, error) &&
           writeWaterPictures(design, folder, error) && writeCatalogueMeshes(meshNames(design), design, folder, error) &&
           writeSounds(design, folder / "sounds", error);
}

}  // namespace landgen
