// A decoded WAVE file is a playable format with at least one sample frame, every byte
// of it from the file, and it survives being written and read again.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/sound/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sound::SoundData decoded;
    if (failed(sound::decodeWave(std::span(data, size), decoded))) {
        return 0;
    }
    if (failed(audio::checkWaveFormat(decoded.format)) || decoded.samples.size() < decoded.format.blockAlign ||
        decoded.samples.size() > size) {
        std::abort();
    }
    sound::SoundData again;
    if (failed(sound::decodeWave(sound::encodeWave(decoded), again)) || again.samples != decoded.samples ||
        !(again.format == decoded.format)) {
        std::abort();
    }
    return 0;
}
