#pragma once
// The one 3-D listener of a device: where the sounds are heard from. Positions are
// metres and directions unit-free, in the world's left-handed frame (x right, y up,
// z forward); the front starts as (0, 0, 1) and the top as (0, 1, 0). Every change is
// applied at once. Distance attenuation is inverse distance, clamped below 1 m, with
// the rolloff factor scaling how fast it falls: gain = 1 / (1 + rolloff x (d - 1)).
// Main thread only.

#include "platform/audio/audio_types.h"

namespace audio {

class Listener {
public:
    virtual ~Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    [[nodiscard]] Status setPosition(const Vec3& positionM);
    [[nodiscard]] Status setVelocity(const Vec3& velocityMPerS);
    // Front and top must be finite, of non-zero length and not along one line.
    [[nodiscard]] Status setOrientation(const Vec3& front, const Vec3& top);
    // 0 (no attenuation) to 10.
    [[nodiscard]] Status setRolloffFactor(float rolloff);

    [[nodiscard]] const Vec3& position() const { return position_; }
    [[nodiscard]] const Vec3& velocity() const { return velocity_; }
    [[nodiscard]] const Vec3& front() const { return front_; }
    [[nodiscard]] const Vec3& top() const { return top_; }
    [[nodiscard]] float rolloffFactor() const { return rolloff_; }

    static constexpr float kMaxRolloffFactor = 10.0f;

protected:
    Listener() = default;

    virtual void applyPosition(const Vec3& positionM) = 0;
    virtual void applyVelocity(const Vec3& velocityMPerS) = 0;
    virtual void applyOrientation(const Vec3& front, const Vec3& top) = 0;
    virtual void applyRolloffFactor(float rolloff) = 0;

private:
    Vec3 position_;
    Vec3 velocity_;
    Vec3 front_{0.0f, 0.0f, 1.0f};
    Vec3 top_{0.0f, 1.0f, 0.0f};
    float rolloff_ = 1.0f;
};

}  // namespace audio
