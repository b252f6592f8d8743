#pragma once
// The ambient sounds of the landscapes' sound lists, synthesised from seeded noise and
// tones: mono 16-bit at 22050 Hz, since every level sound is played in 3-D. The looping
// ones (wind, stream, vent) join their end to their start without a click.

#include "engine/sound/sound_data.h"
#include "tools/landgen/landscape_design.h"

namespace landgen {

inline constexpr std::uint32_t kAmbientRateHz = 22050;

[[nodiscard]] sound::SoundData synthesiseAmbient(AmbientSound kind);

}  // namespace landgen
