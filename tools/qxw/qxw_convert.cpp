/*
 * Decodes WAVE bytes into sound data and re-encodes that; a failed decode returns before the
 * output is assigned.
 */
#include "tools/qxw/qxw_convert.h"

#include "engine/sound/qxw_file.h"
#include "engine/sound/wave_file.h"

namespace qxwtool {

Status convertWaveToQxw(std::span<const std::uint8_t> wave, std::vector<std::uint8_t>& out) {
    sound::SoundData data;
    if (const Status s = sound::decodeWave(wave, data); failed(s)) {
        return s;
    }
    out = sound::encodeQxw(data);
    return S_OK;
}

}  // namespace qxwtool
