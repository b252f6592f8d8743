#pragma once
// The effect sounds every landscape plays at a place: a bullet striking, water
// splashing, a part breaking off and a part cracking; and the aircraft's gun firing. Played in 3-D, so all are mono,
// 16-bit at 22050 Hz; synthesised from seeded noise, so every build writes the same bytes.

#include <string>
#include <vector>

#include "engine/sound/sound_data.h"

namespace qxwtool {

struct EffectSound {
    std::string fileName;
    sound::SoundData sound;
};

// "bulletHit.wav", "watersplash.wav", "breakage.wav", "minorbreakage.wav" and
// "bulletFire.wav".
[[nodiscard]] std::vector<EffectSound> synthesiseEffectSounds();

}  // namespace qxwtool
