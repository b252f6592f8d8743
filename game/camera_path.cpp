/*
 * Finds the two keys around a time, turns the time into an eased share of their interval and
 * blends position, look point and up vector by it. Position has its own easing, while look point
 * and up share the other. The search takes the first key not earlier than the time, so keys must
 * be added in ascending time order. The intro builder fills a path with four such keys from the
 * players' placement.
 */
#include "game/camera_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

namespace {

// Slow at both ends: 0.25 gives about 0.146, 0.5 gives 0.5 and 0.75 gives about 0.854.
float cosineCurve(float u) { return 1.0f - (std::cos(u * std::numbers::pi_v<float>) + 1.0f) * 0.5f; }

}  // namespace

float easeFraction(int timeMs, int keyTimeMs, int intervalMs, int easing) {
    if (intervalMs <= 0) return 1.0f;
    // Subtracting as doubles keeps two int times far apart from overflowing.
    const double passed = static_cast<double>(timeMs) - static_cast<double>(keyTimeMs);
    const auto u = static_cast<float>(std::clamp(passed / intervalMs, 0.0, 1.0));
    switch (easing) {
        case kEaseCosine:
            return cosineCurve(u);
        case kEaseSquare:
            return u * u;
        case kEaseInverseSquare:
            return 1.0f - (1.0f - u) * (1.0f - u);
        case kEaseDoubleCosine:
            return cosineCurve(cosineCurve(u));
        case kEaseFourth:
            return u * u * u * u;
        case kEaseInverseFourth: {
            const float r = 1.0f - u;
            return 1.0f - r * r * r * r;
        }
        default:
            return u;
    }
}

bool CameraPath::addCameraKey(d3dx::Vector3 position, d3dx::Vector3 look, d3dx::Vector3 up, std::int32_t timeMs,
                              std::int32_t positionEasing, std::int32_t directionEasing) {
    if (count >= kMaxKeys) return false;
    keys[static_cast<std::size_t>(count++)] = CameraKey{position, look, up, timeMs, positionEasing, directionEasing};
    return true;
}

void CameraPath::evaluateCameraPath(int timeMs, d3dx::Vector3& position, d3dx::Vector3& direction,
                                    d3dx::Vector3& up) const {
    if (count == 0) return;
    if (count == 1) {
        const CameraKey& only = keys[0];
        position = only.position;
        direction = d3dx::vec3Normalize(only.look - only.position);
        up = only.up;
        return;
    }
    // The last segment is the default: past the last key its share clamps to 1 and that key holds.
    // With the intro keys, 5000 ms stops at the 8000 ms key, so s is 1 and the linear share is
    // 2000 / 5000 = 0.4, which the cosine turns into about 0.345.
    int s = count - 2;
    for (int j = 1; j < count; ++j) {
        if (timeMs <= keys[static_cast<std::size_t>(j)].timeMs) {
            s = j - 1;
            break;
        }
    }
    const CameraKey& a = keys[static_cast<std::size_t>(s)];
    const CameraKey& b = keys[static_cast<std::size_t>(s + 1)];
    // Times as int64: keys far apart must not overflow the interval.
    const std::int64_t interval = static_cast<std::int64_t>(b.timeMs) - a.timeMs;
    // Keys out of order give a negative interval, cut to -1 here; easeFraction treats that as
    // fully passed.
    const int clampedInterval = static_cast<int>(std::clamp<std::int64_t>(interval, -1, INT32_MAX));
    const float f = easeFraction(timeMs, a.timeMs, clampedInterval, a.positionEasing);
    position = a.position * (1.0f - f) + b.position * f;
    const float g = easeFraction(timeMs, a.timeMs, clampedInterval, a.directionEasing);
    const d3dx::Vector3 look = a.look * (1.0f - g) + b.look * g;
    direction = d3dx::vec3Normalize(look - position);
    up = a.up * (1.0f - g) + b.up * g;
}

int buildIntroPath(CameraPath& path, const IntroPathInputs& in) {
    const d3dx::Matrix& m = in.ownRootWorld;
    const d3dx::Vector3 own{m.m[3][0], m.m[3][1], m.m[3][2]};
    const d3dx::Vector3 forward = d3dx::vec3TransformNormal({0.0f, 0.0f, 1.0f}, m);
    const d3dx::Vector3 right = d3dx::vec3TransformNormal({1.0f, 0.0f, 0.0f}, m);
    d3dx::Vector3 centre = own;
    // Without players the flight looks at the own position, which also avoids a division by zero.
    if (!in.playerRootPositions.empty()) {
        centre = {};
        for (const d3dx::Vector3& p : in.playerRootPositions) centre += p;
        centre /= static_cast<float>(in.playerRootPositions.size());
    }
    const d3dx::Vector3 up{0.0f, 1.0f, 0.0f};
    const d3dx::Vector3 high = own + d3dx::Vector3{0.0f, 250.0f, 0.0f};
    // A rebuilt world builds the path again: it must not pile a second flight on the first.
    path.clear();
    // Two equal keys keep the camera still for the first 3000 ms.
    path.addCameraKey(high, centre, up, 0, kEaseCosine, kEaseCosine);
    path.addCameraKey(high, centre, up, 3000, kEaseCosine, kEaseCosine);
    path.addCameraKey(own + forward * 5.0f - right * 3.0f, own, up, 8000, kEaseCosine, kEaseLinear);
    path.addCameraKey(in.ownChaseEye, own, up, kIntroEndMs, kEaseCosine, kEaseCosine);
    return kIntroEndMs;
}

}  // namespace game
