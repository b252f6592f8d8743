#pragma once
// Loading a photo landscape: a flying field whose surroundings are six photographs shown
// as a panorama backdrop. Its folder holds a short scene file (the landscape's size, the
// light, fog and background values and the backdrop's horizon fraction, field of view
// and vertical extent), the ground mesh "ground.x", the panels "L1.bmp" to "L6.bmp" (or
// "1.bmp" to "6.bmp" with the scene settings' photoPanelSet), "bumpmap.bmp" and the
// sounds folder with the four standard sounds. Files are read from the landscape folder
// passed in, never through the process's directory. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "engine/sys/content_path.h"
#include "platform/base/status.h"
#include "world/landscape/landscape_loader.h"
#include "world/scene/scene.h"
#include "world/scene/scene_settings.h"

namespace render {
class Renderer;
}
namespace sound {
class SoundSystem;
}

namespace world {

inline constexpr const char* kPhotoGroundMeshName = "ground.x";
// Where every aircraft category starts: a little way along +z from the field's middle.
inline constexpr d3dx::Vector3 kPhotoStartPosition{0.0f, 0.0f, 4.0f};
inline constexpr d3dx::Vector3 kPhotoStartDirection{0.0f, 0.0f, 1.0f};

// Reads `sceneFileName` in `landscapeFolder` into a new Scene with a panorama backdrop
// whose panel elements are made for `renderer`, the device the Scene draws on. S_OK with
// the Scene in `out`; otherwise `out` stays empty and `error` says why: the file is
// missing or unreadable (STATUS_FILE_NOT_FOUND, E_FAIL), a value cannot be read, or the
// size, the field of view or the vertical extent is not above 0 (E_FAIL), or no Scene
// could be made (E_FAIL). A field of view beyond kMaxPanoramaFieldOfViewDeg is taken as
// that. A ground mesh or panel picture that does not load is logged and left out: without
// the first panel no backdrop is drawn, without the ground the aircraft find none.
// Only `makers.makeScene` is used. `soundSystem` may be null (sound off).
[[nodiscard]] Status loadPhotoLandscape(std::unique_ptr<Scene>& out, const sys::ContentFolder& landscapeFolder,
                                        std::string_view sceneFileName, const SceneSettings& settings,
                                        sound::SoundSystem* soundSystem, render::Renderer& renderer,
                                        const LandscapeMakers& makers, std::string& error);

// The panel picture names of that panel set: "L1.bmp" .. "L6.bmp" for set 0, else
// "1.bmp" .. "6.bmp"; `panel` counts from 0.
[[nodiscard]] std::string photoPanelName(std::int32_t panelSet, int panel);

}  // namespace world
