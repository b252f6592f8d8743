// The aircraft choice's preview: a physics scene of its own holding only the selected
// aircraft, which stands on the origin scaled to one bounding radius and turns slowly in
// the preview rectangle.

#include <cmath>
#include <numbers>

#include "app/init_systems.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/image/image_loader.h"
#include "engine/render/renderer.h"
#include "game/aircraft_model.h"
#include "game/flight_screen_world.h"
#include "platform/base/log.h"
#include "screens/aircraft_select_screen.h"
#include "world/landscape/landscape_loader.h"
#include "world/scene/draw_layer.h"

namespace screens {

namespace {

constexpr const char* kLog = "aircraft choice";

// The scene holds nothing but the preview aircraft, close to the origin.
constexpr float kCullRatio = 50000.0f;
// The box runs from -500 to 500 in x and z and from -50 to 500 in y; the grid below covers the
// same x and z range.
constexpr d3dx::Vector3 kBoxOrigin{-500.0f, -50.0f, -500.0f};
constexpr d3dx::Vector3 kBoxSize{1000.0f, 550.0f, 1000.0f};
constexpr d3dx::Vector2 kGridOrigin{-500.0f, -500.0f};
constexpr d3dx::Vector2 kGridSize{1000.0f, 1000.0f};
constexpr std::int32_t kGridCells = 10;
constexpr float kNearClipM = 0.1f;
constexpr float kFarClipM = 500.0f;
constexpr std::uint32_t kFogColour = 0xFF000000u;
constexpr std::uint32_t kBackgroundColour = 0xFF717171u;
constexpr d3dx::Vector3 kLightPosition{0.0f, 100.0f, 250.0f};
constexpr d3dx::Vector3 kLightDiffuse{0.6f, 0.6f, 0.6f};
constexpr d3dx::Vector3 kLightSpecular{1.0f, 1.0f, 1.0f};

// The camera looks down at the aircraft from 0.897 above and 1.95 in front of a point just
// above its feet.
constexpr d3dx::Vector3 kCameraTarget{0.0f, 0.2f, 0.0f};
constexpr d3dx::Vector3 kCameraEye{0.0f, 1.097f, 1.95f};
// A vertical field of 45 degrees; the width follows from the preview rectangle's aspect ratio.
constexpr float kPreviewFieldRad = std::numbers::pi_v<float> / 4.0f;
constexpr float kPreviewNearM = 0.15f;
constexpr float kPreviewFarM = 30.0f;
// The root's sphere for culling once the craft is scaled to kPreviewRadius about it.
constexpr float kPreviewRootRadius = 1.0f;

sys::ContentFolder picturesFolder() { return app::screenEnvironment().startFolder.subfolder("pics"); }

// The picture copied into a managed texture of its own, which the scene owns and every
// craft part mirrors; none when it does not load.
std::unique_ptr<gfx::Texture> loadEnvironmentPicture(const image::DeviceContext& context) {
    std::unique_ptr<image::Texture> picture;
    const sys::ContentFolder pics = picturesFolder();
    if (const Status s = image::loadTextureEx(picture, context, pics, kEnvMapFile, context.backBufferFormat, 1, false, 0);
        s != S_OK) {
        qxlog::writeOnce(qxlog::Level::Warning, kLog, "%s not loaded: %s", pics.pathForNotice(kEnvMapFile).c_str(),
                         statusText(s));
        return nullptr;
    }
    std::unique_ptr<gfx::Texture> copy;
    std::unique_ptr<gfx::Surface> from;
    std::unique_ptr<gfx::Surface> into;
    const auto width = static_cast<std::uint32_t>(picture->textureWidth());
    const auto height = static_cast<std::uint32_t>(picture->textureHeight());
    // The order of the tests matters: each surface is asked for only after its texture exists, and
    // both surfaces are checked before copyRects() dereferences them. Any failure ends in the same
    // warning and a null result.
    if (failed(context.device.createTexture(width, height, 1, 0, picture->textureFormat(), gfx::Pool::Managed, copy)) ||
        !copy || failed(picture->textureInterface().surfaceLevel(0, from)) || failed(copy->surfaceLevel(0, into)) ||
        !from || !into || failed(context.device.copyRects(*from, nullptr, *into, 0, 0))) {
        qxlog::writeOnce(qxlog::Level::Warning, kLog, "%s could not be made a texture", kEnvMapFile);
        return nullptr;
    }
    // The copy's surface is let go before the texture is handed to the caller. `from` needs no
    // such step, since it is declared after `picture` and so is destroyed before it.
    into.reset();
    return copy;
}

}  // namespace

// A radius twice kPreviewRadius gives 0.5. Zero, negative or non-finite radii give 1, which leaves
// the craft at its own size.
float previewScale(float boundingRadius) {
    if (!std::isfinite(boundingRadius) || boundingRadius <= 0.0f) return 1.0f;
    const float s = kPreviewRadius / boundingRadius;
    // A tiny positive radius can still make the division overflow to infinity.
    return std::isfinite(s) ? s : 1.0f;
}

// Row-vector order, so the leftmost matrix acts first: the craft is centred over the origin with
// its lowest point at height 0, then scaled, then turned about the vertical axis. With a lowest
// point of -1.5 and a scale of 0.5, a point at height 2.5 moves to 4 and then to 2. Scaling first
// would leave the offsets in the wrong units.
d3dx::Matrix previewTransform(d3dx::Vector3 boundingCentre, float lowestPoint, float scale, float turntableRad) {
    return d3dx::matrixTranslation(-boundingCentre.x, -lowestPoint, -boundingCentre.z) *
           d3dx::matrixScaling(scale, scale, scale) * d3dx::matrixRotationY(turntableRad);
}

// Settings outside the known steps still map to a size: anything below 1 turns reflections off and
// anything above 2 takes the largest.
std::int32_t previewReflectionSize(std::int32_t reflectionsSetting) {
    if (reflectionsSetting <= 0) return 0;
    if (reflectionsSetting == 1) return 128;
    if (reflectionsSetting == 2) return 256;
    return 512;
}

// The screen's own layer wins once it exists. The host's layer counts only while its renderer is
// the current one, since its recorded states would otherwise belong to another renderer. Null
// means that neither is available.
render::RenderStateLayer* AircraftSelectScreen::stateLayer() const {
    if (ownLayer) return ownLayer.get();
    const app::RendererHost* host = app::systems().graphics.get();
    return host != nullptr && host->renderer() == app::currentRenderer() ? host->stateLayer() : nullptr;
}

void AircraftSelectScreen::createPreviewScene() {
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr || r->device() == nullptr) return;
    // The program's layer when there is one, so that its record of the device's states
    // stays true; a screen run on a bare renderer brings its own.
    if (stateLayer() == nullptr) ownLayer = std::make_unique<render::RenderStateLayer>(*r);
    // stateLayer() cannot be null here, because the line before made an own layer if the program
    // offered none.
    previewTextures = std::make_unique<mesh::LayerTextures>(*stateLayer(), app::screenEnvironment().startFolder);

