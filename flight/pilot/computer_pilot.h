#pragma once
// The computer pilot: flies one aircraft the way a person with a transmitter would. It
// never moves the aircraft; each tick it senses the aircraft and the world, chooses a
// mode (take-off, attack, pickup run), acts in it, shapes its four demands and writes
// them into control channels 0 to 3, and raises the fire-guns and release-missile flags
// that the match turns into weapon calls. Its tuning is the aircraft type's profile, with
// a few values drawn at random so that two pilots of one type differ.
//
// Angles are in degrees, distances in metres, times in seconds; demands are fractions of
// full travel, normally -1..1 (positive aileron rolls right, negative elevator pulls the
// nose up). The behaviours work only on the sensed state held here, so each can be run on
// a state a caller sets. Owned beside its aircraft, which it must not outlive; main
// thread only, once per frame.
//
// Behaviours: computer_pilot_route.cpp (take-off, pickup runs, ground and obstacle
// avoidance, shaking off a pursuer), computer_pilot_attack.cpp (the attack and the missile
// evasion).

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/sys/content_path.h"
#include "flight/pilot/computer_pilot_pickups.h"
#include "flight/pilot/computer_pilot_profile.h"
#include "platform/d3dx/math.h"

namespace flight {

class Aircraft;
class PhysicsBody;
class PhysicsScene;

enum class AiMode : std::int32_t { TakeOff = 0, Attack = 5, PickupRun = 6 };

inline constexpr int kMaxAiWaypoints = 32;
// Where the take-off heads: this far ahead along the current heading, taken anew each tick.
inline constexpr float kTakeOffPointAheadM = 50.0f;
// Stopped for longer than this (s, summed since the last reset) asks for a restart.
inline constexpr float kRestartAfterStoppedS = 5.0f;
// Slower than this (m/s) the aircraft has landed or stopped and takes off again.
inline constexpr float kLandedSpeedMps = 0.5f;
// Fuel (percent) below which a pickup run for fuel starts.
inline constexpr float kLowFuelPercent = 20.0f;

struct AiDemands {
    float aileron = 0.0f;
    float elevator = 0.0f;
    float rudder = 0.0f;
    float throttle = 0.0f;
};

// The signed angle (degrees) of direction `v` against axisA, mirrored beyond 90 when it
// points along axisB: the angle rule of the flight model's probes.
[[nodiscard]] float signedAxisAngle(d3dx::Vector3 v, d3dx::Vector3 axisA, d3dx::Vector3 axisB);

// A demand times a strength, truncated toward zero, as a channel command; none when the
// product is not finite or lies outside the 32-bit range.
[[nodiscard]] bool channelCommand(float value, std::int32_t& out);

class AiPilot {
public:
    // Every value at its profile default; mode take-off; nothing targeted. Either may be
    // null: a pilot without an aircraft does nothing, one without a scene senses flat
    // ground at 0 and finds no target.
    AiPilot(PhysicsScene* scene, Aircraft* aircraft);

    // ---- profile ----
    // "<name>.ap" in the aircraft's folder (a file that cannot be read keeps every
    // default), then aiReset, then the random values drawn from the program's generator
    // in this order: missile-pickup weight, leader weight, timeInAttackModeMax (replacing
    // the value read), aim jitter spread and offset.
    void loadAiProfile(const sys::ContentFolder& aircraftFolder, std::string_view name);
    [[nodiscard]] bool saveAiProfile(const sys::ContentFolder& aircraftFolder, std::string_view name) const;
    // Mode take-off, no target pickup, stopped time 0, no restart request, waypoint 0.
    void aiReset();

    // ---- the tick ----
    // One tick of dtSeconds with the match's pickups and lying missiles: sense, choose the
    // mode, act, write channels 0..3 of the aircraft. Nothing without an aircraft.
    void aiTick(std::span<PhysicsBody* const> pickups, float dtSeconds);
    // The restart request, cleared; a pilot that asks is reset too, since the match puts
    // the aircraft back at its start for it.
    [[nodiscard]] bool takeRestartRequest();

    void sense();
    void aiChooseMode();
    // The mode's behaviours, then the growth limit of aileron and elevator; the demands
    // become the previous ones of the next tick.
    void act();
    void limitDemandGrowth();
    void writeChannels();

