#pragma once
// The program's start-up sounds, synthesised so the content needs no recordings:
// the button click, the menu music loop and the samples of the match songs. Both are 16-bit mono at 22050 Hz, the
// mixing rate, so they play without resampling.

#include <string>
#include <vector>

#include "engine/sound/sound_data.h"

namespace qxwtool {

inline constexpr std::uint32_t kSynthRateHz = 22050;

// A short click: a decaying burst of noise over a high tone, about 40 ms.
[[nodiscard]] sound::SoundData synthesiseClick();

// Eight seconds of soft arpeggiated chords that loop without a seam: every note has
// faded out before the loop starts again.
[[nodiscard]] sound::SoundData synthesiseMenuLoop();

// One sample of a match song, named as the song files name it (without ".qxw").
struct SongSample {
    std::string name;
    sound::SoundData sound;
};

// The samples of the match songs: each song's samples are two bars long at its own tempo,
// share one level and one format, and join without a click at any boundary.
[[nodiscard]] std::vector<SongSample> synthesiseSongSamples();

}  // namespace qxwtool
