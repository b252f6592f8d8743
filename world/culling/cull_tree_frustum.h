#pragma once
// The six planes of a view frustum (left, right, top, bottom, near, far), each normalised
// with its normal pointing into the frustum, and the two sphere tests the cull passes make.
// The frame fills one from the render-state layer's planes; tests give their own.

#include <array>

#include "platform/d3dx/math.h"

namespace world {

class CullFrustum {
public:
    CullFrustum() = default;
    explicit CullFrustum(const std::array<d3dx::Plane, 6>& planes) : planes_(planes) {}

    // True when some plane, taken in order, has the centre more than `radius` behind it.
    [[nodiscard]] bool sphereOutsideFrustum(d3dx::Vector3 centre, float radius) const;
    // True when every plane has the centre strictly more than `radius` in front of it.
    [[nodiscard]] bool sphereInsideFrustum(d3dx::Vector3 centre, float radius) const;
    // True when some plane has all eight corners of the axis-aligned box strictly behind it.
    [[nodiscard]] bool boxOutsideFrustum(d3dx::Vector3 boxMin, d3dx::Vector3 boxMax) const;

    [[nodiscard]] const std::array<d3dx::Plane, 6>& planes() const { return planes_; }

private:
    std::array<d3dx::Plane, 6> planes_{};
};

}  // namespace world
