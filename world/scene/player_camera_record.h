#pragma once
// The camera rig of one player slot, kept by the Scene for the match's cameras, which fill
// and read it; the Scene only makes its records zeroed. Indexed by camera mode: 0 ground,
// 1 stand, 2 chase, 3 cockpit.

#include <array>
#include <cstdint>

#include "platform/d3dx/math.h"

namespace world {

inline constexpr std::int32_t kPlayerCameraRecords = 8;
inline constexpr std::size_t kCameraModes = 4;

struct PlayerCameraRecord {
    // Always zero.
    d3dx::Vector3 groundOffset{};
    // Left-handed look-at matrix of each mode's camera.
    std::array<d3dx::Matrix, kCameraModes> viewMatrices{};
    std::array<d3dx::Vector3, kCameraModes> targets{};
    std::array<d3dx::Vector3, kCameraModes> eyes{};
    // Unit vectors from eye to target.
    std::array<d3dx::Vector3, kCameraModes> directions{};
    std::array<d3dx::Vector3, kCameraModes> ups{};
    // Running average of the aircraft's direction of travel and its sample count.
    d3dx::Vector3 travelAverage{};
    std::int32_t travelSamples = 0;
    // The chase camera's eye and its last step.
    d3dx::Vector3 chaseEye{};
    d3dx::Vector3 chaseStep{};
    std::int32_t cameraMode = 0;
};

}  // namespace world
