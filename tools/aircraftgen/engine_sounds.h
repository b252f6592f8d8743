#pragma once
// The looping sounds the aircraft's parts play in 3-D, so all mono, 16-bit at 22050 Hz:
// one for each engine kind and the wind over a glider. Each loop is exactly two seconds
// and every component repeats within it (tones on whole multiples of 0.5 Hz, noise
// filtered round the loop), so it joins itself without a click. An engine plays its
// loop faster as it speeds up (10000 Hz at rest to 25000 Hz at rated speed), so each is
// voiced to sound right a little above its own rate.

#include "engine/sound/sound_data.h"
#include "tools/aircraftgen/part_plan.h"

namespace aircraftgen {

inline constexpr std::uint32_t kLoopRateHz = 22050;
inline constexpr std::uint32_t kLoopFrames = 2 * kLoopRateHz;

[[nodiscard]] sound::SoundData engineLoop(EngineKind kind);
[[nodiscard]] sound::SoundData windLoop();

}  // namespace aircraftgen