    const app::Settings& s = app::globalSettings();
    world::SceneSettings settings{};
    settings.envMapMode = 0;
    settings.reflectionSize = previewReflectionSize(s.reflections);
    settings.wavyReflections = false;
    settings.terrainBumpMapping = false;
    settings.terrainDetail = false;
    settings.shadowMapSize = 0;
    settings.sceneryObjects = false;
    settings.particleEffects = false;
    settings.cullRatio = kCullRatio;
    std::string error;
    // On failure `scene` stays null, which loading and drawing both check. The textures and any
    // own layer made above remain until releasePreviewScene().
    scene = flight::PhysicsScene::physicsSceneCreate(settings, {r->deviceContext(), *previewTextures},
                                                     picturesFolder(), error);
    if (!scene) {
        qxlog::write(qxlog::Level::Error, kLog, "no preview scene: %s", error.c_str());
        return;
    }
    scene->boxOrigin = kBoxOrigin;
    scene->boxSize = kBoxSize;
    scene->gridOrigin = kGridOrigin;
    scene->gridSize = kGridSize;
    scene->gridColumns = kGridCells;
    scene->gridRows = kGridCells;
    scene->nearClip = kNearClipM;
    scene->farClip = kFarClipM;
    scene->viewDistance = kFarClipM;
    scene->fogColour = kFogColour;
    // Fog starts and ends at 500 m, while the preview camera's far plane lies at 30 m, so the fog
    // range begins well beyond anything it draws.
    scene->fogStart = kFarClipM;
    scene->fogEnd = kFarClipM;
    scene->backgroundColour = kBackgroundColour;
    scene->clearReflectionWithBackground = true;
    scene->light.position = kLightPosition;
    scene->light.diffuse = kLightDiffuse;
    scene->light.specular = kLightSpecular;
    // The picture is optional: a failed load leaves the pointer null and the scene is still
    // finished.
    if (s.envMapping >= 1) scene->targets.environmentTexture = loadEnvironmentPicture(r->deviceContext());
    world::finishLandscape(*scene);
}

