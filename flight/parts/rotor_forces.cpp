// The two force models of a rotor and the pitch control that goes with them: blade
// elements for propeller craft, the rotor disc for rotor craft. Both sample four blades
// at ten stations each, apply each station's lift and drag at the station to the body
// that carries the rotor and load the driving engine with the station's torque and
// inertia. Part frame: the spin axis is y; the lift direction of a station with flow
// direction w is (w x up) x w, the blade's up axis made perpendicular to the flow.

#include <algorithm>
#include <cmath>

#include "flight/parts/engine_part.h"
#include "flight/parts/rotor_part.h"
#include "flight/pilot/pilot_base.h"

namespace flight {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kRadiansPerDegree = kPi / 180.0f;

// Each of the forty stations carries this share of the dynamic pressure on the area.
constexpr float kStationShare = 0.05f;
// A ducted fan triples its blade forces and load inertia, not its side drag.
constexpr float kDuctFactor = 3.0f;
constexpr float kPropellerLoadInertia = 0.1f;
constexpr float kDiscLoadInertia = 0.15f;
// A propeller station pushes its in-plane components at this share, a disc station at
// the second; the thrust along the spin axis acts in full.
constexpr float kPropellerInPlaneShare = 0.2f;
constexpr float kDiscInPlaneShare = 0.5f;
// The propeller's wash per m/s of station speed, per unit of windAdj and inch of diameter.
constexpr float kWashFactor = 0.0001f;
// The side drag stops growing above this in-plane air speed (m/s).
constexpr float kSideDragSpeedCap = 2.5f;
constexpr float kSideDragFactor = 4.0f;

constexpr float kDiscDragShare = 0.05f;
// The disc couple takes the angle of attack up to this, and this much per unit of
// angle, dynamic pressure and rotor speed.
constexpr float kDiscTiltAngleCap = 65.0f;
constexpr float kDiscTiltFactor = 2e-5f;

// Above this share of its rated speed the tail rotor's gyro counts as at full speed.
constexpr float kTailFullSpeedShare = 0.55f;
constexpr float kHeadingLimitFactor = 5.0f;

d3dx::Vector3 liftDirection(d3dx::Vector3 flow, d3dx::Vector3 up) {
    return d3dx::vec3Cross(d3dx::vec3Cross(flow, up), flow);
}

// sign(x) 2|x| / (|x| + 1): +-1 at full travel, growing towards +-2 beyond it.
float cyclicCurve(float x) {
    const float m = std::fabs(x);
    return std::copysign(2.0f * m / (m + 1.0f), x);
}

d3dx::Vector3 toWorld(dBodyID b, d3dx::Vector3 v) {
    dVector3 out;
    dBodyVectorToWorld(b, v.x, v.y, v.z, out);
    return fromOde(out);
}

d3dx::Vector3 fromWorld(dBodyID b, d3dx::Vector3 v) {
    dVector3 out;
    dBodyVectorFromWorld(b, v.x, v.y, v.z, out);
    return fromOde(out);
}

}  // namespace

