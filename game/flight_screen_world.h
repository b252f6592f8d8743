#pragma once
// The world a flight screen runs, as the flight screen sees it: the fixed step, the camera
// rigs, the frame's animation, the view values it writes, the weather, the sound volumes
// and the bullet mesh. The flight screen owns one and knows nothing else of it; the
// match's world (the physics scene of a landscape) and a test's stub world both stand
// behind it. Whoever makes a world keeps its own typed view of what lies behind it.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/sys/content_path.h"
#include "world/scene/scene_settings.h"
#include "world/wind/wind_model.h"

namespace sound {
class SoundSystem;
}

namespace game {

// The fixed step of every flight, in milliseconds and seconds.
inline constexpr std::int32_t kWorldStepMs = 20;
inline constexpr float kWorldStepS = 0.02f;

class FlightWorld {
public:
    virtual ~FlightWorld() = default;

    // One fixed step of dtSeconds: wind, aircraft, contacts, integration.
    virtual void physicsStep(float dtSeconds) = 0;
    // Every player slot's camera rig, from where the aircraft stand after a step.
    virtual void updateCameras() = 0;
    // Every object's animation, once per frame, for the frame's simulated seconds.
    virtual void animateAll(float dtSeconds) = 0;

    // The camera mode (0 ground, 1 stand, 2 chase, 3 cockpit) of a player slot's rig;
    // -1 for a slot the world has no rig for.
    [[nodiscard]] virtual int cameraMode(int slot) const = 0;
    // The clip distances every projection of the world uses, metres.
    [[nodiscard]] virtual float nearClipM() const = 0;
    [[nodiscard]] virtual float farClipM() const = 0;
    // The vertical field of view the cameras and culling assume, and the horizontal one
    // (the projection's field times the aspect ratio), radians.
    virtual void setFieldOfView(float verticalRad, float horizontalRad) = 0;
    // The stand camera's greatest distance from the aircraft and the square of the chase
    // camera's distance, metres and square metres.
    virtual void setCameraDistances(float standDistanceM, float chaseDistanceSq) = 0;

    [[nodiscard]] virtual world::WindModel& windModel() = 0;
    // 0..100 each (0 while sound is off), kept by the world and applied at once to every
    // sound in it: the engine volume to the aircraft's part sounds, the effects volume to
    // everything else.
    virtual void applySoundVolumes(std::int32_t effectsVolume, std::int32_t engineVolume) = 0;
    // The mesh cannon rounds are drawn with, read from `folder`; false when it does not
    // load, and the world then fires no visible rounds.
    virtual bool loadBulletMesh(const sys::ContentFolder& folder, std::string_view fileName) = 0;
};

// Reads a landscape whose integrity file has passed: the scene file `sceneFileName` in
// `landscapeFolder`, with the options and the sound system (null: sound off). Null, with
// the reason in `error`, when it does not load.
using FlightWorldMaker = std::function<std::unique_ptr<FlightWorld>(
    const sys::ContentFolder& landscapeFolder, std::string_view sceneFileName, const world::SceneSettings& options,
    sound::SoundSystem* soundSystem, std::string& error)>;

}  // namespace game
