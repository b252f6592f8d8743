/*
 * Both loaders check the index, create an empty craft, fill it from its model folder, and then
 * pose and measure it. They differ in ownership: one appends the craft to a scene and must take it
 * out again on failure, the other holds it in a unique_ptr that frees it. The output is set only
 * after every step has succeeded.
 */
#include "game/aircraft_model.h"

#include "flight/aircraft/aircraft_loader.h"
#include "platform/base/log.h"

namespace game {
namespace {

constexpr const char* kLog = "flight";

// Must pass before readModelFolder runs, which indexes the name list unchecked.
bool indexInList(std::int32_t aircraftIndex, const AircraftModelContext& context) {
    if (aircraftIndex >= 0 && static_cast<std::size_t>(aircraftIndex) < context.aircraftNames.size()) return true;
    qxlog::write(qxlog::Level::Error, kLog, "aircraft %d: there is no such aircraft (%zu found)", aircraftIndex,
                 context.aircraftNames.size());
    return false;
}

// The model folder into the empty craft; false with the reason logged.
bool readModelFolder(flight::Aircraft& craft, std::int32_t aircraftIndex, const AircraftModelContext& context) {
    const std::string& name = context.aircraftNames[static_cast<std::size_t>(aircraftIndex)];
    const flight::AircraftAssets assets{context.startFolder.subfolder(kModelsFolderName), context.device,
                                        context.textures, context.soundSystem};
    std::string error;
    // The loader returns 0 for success; anything else leaves its reason in error.
    if (flight::loadAircraft(craft, name, assets, error) == 0) return true;
    qxlog::write(qxlog::Level::Error, kLog, "aircraft %s did not load: %s", name.c_str(), error.c_str());
    return false;
}

// At the model pose: joints, poses and collision shapes refreshed, then the craft sphere
// that culling, shadows and the preview's scale read. (The lowest point is measured from
// the poses whenever it is asked for.)
void standAtModelPose(flight::Aircraft& craft) {
    // Order matters: the craft is moved first, the refresh then works from that position, and the
    // bounds are measured last from refreshed parts.
    craft.moveCraft({0.0f, 0.0f, 0.0f});
    craft.aircraftPostStep();
    craft.craftBounds();
}

}  // namespace

bool loadAircraftModel(flight::Aircraft*& out, flight::PhysicsScene& scene, std::int32_t aircraftIndex,
                       const AircraftModelContext& context) {
    out = nullptr;
    if (!indexInList(aircraftIndex, context)) return false;
    // The craft joins the scene's list while still empty, so a failed load has to remove it, after
    // which the pointer must not be used.
    flight::Aircraft* craft = scene.addAircraft();
    if (craft == nullptr) {
        qxlog::write(qxlog::Level::Error, kLog, "aircraft %d: the scene holds %d aircraft already", aircraftIndex,
                     flight::kMaxAircraft);
        return false;
    }
    if (!readModelFolder(*craft, aircraftIndex, context)) {
        (void)scene.removeAircraft(*craft);
        return false;
    }
    standAtModelPose(*craft);
    craft->addCraftToScene(scene);
    out = craft;
    return true;
}

bool loadAircraftModel(std::unique_ptr<flight::Aircraft>& out, dWorldID world, const flight::BodyGraphics& graphics,
                       std::int32_t aircraftIndex, const AircraftModelContext& context) {
    // Any craft already held is destroyed here, even if the load then fails, so its physics world
    // must still exist.
    out.reset();
    if (!indexInList(aircraftIndex, context)) return false;
    auto craft = std::make_unique<flight::Aircraft>(world, graphics);
    if (!readModelFolder(*craft, aircraftIndex, context)) return false;
    standAtModelPose(*craft);
    out = std::move(craft);
    return true;
}

}  // namespace game
