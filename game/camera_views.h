#pragma once
// The camera a match frame draws the world from, in each phase: the intro flight along
// the camera path, the viewed slot's rig camera turned by the look-around angles while
// the match runs, and the circle around the own aircraft once the game is over. Each is
// an eye, a target, an up vector and their left-handed look-at matrix, ready for the
// scene's renderView. Pure functions; main thread by use.

#include <cstdint>

#include "platform/d3dx/math.h"
#include "world/scene/player_camera_record.h"

namespace game {

struct CameraView {
    d3dx::Vector3 eye;
    d3dx::Vector3 target;
    d3dx::Vector3 up{0.0f, 1.0f, 0.0f};
    // The unit vector from the eye toward the target.
    d3dx::Vector3 direction{0.0f, 0.0f, 1.0f};
    d3dx::Matrix view = d3dx::matrixIdentity();
};

// The view of an eye looking at a target with an up vector.
[[nodiscard]] CameraView lookAtView(d3dx::Vector3 eye, d3dx::Vector3 target, d3dx::Vector3 up);

// The intro: from the path's position along its direction, with its (blended) up.
[[nodiscard]] CameraView introView(d3dx::Vector3 pathPosition, d3dx::Vector3 pathDirection, d3dx::Vector3 pathUp);

// The rig's camera of the record's current mode (a mode outside 0..3 counts as the
// cockpit, the mode the records start in).
[[nodiscard]] std::size_t viewedMode(const world::PlayerCameraRecord& record);

// The look-around: the camera's direction turned by yawDeg about the axis perpendicular
// to it in its vertical plane (positive looks right), then by pitchDeg about its
// horizontal side axis (positive looks up).
[[nodiscard]] d3dx::Vector3 lookDirection(d3dx::Vector3 direction, float yawDeg, float pitchDeg);

// While the match runs: the eye and up of the record's current mode, looking along that
// mode's direction turned by the look-around angles.
[[nodiscard]] CameraView runningView(const world::PlayerCameraRecord& record, float lookYawDeg, float lookPitchDeg);

// Once the game is over: 8 m from the own aircraft's root, starting behind it on -z and
// circling about the vertical at 0.02 degrees per millisecond (a turn in 18 s), looking
// at the root.
inline constexpr float kGameOverOrbitM = 8.0f;
inline constexpr float kGameOverDegreesPerMs = 0.02f;
[[nodiscard]] CameraView gameOverView(d3dx::Vector3 ownRoot, std::uint32_t msSinceGameOver);

}  // namespace game
