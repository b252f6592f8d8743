#pragma once
// The program's start-up sounds, synthesised so the content needs no recordings:
// the button click and the menu music loop. Both are 16-bit mono at 22050 Hz, the
// mixing rate, so they play without resampling.

#include "engine/sound/sound_data.h"

namespace qxwtool {

inline constexpr std::uint32_t kSynthRateHz = 22050;

// A short click: a decaying burst of noise over a high tone, about 40 ms.
[[nodiscard]] sound::SoundData synthesiseClick();

// Eight seconds of soft arpeggiated chords that loop without a seam: every note has
// faded out before the loop starts again.
[[nodiscard]] sound::SoundData synthesiseMenuLoop();

}  // namespace qxwtool