void RotorPart::bladeElementForces(EnginePart& engine, float /*dtSeconds*/) {
    const float duct = ductedFan ? kDuctFactor : 1.0f;
    const float loadInertia = kPropellerLoadInertia * area * area * duct;
    const d3dx::Vector3 spin{0.0f, spinDirection * rotorSpeed, 0.0f};
    const d3dx::Vector3 carrierAir = airVelocity - spinVelocity;
    for (int k = 1; k <= kBladeStations; ++k) {
        const auto station = static_cast<std::size_t>(k - 1);
        // The twist is kept in degrees; the wash takes its tangent in radians, so its
        // sign follows the blade's pitch at every station.
        const float washTangent = std::tan(stationTwist[station] * kRadiansPerDegree);
        for (std::size_t b = 0; b < kRotorBlades; ++b) {
            const d3dx::Vector3 p = normalizeSafe(bladeRadial[b]) * (span * static_cast<float>(k) / 10.0f);
            const d3dx::Vector3 v = carrierAir + d3dx::vec3Cross(localAngularVelocity, p + modelPosition) +
                                    d3dx::vec3Cross(spin, p);
            const auto speed = static_cast<float>(vectorLength(v));
            const d3dx::Vector3 w = normalizeSafe(-v);
            computeAngleOfAttack(w, bladeUp[b], bladeForward[b]);
            angleOfAttack += stationTwist[station];
            const d3dx::Vector3 wash{0.0f, washTangent * speed * kWashFactor * windAdj * propDiameter, 0.0f};
            const d3dx::Vector3 washWorld = toWorld(body, wash);
            if (isFinite(washWorld)) engine.reaction -= washWorld;
            float lift = 0.0f;
            float drag = 0.0f;
            float extra = 0.0f;
            // The wing's coefficients, with its flap increments: a propeller's blade lift
            // and drag both come from the blade curves.
            AirfoilPart::aeroCoefficient(lift, drag, extra);
            const float q = kStationShare * aeroForce(airDensity, speed) * duct;
            const d3dx::Vector3 f = (liftDirection(w, bladeUp[b]) * lift + w * drag) * q;
            engine.addEngineLoad(d3dx::vec3Cross(f, bladeRadial[b]).y, loadInertia);
            addForceAtRelPoint({kPropellerInPlaneShare * f.x, f.y, kPropellerInPlaneShare * f.z}, p);
        }
    }
    const d3dx::Vector3 inPlane{carrierAir.x, 0.0f, carrierAir.z};
    const float sideSpeed = std::min(static_cast<float>(vectorLength(inPlane)), kSideDragSpeedCap);
    const float sideDrag = aeroForce(airDensity, sideSpeed) * sideDragEffect * rotorSpeed;
    addForceAtRelPoint(-normalizeSafe(inPlane) * (sideDrag * kSideDragFactor), {});
}

void RotorPart::rotorDiscForces(EnginePart& engine, float dtSeconds) {
    const d3dx::Vector3 spin{0.0f, spinDirection * rotorSpeed, 0.0f};
    const d3dx::Vector3 bladeVelocity = d3dx::vec3Cross(spin, bladeRadial[0]);
    const d3dx::Vector3 carrierAir = airVelocity - spinVelocity;

    // The disc's drag, at the carrier's centre of mass and outside the part's force total.
    const d3dx::Vector3 a = airVelocity;
    const d3dx::Vector3 travel = normalizeSafe({a.x, 0.0f, a.z});
    const float q = aeroForce(airDensity, std::hypot(a.x, a.z));
    const d3dx::Vector3 drag = toWorld(body, -travel * (q * kDiscDragShare));
    if (isFinite(drag)) dBodyAddForce(assemblyBody(), drag.x, drag.y, drag.z);

    // The disc tilts about the axis across its travel: a couple at its two edges.
    computeAngleOfAttack(-a, bladeUp[0], travel);
    const float tilt = std::min(angleOfAttack, kDiscTiltAngleCap) * q * rotorSpeed * kDiscTiltFactor;
    addForceAtRelPoint(bladeUp[0] * tilt, travel * -span);
    addForceAtRelPoint(bladeUp[0] * -tilt, travel * span);

    tailRotorTrim(engine, carrierAir, bladeVelocity);

    const d3dx::Vector3 twiceTurn = localAngularVelocity * 2.0f;
    for (int k = 1; k <= kBladeStations; ++k) {
        for (std::size_t b = 0; b < kRotorBlades; ++b) {
            const d3dx::Vector3 p = bladeRadial[b] * (0.2f * static_cast<float>(k));
            const d3dx::Vector3 s = d3dx::vec3Cross(spin, p);
            const d3dx::Vector3 r = d3dx::vec3Cross(twiceTurn, p + modelPosition);
            // The blade's own speed and only the axial part of the airframe's motion.
            const d3dx::Vector3 v{s.x, carrierAir.y + s.y + r.y, s.z};
            const float qs = kStationShare * aeroForce(airDensity, static_cast<float>(vectorLength(v)));
            const d3dx::Vector3 w = normalizeSafe(-v);
            computeAngleOfAttack(w, bladeUp[b], bladeForward[b]);
            applyBladePitch(static_cast<int>(b));
            float lift = 0.0f;
            float bladeDrag = 0.0f;
            float extra = 0.0f;
            aeroCoefficient(lift, bladeDrag, extra);
            const d3dx::Vector3 f = (liftDirection(w, bladeUp[b]) * lift + w * bladeDrag) * qs;
            addBladeLoad(f, dtSeconds, static_cast<int>(b), engine);
            addForceAtRelPoint({kDiscInPlaneShare * f.x, f.y, kDiscInPlaneShare * f.z}, p);
        }
    }
}

