#pragma once
// The level's sound list in a scene file, read into the Scene's level sounds, and the
// four standard sounds loaded after it.

#include <string>

#include "engine/sys/token_reader.h"
#include "world/scene/scene.h"

namespace world {

// False, with the reason in `error`, when the list cannot be read to its end.
[[nodiscard]] bool readLevelSounds(sys::TokenReader& in, Scene& scene, std::string& error);

}  // namespace world
