#pragma once
// The 3-D sound of a physical part: a looping engine or flight sound whose playback
// frequency follows a ratio (an engine's speed over its rated speed), or a one-shot
// collect or launch sound played where it happens. Mono files only, as every 3-D
// sound. Owned by its part; main thread only.

#include <cstdint>

#include "engine/sound/sound_3d.h"
#include "platform/d3dx/math.h"

namespace flight {

inline constexpr std::int32_t kPartSoundMinFrequencyHz = 200;
inline constexpr std::int32_t kPartSoundMaxFrequencyHz = 18000;
// What the buffer is handed is held to the range the audio layer plays.
inline constexpr std::int32_t kPlayableMinFrequencyHz = 100;
inline constexpr std::int32_t kPlayableMaxFrequencyHz = 100000;

class PartSound : public sound::Sound3D {
public:
    // frequency becomes minHz; the buffer keeps its rate until the next update.
    void setFrequencyRange(std::int32_t minHz, std::int32_t maxHz);
    // frequency := minFrequency + the whole part (toward zero) of the range x ratio.
    // A ratio that is not a number adds nothing; the sum stays within 32 bits.
    void setFrequencyRatio(float ratio);

    // Starts the sound looped when it is not playing, sets the frequency for `ratio`
    // and hands it to the buffer held to kPlayableMinFrequencyHz..kPlayableMaxFrequencyHz
    // (so never 0, the file's own rate), then places the sound, all at once.
    void updatePartSound(const d3dx::Vector3& positionM, const d3dx::Vector3& velocityMPerS, float ratio = 1.0f);
    // Places the sound and plays it once from where it stands.
    void playPartSoundAt(const d3dx::Vector3& positionM);
    // 0..100 (clamped), kept and applied as every sound's volume.
    void setPartSoundVolume(std::int32_t volume);

    [[nodiscard]] std::int32_t minFrequency() const { return minFrequency_; }
    [[nodiscard]] std::int32_t maxFrequency() const { return maxFrequency_; }
    [[nodiscard]] std::int32_t frequency() const { return frequency_; }
    [[nodiscard]] std::int32_t frequencyRange() const { return frequencyRange_; }
    [[nodiscard]] std::int32_t partSoundVolume() const { return volume_; }

private:
    std::int32_t minFrequency_ = kPartSoundMinFrequencyHz;
    std::int32_t maxFrequency_ = kPartSoundMaxFrequencyHz;
    std::int32_t frequency_ = 1000;
    std::int32_t frequencyRange_ = kPartSoundMaxFrequencyHz - kPartSoundMinFrequencyHz;
    std::int32_t volume_ = 100;
};

}  // namespace flight
