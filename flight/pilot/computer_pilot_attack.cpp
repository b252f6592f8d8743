// The computer pilot's attack on an enemy aircraft with guns and missiles, and its break
// turn away from a homing missile.

#include <algorithm>
#include <cmath>

#include "engine/sys/rand15.h"
#include "flight/aircraft/aircraft.h"
#include "flight/body/body_vector.h"
#include "flight/pilot/computer_pilot.h"
#include "flight/scene/physics_scene.h"
#include "flight/weapons/missile.h"

namespace flight {
namespace {

constexpr float kDegreesPerRadian = 57.29577951308232f;
// A live target is given up with chance 1 in this many per tick.
constexpr int kTargetDropChance = 30;
// Aim-point leads are taken over at most this distance (m).
constexpr float kLeadDistanceCapM = 30.0f;
// Velocities this far apart (degrees) meet head-on.
constexpr float kHeadOnAngleDeg = 120.0f;
// A target this far off the nose (radians) is never fired at.
constexpr float kFireAngleLimitRad = 1.5f;
// The break-off and its cycle: within this distance (m), more than this far off in pitch.
constexpr float kBreakOffRangeM = 200.0f;
constexpr float kBreakOffPitchDeg = 20.0f;
constexpr float kAttackCycleFactor = 10.0f;
// The cone grows inside this distance (m), half a degree per metre.
constexpr float kNearConeM = 20.0f;
// Held after a missile leaves (s), so the next follows missileReleasedTimeMax less this.
constexpr float kMissileHoldS = 2.0f;
// A homing missile nearer than this squared distance (m^2, about 141 m) is broken away
// from during the first second of the threat.
constexpr float kMissileBreakRangeSq = 20000.0f;
constexpr float kMissileBreakS = 1.0f;

void clampUnit(float& v) { v = std::clamp(v, -1.0f, 1.0f); }

float angleBetweenDeg(d3dx::Vector3 a, d3dx::Vector3 b) {
    const float dot = d3dx::vec3Dot(normalizeSafe(a), normalizeSafe(b));
    return std::acos(std::clamp(dot, -1.0f, 1.0f)) * kDegreesPerRadian;
}

// The missile the aircraft would release next, and whether its seeker holds `targetRoot`.
// The release itself goes through the aircraft (fireWeapon with kind 1, by the match).
bool nextMissileHolds(const Aircraft& craft, const PhysicsBody* targetRoot) {
    if (craft.mountedCount <= 0 || craft.mountedCount > kMaxMountPoints || !targetRoot) return false;
    const auto* next = dynamic_cast<const Missile*>(craft.mounted[static_cast<std::size_t>(craft.mountedCount - 1)]);
    return next && next->currentTarget() == targetRoot;
}

}  // namespace

void AiPilot::pickTarget() {
    if (target && (target->dead || sys::rand15() % kTargetDropChance == 0)) target = nullptr;
    if (target || !scene) return;
    float best = 0.0f;
    for (int i = 0; i < scene->aircraftCount(); ++i) {
        Aircraft* other = scene->aircraft(i);
        if (other == aircraft || other->dead || other->spoon) continue;
        float d = d3dx::vec3LengthSq(other->craftPosition() - position);
        if (other->crown) d *= leaderWeight;
        if (!target || d < best) {
            best = d;
            target = other;
        }
    }
}

void AiPilot::aiAttack() {
    pickTarget();
    if (!target) return;
    interceptGeometry();
    throttleAndAim();
    attackManoeuvre();

    float cone = profile.shootAngle;
    if (distance < kNearConeM) cone += (kNearConeM - distance) * 0.5f;
    cone *= 2.0f;
    const bool missileMounted = aircraft->mountedCount > 0;
    if (missileMounted) cone *= 10.0f;

    if (missileTimer > 0.0f) {
        missileTimer += dt;
        if (missileTimer > profile.missileReleasedTimeMax) missileTimer = 0.0f;
    }
    if (gunTimer > 0.0f) {
        gunTimer += dt;
        if (gunTimer > 0.2f * profile.shootTimeMax) gunTimer = 0.0f;
    }

    const d3dx::Vector3 toTarget = target->craftPosition() - position;
    if (angleBetweenDeg(forward, toTarget) / kDegreesPerRadian > kFireAngleLimitRad) noFire = true;
    if (!noFire) {
        if (missileMounted && missileTimer == 0.0f && aircraft->lastMissileTargetAngle() < 5.0f * cone &&
            nextMissileHolds(*aircraft, target->rootBody())) {
            releaseMissile = true;
            missileTimer = kMissileHoldS;
        } else if (gunTimer == 0.0f && std::fabs(pitchError) < cone && std::fabs(rollError) < cone &&
                   distance > profile.gunMinRange && distance < profile.gunMaxRange) {
            fireGuns = true;
            gunTimer = dt;
        }
    }
    if (fireGuns && aimJitterSpread != 0) {
        const auto offset = static_cast<float>(aimJitterOffset);
        pitchError += offset - 0.2f * static_cast<float>(sys::rand15() % aimJitterSpread);
        rollError += offset - 0.2f * static_cast<float>(sys::rand15() % aimJitterSpread);
    }
    demand.elevator = pitchError / profile.pitchSensitivity;
    demand.aileron = rollError / profile.rollSensitivity;
    demand.rudder = -(rollError / profile.rollSensitivity);
    clampUnit(demand.elevator);
    clampUnit(demand.aileron);
    clampUnit(demand.rudder);
}

void AiPilot::interceptGeometry() {
    const d3dx::Vector3 targetPosition = target->craftPosition();
    const d3dx::Vector3 targetVelocity = target->craftLinearVelocity();
    headingDifference = angleBetweenDeg(velocity, targetVelocity);
    distance = static_cast<float>(vectorLength(targetPosition - position));
    const float oneSecondOn =
        static_cast<float>(vectorLength((targetPosition + targetVelocity) - (position + velocity)));
    closingSpeed = distance - oneSecondOn;
    headOn = headingDifference > kHeadOnAngleDeg;
}

void AiPilot::throttleAndAim() {
    waypointIndex = 0;
    const d3dx::Vector3 targetPosition = target->craftPosition();
    const float e = std::min(distance, kLeadDistanceCapM);
    const float heightLead = position.y < targetPosition.y ? e * profile.velocityHeightCo : 0.0f;
    waypoints[0] = targetPosition + d3dx::Vector3{0.0f, heightLead, 0.0f} +
                   target->craftLinearVelocity() * (profile.velocityTargetCo * e);
    const bool closingTooFast = distance < profile.strikeVelocityBubble && closingSpeed > profile.maxStrikeVelocity;
    demand.throttle = distance < profile.attackBubble || closingTooFast ? -1.0f : 1.0f;
    if (speed < profile.stallSpeed) demand.throttle = 1.0f;
    clampUnit(demand.throttle);
}

void AiPilot::attackManoeuvre() {
    noFire = false;
    directionErrors(waypoints[0], pitchError, rollError);
    attackTime += dt;
    if (attackTime > kAttackCycleFactor * profile.timeInAttackModeMax) attackTime = 0.0f;
    if (pitchError > 90.0f) pitchError = -150.0f;
    const auto u = static_cast<float>(uprightSign);
    if (distance < kBreakOffRangeM && std::fabs(pitchError) > kBreakOffPitchDeg &&
        attackTime > profile.timeInAttackModeMax) {
        rollError = 0.0f;
        noFire = true;
        pitchError = u * profile.getOutLift;
    }
    if (headOn && distance < profile.chicken) {
        pitchError = -90.0f * u;
        rollError = 30.0f * u;
    } else if (std::fabs(pitchError) < 90.0f && distance < 0.1f * profile.chicken) {
        pitchError = -90.0f * u;
        rollError = 30.0f * u;
        demand.throttle -= 1.0f;
    }
    if (std::fabs(pitchError) < profile.lowAngleAdjust) pitchError *= profile.lowAngleAdjust;
}

void AiPilot::evadeMissile() {
    const PhysicsBody* root = aircraft ? aircraft->rootBody() : nullptr;
    // The incoming flag: a launched missile homes on this aircraft.
    if (!root || !root->missileWarning) {
        evasionTimer = 0.0f;
        return;
    }
    evasionTimer += dt;
    if (root->missileDistanceSq < kMissileBreakRangeSq && evasionTimer < kMissileBreakS) {
        demand.aileron = 0.2f;
        demand.elevator = -0.8f * static_cast<float>(uprightSign);
        clampUnit(demand.aileron);
        clampUnit(demand.elevator);
    }
}

}  // namespace flight
