#pragma once
// Measures of a stereo mix (interleaved left, right floats) for the loopback tests.

#include <cmath>
#include <cstddef>
#include <vector>

namespace audiotest {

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

}  // namespace audiotest
