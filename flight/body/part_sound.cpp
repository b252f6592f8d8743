/*
 * Maps a ratio onto a frequency range and feeds the result, with position, velocity and volume, to
 * the 3-D sound base. Set the range before the ratio, since changing the range resets the
 * frequency to its minimum.
 */
#include "flight/body/part_sound.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace flight {
namespace {

std::int32_t saturate32(double v) {
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(v)) {
        return 0;
    }
    return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                 static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

void PartSound::setFrequencyRange(std::int32_t minHz, std::int32_t maxHz) {
    minFrequency_ = minHz;
    maxFrequency_ = maxHz;
    // Subtracting as doubles keeps extreme limits from overflowing.
    frequencyRange_ = saturate32(static_cast<double>(maxHz) - static_cast<double>(minHz));
    frequency_ = minHz;
}

void PartSound::setFrequencyRatio(float ratio) {
    // With the default 200..18000, ratio 0.5 gives offset 8900 and frequency 9100.
    const double offset = std::trunc(static_cast<double>(frequencyRange_) * static_cast<double>(ratio));
    frequency_ = saturate32(static_cast<double>(minFrequency_) + static_cast<double>(saturate32(offset)));
}

void PartSound::updatePartSound(const d3dx::Vector3& positionM, const d3dx::Vector3& velocityMPerS, float ratio) {
    if (!isSoundPlaying()) {
        playSoundLoop();
    }
    // frequency_ keeps the unclamped result: ratio 10 on the defaults stores 178200 while the
    // buffer gets 100000.
    setFrequencyRatio(ratio);
    // The buffer would take 0 as the file's own rate and refuse anything else outside
    // what it plays, keeping a stale pitch; the nearest playable frequency is meant.
    const std::int32_t playable = std::clamp(frequency_, kPlayableMinFrequencyHz, kPlayableMaxFrequencyHz);
    (void)setFrequency(static_cast<std::uint32_t>(playable));
    (void)setPosition(positionM);
    (void)setVelocity(velocityMPerS);
}

void PartSound::playPartSoundAt(const d3dx::Vector3& positionM) {
    (void)setPosition(positionM);
    playSoundOnce();
}

void PartSound::setPartSoundVolume(std::int32_t volume) {
    // The getter reports the clamped value, so 130 reads back as 100.
    volume_ = std::clamp(volume, 0, 100);
    setSoundVolume(volume_);
}

}  // namespace flight
