#pragma once
// Loading a landscape folder into a flight's world: the folder's integrity file tested
// against its scene file, the quality options filled from the graphics and sound
// settings, the world made by the maker the flight was given, and the shared bullet mesh
// taken from the pictures folder. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/settings.h"
#include "engine/image/device_context.h"
#include "engine/render/render_state_layer.h"
#include "engine/sys/content_path.h"
#include "game/flight_screen_scene_world.h"
#include "game/flight_screen_world.h"
#include "world/landscape/landscape_loader.h"
#include "world/scene/scene_settings.h"

namespace game {

inline constexpr const char* kBulletMeshFile = "bulletmesh.x";

// The options a landscape is read with. Each graphics setting picks its field's value;
// a setting outside its listed values leaves the default: 256-pixel reflections, wavy
// reflections, bump mapping, terrain detail, scenery and particles on, 128-pixel
// shadows, no repeated terrain, a cull ratio of 50000. The two volumes are the effects
// and engine volumes while sound is on, else 0.
[[nodiscard]] world::SceneSettings landscapeOptions(const app::Settings& settings);

// How a landscape's Scene is made on the given graphics: the plain Scene's makers
// (no physics, no aircraft) when empty; the match gives the physics scene's.
using LandscapeMakersFor = std::function<world::LandscapeMakers(world::SceneGraphics graphics)>;
// The world around a loaded Scene, which owns the texture source the Scene's meshes took
// their textures from: a SceneFlightWorld when empty; the match gives its physics world.
using SceneWorldWrap = std::function<std::unique_ptr<SceneFlightWorld>(std::unique_ptr<mesh::TextureSource> textures,
                                                                       std::unique_ptr<world::Scene> scene)>;

// The landscape loader reading into a Scene on the device, whose meshes take their
// textures from the layer's cache for files below `textureRoot`. Both the device and
// the layer must outlive every world it makes.
[[nodiscard]] FlightWorldMaker sceneWorldMaker(const image::DeviceContext& device, render::RenderStateLayer& layer,
                                               sys::ContentFolder textureRoot, LandscapeMakersFor makersFor = {},
                                               SceneWorldWrap wrap = {});

struct LandscapeWorldContext {
    // "landscapes/3d/<name>" and "pics" lie below it.
    sys::ContentFolder startFolder;
    // The sorted landscape folder names the index selects from.
    std::span<const std::string> landscapeNames;
    const app::Settings& settings;
    sound::SoundSystem* soundSystem = nullptr;
    const FlightWorldMaker& makeWorld;
};

// The world of the landscape at `landscapeIndex` into `out`. False, with `out` empty and
// the landscape and the failing step in the log, for an index outside the list, a folder
// whose "fsi.qxf" is missing or does not match its scene file's size, no maker, or a
// scene file that does not load. A bullet mesh that does not load is only logged.
[[nodiscard]] bool loadLandscapeWorld(std::unique_ptr<FlightWorld>& out, std::int32_t landscapeIndex,
                                      const LandscapeWorldContext& context);

}  // namespace game
