#pragma once
// The surface of a contact joint, chosen by the first rule that applies to the two sides:
// water (with or without its drag, by the body's floatVal), then a hard side, a wheel on
// the first side, a wheel on the second, an ordinary side. Sides of other materials make
// no contact at all.

#include <ode/ode.h>

#include <cstdint>
#include <optional>

namespace flight {

// Slip: along the sliding of the two sides at the contact, so that friction with one
// coefficient on both axes resists a slide alike at every heading (ODE's own axes follow
// the world, and its pyramid friction clamps each axis apart).
enum class FrictionAxis { None, SideA, SideB, Slip };

struct ContactSurface {
    dSurfaceParameters surface{};
    // Whose z axis, or which sliding, the first friction direction follows.
    FrictionAxis frictionAxis = FrictionAxis::None;
    // A water contact: the body keeps its depth; with drag it also feels the water's drag.
    bool water = false;
    bool waterDrag = false;
};

// surfaceKind: 0 for the ground, else the type of b's object (WATER 6, WATER_REF 7). The
// materials are the sides' (2 for the static world); on water side a is the body, its
// floatVal and the squared speed of its airflow (m^2/s^2) count, with the contact's depth.
[[nodiscard]] std::optional<ContactSurface> chooseContactSurface(std::int32_t surfaceKind, std::int32_t materialA,
                                                                 std::int32_t materialB, float floatValA,
                                                                 double speedSqA, float depthM);

}  // namespace flight
