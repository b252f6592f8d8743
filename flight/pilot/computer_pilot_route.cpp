// The computer pilot's flying without an enemy: the take-off, wing levelling, the pickup
// run along a pickup's route, ground and obstacle avoidance, and shaking off a pursuer.

#include <algorithm>
#include <cmath>

#include "engine/sys/rand15.h"
#include "flight/aircraft/aircraft.h"
#include "flight/body/body_vector.h"
#include "flight/pilot/computer_pilot.h"
#include "flight/scene/physics_scene.h"

namespace flight {
namespace {

constexpr float kDegreesPerRadian = 57.29577951308232f;
// A pickup farther than this (m) is never chosen.
constexpr float kNoPickupDistanceM = 99999.0f;
// The radius (m) of the one waypoint of a pickup without a route.
constexpr float kDirectPickupRadiusM = 1.0f;
// Distances (m) beyond which a waypoint is far enough for its errors to be raised, up to
// the cap, at this gain per metre.
constexpr float kWaypointGainCapM = 100.0f;
constexpr float kWaypointErrorGainPerM = 0.012f;
// Largest pitch error steered for; beyond it (a waypoint behind) the error turns over.
constexpr float kPitchErrorLimit = 90.0f;
constexpr float kTurnedOverPitchError = -150.0f;
// An overshot waypoint nearer than this counts as reached.
constexpr float kOvershootReachM = 30.0f;
// Farther than this from the waypoint the throttle stays open.
constexpr float kFullThrottleBeyondM = 300.0f;
// A pursuer within this squared distance (m^2) whose direction lies this far off the nose.
constexpr float kPursuerRangeSq = 10000.0f;
constexpr float kPursuerTailAngleDeg = 140.0f;

// Seconds of the nose's swing rate added to the heading error the rudder works on.
constexpr float kTakeOffYawDampingS = 0.6f;
// Squared length of the level part of the nose direction below which it has no heading.
constexpr float kLevelHeadingMinSq = 1e-4f;

void clampUnit(float& v) { v = std::clamp(v, -1.0f, 1.0f); }

}  // namespace

void AiPilot::takeOff() {
    demand.throttle = 1.0f;
    waypointIndex = 0;
    const auto u = static_cast<float>(uprightSign);
    demand.elevator = u * (pitchAttitude - profile.takeOffAngle) / profile.pitchSensitivity;
    demand.aileron = rollAttitude / profile.rollSensitivity;
    holdTakeOffHeading();
}

void AiPilot::holdTakeOffHeading() {
    const d3dx::Vector3 level{forward.x, 0.0f, forward.z};
    // Nose straight up or down: no heading to hold this tick.
    if (d3dx::vec3LengthSq(level) < kLevelHeadingMinSq) return;
    const d3dx::Vector3 now = normalizeSafe(level);
    if (!takeOffHeadingSet) {
        takeOffHeading = now;
        takeOffHeadingSet = true;
        takeOffHeadingHeld = false;
    }
    // Positive when the held heading lies to the right of the nose (x right of z).
    const float offDeg = std::atan2(now.z * takeOffHeading.x - now.x * takeOffHeading.z,
                                    d3dx::vec3Dot(now, takeOffHeading)) *
                         kDegreesPerRadian;
    const float offRateDegPerS = takeOffHeadingHeld && dt > 0.0f ? (offDeg - takeOffHeadingOffDeg) / dt : 0.0f;
    takeOffHeadingOffDeg = offDeg;
    takeOffHeadingHeld = true;
    // Damped by how fast the nose swings, so that a swing is caught before it grows.
    const float rudder = -(offDeg + kTakeOffYawDampingS * offRateDegPerS) / profile.rollSensitivity;
    demand.rudder = std::clamp(rudder, -1.0f, 1.0f);
}

void AiPilot::stabilise(float share) {
    demand.aileron += share * rollAttitude / profile.rollSensitivity;
    clampUnit(demand.aileron);
}

void AiPilot::steerToWaypoint() {
    const auto i = static_cast<std::size_t>(std::clamp(waypointIndex, 0, kMaxAiWaypoints - 1));
    const d3dx::Vector3 w = waypoints[i];
    const float radius = waypointRadii[i];
    distance = static_cast<float>(vectorLength(w - position));
    directionErrors(w, pitchError, rollError);
    if (pitchError > kPitchErrorLimit) pitchError = kTurnedOverPitchError;
    if (std::fabs(pitchError) > profile.rollIgnorePitch && std::fabs(rollError) < profile.rollIgnoreRoll) {
        rollError = 0.0f;
    }
    if (std::fabs(angleOfAttack) < profile.stallAOA) pitchError -= profile.pitchGain * angleOfAttack;
    if (std::fabs(sideslip) < profile.stallAOA) rollError -= profile.rollGain * sideslip;
    waypointOvershoot = false;
    if (distance > radius + 3.0f && std::fabs(pitchError) > profile.turnDistance * distance) {
        pitchError = 0.0f;
        rollError = 0.0f;
        waypointOvershoot = true;
    }
    const float k = std::min(distance, kWaypointGainCapM) * kWaypointErrorGainPerM;
    if (k > 1.0f) {
        pitchError *= k;
        rollError *= k;
    }
}

void AiPilot::pickRoute() {
    if (targetPickup >= static_cast<std::int32_t>(pickups.size())) targetPickup = -1;
    if (targetPickup < 0) {
        float best = kNoPickupDistanceM;
        std::int32_t chosen = -1;
        PickupFacts chosenFacts;
        for (std::size_t i = 0; i < pickups.size() && pickupSource; ++i) {
            PhysicsBody* object = pickups[i];
            if (!object || static_cast<std::int32_t>(i) == lastPickup || object->hide) continue;
            const std::optional<PickupFacts> facts = pickupSource->pickupFacts(*object);
            if (!facts || facts->type != wantedPickupType || facts->claimed ||
                facts->difficulty >= profile.skillLevel) {
                continue;
            }
            const d3dx::Vector3 aim = facts->routeCount > 0 ? facts->route[0] : object->bodyPosition();
            float d = static_cast<float>(vectorLength(aim - position));
            if (object->kind == kKindMissile) {
                if (!aircraft || aircraft->mountCount <= 0) continue;
                d *= missilePickupWeight;
            }
            if (d < best) {
                best = d;
                chosen = static_cast<std::int32_t>(i);
                chosenFacts = *facts;
            }
        }
        targetPickup = chosen;
        lastPickup = chosen;
        if (chosen < 0) return;
        PhysicsBody& object = *pickups[static_cast<std::size_t>(chosen)];
        pickupSource->claimPickup(object);
        const std::int32_t count = std::clamp(chosenFacts.routeCount, 0, kMaxPickupRoutePoints);
        if (count > 0) {
            for (std::int32_t p = 0; p < count; ++p) {
                const auto k = static_cast<std::size_t>(p);
                waypoints[k] = chosenFacts.route[k];
                waypointRadii[k] = chosenFacts.routeRadii[k];
            }
            waypointCount = count;
        } else {
            waypoints[0] = object.bodyPosition();
            waypointRadii[0] = kDirectPickupRadiusM;
            waypointCount = 1;
        }
        waypointIndex = 0;
        routeDone = false;
    }
    followRoute();
}

void AiPilot::followRoute() {
    steerToWaypoint();
    demand.elevator = pitchError / profile.pitchSensitivity;
    demand.aileron = rollError / profile.rollSensitivity;
    demand.rudder = -(rollError / profile.rollSensitivity);
    if (speed < profile.stallSpeed || distance > kFullThrottleBeyondM || pitchAttitude > profile.throUpAngle) {
        demand.throttle = 1.0f;
    } else if (pitchAttitude >= -profile.throUpAngle) {
        demand.throttle = profile.criuseThrottle;
    } else {
        demand.throttle = -1.0f;
    }
    clampUnit(demand.aileron);
    clampUnit(demand.elevator);
    clampUnit(demand.rudder);

    const float radius = waypointRadii[static_cast<std::size_t>(std::clamp(waypointIndex, 0, kMaxAiWaypoints - 1))];
    if (distance < radius || (waypointOvershoot && distance < kOvershootReachM)) {
        ++waypointIndex;
        if (waypointIndex >= waypointCount) {
            routeDone = true;
            waypointIndex = 0;
            waypointCount = 0;
            targetPickup = -1;
            mode = AiMode::TakeOff;
        }
    }
    if (waypointIndex == 0 && armed() && wantedPickupType != kAiWantsFuel) {
        mode = AiMode::TakeOff;
        return;
    }
    // Holds back the first missile after a pickup run.
    missileTimer = dt;
}

void AiPilot::groundAvoid(float marginM) {
    const auto u = static_cast<float>(uprightSign);
    const float ps = profile.pitchSensitivity;
    const float rs = profile.rollSensitivity;
    const float ahead = marginM - lookAheadHeight;
    if (ahead >= 0.0f) {
        demand.throttle = 1.0f;
        demand.elevator -= 2.0f * ahead * u / ps;
        demand.aileron += ahead * rollAttitude / rs;
    }
    if (heightAboveGround < marginM) {
        demand.throttle = 1.0f;
        demand.elevator -= 10.0f * (marginM - heightAboveGround) * u / ps;
        demand.aileron += rollAttitude / rs;
    } else if (heightAboveGround >= 5.0f * marginM) {
        return;
    } else if (std::fabs(rollAttitude) > 35.0f) {
        demand.aileron += 0.3f * rollAttitude / rs;
    }
    clampUnit(demand.aileron);
    clampUnit(demand.elevator);
    clampUnit(demand.throttle);
}

void AiPilot::terrainLookAhead() {
    const world::BroadphaseGrid* grid = scene ? scene->staticGrid.get() : nullptr;
    if (!grid) return;
    const auto u = static_cast<float>(uprightSign);
    const auto bankTo = [this](float bankDeg) {
        const float roll = rollAttitude;
        demand.aileron = (roll >= 0.0f ? roll - bankDeg : roll + bankDeg) / profile.rollSensitivity;
    };
    // Farthest first: a nearer obstacle overrides what a farther one asked.
    if (grid->pointInsideObject(lookAhead[3], 40.0f)) {
        demand.elevator -= 0.3f * u;
        bankTo(30.0f);
    }
    if (grid->pointInsideObject(lookAhead[2], 20.0f)) {
        demand.elevator -= 0.5f * u;
        bankTo(50.0f);
    }
    if (grid->pointInsideObject(lookAhead[1], 10.0f)) {
        demand.elevator = -0.7f * u;
        bankTo(60.0f);
    }
    if (grid->pointInsideObject(lookAhead[0], 5.0f)) {
        demand.elevator = -1.0f * u;
        bankTo(70.0f);
    }
}

void AiPilot::avoidAircraft() {
    ++evasionCounter;
    if (evasionCounter > 100) {
        const int r1 = sys::rand15();
        const int r2 = sys::rand15();
        evasionCounter = -(r1 % 300);
        evasiveRollBias = static_cast<float>(r2 % 10) * 0.2f - 1.0f;
        evasivePull = static_cast<float>(r1 % 5) * 0.2f;
    }
    if (!scene || !aircraft) return;
    const Aircraft* pursuer = nullptr;
    float nearest = kPursuerRangeSq;
    for (int i = 0; i < scene->aircraftCount(); ++i) {
        const Aircraft* other = scene->aircraft(i);
        if (other == aircraft || other == target || other->ammoPercent() <= 0 || other->computerPiloted) continue;
        const float d = d3dx::vec3LengthSq(other->craftPosition() - position);
        if (d < nearest) {
            nearest = d;
            pursuer = other;
        }
    }
    if (!pursuer) return;
    const d3dx::Vector3 toPursuer = normalizeSafe(pursuer->craftPosition() - position);
    const float off =
        std::acos(std::clamp(d3dx::vec3Dot(toPursuer, normalizeSafe(forward)), -1.0f, 1.0f)) * kDegreesPerRadian;
    if (off < kPursuerTailAngleDeg) return;
    demand.throttle += 0.2f;
    if (waypointIndex <= 0) {
        demand.aileron += (evasiveRollBias * 60.0f + rollAttitude) / profile.rollSensitivity;
        demand.elevator -= evasivePull;
        demand.throttle += 0.2f;
        clampUnit(demand.aileron);
        clampUnit(demand.elevator);
        clampUnit(demand.throttle);
    }
}

}  // namespace flight
