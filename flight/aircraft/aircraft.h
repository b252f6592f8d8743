#pragma once
// One participant's craft: a pilot that owns up to 50 parts (part 0 the root, every other
// part hanging from a parent) in the ODE world of a physics scene, flown only through the
// eight channels of its control block, which the parts and joints read themselves. The
// physics scene makes it (addAircraft), the model loader fills it (aircraft_loader.h), the
// scene steps it: craftStepUpdate before the collision passes, then checkPartForces,
// applyControls, aircraftPostStep and moveCraftShapes after the world step. Damage,
// failures, guns and mounts are in aircraft_damage.cpp and aircraft_weapons.cpp.
//
// The aircraft owns its parts until addCraftToScene hands them to the scene's table;
// either way it takes them out of the scene and deletes them when it is deleted, so it
// never leaves a part behind. Main thread only, inside loading and the fixed step.

#include <ode/ode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/sound/sound_3d.h"
#include "engine/sys/token_reader.h"
#include "flight/aircraft/list_node.h"
#include "flight/aircraft/mounted_object.h"
#include "flight/body/physics_body.h"
#include "flight/parts/part_joint.h"
#include "flight/pilot/pilot_base.h"
#include "platform/d3dx/math.h"
#include "world/particles/particle_emitter.h"

namespace flight {

class PhysicsScene;

inline constexpr int kMaxEngines = 10;
inline constexpr int kMaxMountPoints = 16;
inline constexpr int kMaxGuns = 5;
// The refusal code of the aircraft's operations and of its model loader.
inline constexpr int kAircraftRefused = 99999;
// Rounds after a refill; ammoPercent counts against it.
inline constexpr std::int32_t kFullAmmo = 160;
// Squared speed (m^2/s^2) below which, held for more than kStoppedAfterS seconds, the
// craft counts as stopped.
inline constexpr float kStoppedSpeedSq = 1.5f;
inline constexpr float kStoppedAfterS = 1.0f;
// A dead craft hit at its root again smokes again, this many times at most until it is
// reset, so that hits on a wreck cannot fill the scene's object slots.
inline constexpr int kMaxWreckSmokeBursts = 8;
// Craft kinds of the model file: 3 damps the yaw and turns rotors into discs.
inline constexpr std::int32_t kCraftKindRotorDisc = 3;
// The breaker code of a break that nobody caused.
inline constexpr int kNoAttacker = -2;

using PartList = ListNode<PhysicsBody>;

class Aircraft : public PilotBase {
public:
    // An empty craft whose parts are made in `world`. The gun smoke is built on the
    // graphics' device when it has one (its picture comes with loadAircraft).
    explicit Aircraft(dWorldID world, const BodyGraphics& graphics = {});
    // Deletes the parts, taking them out of their scene first.
    ~Aircraft() override;

    // ---- pilot operations ----
    // The root part; null without parts.
    [[nodiscard]] PhysicsBody* rootBody() override;
    void breakOff(int partIndex, int attacker) override;
    // Null outside 0 .. kMaxCraftParts - 1 and where no part is.
    [[nodiscard]] PhysicsBody* getPart(int index) override;
    [[nodiscard]] const PhysicsBody* getPart(int index) const;
    // The joint that hangs part `index` on its parent; null for the root, outside 0 ..
    // kMaxCraftParts - 1 and for a part without one.
    [[nodiscard]] PartJoint* getJoint(int index) override;
    // Every part not broken off is woken; every part is put to sleep.
    void enableBodies() override;
    void disableBodies() override;
    // 0 when the object took mount slot mountedCount; -1 (and, when every slot is taken,
    // message 10) otherwise.
    [[nodiscard]] virtual int mountObject(MountedObject& object);
    // Fires the last mounted object: the count left, or -1 with nothing mounted.
    virtual int releaseMounted();

