#pragma once
// A mono sound placed in the world: its buffer is a 3-D buffer heard from the
// listener's place, so it has no pan. Position and velocity are world coordinates,
// applied at once. Owned by whoever loaded it; main thread only.

#include "engine/sound/sound.h"
#include "platform/d3dx/math.h"

namespace sound {

class Sound3D : public Sound {
public:
    // Not supported for 3-D sounds: E_NOTIMPL, nothing changes.
    [[nodiscard]] Status setPan(int pan) override;
    // As Sound::load into a 3-D buffer; a file with more than one channel fails with
    // DSERR_BADFORMAT.
    [[nodiscard]] Status load(std::string_view fileName, SoundSystem* system,
                              const sys::ContentFolder& folder) override;

    // DSERR_UNINITIALIZED without a buffer.
    [[nodiscard]] Status setPosition(const d3dx::Vector3& positionM);
    [[nodiscard]] Status setVelocity(const d3dx::Vector3& velocityMPerS);
};

}  // namespace sound
