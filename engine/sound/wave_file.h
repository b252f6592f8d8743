#pragma once
// RIFF WAVE files of PCM sound. The reader walks the chunks to "fmt " and "data", so
// other chunks (a LIST chunk, cue points) may stand anywhere between them. A data
// chunk that claims more than the file holds is cut to what is there.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/sound/sound_data.h"
#include "platform/base/status.h"

namespace sound {

// S_OK and `out` filled; E_FAIL for a file that is not RIFF WAVE, has no format or no
// data chunk, or holds less than one sample frame; DSERR_BADFORMAT for a format that
// cannot be played (audio::checkWaveFormat). `out` is left unchanged on failure.
[[nodiscard]] Status decodeWave(std::span<const std::uint8_t> bytes, SoundData& out);

// The canonical 44-byte-header form.
[[nodiscard]] std::vector<std::uint8_t> encodeWave(const SoundData& sound);

}  // namespace sound
