// A decoded ".qxw" file is a playable format with at least one sample frame, no more
// samples than the file holds, and it survives being written and read again.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/sound/qxw_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sound::SoundData decoded;
    if (failed(sound::decodeQxw(std::span(data, size), decoded))) {
        return 0;
    }
    if (failed(audio::checkWaveFormat(decoded.format)) || decoded.samples.size() < decoded.format.blockAlign ||
        decoded.samples.size() + sound::kQxwHeaderBytes > size) {
        std::abort();
    }
    sound::SoundData again;
    if (failed(sound::decodeQxw(sound::encodeQxw(decoded), again)) || again.samples != decoded.samples ||
        !(again.format == decoded.format)) {
        std::abort();
    }
    return 0;
}
