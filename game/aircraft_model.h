#pragma once
// Loading one aircraft of the sorted aircraft list from its folder inside "models": into a
// physics scene's aircraft list (a match's players), or standalone in a physics world for
// whoever shows it alone (the aircraft choice's preview). A loaded craft stands at its model
// pose with its parts' poses and collision shapes refreshed and its craft
// sphere measured. Nothing here changes the current directory. Main thread only.

#include <ode/ode.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/sys/content_path.h"
#include "flight/aircraft/aircraft.h"
#include "flight/scene/physics_scene.h"

namespace gfx {
class Device;
}
namespace mesh {
class TextureSource;
}
namespace sound {
class SoundSystem;
}

namespace game {

inline constexpr const char* kModelsFolderName = "models";

struct AircraftModelContext {
    // "models/<name>" and "sounds" lie below it.
    sys::ContentFolder startFolder;
    // The sorted aircraft folder names the index selects from.
    std::span<const std::string> aircraftNames;
    // Without a device the parts get no meshes; without a sound system no sounds.
    gfx::Device* device = nullptr;
    mesh::TextureSource* textures = nullptr;
    sound::SoundSystem* soundSystem = nullptr;
};

// The aircraft at `aircraftIndex` appended to the scene's aircraft list with every part in
// the scene's table; `out` points at it (the scene owns it). False, with `out` null, the
// scene's aircraft list as it was and the reason in the log, for an index outside the list,
// a full aircraft list or a model folder that does not load.
[[nodiscard]] bool loadAircraftModel(flight::Aircraft*& out, flight::PhysicsScene& scene, std::int32_t aircraftIndex,
                                     const AircraftModelContext& context);

// The same craft made in `world` with `graphics`, in no scene and owned by the caller, who
// deletes it before the world. False, with `out` empty, as above.
[[nodiscard]] bool loadAircraftModel(std::unique_ptr<flight::Aircraft>& out, dWorldID world,
                                     const flight::BodyGraphics& graphics, std::int32_t aircraftIndex,
                                     const AircraftModelContext& context);

}  // namespace game
