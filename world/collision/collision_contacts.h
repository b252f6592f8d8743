#pragma once
// The contacts a collision test hands to the physics step: points in world space, unit
// normals pointing from the other object toward the object whose contacts they are, and
// penetration depths, positive when the two overlap. Producers append; a producer stops
// taking further shapes or shape pairs once the count exceeds kContactSoftLimit, so one
// call stays far below the capacity. Owned by the caller; one thread at a time.

#include "platform/d3dx/math.h"

#include <array>

namespace world {

inline constexpr int kMaxContacts = 128;
inline constexpr int kContactSoftLimit = 8;

struct CollisionContacts {
    std::array<d3dx::Vector3, kMaxContacts> points{};
    std::array<d3dx::Vector3, kMaxContacts> normals{};
    std::array<float, kMaxContacts> depths{};
    int count = 0;

    // False, storing nothing, when the arrays are full.
    bool add(d3dx::Vector3 point, d3dx::Vector3 normal, float depth) {
        if (count >= kMaxContacts) return false;
        points[static_cast<std::size_t>(count)] = point;
        normals[static_cast<std::size_t>(count)] = normal;
        depths[static_cast<std::size_t>(count)] = depth;
        ++count;
        return true;
    }

    [[nodiscard]] bool pastSoftLimit() const { return count > kContactSoftLimit; }
};

}  // namespace world
