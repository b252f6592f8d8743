#pragma once
// Choosing the reader of a sound file and decoding it: ".qxw" (the extension after the
// last dot of the file's own name, in any letter case) is the own format, anything
// else is read as RIFF WAVE.

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/sound/sound_data.h"
#include "platform/base/status.h"

namespace sound {

[[nodiscard]] bool isQxwName(std::string_view fileName);

// The reader for `fileName` applied to `bytes`; results as decodeWave and decodeQxw.
[[nodiscard]] Status decodeSoundFile(std::string_view fileName, std::span<const std::uint8_t> bytes, SoundData& out);

}  // namespace sound
