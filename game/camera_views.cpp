#include "game/camera_views.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr d3dx::Vector3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr std::size_t kCockpitMode = 3;
// One turn of the orbit in whole milliseconds: the angle is taken of the time within the
// turn, so that a long game-over screen keeps its precision.
constexpr std::uint32_t kOrbitTurnMs = 18000;

// The horizontal side axis of a direction (x for a direction along +z); a direction
// straight up or down has none of its own and takes x.
d3dx::Vector3 sideAxisOf(d3dx::Vector3 direction) {
    const d3dx::Vector3 side = d3dx::vec3Cross(kWorldUp, direction);
    if (d3dx::vec3LengthSq(side) <= 1e-8f) return {1.0f, 0.0f, 0.0f};
    return d3dx::vec3NormalizeExact(side);
}

}  // namespace

CameraView lookAtView(d3dx::Vector3 eye, d3dx::Vector3 target, d3dx::Vector3 up) {
    CameraView v;
    v.eye = eye;
    v.target = target;
    v.up = up;
    v.direction = d3dx::vec3Normalize(target - eye);
    v.view = d3dx::matrixLookAtLH(eye, target, up);
    return v;
}

CameraView introView(d3dx::Vector3 pathPosition, d3dx::Vector3 pathDirection, d3dx::Vector3 pathUp) {
    return lookAtView(pathPosition, pathPosition + pathDirection, pathUp);
}

std::size_t viewedMode(const world::PlayerCameraRecord& record) {
    if (record.cameraMode < 0 || record.cameraMode >= static_cast<std::int32_t>(world::kCameraModes)) {
        return kCockpitMode;
    }
    return static_cast<std::size_t>(record.cameraMode);
}

d3dx::Vector3 lookDirection(d3dx::Vector3 direction, float yawDeg, float pitchDeg) {
    if (yawDeg == 0.0f && pitchDeg == 0.0f) return direction;
    const d3dx::Vector3 side = sideAxisOf(direction);
    // Perpendicular to the direction in its vertical plane: the camera's own up.
    const d3dx::Vector3 upAxis = d3dx::vec3Cross(direction, side);
    // A left-handed rotation about an axis turns clockwise looking along it toward the
    // origin: about up that turns +z toward +x (right), about the side axis +z toward -y,
    // so looking up is a negative turn there.
    const d3dx::Vector3 turned = d3dx::vec3TransformNormal(direction, d3dx::matrixRotationAxis(upAxis, yawDeg * kDegToRad));
    return d3dx::vec3TransformNormal(turned, d3dx::matrixRotationAxis(sideAxisOf(turned), -pitchDeg * kDegToRad));
}

CameraView runningView(const world::PlayerCameraRecord& record, float lookYawDeg, float lookPitchDeg) {
    const std::size_t mode = viewedMode(record);
    const d3dx::Vector3 eye = record.eyes[mode];
    return lookAtView(eye, eye + lookDirection(record.directions[mode], lookYawDeg, lookPitchDeg), record.ups[mode]);
}

CameraView gameOverView(d3dx::Vector3 ownRoot, std::uint32_t msSinceGameOver) {
    const float angle = static_cast<float>(msSinceGameOver % kOrbitTurnMs) * kGameOverDegreesPerMs * kDegToRad;
    const d3dx::Vector3 offset =
        d3dx::vec3TransformNormal({0.0f, 0.0f, -kGameOverOrbitM}, d3dx::matrixRotationY(angle));
    return lookAtView(ownRoot + offset, ownRoot, kWorldUp);
}

}  // namespace game