void RotorPart::addBladeLoad(d3dx::Vector3 forceN, float /*dtSeconds*/, int blade, EnginePart& engine) {
    const float gear = effectiveGearRatio();
    const d3dx::Vector3 arm = bladeRadial[static_cast<std::size_t>(blade)];
    engine.addEngineLoad(-d3dx::vec3Cross(forceN, arm).y * spinDirection / gear, kDiscLoadInertia * area * area / gear);
}

void RotorPart::applyBladePitch(int blade) {
    const float in0 = inputValue(0);
    float pitch = 0.0f;
    switch (pitchMode) {
        case kPitchFixed:
            pitch = pitchMax;
            break;
        case kPitchInputScaled:
            pitch = in0 * pitchMax;
            break;
        case kPitchCollectiveCyclic: {
            const float collective = (in0 + 1.0f) * 0.5f * (pitchMax - pitchMin) + pitchMin;
            // The blades stand at fixed sides of the disc: 0 and 2 take input 1, 1 and 3
            // input 2, opposite blades the opposite way.
            float cyclic = 0.0f;
            switch (blade) {
                case 0: cyclic = cyclicCurve(inputValue(1)) * cyclicGain[0]; break;
                case 1: cyclic = cyclicCurve(inputValue(2)) * cyclicGain[1]; break;
                case 2: cyclic = -cyclicCurve(inputValue(1)) * cyclicGain[0]; break;
                default: cyclic = -cyclicCurve(inputValue(2)) * cyclicGain[1]; break;
            }
            pitch = collective + cyclic;
            break;
        }
        default:
            break;
    }
    lastBladePitch = pitch + pitchOffset;
    angleOfAttack += lastBladePitch;
}

void RotorPart::tailRotorTrim(EnginePart& engine, d3dx::Vector3 carrierAir, d3dx::Vector3 bladeVelocity) {
    if (subCode != kTailRotorSubKind) {
        return;
    }
    pitchOffset = 0.0f;
    const float in0 = inputValue(0);
    // The rudder weakens the gyro as it moves from centre.
    const float centred = 1.0f - std::fabs(in0);
    const float g = centred * centred * centred;
    float e = engine.drivenPercent() * 0.01f;
    if (e > kTailFullSpeedShare) e = 1.0f;
    const float e2 = e * e;

    // Inflow compensation and yaw-rate damping.
    const d3dx::Vector3 inflow =
        normalizeSafe({-bladeVelocity.x, -(bladeVelocity.y + carrierAir.y), -bladeVelocity.z});
    computeAngleOfAttack(inflow, bladeUp[0], bladeForward[0]);
    const float inflowAngle = angleOfAttack;
    pitchOffset = -e2 * inflowAngle * 0.5f - spinVelocity.y * gyroGain * e2 * g * gyroSensitivity;

    PhysicsBody& carrier = *assemblyPart();
    if (!gyroOff) {
        const float limit = g * gyroGain * kHeadingLimitFactor;
        d3dx::Vector3 h = fromWorld(carrier.body, headingRef);
        h.y = 0.0f;
        h = normalizeSafe(h);
        carrier.computeAngleOfAttack(-h, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        float err = carrier.angleOfAttack;
        // Past the limit the nose takes the place of the reference's projection, so the
        // reference moves halfway to the nose and a large turn is not undone.
        if (err > limit) {
            h = {0.0f, 0.0f, 1.0f};
            err = limit;
            carrier.angleOfAttack = err;
        } else if (err < -limit) {
            h = {0.0f, 0.0f, 1.0f};
            err = -limit;
            carrier.angleOfAttack = err;
        }
        headingRef = normalizeSafe(toWorld(carrier.body, h) + headingRef);
        if (headingRef == d3dx::Vector3{}) {
            headingRef = normalizeSafe(toWorld(carrier.body, {0.0f, 0.0f, 1.0f}));
        }
        pitchOffset += static_cast<float>(inputWeight[0]) * gyroGain * e2 * g * gyroSensitivity * err;
    }
    const float bound = std::fabs(pitchMax * gyroGain * e2);
    pitchOffset = std::clamp(pitchOffset, -bound, bound);
    // The torque feedback acts after the bound.
    const d3dx::Vector3 torque = fromWorld(carrier.body, fromOde(dBodyGetTorque(carrier.body)));
    pitchOffset -= torque.y * torqueFeedback * e2;
    if (!std::isfinite(pitchOffset)) pitchOffset = 0.0f;
}

}  // namespace flight