void AircraftSelectScreen::releasePreviewScene() {
    // The aircraft first, then the scene, then what their meshes took their textures from.
    releasePreviewAircraft();
    scene.reset();
    previewTextures.reset();
    ownLayer.reset();
}

// The craft is built in a local and moved into `preview` only after everything succeeded, so a
// failed load leaves the stored measurements and `preview` as they were.
void AircraftSelectScreen::loadPreviewAircraft() {
    render::Renderer* r = app::currentRenderer();
    std::unique_ptr<flight::Aircraft> craft;
    bool loaded = false;
    if (scene && r != nullptr) {
        const game::AircraftModelContext context{app::screenEnvironment().startFolder, app::startupData().aircraftNames,
                                                 r->device(), previewTextures.get(),
                                                 app::screenEnvironment().sounds.system};
        loaded = game::loadAircraftModel(craft, scene->world(), scene->bodyGraphics(), selected, context);
    }
    if (!loaded) {
        // Told once until an aircraft loads again; the screen stays open without a preview.
        if (!loadFailureReported) {
            loadFailureReported = true;
            loadFailureToTell = true;
        }
        return;
    }
    // Controls and post-step run once before anything is measured, so the lowest point and the
    // bounds describe the craft after that step.
    craft->applyControls(game::kWorldStepS, false);
    craft->aircraftPostStep();
    lowest = craft->lowestPoint();
    craft->craftBounds();
    loadFailureReported = false;
    craft->addCraftToScene(*scene);
    const flight::PhysicsBody* root = craft->rootBody();
    // A craft without a root body passes a radius of 0, which previewScale() turns into a scale of
    // 1.
    scale = previewScale(root != nullptr ? root->shadowRadius : 0.0f);
    // Kept apart from the body because poseForPreview() overwrites the root's shadowCentre with
    // the placed position. Reading it back from there would apply the placement again on each
    // frame.
    centre = root != nullptr ? root->shadowCentre : d3dx::Vector3{};
    // Drawn scaled: the normals are renormalised.
    for (int i = 0; i < craft->partCount(); ++i) {
        if (flight::PhysicsBody* part = craft->getPart(i)) part->scaled = true;
    }
    // This assignment also destroys a craft still held from an earlier selection.
    preview = std::move(craft);
    readSelectedInfo();
}

void AircraftSelectScreen::releasePreviewAircraft() {
    // The craft takes every part out of the scene as it goes.
    preview.reset();
}

