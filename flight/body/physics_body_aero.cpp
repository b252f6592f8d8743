// Forces on a physics body: applying a part-frame force to its assembly, the angle of
// attack, and the aerodynamics of a plain body.

#include <algorithm>
#include <cmath>

#include "flight/body/physics_body.h"

namespace flight {
namespace {

// pi and 1/90 as float constants: angles and coefficients are computed in floats.
constexpr float kPi = 3.1415927f;
constexpr float kDegreesPerRadian = 180.0f / kPi;
constexpr float kOneNinetieth = 0.011111111f;
constexpr float kRightAngleDeg = 90.0f;

}  // namespace

void PhysicsBody::addForceAtRelPoint(d3dx::Vector3 forceN, d3dx::Vector3 pointM) {
    if (!isFinite(forceN) || !isFinite(pointM)) {
        return;
    }
    dVector3 at;
    dBodyGetRelPointPos(body, pointM.x, pointM.y, pointM.z, at);
    dVector3 force;
    dBodyVectorToWorld(body, forceN.x, forceN.y, forceN.z, force);
    dBodyAddForceAtPos(assemblyBody(), force[0], force[1], force[2], at[0], at[1], at[2]);
    forceSum += forceN;
}

float PhysicsBody::aeroForce(float densityKgPerM3, float speedMps) const {
    return 0.5f * densityKgPerM3 * area * speedMps * speedMps;
}

void PhysicsBody::computeAngleOfAttack(d3dx::Vector3 direction, d3dx::Vector3 axisA, d3dx::Vector3 axisB) {
    const d3dx::Vector3 n = normalizeSafe(direction);
    const float a = std::clamp(d3dx::vec3Dot(n, axisA), -1.0f, 1.0f);
    const float b = std::clamp(d3dx::vec3Dot(n, axisB), -1.0f, 1.0f);
    float alpha = std::asin(a) * kDegreesPerRadian;
    if (std::acos(b) * kDegreesPerRadian < kRightAngleDeg) {
        alpha = alpha >= 0.0f ? 180.0f - alpha : -180.0f - alpha;
    }
    angleOfAttack = alpha;
}

void PhysicsBody::aeroCoefficient(float& lift, float& drag, float& extra) {
    const float alpha = angleOfAttack;
    const float across = (std::sin((alpha - 45.0f) * kPi * kOneNinetieth) + 1.0f) * 0.5f;
    drag = dragCo + across * (maxDragCo - dragCo);
    const float twice = std::sin(alpha * kPi * kOneNinetieth);
    lift = (alpha >= -kRightAngleDeg && alpha <= kRightAngleDeg ? twice : -twice) * liftCo;
    extra = 0.0f;
    adjustCoefficients(lift, drag, extra);
}

void PhysicsBody::adjustCoefficients(float& /*lift*/, float& /*drag*/, float& /*extra*/) const {}

void PhysicsBody::plainBodyAero() {
    const auto speed = static_cast<float>(vectorLength(airVelocity));
    const float q = aeroForce(airDensity, speed);
    const d3dx::Vector3 n = normalizeSafe(-airVelocity);
    // The part's x axis less its share along the flow: (n x X) x n, not normalised.
    const d3dx::Vector3 across{n.y * n.y + n.z * n.z, -n.x * n.y, -n.x * n.z};
    computeAngleOfAttack(n, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    float lift = 0.0f;
    float drag = 0.0f;
    float extra = 0.0f;
    aeroCoefficient(lift, drag, extra);
    addForceAtRelPoint((n * drag + across * lift) * q, {0.0f, 0.0f, 0.0f});
}

}  // namespace flight
