#pragma once
// The sounds of a match's head-up display and of its end, synthesised: the air horn that
// opens the match, the warnings, the jingles of the placings, the intro's alarm and the
// end-scene music. All are 16-bit mono at the mixing rate; none is played in 3-D.

#include <string>
#include <vector>

#include "engine/sound/sound_data.h"

namespace qxwtool {

struct NamedSound {
    std::string fileName;  // as the display loads it from "sounds"
    sound::SoundData sound;
};

// About 1.2 s: two detuned reeds swelling in and dying away.
[[nodiscard]] sound::SoundData synthesiseAirHorn();
// 0.48 s: four fast high beeps, for a missile on its way.
[[nodiscard]] sound::SoundData synthesiseMissileWarning();
// 0.4 s: two steady mid beeps, for a missile locked on.
[[nodiscard]] sound::SoundData synthesiseLockOnWarning();
// One second: a single low beep then silence, so played back to back it ticks once a
// second (the countdown is a second copy of it).
[[nodiscard]] sound::SoundData synthesiseLowFuelWarning();
// The placings: a rising fanfare, a plain cadence and a falling "wah-wah".
[[nodiscard]] sound::SoundData synthesiseWin();
[[nodiscard]] sound::SoundData synthesiseAverage();
[[nodiscard]] sound::SoundData synthesiseSpoon();
// One second of siren that loops without a seam: its phase closes on a whole cycle.
[[nodiscard]] sound::SoundData synthesiseAlarm();
// Eight seconds of slow chords that loop after the match; every note fades before the end.
[[nodiscard]] sound::SoundData synthesiseEndScene();

// Every sound above with its file name, ".wav" but for the end-scene music's ".qxw".
[[nodiscard]] std::vector<NamedSound> synthesiseHudSounds();

}  // namespace qxwtool