// Needs a loaded `preview`, which renderPreview() checks first. Every pose starts from the stored
// measurements and each part's bodyMatrix, which stays unchanged, so nothing accumulates from
// frame to frame and only turntableRad has to advance.
void AircraftSelectScreen::poseForPreview() {
    const d3dx::Matrix placed = previewTransform(centre, lowest, scale, turntableRad);
    for (int i = 0; i < preview->partCount(); ++i) {
        flight::PhysicsBody* part = preview->getPart(i);
        if (part == nullptr) continue;
        // The part's place within the craft comes first, then the placement of the whole craft;
        // the reverse order would turn and scale each part separately.
        part->worldMatrix = part->bodyMatrix * placed;
        if (part->mesh) part->boundCentre = d3dx::vec3TransformCoord(part->mesh->boundingCentre(), part->worldMatrix);
    }
    if (flight::PhysicsBody* root = preview->rootBody()) {
        // `centre` is in the craft's unplaced space, so it goes through the same matrix as the
        // parts.
        root->shadowCentre = d3dx::vec3TransformCoord(centre, placed);
        root->boundRadius = kPreviewRootRadius;
        // The squared radius is stored separately and must change together with the radius.
        root->boundRadiusSq = kPreviewRootRadius * kPreviewRootRadius;
    }
}

void AircraftSelectScreen::renderPreview() {
    render::Renderer* r = app::currentRenderer();
    render::RenderStateLayer* states = stateLayer();
    if (!preview || !scene || r == nullptr || r->device() == nullptr || states == nullptr) return;
    gfx::Device& device = *r->device();
    const auto [fx, fy, fw, fh] = previewRect();
    const auto width = static_cast<float>(r->screenWidth());
    const auto height = static_cast<float>(r->screenHeight());
    // previewRect() gives fractions of the screen, so 0.5 of a width of 1280 becomes 640 pixels;
    // the casts drop any remainder.
    const gfx::Viewport rect{static_cast<std::uint32_t>(fx * width), static_cast<std::uint32_t>(fy * height),
                             static_cast<std::uint32_t>(fw * width), static_cast<std::uint32_t>(fh * height), 0.0f,
                             1.0f};
    // Leaves before the viewport is touched, and keeps a zero height out of the aspect ratio's
    // division below.
    if (rect.width == 0 || rect.height == 0) return;
    (void)device.setViewport(rect);
    poseForPreview();
    (void)states->setZEnable(1);
    (void)states->setZWrite(1);
    (void)states->setProjection(d3dx::matrixPerspectiveFovLH(
        kPreviewFieldRad, static_cast<float>(rect.width) / static_cast<float>(rect.height), kPreviewNearM,
        kPreviewFarM));
    (void)states->setTextureStage(0, nullptr);
    (void)r->clearDepth(1.0f);
    // The same matrix goes to the device states and to renderView(), so both work from one camera.
    // The eye is about 2.15 from its target, between the near plane at 0.15 and the far plane at
    // 30.
    const d3dx::Matrix view = d3dx::matrixLookAtLH(kCameraEye, kCameraTarget, {0.0f, 1.0f, 0.0f});
    (void)states->setView(view);
    // endScene() is called only for a scene that did begin; the viewport is restored in either
    // case.
    if (succeeded(states->beginScene())) {
        world::DrawLayer layer(*states, device);
        scene->renderView(layer, view, kCameraEye, kCameraTarget, d3dx::vec3Normalize(kCameraTarget - kCameraEye));
        (void)states->endScene();
    }
    // Without this, whatever is drawn next would stay confined to the preview rectangle. The early
    // returns need no such step, as they come before the viewport changes.
    const gfx::Viewport whole{0, 0, static_cast<std::uint32_t>(r->screenWidth()),
                              static_cast<std::uint32_t>(r->screenHeight()), 0.0f, 1.0f};
    (void)device.setViewport(whole);
}

}  // namespace screens
