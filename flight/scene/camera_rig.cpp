#include "flight/scene/camera_rig.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "flight/body/body_vector.h"

namespace flight {
namespace {

constexpr d3dx::Vector3 kWorldUp{0.0f, 1.0f, 0.0f};

struct CameraPose {
    d3dx::Vector3 eye;
    d3dx::Vector3 target;
    d3dx::Vector3 up = kWorldUp;
};

// The target turned down about the horizontal axis through the eye that is perpendicular
// to the sight line, by its elevation but at most `limitRad`: the aircraft stays at most
// that far above the centre of the view and the horizon stays in sight. A target below
// the eye, or straight above it (no sight line across the ground to turn about), stays.
d3dx::Vector3 lowerTarget(d3dx::Vector3 eye, d3dx::Vector3 target, float limitRad) {
    const d3dx::Vector3 d = target - eye;
    const double horizontal = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.z) * d.z);
    if (d.y <= 0.0f || horizontal <= kDirectionThreshold) return target;
    const double elevation = std::atan2(static_cast<double>(d.y), horizontal);
    const double lowered = elevation - std::min(elevation, static_cast<double>(limitRad));
    const double distance = std::sqrt(horizontal * horizontal + static_cast<double>(d.y) * d.y);
    const double across = distance * std::cos(lowered) / horizontal;
    return {eye.x + static_cast<float>(d.x * across), eye.y + static_cast<float>(distance * std::sin(lowered)),
            eye.z + static_cast<float>(d.z * across)};
}

CameraPose groundPose(d3dx::Vector3 spot, d3dx::Vector3 craftAt, const CameraSettings& settings) {
    return {spot, lowerTarget(spot, craftAt, kGroundCameraTiltShare * settings.fieldOfViewRad)};
}

// Half way along the line from the spot to the aircraft, and never farther from the
// aircraft than half the stand distance.
CameraPose standPose(d3dx::Vector3 spot, d3dx::Vector3 craftAt, const CameraSettings& settings,
                     const CameraSurface& surface) {
    const d3dx::Vector3 base{
        spot.x, std::max(surface.groundHeightAt(spot.x, spot.z), surface.waterHeightAt(spot)) + kCameraEyeHeightM,
        spot.z};
    const d3dx::Vector3 d = craftAt - base;
    const double length = vectorLength(d);
    d3dx::Vector3 eye = base + d * 0.5f;
    if (length > settings.standDistanceM && length > kDirectionThreshold) {
        eye = craftAt - d * static_cast<float>(0.5 * settings.standDistanceM / length);
    }
    return {eye, craftAt};
}

// The chase eye moves toward the wanted eye behind the aircraft by the share of the gap
// that the gap is of the chase distance squared: a far gap closes at once, a near one
// slowly.
CameraPose chasePose(world::PlayerCameraRecord& record, const CameraCraft& craft, d3dx::Vector3 forward,
                     const CameraSettings& settings) {
    const float chaseSq = std::isfinite(settings.chaseDistanceSq)
                              ? std::max(settings.chaseDistanceSq, kMinChaseDistanceSq)
                              : kMinChaseDistanceSq;
    const float chaseM = std::sqrt(chaseSq);
    const d3dx::Vector3 wanted = craft.position - forward * (0.5f * craft.boundingRadiusM * chaseM);
    record.chaseStep = wanted - record.chaseEye;
    const double gap = vectorLength(record.chaseStep);
    const auto share = static_cast<float>(std::min(gap / chaseSq, 1.0));
    record.chaseEye += record.chaseStep * share;
    return {record.chaseEye, craft.position};
}

CameraPose cockpitPose(const CameraCraft& craft, d3dx::Vector3 up) {
    return {d3dx::vec3TransformCoord(craft.eyePoint, craft.rootWorld),
            d3dx::vec3TransformCoord({0.0f, 0.0f, kCockpitLookAheadM}, craft.rootWorld), up};
}

void storePose(world::PlayerCameraRecord& record, std::size_t mode, CameraPose pose, const CameraSurface& surface) {
    surface.clampAboveSurface(pose.eye);
    record.eyes[mode] = pose.eye;
    record.targets[mode] = pose.target;
    record.ups[mode] = pose.up;
    record.directions[mode] = normalizeSafe(pose.target - pose.eye);
    record.viewMatrices[mode] = d3dx::matrixLookAtLH(pose.eye, pose.target, pose.up);
}

void addTravelSample(world::PlayerCameraRecord& record, d3dx::Vector3 velocity) {
    const d3dx::Vector3 direction = normalizeSafe(velocity);
    const auto n = static_cast<float>(record.travelSamples);
    record.travelAverage = (record.travelAverage * n + direction) * (1.0f / (n + 1.0f));
    if (record.travelSamples < std::numeric_limits<std::int32_t>::max()) ++record.travelSamples;
}

}  // namespace

d3dx::Vector3 groundSpot(const world::StartPoint& start, const CameraSurface& surface) {
    d3dx::Vector3 spot = start.position - start.direction * kGroundSpotBackM;
    spot.y = std::max({surface.groundHeightAt(spot.x, spot.z), surface.waterHeightAt(spot),
                       surface.roofHeightAt(spot)}) +
             kCameraEyeHeightM;
    return spot;
}

void updateCameraRig(world::PlayerCameraRecord& record, d3dx::Vector3 groundSpotAt, const CameraCraft& craft,
                     const CameraSettings& settings, const CameraSurface& surface) {
    const d3dx::Vector3 forward = normalizeSafe(d3dx::vec3TransformNormal({0.0f, 0.0f, 1.0f}, craft.rootWorld));
    const d3dx::Vector3 up = normalizeSafe(d3dx::vec3TransformNormal(kWorldUp, craft.rootWorld));
    storePose(record, kGroundCamera, groundPose(groundSpotAt, craft.position, settings), surface);
    storePose(record, kStandCamera, standPose(groundSpotAt, craft.position, settings, surface), surface);
    storePose(record, kChaseCamera, chasePose(record, craft, forward, settings), surface);
    storePose(record, kCockpitCamera, cockpitPose(craft, up), surface);
    addTravelSample(record, craft.velocity);
}

}  // namespace flight
