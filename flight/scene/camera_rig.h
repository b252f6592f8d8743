#pragma once
// The four cameras of one player slot's rig, computed from where its aircraft stands:
// 0 a fixed spot on the ground near the start point that keeps the aircraft and the
// horizon in view, 1 a spot between that ground spot and the aircraft, 2 a chase camera
// that trails the aircraft with a lag, 3 the cockpit. The physics scene runs it for every
// player slot after each world step; the functions here take the heights they need
// through CameraSurface, so they are pure arithmetic otherwise. Main thread only.

#include <cstdint>

#include "platform/d3dx/math.h"
#include "world/scene/player_camera_record.h"
#include "world/scene/scene.h"

namespace flight {

inline constexpr int kGroundCamera = 0;
inline constexpr int kStandCamera = 1;
inline constexpr int kChaseCamera = 2;
inline constexpr int kCockpitCamera = 3;

// A camera on the ground or beside it stands this high above the surface, as a person
// holding the transmitter would (m).
inline constexpr float kCameraEyeHeightM = 1.7f;
// The ground spot stands this far behind the start point, against its direction (m).
inline constexpr float kGroundSpotBackM = 10.0f;
// The ground camera keeps the aircraft at most this share of the field of view above
// the centre of its view.
inline constexpr float kGroundCameraTiltShare = 0.4f;
// The chase camera's divisor never falls below this (5 m squared), so a chase distance
// outside the view limits cannot make it jump by a division by nothing.
inline constexpr float kMinChaseDistanceSq = 25.0f;
// The cockpit camera looks at this point of the craft's own frame (m ahead).
inline constexpr float kCockpitLookAheadM = 10.0f;

// The heights the cameras are placed by; the scene answers from its ground grid, waters
// and static objects, a test from stub functions.
class CameraSurface {
public:
    virtual ~CameraSurface() = default;
    [[nodiscard]] virtual float groundHeightAt(float x, float z) const = 0;
    [[nodiscard]] virtual float waterHeightAt(d3dx::Vector3 point) const = 0;
    [[nodiscard]] virtual float roofHeightAt(d3dx::Vector3 point) const = 0;
    // Raises y to at least kCameraEyeHeightM above ground and water.
    virtual void clampAboveSurface(d3dx::Vector3& point) const = 0;
};

// What the cameras read of one aircraft.
struct CameraCraft {
    // The root part's world matrix: its axes give forward (z) and up (y).
    d3dx::Matrix rootWorld = d3dx::matrixIdentity();
    d3dx::Vector3 position;    // craftPosition, the root body's position
    d3dx::Vector3 eyePoint;    // the onboard camera point, craft coordinates
    float boundingRadiusM = 1.0f;  // the craft sphere
    d3dx::Vector3 velocity;    // m/s, for the travel average only
};

struct CameraSettings {
    float fieldOfViewRad = 0.7853982f;  // vertical
    float standDistanceM = 20.0f;
    float chaseDistanceSq = 100.0f;
};

// The ground spot of a start point: kGroundSpotBackM behind it, at the highest of
// ground, water and roof below it plus the eye height.
[[nodiscard]] d3dx::Vector3 groundSpot(const world::StartPoint& start, const CameraSurface& surface);

// Recomputes the four cameras of `record` (eye, target, up, direction and look-at view of
// each mode), moves its chase eye one step toward the wanted eye and adds the craft's
// direction of travel to the record's running average. Every eye stays at least the eye
// height above the surface.
void updateCameraRig(world::PlayerCameraRecord& record, d3dx::Vector3 groundSpotAt, const CameraCraft& craft,
                     const CameraSettings& settings, const CameraSurface& surface);

// The view keys' cycle: 0, 1, 2, 3, then 2, 3, 2, 3 ... A mode outside 0..3 goes to the
// chase camera.
[[nodiscard]] constexpr std::int32_t nextCameraMode(std::int32_t mode) {
    if (mode < kGroundCamera || mode >= kCockpitCamera) return kChaseCamera;
    return mode + 1;
}

}  // namespace flight