    // ---- parts ----
    // Stores the part at index partCount as this craft's, with its parent resolved: 0.
    // kAircraftRefused, the part staying with the caller, once kMaxCraftParts parts or
    // (for an engine) kMaxEngines engines are held.
    [[nodiscard]] int addPart(std::unique_ptr<PhysicsBody>& part);
    // The part at the index followed, depth first, by every part hanging below it; a
    // list of the part alone when none does; none for an index without a part.
    [[nodiscard]] std::unique_ptr<PartList> subtreeParts(int index);
    // The record of the joint of type `type` that hangs part `childIndex` on its parent,
    // read from the model file: 0 when it is stored under the part; non-zero, with the
    // reason, for a joint type the program has no joint for, a refused record or bodies
    // that are not the part and its parent.
    [[nodiscard]] int readJoint(std::int32_t type, int childIndex, sys::TokenReader& in, std::string& error);
    // Once every part is read: each part at its offset from the root, each joint anchored
    // there and made in ODE.
    void placeParts();
    [[nodiscard]] int partCount() const { return partCount_; }
    [[nodiscard]] int engineCount() const { return engineCount_; }
    [[nodiscard]] PhysicsBody* engine(int i) const;
    [[nodiscard]] dWorldID world() const { return world_; }
    // The scene the craft was added to; none before addCraftToScene.
    [[nodiscard]] PhysicsScene* craftScene() const { return scene_; }

    // ---- the step ----
    // Before the collision passes: stop and crash timers, the channels, the engines'
    // thrust, every part's own step, waking the assembly, yaw damping and failures.
    // Nothing without a root part or while not awake. dt in s, density in kg/m^3.
    void craftStepUpdate(float dtSeconds, d3dx::Vector3 wind, float airDensity);
    // After the world step: every part's break test; a craft flown from another machine
    // only forgets the contacts of the step.
    void checkPartForces();
    // The root's pose, then every joint of parts 1 and up; `gearLive` lets gear move.
    void applyControls(float dtSeconds, bool gearLive);
    // Every part's pose, then the root's shadow levels are drawn again when asked.
    void aircraftPostStep();
    void moveCraftShapes();

    // ---- accessors ----
    // Of the root body; zero without parts.
    [[nodiscard]] d3dx::Vector3 craftPosition() const;
    [[nodiscard]] d3dx::Vector3 craftLinearVelocity() const;
    [[nodiscard]] d3dx::Vector3 craftAngularVelocity() const;
    void setCraftLinearVelocity(d3dx::Vector3 v);
    void setCraftAngularVelocity(d3dx::Vector3 w);
    [[nodiscard]] d3dx::Vector3 craftVelocity() const { return craftLinearVelocity(); }
    [[nodiscard]] std::int32_t ammoPercent() const { return ammo * 100 / kFullAmmo; }
    // Engine i's speed in percent of its most; 0 without that engine.
    [[nodiscard]] float craftEngineRpm(int i) const;

    // ---- whole-craft transforms ----
    // Every part turned to its own rotation followed by `rotation`, then refreshed.
    void setCraftRotation(const d3dx::Matrix& rotation);
    // Every part at its model position plus `offset` (not turned), refreshed; a carried
    // craft follows so that both roots meet, and mounted objects keep their mounts.
    void moveCraft(d3dx::Vector3 offset);
    // Display only (a craft flown from another machine, smoothed): world matrices, bound
    // and shadow centres from `display`; the bodies stay. A dead craft moves its root only.
    void setCraftDisplayMatrix(const d3dx::Matrix& display);
    // The parts join the scene's table (the root with its shadow sets when the scene
    // draws craft shadows) and the scene counts one more started craft. A part the full
    // table refuses stays the craft's.
    void addCraftToScene(PhysicsScene& scene);
    void startEngines();

    // ---- damage and state (aircraft_damage.cpp) ----
    // Once per step from craftStepUpdate; every kind with a rate of 0 stays whole.
    void randomFailures();
    void refuelCraft();
    [[nodiscard]] float averageTankFill() const;
    [[nodiscard]] std::int32_t mountedPercent() const;
    void refillAmmo() { ammo = kFullAmmo; }
    // Whole, still and unarmed at the model pose; the pilot's last message stays.
    void resetCraft();
    // The craft sphere (the root's shadowCentre, localPivot and shadowRadius) around every
    // vertex of every part with a mesh.
    void craftBounds();
    // The lowest point of the parts' meshes at their current poses, in world height; 1e6
    // without a part with a mesh.
    [[nodiscard]] float lowestPoint() const;
    void setSubtreeHidden(int partIndex, bool hidden);
    // Degrees, as the root part's angle-of-attack probe measures them.
    [[nodiscard]] float craftPitchAngle();
    [[nodiscard]] float craftRollAngle();

