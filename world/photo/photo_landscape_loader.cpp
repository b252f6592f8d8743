/*
 * Builds a complete photo landscape from one scene file and its folder. The file's values go
 * partly into the Scene and partly through BackdropValues into its panorama; then the ground, the
 * panel pictures and the start points are added, and finishLandscape runs before the bump picture
 * and the sounds. An unreadable scene file, a missing Scene or a bad value ends the load with an
 * error text, while a ground mesh or panel that does not load is just logged.
 */
#include "world/photo/photo_landscape_loader.h"

#include <vector>

#include "engine/image/image_loader.h"
#include "engine/sys/token_reader.h"
#include "platform/base/log.h"
#include "world/landscape/scene_value_reader.h"
#include "world/landscape/terrain_textures.h"
#include "world/photo/panorama_backdrop.h"
#include "world/terrain/terrain_square.h"

namespace world {
namespace {

// The photo landscape's grids: coarse, since only the aircraft and what they drop move.
constexpr std::int32_t kPhotoGridCells = 10;
constexpr float kPhotoNearClipM = 0.1f;

// The values of the scene file that go into the panorama.
struct BackdropValues {
    float horizonFraction = 0.66f;
    float fieldOfViewDeg = 54.0f;
    float verticalExtentDeg = 100.0f;
};

// The size s makes the field's extent: the cull tree's box and the broadphase grids
// reach 2s each way, the far plane 2s away.
void applyLandscapeSize(Scene& scene, float s) {
    scene.landscapeRadius = s;
    scene.landscapeRadiusMeasure = s * s;
    // With s = 500 the box runs from -1000 to 1000 in x and z, and from -1 to 999 in y.
    scene.boxOrigin = {-2.0f * s, -1.0f, -2.0f * s};
    scene.boxSize = {4.0f * s, 2.0f * s, 4.0f * s};
    // The grids cover the same square as the box; ten cells across 4s make each cell 0.4s wide,
    // 200 for s = 500.
    scene.gridOrigin = {-2.0f * s, -2.0f * s};
    scene.gridSize = {4.0f * s, 4.0f * s};
    scene.gridColumns = kPhotoGridCells;
    scene.gridRows = kPhotoGridCells;
    scene.nearClip = kPhotoNearClipM;
    scene.farClip = 2.0f * s;
}

bool readPhotoSceneFile(sys::TokenReader& in, Scene& scene, BackdropValues& backdrop, std::string& error) {
    // Values are read in file order, and the first failure skips the rest. The light and fog
    // readers work on the Scene directly, whereas size and background are applied after the last
    // check, so a refused file can leave the Scene half filled and the caller has to drop it.
    SceneValueReader values(in, error);
    float size = 0.0f;
    if (!values.keyedNumber(size, "landscape size") || !values.check(size > 0.0f, "landscape size", "is not above 0")) {
        return false;
    }
    std::uint32_t background = 0;
    if (!readLightSection(in, scene, error) || !readFogSection(in, scene, error) ||
        !values.keyedColour(background, "background colour") ||
        !values.keyedNumber(backdrop.horizonFraction, "horizon fraction") ||
        !values.keyedNumber(backdrop.fieldOfViewDeg, "field of view") ||
        !values.check(backdrop.fieldOfViewDeg > 0.0f, "field of view", "is not above 0") ||
        !values.keyedNumber(backdrop.verticalExtentDeg, "vertical extent") ||
        !values.check(backdrop.verticalExtentDeg > 0.0f, "vertical extent", "is not above 0")) {
        // The extent has to be above 0 because it becomes the width of the pitch range, by which
        // panoramaDraw divides. A field of view that is too wide is not refused here:
        // panoramaSetFieldOfView cuts 90 to 60.
        return false;
    }
    applyLandscapeSize(scene, size);
    scene.backgroundColour = background;
    return true;
}

// The ground square over "ground.x": the ground grid is built from its mesh.
void addGround(Scene& scene, const sys::ContentFolder& folder) {
    std::unique_ptr<TerrainSquare> ground = terrainSquareCreate();
    ground->scene = &scene;
    ground->modelName = kPhotoGroundMeshName;
    mesh::Mesh* model = scene.getMesh(kPhotoGroundMeshName);
    if (!model) {
        qxlog::write(qxlog::Level::Warning, "landscape", "ground mesh %s does not load; the field has no ground",
                     folder.pathForNotice(kPhotoGroundMeshName).c_str());
    }
    // Also reached with a null model: the ground object joins the Scene either way.
    ground->setModel(model);
    ground->updateWorldMatrix();
    std::unique_ptr<SceneObject> object = std::move(ground);
    // A new Scene has room for it.
    (void)scene.addObject(object);
}

// In the back buffer's format, unless that is X8R8G8B8, where the preferred format keeps
// the pictures' full colour.
PanoramaPictures loadPanels(const Scene& scene, const sys::ContentFolder& folder) {
    const image::DeviceContext& device = scene.deviceContext();
    PanoramaPictures pictures;
    for (int i = 0; i < kPanoramaPanels; ++i) {
        const std::string name = photoPanelName(scene.settings.photoPanelSet, i);
        std::unique_ptr<image::Texture> picture;
        const Status loaded = device.backBufferFormat == pixel::Format::X8R8G8B8
                                  ? image::loadTexture(picture, device, folder, name)
                                  : image::loadTextureFormat(picture, device, folder, name, device.backBufferFormat);
        if (failed(loaded)) {
            qxlog::write(qxlog::Level::Warning, "landscape", "panorama panel %s does not load; it is left out",
                         folder.pathForNotice(name).c_str());
            // The slot stays null, so panoramaSetPanels makes no element for it and the draw skips
            // that panel. If the first panel is the one missing, panoramaDraw draws nothing at
            // all.
            continue;
        }
        pictures[static_cast<std::size_t>(i)] = std::move(picture);
    }
    return pictures;
}

void addStartPoints(Scene& scene) {
    // The same start point, on the ground, goes into every start list, so the choice of list makes
    // no difference here.
    StartPoint start;
    start.position = kPhotoStartPosition;
    start.direction = kPhotoStartDirection;
    start.groundStart = true;
    for (std::int32_t list = 0; list < kStartLists; ++list) (void)scene.addStartPoint(start, list);
}

}  // namespace

// Files count from 1 and panels from 0: panel 0 of set 0 is "L1.bmp", panel 5 of any other set is
// "6.bmp".
std::string photoPanelName(std::int32_t panelSet, int panel) {
    return (panelSet != 0 ? "" : "L") + std::to_string(panel + 1) + ".bmp";
}

Status loadPhotoLandscape(std::unique_ptr<Scene>& out, const sys::ContentFolder& landscapeFolder,
                          std::string_view sceneFileName, const SceneSettings& settings,
                          sound::SoundSystem* soundSystem, render::Renderer& renderer, const LandscapeMakers& makers,
                          std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (const sys::NameError read = landscapeFolder.readFile(sceneFileName, bytes); read != sys::NameError::None) {
        error = "scene file " + landscapeFolder.pathForNotice(sceneFileName) + ": " + sys::nameErrorText(read);
        return read == sys::NameError::NotFound ? STATUS_FILE_NOT_FOUND : E_FAIL;
    }
    // An empty makeScene and one that returns null end in the same error.
    std::unique_ptr<Scene> scene = makers.makeScene ? makers.makeScene(settings, landscapeFolder) : nullptr;
    if (!scene) {
        error = "no scene could be made for " + landscapeFolder.pathForNotice(sceneFileName);
        return E_FAIL;
    }
    scene->setCurrentFolder(landscapeFolder);
    scene->soundSystem = soundSystem;
    scene->splatRenderer = std::make_unique<SplatRenderer>();
    scene->panorama = panoramaCreate();

    // The reader gets a view of the bytes, not a string ending in zero; bytes is declared before
    // it and so outlives it.
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    BackdropValues backdrop;
    if (!readPhotoSceneFile(in, *scene, backdrop, error)) return E_FAIL;
    PanoramaBackdrop& panorama = *scene->panorama;
    panorama.panoramaSetFieldOfView(backdrop.fieldOfViewDeg);
    panorama.panoramaSetRange(backdrop.horizonFraction, backdrop.verticalExtentDeg);

    addGround(*scene, landscapeFolder);
    panorama.panoramaSetPanels(loadPanels(*scene, landscapeFolder), renderer);
    addStartPoints(*scene);

    finishLandscape(*scene);
    GroundBump bump;
    loadGroundBump(landscapeFolder, bump);
    // Asked after finishLandscape, and the grid may still be null; the landscape then loads
    // without bumps.
    if (bump.loaded() && scene->groundGrid()) {
        const GroundBumpImage image = bump.image();
        // A picture wider than the grid takes leaves the ground without bumps.
        (void)scene->groundGrid()->setBumpImage(&image, kGroundBumpScaleM);
    }
    scene->loadStandardSounds();
    // The caller's pointer is set at the very end, so a failed load leaves what it held untouched
    // and deletes the partly built Scene on return.
    out = std::move(scene);
    return S_OK;
}

}  // namespace world