    // ---- behaviours (computer_pilot_route.cpp) ----
    void takeOff();
    // The rudder toward the heading the take-off began on, so that the roll runs straight.
    void holdTakeOffHeading();
    void pickRoute();
    void followRoute();
    void steerToWaypoint();
    void groundAvoid(float marginM);
    void terrainLookAhead();
    void stabilise(float share);
    void avoidAircraft();
    // ---- behaviours (computer_pilot_attack.cpp) ----
    void pickTarget();
    void aiAttack();
    void throttleAndAim();
    void interceptGeometry();
    void attackManoeuvre();
    void evadeMissile();

    // The pitch and roll errors toward a world point, from the sensed position and pose.
    void directionErrors(d3dx::Vector3 point, float& pitchError, float& rollError) const;
    // A world direction in the sensed body frame.
    [[nodiscard]] d3dx::Vector3 toBody(d3dx::Vector3 world) const;

    // ---- links ----
    PhysicsScene* scene;
    Aircraft* aircraft;
    Aircraft* target = nullptr;  // not owned; dropped when it leaves the scene
    // Maps the handed pickups to their facts; none: no pickup qualifies. Not owned.
    PickupSource* pickupSource = nullptr;
    std::span<PhysicsBody* const> pickups;

    AiProfile profile;
    AiMode mode = AiMode::TakeOff;

    // ---- sensed ----
    d3dx::Vector3 velocity{};
    d3dx::Vector3 position{};
    d3dx::Vector3 forward{0.0f, 0.0f, 1.0f};
    // The root body's rotation (row vectors: body x, y and z in world coordinates).
    d3dx::Matrix bodyRotation = d3dx::matrixIdentity();
    // position + velocity x lookAheadTime x 0.5, 1, 2 and 4.
    std::array<d3dx::Vector3, 4> lookAhead{};
    float dt = 0.02f;
    float stoppedTime = 0.0f;
    float speed = 0.0f;
    float surfaceHeight = 0.0f;
    float heightAboveGround = 0.0f;
    float lookAheadSurfaceHeight = 0.0f;
    float lookAheadHeight = 0.0f;
    float angleOfAttack = 0.0f;
    float sideslip = 0.0f;
    float pitchAttitude = 0.0f;
    float rollAttitude = 0.0f;
    float fuelPercent = 0.0f;
    std::int32_t uprightSign = 1;
    // The level heading (unit, world) the take-off began on; the rudder holds it until the
    // take-off ends. Taken at the first take-off tick after a reset or another mode.
    d3dx::Vector3 takeOffHeading{0.0f, 0.0f, 1.0f};
    bool takeOffHeadingSet = false;
    // The heading error (degrees, held heading to the right positive) of the last tick
    // that steered for it; valid once held.
    float takeOffHeadingOffDeg = 0.0f;
    bool takeOffHeadingHeld = false;

    // ---- route ----
    std::array<d3dx::Vector3, kMaxAiWaypoints> waypoints{};
    std::array<float, kMaxAiWaypoints> waypointRadii{};
    std::int32_t waypointIndex = 0;
    std::int32_t waypointCount = 0;
    // Indexes into the handed pickups; -1 for none.
    std::int32_t targetPickup = -1;
    std::int32_t lastPickup = -1;
    std::int32_t wantedPickupType = 0;

    // ---- demands and errors ----
    AiDemands demand;
    AiDemands previousDemand;
    float pitchError = 0.0f;
    float rollError = 0.0f;
    // To the current waypoint, or to the target in attack.
    float distance = 0.0f;
    float closingSpeed = 0.0f;
    float headingDifference = 0.0f;

    // ---- timers ----
    float attackTime = 0.0f;
    float missileTimer = 0.0f;
    float gunTimer = 0.0f;
    float evasionTimer = 0.0f;
    std::int32_t evasionCounter = 0;
    float evasivePull = 0.0f;
    float evasiveRollBias = 0.0f;

    // ---- flags ----
    bool fireGuns = false;
    bool releaseMissile = false;
    bool noFire = false;
    bool routeDone = false;
    bool waypointOvershoot = false;
    bool headOn = false;
    bool expoOffPending = true;
    bool restartRequest = false;

    // ---- drawn at random by loadAiProfile ----
    float missilePickupWeight = 0.0f;
    float leaderWeight = 0.0f;
    std::int32_t aimJitterSpread = 0;
    std::int32_t aimJitterOffset = 0;

private:
    void actPickupRun();
    // A pickup run with no pickup free to fly for: the nose on the horizon at cruise
    // throttle (full below stallSpeed) until one is, rather than no demands at all, which
    // lets an aircraft out of trim dive into the ground.
    void holdLevelFlight();
    [[nodiscard]] bool targetInScene() const;
    [[nodiscard]] bool armed() const;
};

}  // namespace flight
