/*
 * Turns scene file text into a finished Scene by walking one token reader from start to end. The
 * header groups, the sound list and the object records all draw from that reader, so the call
 * order is the file's order, and a step moved or left out shifts the values after it. The Scene
 * stays in a local pointer until the finish is done, and a failure in the header or the sound list
 * destroys it. A bad object record does not stop the load.
 */
#include "world/landscape/landscape_loader.h"

#include <vector>

#include "world/landscape/landscape_records.h"
#include "world/landscape/level_sounds.h"
#include "world/landscape/scene_file_header.h"
#include "world/landscape/scene_text.h"
#include "world/landscape/scene_value_reader.h"
#include "world/landscape/terrain_textures.h"

namespace world {
namespace {

// Only a file that is not found gets its own status; other read errors become E_FAIL, with the
// name error's text in the message.
Status readSceneFile(const sys::ContentFolder& folder, std::string_view name, std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    const sys::NameError result = folder.readFile(name, bytes);
    if (result == sys::NameError::None) return S_OK;
    error = "scene file " + folder.pathForNotice(name) + ": " + sys::nameErrorText(result);
    return result == sys::NameError::NotFound ? STATUS_FILE_NOT_FOUND : E_FAIL;
}

// Everything between the object count and the sound list, in file order.
bool readHeader(SceneValueReader& values, Scene& scene, sys::TokenReader& in, std::string& error,
                const sys::ContentFolder& landscapeFolder, GroundBump& bump, SplatFiles& splats) {
    if (!readSceneBounds(values, scene) || !readStartLists(values, scene)) return false;
    // Works on the lists stored by readStartLists, so it has to follow it.
    scene.normalizeStartDirections();
    if (!readThermals(values, scene) || !readLightSection(in, scene, error) ||
        !readTerrainShadowValues(values, scene) || !readFogSection(in, scene, error) ||
        !readBackgroundColours(values, scene)) {
        return false;
    }
    // Stands outside the token order: it is not given the reader, and no result is checked, so the
    // splat section is read either way.
    loadTerrainFolderFiles(scene, landscapeFolder.subfolder(kTerrainFolderName), bump);
    return readSplatSection(values, scene, landscapeFolder.subfolder(kSplatsFolderName), splats);
}

}  // namespace

// Uses a value reader of its own over the caller's token reader, so reading carries on where the
// caller stopped. Colour and light collect in locals and reach the Scene together after the last
// value.
bool readLightSection(sys::TokenReader& in, Scene& scene, std::string& error) {
    SceneValueReader values(in, error);
    std::uint32_t ambient = 0;
    SceneLight light;
    if (!values.keyedColour(ambient, "ambient colour") || !values.keyword("light position") ||
        !values.vector(light.position, "light position") || !values.keyword("light diffuse colour") ||
        !values.vector(light.diffuse, "light diffuse colour") || !values.keyword("light specular colour") ||
        !values.vector(light.specular, "light specular colour")) {
        return false;
    }
    scene.ambientColour = ambient;
    scene.light = light;
    return true;
}

bool readFogSection(sys::TokenReader& in, Scene& scene, std::string& error) {
    SceneValueReader values(in, error);
    std::uint32_t colour = 0;
    float start = 0.0f;
    float end = 0.0f;
    if (!values.keyedColour(colour, "fog colour") || !values.keyedNumber(start, "fog start") ||
        !values.keyedNumber(end, "fog end")) {
        return false;
    }
    scene.fogColour = colour;
    scene.fogStart = start;
    scene.fogEnd = end;
    return true;
}

Status loadLandscape(std::unique_ptr<Scene>& out, const sys::ContentFolder& landscapeFolder,
                     std::string_view sceneFileName, const SceneSettings& settings, sound::SoundSystem* soundSystem,
                     const LandscapeMakers& makers, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (const Status read = readSceneFile(landscapeFolder, sceneFileName, bytes, error); failed(read)) return read;
    // The text is a view into `bytes`, which lives until this call returns; nothing made from the
    // text may keep that view longer.
    return loadLandscapeText(out, landscapeFolder, sceneFileName,
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), settings,
                             soundSystem, makers, error);
}

Status loadLandscapeText(std::unique_ptr<Scene>& out, const sys::ContentFolder& landscapeFolder,
                         std::string_view sceneFileName, std::string_view sceneText, const SceneSettings& settings,
                         sound::SoundSystem* soundSystem, const LandscapeMakers& makers, std::string& error) {
    SceneText text(sceneText);
    sys::TokenReader& in = text.reader();
    SceneValueReader values(in, error);

    std::int32_t objectCount = 0;
    // The count must be readable as an integer, but it does not bound the record loop, which runs
    // to the end of the text.
    if (!values.keyedInteger(objectCount, "object count")) return E_FAIL;
    // An empty makeScene counts as no Scene, since calling an empty std::function would throw.
    std::unique_ptr<Scene> scene = makers.makeScene ? makers.makeScene(settings, landscapeFolder) : nullptr;
    if (!scene) {
        error = "no scene could be made for " + landscapeFolder.pathForNotice(sceneFileName);
        return E_FAIL;
    }
    scene->setCurrentFolder(landscapeFolder);
    scene->soundSystem = soundSystem;
    // Must exist before installSplatFiles and the tile callback below, which both dereference it.
    scene->splatRenderer = std::make_unique<SplatRenderer>();

    GroundBump bump;
    SplatFiles splats;
    if (!readHeader(values, *scene, in, error, landscapeFolder, bump, splats)) return E_FAIL;
    installSplatFiles(*scene->splatRenderer, std::move(splats));
    if (!readLevelSounds(in, *scene, error)) return E_FAIL;

    ObjectFactory factory(objectContextOf(*scene));
    if (makers.registerKinds) makers.registerKinds(factory, *scene);
    // RecordFolders keeps references, so this folder is a local that outlives the record loop.
    const sys::ContentFolder terrainFolder = landscapeFolder.subfolder(kTerrainFolderName);
    SplatRenderer& splatRenderer = *scene->splatRenderer;
    const auto addTile = [&splatRenderer](SceneObject& object) {
        if (auto* tile = dynamic_cast<TerrainSplat*>(&object)) (void)splatRenderer.addSplatTile(*tile);
    };
    readObjectRecords(text, *scene, factory, RecordFolders{landscapeFolder, terrainFolder}, sceneFileName, addTile);

    finishLandscape(*scene);
    // The ground grid is built by finishLandscape, so the bump image can only be set after it.
    if (bump.loaded() && scene->groundGrid()) {
        const GroundBumpImage image = bump.image();
        // A picture wider than the grid takes leaves the ground without bumps.
        (void)scene->groundGrid()->setBumpImage(&image, kGroundBumpScaleM);
    }
    scene->setCurrentFolder(landscapeFolder);
    // First write to `out`: each earlier return leaves it as the caller passed it.
    out = std::move(scene);
    return S_OK;
}

}  // namespace world
