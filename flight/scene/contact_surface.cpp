/*
 * Maps one contact to the friction, bounce and softness its ODE joint gets, or to nothing when the
 * pair makes no contact. The first matching test returns, so water outranks both materials and a
 * hard side outranks a wheel. No state is kept between calls, and the friction axis is only named
 * here, not computed as a direction.
 */
#include "flight/scene/contact_surface.h"

#include <cmath>
#include <limits>

#include "flight/body/part_record.h"
#include "world/objects/object_types.h"

namespace flight {
namespace {

// Friction that never slips: ODE's infinity, as the largest finite double.
constexpr dReal kNoSlip = std::numeric_limits<dReal>::max();
// Above this floatVal a body floats on water without its drag.
constexpr float kFloatDragLimit = 2.0f;

// A product that overflowed or became NaN turns into zero friction, so no such value reaches the
// solver.
dReal finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// The mode flags decide what ODE reads: without dContactMu2 it uses mu on both axes and ignores
// mu2, and without dContactSoftCFM it ignores soft_cfm.
ContactSurface surfaceOf(int mode, dReal mu, dReal mu2, dReal bounce, dReal bounceVel, dReal softCfm,
                         FrictionAxis axis) {
    ContactSurface s;
    s.surface.mode = mode;
    s.surface.mu = mu;
    s.surface.mu2 = mu2;
    s.surface.bounce = bounce;
    s.surface.bounce_vel = bounceVel;
    s.surface.soft_cfm = softCfm;
    s.frictionAxis = axis;
    return s;
}

}  // namespace

std::optional<ContactSurface> chooseContactSurface(std::int32_t surfaceKind, std::int32_t materialA,
                                                   std::int32_t materialB, float floatValA, double speedSqA,
                                                   float depthM) {
    const bool water = surfaceKind == static_cast<std::int32_t>(world::ObjectType::Water) ||
                       surfaceKind == static_cast<std::int32_t>(world::ObjectType::WaterRef);
    if (water) {
        ContactSurface s;
        if (floatValA <= kFloatDragLimit) {
            // Drag is modelled as friction that grows with speed and depth. At 20 m/s (speedSqA
            // 400) and 0.5 m, mu is 2 along the body's z axis and mu2 is 4 across it.
            s = surfaceOf(dContactMu2 | dContactFDir1 | dContactBounce | dContactSoftCFM | dContactApprox1,
                          finiteOrZero(0.01 * speedSqA * depthM), finiteOrZero(0.02 * speedSqA * depthM), 0.1, 1.0,
                          floatValA, FrictionAxis::SideA);
            s.waterDrag = true;
        } else {
            // The same 400 and 0.5 m give 60.01 here. The added 1.0 keeps friction at zero depth,
            // the 0.01 keeps a trace at rest.
            s = surfaceOf(dContactBounce | dContactSoftCFM | dContactApprox1,
                          finiteOrZero(0.1 * speedSqA * (depthM + 1.0) + 0.01), 0.0, 0.1, 1.0, floatValA * 0.5,
                          FrictionAxis::Slip);
        }
        s.water = true;
        return s;
    }
    if (materialA == kMaterialHard || materialB == kMaterialHard) {
        return surfaceOf(dContactBounce | dContactApprox1, kNoSlip, 0.0, 0.5, 5.0, 0.0, FrictionAxis::None);
    }
    if (materialA == kMaterialWheel) {
        // Low friction along the wheel's z axis lets it roll, while 1.5 across it resists a
        // sideways slide.
        return surfaceOf(dContactMu2 | dContactFDir1 | dContactBounce | dContactApprox1, 0.2, 1.5, 0.7, 0.5, 0.0,
                         FrictionAxis::SideA);
    }
    if (materialB == kMaterialWheel) {
        return surfaceOf(dContactMu2 | dContactFDir1 | dContactBounce | dContactSoftCFM | dContactApprox1, 0.5, 1.2,
                         0.6, 2.0, 0.005, FrictionAxis::SideB);
    }
    if (materialA == kMaterialOrdinary || materialB == kMaterialOrdinary) {
        return surfaceOf(dContactBounce | dContactApprox1, 2.0, 0.0, 0.2, 2.0, 0.0, FrictionAxis::Slip);
    }
    return std::nullopt;
}

}  // namespace flight
