#pragma once
// A decoded sound: its wave format and its sample bytes, ready for a buffer.

#include <cstdint>
#include <vector>

#include "platform/audio/audio_types.h"

namespace sound {

struct SoundData {
    audio::WaveFormat format;
    std::vector<std::uint8_t> samples;
};

}  // namespace sound
