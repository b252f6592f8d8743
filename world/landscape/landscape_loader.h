#pragma once
// Loading a 3-D landscape: its scene file read into a new Scene (the header values, the
// start points, the thermal columns, the light, shadow, fog and colour values, the
// terrain and splat textures and values, the level's sound list, then one text record per
// object until the end of the file) and the finish that builds what depends on the whole
// object set (the ground grid, the splat tiles and their repeated copies, the cull tree,
// the broadphase grids, every object's afterLoad).
//
// Files are found through folders, never through the process's directory: the scene
// file and the objects' files in the landscape folder, which is the Scene's current
// folder while records are read, except while a terrain record (TER_SPLAT, TER_SQUARE)
// is read, when it is the landscape's "terrain" folder; the splat textures in "splats".
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/sys/content_path.h"
#include "engine/sys/token_reader.h"
#include "platform/base/status.h"
#include "world/scene/object_factory.h"
#include "world/scene/scene.h"
#include "world/scene/scene_settings.h"

namespace sound {
class SoundSystem;
}

namespace world {

// Limits on the header values of a scene file; a file outside them does not load.
inline constexpr std::int32_t kMaxGridCells = 1024;
inline constexpr std::int32_t kMinTerrainShadowMapSize = 32;
inline constexpr std::int32_t kMaxTerrainShadowMapSize = 2048;
// Splat layers beyond this many are read and ignored.
inline constexpr std::int32_t kMaxSceneSplatLayers = 6;
// Scale of the ground's bump heights, metres from darkest to brightest.
inline constexpr float kGroundBumpScaleM = 0.02f;

inline constexpr const char* kTerrainFolderName = "terrain";
inline constexpr const char* kSplatsFolderName = "splats";
inline constexpr const char* kTerrainShadowMapName = "shadowmap.jpg";
inline constexpr const char* kGroundBumpMapName = "bumpmap.bmp";
inline constexpr const char* kDetailMapName = "detailmap.jpg";
inline constexpr const char* kBaseTextureName = "basetex.jpg";
inline constexpr const char* kCombinedBaseTextureName = "basetex_combined.jpg";

// How a landscape's Scene and objects are made.
struct LandscapeMakers {
    // The empty Scene for the settings, with the landscape folder as its current folder:
    // a plain Scene in world tests, the flight simulation's physics scene in a match.
    std::function<std::unique_ptr<Scene>(const SceneSettings&, const sys::ContentFolder& landscapeFolder)> makeScene;
    // Runs once on the object factory of the new Scene, which holds the world's own kinds,
    // before the first record is read: a later subsystem registers its kinds here (BODY,
    // PICKUP, MISSILE), a test replaces kinds by stubs. May be empty.
    std::function<void(ObjectFactory&, Scene&)> registerKinds;
};

// Reads `sceneFileName` in `landscapeFolder` into a new Scene and finishes it. S_OK with
// the Scene in `out`; otherwise `out` stays empty and `error` says why: the file is
// missing or unreadable (STATUS_FILE_NOT_FOUND, E_FAIL), a header value cannot be read or
// breaks its limits (cells 1..kMaxGridCells, box and grid sizes above 0, 0 < near < far,
// a terrain shadow map size within its limits, no negative counts) (E_FAIL), or no Scene
// could be made (E_FAIL). Start lists keep their first kMaxStartPoints entries and splat
// layers their first kMaxSceneSplatLayers; the rest are read and dropped. An object record
// that its object refuses, or that the file cuts off, is logged with its line and dropped
// together with the rest of its line; the records before and after it stay. `soundSystem`
// may be null (sound off): the level's sound records are then made without sounds.
[[nodiscard]] Status loadLandscape(std::unique_ptr<Scene>& out, const sys::ContentFolder& landscapeFolder,
                                   std::string_view sceneFileName, const SceneSettings& settings,
                                   sound::SoundSystem* soundSystem, const LandscapeMakers& makers, std::string& error);

// The same for a scene file's text already in memory; `sceneFileName` only names it in
// messages. Files it names are still read from the landscape folder.
[[nodiscard]] Status loadLandscapeText(std::unique_ptr<Scene>& out, const sys::ContentFolder& landscapeFolder,
                                       std::string_view sceneFileName, std::string_view text,
                                       const SceneSettings& settings, sound::SoundSystem* soundSystem,
                                       const LandscapeMakers& makers, std::string& error);

// The ambient colour (hexadecimal), the light position and the light's diffuse and
// specular colours. False, with the Scene unchanged and the reason in `error`, when a
// value cannot be read or is not finite.
[[nodiscard]] bool readLightSection(sys::TokenReader& in, Scene& scene, std::string& error);
// The fog colour (hexadecimal), fog start and fog end; false as readLightSection.
[[nodiscard]] bool readFogSection(sys::TokenReader& in, Scene& scene, std::string& error);

// The ground grid over the terrain objects, the splat tiles' preparation and repeated
// copies, the cull tree, both broadphase grids and every object's afterLoad.
void finishLandscape(Scene& scene);
// The ground grid over every TER_SPLAT and TER_SQUARE mesh, taken as world positions, and
// the landscape radius from its extent (unless the Scene has a panorama); the grid wraps
// when the terrain repeats and both extents are not empty. With no terrain face the grid
// covers nothing and the radius is 0.
void buildGroundGrid(Scene& scene);

}  // namespace world
