#pragma once
// Sounds for the sound tests, synthesised so that every sample is known.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "engine/sound/sound_data.h"

namespace soundtest {

// A sine of `periodFrames` frames per cycle at amplitude 16000 of 32768 (16-bit) or
// 100 of 128 (8-bit), the same in every channel.
inline sound::SoundData sine(std::uint16_t channels, std::uint16_t bits, std::uint32_t frames, int periodFrames = 50,
                             std::uint32_t rate = 22050) {
    sound::SoundData s;
    s.format = audio::pcmFormat(channels, bits, rate);
    for (std::uint32_t f = 0; f < frames; ++f) {
        const double value = std::sin(2.0 * std::numbers::pi * f / periodFrames);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                s.samples.push_back(static_cast<std::uint8_t>(128 + std::lround(100.0 * value)));
            } else {
                const auto v = static_cast<std::int16_t>(std::lround(16000.0 * value));
                s.samples.push_back(static_cast<std::uint8_t>(v & 0xFF));
                s.samples.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
            }
        }
    }
    return s;
}

inline std::string asText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace soundtest
