// The computer pilot's tick: sensing, the mode choice, the mode's behaviours, the
// shaping of the demands and the channels they are written to.

#include "flight/pilot/computer_pilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/sys/rand15.h"
#include "flight/aircraft/aircraft.h"
#include "flight/body/body_vector.h"
#include "flight/scene/physics_scene.h"

namespace flight {
namespace {

constexpr float kDegreesPerRadian = 57.29577951308232f;
// The four corners around the aircraft whose highest surface counts as the ground below.
constexpr float kSurfaceSampleM = 5.0f;
constexpr std::array<float, 4> kLookAheadShares{0.5f, 1.0f, 2.0f, 4.0f};
// On a far leg of a pickup run small elevator demands are softened.
constexpr float kSoftElevatorBeyondM = 100.0f;

d3dx::Vector3 row(const d3dx::Matrix& m, int r) {
    const auto i = static_cast<std::size_t>(r);
    return {m.m[i][0], m.m[i][1], m.m[i][2]};
}

}  // namespace

// The plain arcsine covers only -90 to 90; a direction with a positive part along axisB is folded
// over to the far side. With y as axisA and z as axisB, (0, 0.5, -0.87) gives about 30 degrees,
// (0, 0.5, 0.87) about 150 and (0, -0.5, 0.87) about -150.
float signedAxisAngle(d3dx::Vector3 v, d3dx::Vector3 axisA, d3dx::Vector3 axisB) {
    const d3dx::Vector3 n = normalizeSafe(v);
    // Rounding can leave a dot product of unit vectors just above 1, for which asin would return
    // NaN.
    const float a = std::clamp(d3dx::vec3Dot(n, axisA), -1.0f, 1.0f);
    const float b = std::clamp(d3dx::vec3Dot(n, axisB), -1.0f, 1.0f);
    float angle = std::asin(a) * kDegreesPerRadian;
    if (b > 0.0f) angle = angle >= 0.0f ? 180.0f - angle : -180.0f - angle;
    return angle;
}

bool channelCommand(float value, std::int32_t& out) {
    // NaN would pass both range comparisons below, since each is false for it, and reach the
    // integer cast. On any refusal `out` keeps the caller's value.
    if (!std::isfinite(value)) return false;
    // Both 32-bit limits are exact in double but the upper one is not in float, so the comparison
    // is made in double.
    const double truncated = std::trunc(static_cast<double>(value));
    if (truncated < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        truncated > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    out = static_cast<std::int32_t>(truncated);
    return true;
}

AiPilot::AiPilot(PhysicsScene* scene, Aircraft* aircraft) : scene(scene), aircraft(aircraft) {}

// ---- profile ----

void AiPilot::loadAiProfile(const sys::ContentFolder& aircraftFolder, std::string_view name) {
    (void)loadAiProfileFile(aircraftFolder, name, profile);
    aiReset();
    missilePickupWeight = static_cast<float>(sys::rand15() % 200) * 0.005f;
    // Always below 1, so pickTarget sees a crowned aircraft as nearer than it is.
    leaderWeight = static_cast<float>(sys::rand15() % 300) / 300.0f;
    // Must follow the load, which would otherwise overwrite the draw; the result is 0 to 9.9.
    profile.timeInAttackModeMax = static_cast<float>(sys::rand15() % 100) * 0.1f;
    aimJitterSpread = sys::rand15() % 50;
    // Integer division: spreads of 0 to 19 give 0, 20 to 39 give 1 and 40 to 49 give 2.
    aimJitterOffset = aimJitterSpread / 20;
}

bool AiPilot::saveAiProfile(const sys::ContentFolder& aircraftFolder, std::string_view name) const {
    return saveAiProfileFile(aircraftFolder, name, profile);
}

void AiPilot::aiReset() {
    mode = AiMode::TakeOff;
    targetPickup = -1;
    stoppedTime = 0.0f;
    restartRequest = false;
    waypointIndex = 0;
    takeOffHeadingSet = false;
}

bool AiPilot::takeRestartRequest() {
    if (!restartRequest) return false;
    aiReset();
    return true;
}

// ---- the tick ----

void AiPilot::aiTick(std::span<PhysicsBody* const> handed, float dtSeconds) {
    if (!aircraft) return;
    if (expoOffPending) {
        expoOffPending = false;
        // The demands are shaped here; the channels pass them on linearly.
        aircraft->controlBlock.setExpoAll(false);
    }
    pickups = handed;
    dt = dtSeconds;
    // Demands and weapon flags start from zero each tick, so whatever no behaviour sets stays
    // neutral and a shot is never carried over.
    demand = {};
    fireGuns = false;
    releaseMissile = false;
    // Done before any behaviour dereferences the target.
    if (!targetInScene()) target = nullptr;
    sense();
    aiChooseMode();
    act();
    writeChannels();
}

void AiPilot::sense() {
    PhysicsBody* root = aircraft ? aircraft->rootBody() : nullptr;
    if (!root) return;
    velocity = aircraft->craftLinearVelocity();
    speed = static_cast<float>(vectorLength(velocity));
    if (aircraft->stopped) {
        stoppedTime += dt;
        if (stoppedTime > kRestartAfterStoppedS) restartRequest = true;
    } else {
        // Moving again withdraws the request but keeps the summed time, so once the limit has been
        // passed the next stopped tick asks again at once.
        restartRequest = false;
    }
    position = aircraft->craftPosition();
    bodyRotation = root->bodyRotationMatrix();
    forward = row(bodyRotation, 2);
    // The mode is still the last tick's here, because aiChooseMode runs after sensing.
    if (mode == AiMode::TakeOff) waypoints[0] = position + forward * kTakeOffPointAheadM;

    const auto surface = [this](float x, float z) { return scene ? scene->surfaceHeightAt(x, z) : 0.0f; };
    const float s = kSurfaceSampleM;
    surfaceHeight = std::max({surface(position.x + s, position.z + s), surface(position.x - s, position.z - s),
                              surface(position.x + s, position.z - s), surface(position.x - s, position.z + s)});
    heightAboveGround = position.y - surfaceHeight;
    for (std::size_t i = 0; i < lookAhead.size(); ++i) {
        // At 10 m/s with a lookAheadTime of 2 s the points lie 10, 20, 40 and 80 m ahead; index 1,
        // used below, is the one at the full time.
        lookAhead[i] = position + velocity * (profile.lookAheadTime * kLookAheadShares[i]);
    }
    lookAheadSurfaceHeight = surface(lookAhead[1].x, lookAhead[1].z);
    lookAheadHeight = lookAhead[1].y - lookAheadSurfaceHeight;

    // Motion along body z turns into a flow along -z, which keeps signedAxisAngle in its unfolded
    // range: an airVelocity of (0, -1, 10) gives an angle of attack of about 5.7 degrees.
    const d3dx::Vector3 flow = -root->airVelocity;
    angleOfAttack = signedAxisAngle(flow, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    sideslip = signedAxisAngle(flow, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    pitchAttitude = aircraft->craftPitchAngle();
    rollAttitude = aircraft->craftRollAngle();
    uprightSign = rollAttitude > 90.0f || rollAttitude < -90.0f ? -1 : 1;
    // An aircraft without an engine has no fuel to run short of: it never goes for fuel.
    fuelPercent = aircraft->engineCount() > 0 ? aircraft->averageTankFill() : 100.0f;
}

// The order of the tests is their priority: an unfinished climb comes first, then a standstill, an
// unfinished pickup run, low fuel and missing weapons. Attack is what remains.
void AiPilot::aiChooseMode() {
    if (mode == AiMode::TakeOff && heightAboveGround < profile.takeoffHeight) return;
    // Tested before the pickup-run hold, so an aircraft that comes to rest in mid-run still
    // changes to take-off.
    if (speed < kLandedSpeedMps) {
        mode = AiMode::TakeOff;
        return;
    }
    if (mode == AiMode::PickupRun && !routeDone) return;
    if (fuelPercent < kLowFuelPercent) {
        mode = AiMode::PickupRun;
        wantedPickupType = kAiWantsFuel;
        return;
    }
    if (!armed()) {
        // A run already under way keeps its target pickup; only a newly started one clears it.
        if (mode == AiMode::PickupRun) return;
        mode = AiMode::PickupRun;
        wantedPickupType = kAiWantsAmmunition;
        targetPickup = -1;
        return;
    }
    mode = AiMode::Attack;
    targetPickup = -1;
    lastPickup = -1;
}

void AiPilot::act() {
    // The next take-off holds the heading it begins on.
    if (mode != AiMode::TakeOff) takeOffHeadingSet = false;
    switch (mode) {
        case AiMode::TakeOff:
            takeOff();
            break;
        case AiMode::Attack:
            aiAttack();
            // Has to follow aiAttack, which assigns aileron and elevator outright and would wipe
            // out the break turn.
            evadeMissile();
            stabilise(profile.waypointStability);
            terrainLookAhead();
            groundAvoid(profile.attackGroundAvoidance);
            break;
        case AiMode::PickupRun:
            actPickupRun();
            break;
    }
    limitDemandGrowth();
    // Stored after limiting, so the next tick's growth is measured from the demand really flown.
    previousDemand = demand;
}

void AiPilot::actPickupRun() {
    // Forgetting the enemy makes the next attack choose afresh.
    target = nullptr;
    pickRoute();
    if (targetPickup < 0) holdLevelFlight();
    evadeMissile();
    avoidAircraft();
    stabilise(profile.waypointStability);
    if (waypointIndex == 0) {
        terrainLookAhead();
        // The margin shrinks near the waypoint so that the aircraft can come down to a
        // pickup; with no pickup to fly to there is nothing to come down to, and the full
        // margin keeps a pilot that only waits for one out of the ground.
        const float approach = targetPickup >= 0 ? std::min(1.0f, distance * 0.1f) : 1.0f;
        // At 4 m from the waypoint the margin is 0.4 of the profile's value; from 10 m outwards it
        // is the full one.
        groundAvoid(approach * profile.waypointGroundAvoidance);
    } else {
        groundAvoid(profile.waypointGroundAvoidance * 0.01f);
    }
    if (waypointIndex == 0 && distance > kSoftElevatorBeyondM) {
        const float e = demand.elevator;
        // The sign and full travel are kept while small values shrink: 0.5 becomes 0.375 and 0.1
        // becomes 0.055, but 1 stays 1.
        demand.elevator = (e + e * std::fabs(e)) * 0.5f;
    }
}

void AiPilot::holdLevelFlight() {
    const auto u = static_cast<float>(uprightSign);
    // Proportional correction: upright with the nose 10 degrees up and a sensitivity of 20, the
    // demand is 0.5, which lowers the nose. Inverted, the sign flips because the elevator then
    // acts the other way relative to the horizon.
    demand.elevator = std::clamp(u * pitchAttitude / profile.pitchSensitivity, -1.0f, 1.0f);
    demand.throttle = speed < profile.stallSpeed ? 1.0f : profile.criuseThrottle;
}

// Only growth away from zero beyond the gap is slowed; easing off toward zero passes at once. With
// a gap of 0.3 and a rate of 0.1, a jump from 0.4 to 1 gives 0.5. The rate applies per tick and is
// not scaled by dt.
void AiPilot::limitDemandGrowth() {
    const float gap = profile.responseGap;
    const float rate = profile.responseRate;
    const auto limit = [gap, rate](float& d, float previous) {
        if (d > gap && d > previous) d = std::min(d, previous + rate);
        if (d < -gap && d < previous) d = std::max(d, previous - rate);
    };
    limit(demand.aileron, previousDemand.aileron);
    limit(demand.elevator, previousDemand.elevator);
}

void AiPilot::writeChannels() {
    ControlBlock& controls = aircraft->controlBlock;
    const auto write = [&controls](int channel, float value) {
        std::int32_t command = 0;
        // A refused value is not written, rather than being sent as the zero that `command` starts
        // with.
        if (channelCommand(value, command)) controls.setControlChannel(channel, command);
    };
    // Aileron and rudder channels run opposite to the demands' sign. Throttle has a fixed scale,
    // so 0.5 becomes 500, while the other three take their strength from the profile.
    write(kAileronChannel, -(profile.ailStrength * demand.aileron));
    write(kThrottleChannel, demand.throttle * 1000.0f);
    write(kElevatorChannel, profile.elevStrength * demand.elevator);
    write(kRudderChannel, -(profile.ruddStrength * demand.rudder));
}

// ---- geometry ----

d3dx::Vector3 AiPilot::toBody(d3dx::Vector3 world) const {
    // The rows are the body axes in world coordinates, so three dot products undo the rotation
    // without inverting the matrix.
    return {d3dx::vec3Dot(world, row(bodyRotation, 0)), d3dx::vec3Dot(world, row(bodyRotation, 1)),
            d3dx::vec3Dot(world, row(bodyRotation, 2))};
}

void AiPilot::directionErrors(d3dx::Vector3 point, float& pitch, float& roll) const {
    // Negated so that a point dead ahead gives 0 for both errors. One 45 degrees above the nose
    // gives a pitch of -45, matching the negative elevator that pulls up; one directly behind
    // gives 180.
    const d3dx::Vector3 away = -toBody(point - position);
    pitch = signedAxisAngle(away, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    roll = signedAxisAngle(away, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
}

bool AiPilot::targetInScene() const {
    if (!target || !scene) return false;
    for (int i = 0; i < scene->aircraftCount(); ++i) {
        // Compares addresses only, so a target that has left the scene is not dereferenced.
        if (scene->aircraft(i) == target) return true;
    }
    return false;
}

bool AiPilot::armed() const { return aircraft && (aircraft->ammo > 0 || aircraft->mountedCount > 0); }

}  // namespace flight
