#pragma once
// The vector helpers of the flight model. Its vectors are floats; ODE keeps doubles, so
// each read from or write to ODE converts once. Lengths are taken in double, so that a
// vector whose squared components overflow a float still has a finite length.

#include <ode/ode.h>

#include <cmath>

#include "platform/d3dx/math.h"

namespace flight {

// Below this a length is not divided by and a component counts as 0.
inline constexpr float kDirectionThreshold = 0.0001f;

[[nodiscard]] constexpr d3dx::Vector3 makeVec(float x, float y, float z) { return {x, y, z}; }

[[nodiscard]] inline d3dx::Vector3 fromOde(const dReal* v) {
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

[[nodiscard]] inline double vectorLength(d3dx::Vector3 v) {
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

[[nodiscard]] inline bool isFinite(d3dx::Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every direction of the flight model: v over its length, or over 1 when the length is
// kDirectionThreshold or less, then each component of magnitude below the threshold
// becomes 0. A still part so gets a zero direction, never a division by almost nothing.
[[nodiscard]] inline d3dx::Vector3 normalizeSafe(d3dx::Vector3 v) {
    const double length = vectorLength(v);
    const double divisor = length > kDirectionThreshold ? length : 1.0;
    auto component = [divisor](float c) {
        const auto r = static_cast<float>(c / divisor);
        return std::fabs(r) < kDirectionThreshold ? 0.0f : r;
    };
    return {component(v.x), component(v.y), component(v.z)};
}

}  // namespace flight
