#pragma once
// The sounds of the pickups and missiles: the click of a pickup being taken, a missile's
// ignition and the roar of its motor, which loops. All are played in 3-D, so mono,
// 16-bit at 22050 Hz; synthesised from seeded noise, so every build writes the same bytes.

#include <string>
#include <vector>

#include "engine/sound/sound_data.h"

namespace weaponsgen {

struct WeaponSound {
    std::string fileName;
    sound::SoundData sound;
};

// "ammoclick.wav", "missileStart.wav" and "rocket.wav".
[[nodiscard]] std::vector<WeaponSound> synthesiseWeaponSounds();

}  // namespace weaponsgen
