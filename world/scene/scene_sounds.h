#pragma once
// The level's sounds: the ambient sounds a scene file places in the world, each heard
// from the nearest point of its sphere or box while the listener is within
// kAmbientHearingRangeM of it, and the four standard effect sounds that bullets, water
// and breaking parts play at a place. All are mono 3-D sounds from the "sounds" folder of
// the landscape, owned with their records by the Scene. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/sound/sound_3d.h"
#include "platform/d3dx/math.h"

namespace world {

inline constexpr std::int32_t kMaxSceneSounds = 128;
// Beyond this distance from its volume an ambient sound is stopped.
inline constexpr float kAmbientHearingRangeM = 150.0f;
// The words of one sound list record after its name.
inline constexpr int kSoundRecordWords = 15;

// Indices into Scene::standardSoundIndices.
enum class StandardSound : std::int32_t { BulletHit = 0, WaterSplash = 1, Breakage = 2, MinorBreakage = 3 };
inline constexpr std::array<std::string_view, 4> kStandardSoundFiles{"bulletHit.wav", "watersplash.wav",
                                                                     "breakage.wav", "minorbreakage.wav"};

enum class SoundVolumeKind : std::int32_t { Point = 0, Sphere = 1, Box = 2 };

struct SceneSound {
    // As requested; at most sys::kMaxNameLength characters.
    std::string fileName;
    // None when sound is off or the file did not load.
    std::unique_ptr<sound::Sound3D> sound;
    // Centre of the volume.
    d3dx::Vector3 position{};
    // 1 sphere, 2 box, any other value a point.
    std::int32_t volumeKind = 0;
    float radiusM = 0.0f;
    // The box's extents; the sound list gives them along x, z and y, in that order.
    float boxSizeX = 0.0f;
    float boxSizeZ = 0.0f;
    float boxSizeY = 0.0f;
    // Time between repeats; both 0 or less: the sound loops.
    std::int32_t minIntervalMs = 0;
    std::int32_t maxIntervalMs = 0;
    // Time in range, not playing, until the next repeat.
    std::int32_t countdownMs = 0;
    // Set for the ambient sounds of the scene file; the standard sounds stay inactive.
    bool active = false;

    [[nodiscard]] bool repeats() const { return minIntervalMs > 0 || maxIntervalMs > 0; }
};

// The point of the sound's volume nearest to the listener: the listener itself inside a
// sphere (or within 0.01 of it) or a box, else the nearest point of the sphere's surface
// or the listener clamped into the box; the centre for a point sound.
[[nodiscard]] d3dx::Vector3 nearestSoundPoint(d3dx::Vector3 listener, const SceneSound& sound);

// The countdown after a repeat: minimum + trunc(r x (maximum - minimum) / 32767), r in
// 0..32767, in 64 bits so that no pair of intervals overflows.
[[nodiscard]] std::int32_t nextRepeatCountdown(std::int32_t minIntervalMs, std::int32_t maxIntervalMs,
                                               std::int32_t r);

}  // namespace world
