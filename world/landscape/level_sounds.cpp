/*
 * Hands the reader to the Scene and judges success afterwards by the reader's state alone.
 */
#include "world/landscape/level_sounds.h"

namespace world {

bool readLevelSounds(sys::TokenReader& in, Scene& scene, std::string& error) {
    scene.readSoundList(in);
    if (in.ok()) return true;
    error = "scene file: the sound list cannot be read to its end";
    return false;
}

}  // namespace world
