#pragma once
// Mixing through OpenAL Soft's loopback output, which renders on request and needs no
// sound device, and measures of the stereo mix (interleaved left, right floats). Include
// only where the test links platform_audio_openal.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/audio/openal_audio_device.h"

namespace testsupport {

// The next `frames` stereo frames of an open loopback device's mix.
inline std::vector<float> mixLoopback(audio::OpenAlAudioDevice& device, std::size_t frames) {
    std::vector<float> out(frames * 2);
    EXPECT_EQ(device.render(out), S_OK);
    return out;
}

// Frames mixed and dropped before a level is measured, so that OpenAL's gain ramps have
// settled.
inline constexpr std::size_t kSettleFrames = 2048;

// The next `frames` frames once the gain ramps have settled.
inline std::vector<float> settledMix(audio::OpenAlAudioDevice& device, std::size_t frames) {
    (void)mixLoopback(device, kSettleFrames);
    return mixLoopback(device, frames);
}

// Root mean square of one channel: 0 left, 1 right.
inline double channelRms(const std::vector<float>& stereo, int channel) {
    double sum = 0.0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < stereo.size(); i += 2) {
        sum += stereo[i] * stereo[i];
    }
    return std::sqrt(sum / static_cast<double>(stereo.size() / 2));
}

// Rising zero crossings of the left channel: one per period of a tone.
inline int upwardZeroCrossings(const std::vector<float>& stereo) {
    int count = 0;
    for (std::size_t i = 2; i < stereo.size(); i += 2) {
        if (stereo[i - 2] < 0.0f && stereo[i] >= 0.0f) {
            ++count;
        }
    }
    return count;
}

}  // namespace testsupport