    // ---- weapons (aircraft_weapons.cpp) ----
    // 0 fires the guns, 1 releases the last mounted object, others nothing.
    void fireWeapon(std::int32_t worldStep, std::int32_t weapon);
    // One round for all guns: a bullet from each, along the craft's forward axis at
    // 150 m/s, with gun smoke and the gun sound.
    void fireGuns();
    // Every mounted object dropped (not fired).
    void releaseAllMounts();
    [[nodiscard]] float lastMissileTargetAngle() const;

    // ---- values from the model folder ----
    std::array<d3dx::Vector3, kMaxMountPoints> mountPoints{};
    std::int32_t mountCount = 0;
    std::array<d3dx::Vector3, kMaxGuns> gunPositions{};
    std::array<d3dx::Vector3, kMaxGuns> gunDirections{};
    std::int32_t gunCount = 2;
    d3dx::Vector3 viewPoint{};
    float yawDamping = 1e-5f;
    // Read from the model file; nothing uses them.
    float secondDamping = 1e-5f;
    std::array<std::array<float, 2>, 8> modelPairs{};

    // ---- state ----
    std::int32_t ammo = 0;
    std::int32_t failureStepCounter = 0;
    // Failures per 2000 draws, one draw every 100 steps; 0 switches a kind off.
    std::int32_t engineFailureRate = 0;
    std::int32_t partFailureRate = 0;
    std::int32_t controlFailureRate = 0;
    std::int32_t gearFailureRate = 0;
    float stoppedTime = 0.0f;  // s
    bool stopped = false;
    float deadTime = 0.0f;  // s
    float condition = 100.0f;  // percent
    std::int32_t firstAttacker = -1;
    // Scene index of the pickup touched last; -1 for none.
    std::int32_t touchedPickup = -1;
    // The missile that hit the craft; none. Not owned.
    PhysicsBody* hitByMissile = nullptr;
    // Written and read only by the match and the computer pilot.
    bool computerPiloted = false;
    bool crown = false;
    bool spoon = false;
    int wreckSmokeBursts = 0;

    // One puff per gun and shot; never in the scene's table itself.
    std::unique_ptr<world::ParticleEmitter> gunSmoke;
    std::unique_ptr<sound::Sound3D> gunSound;

    // Mount slots: the objects carried and the fixed joints that hold them.
    std::array<MountedObject*, kMaxMountPoints> mounted{};
    std::array<dJointID, kMaxMountPoints> mountJoints{};
    std::int32_t mountedCount = 0;

private:
    // ---- the engines, tanks and joints (aircraft_parts.cpp) ----
    // The thrust the engines left from their last step, summed; each engine's is zeroed.
    [[nodiscard]] d3dx::Vector3 takeEngineThrust();
    void stepJoints(float dtSeconds, bool gearLive);
    [[nodiscard]] bool anyGearMoving() const;
    void breakJointOf(int partIndex);
    void resetJoints();
    void failGear(bool fromTop);
    void failEngine(int engineIndex);

    void refreshCraft();
    void dampYaw();
    void collectSubtree(int index, std::unique_ptr<PartList>& list, int depth);

    dWorldID world_;
    PhysicsScene* scene_ = nullptr;
    std::array<std::unique_ptr<PhysicsBody>, kMaxCraftParts> ownedParts_{};
    std::array<PhysicsBody*, kMaxCraftParts> parts_{};
    int partCount_ = 0;
    std::array<std::unique_ptr<PartJoint>, kMaxCraftParts> joints_{};
    std::array<PhysicsBody*, kMaxEngines> engines_{};
    int engineCount_ = 0;
};

}  // namespace flight
