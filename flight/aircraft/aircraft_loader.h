#pragma once
// Building an aircraft from its folder inside the models folder, named as the aircraft:
// the size check of "err.dat", the model file (the name with ".qxm") with its craft
// values, part and joint records and control section, the mount file, and the gun sound
// from the "sounds" folder beside the models folder. Files are found through folders;
// nothing is written and no current directory is changed. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/sys/content_path.h"
#include "engine/sys/token_reader.h"
#include "flight/aircraft/aircraft.h"

namespace gfx {
class Device;
}
namespace mesh {
class TextureSource;
}
namespace sound {
class SoundSystem;
}

namespace flight {

// loadAircraft's answers besides 0 and kAircraftRefused.
inline constexpr int kAircraftFolderFailed = -1;
inline constexpr const char* kGunSoundName = "bulletFire.wav";
inline constexpr const char* kGunSmokePicture = "gunFireSmoke.tga";
inline constexpr const char* kPicturesFolderName = "pics";
inline constexpr const char* kSoundsFolderName = "sounds";

// Where an aircraft's files come from and what they are made on. Without a device the
// parts get no meshes; without a sound system no sounds.
struct AircraftAssets {
    sys::ContentFolder modelsFolder;
    gfx::Device* device = nullptr;
    mesh::TextureSource* textures = nullptr;
    sound::SoundSystem* soundSystem = nullptr;
};

// Fills the empty `craft` from the folder `name` of the models folder. 0 when it loaded;
// kAircraftFolderFailed when the name is not a folder there or the size check of
// "err.dat" fails; kAircraftRefused when the model file cannot be read, its header word
// differs, any record or count of it is refused, or no part was read. `error` says why.
// A caller that gets anything but 0 deletes the craft (PhysicsScene::removeAircraft).
[[nodiscard]] int loadAircraft(Aircraft& craft, std::string_view name, const AircraftAssets& assets,
                               std::string& error);

// The model file after its header word: craft values, parts and joints placed in their
// model pose, the control section. 0, or kAircraftRefused with the reason.
[[nodiscard]] int readAircraftModel(sys::TokenReader& in, Aircraft& craft, const PartAssets& parts,
                                    const BodyGraphics& graphics, std::string& error);

// "mounts.mtp" of the aircraft's folder into the craft: 0; kAircraftRefused when the file
// is missing (the craft keeps 2 guns at its origin and no mount points); -1 with the
// reason for a file that cannot be used, which changes nothing.
[[nodiscard]] int readMounts(Aircraft& craft, const sys::ContentFolder& aircraftFolder, std::string& error);

}  // namespace flight
