#pragma once
// A missile: it lies in a landscape like a pickup (scene record MISSILE, scene type BODY,
// kind 7, drawn in its lying form "missilePickup.x"), is collected by touching it and
// then rides on the collecting craft at one of its mount points, held by a fixed joint,
// while it looks for a target among the players' aircraft in a cone ahead of its nose.
// Launched, it burns its motor for burnTime seconds, flies where its nose points, steers
// toward where its target will be, pulls up near the ground, and breaks the first other
// craft it touches. When it explodes (any first contact in flight) it goes back to its
// place in the landscape, hidden, and is shown again after the pickup's respawn time.
// Dropped by a carrier that breaks up or is reset, it falls and goes home on its first
// touch, as after an explosion, without harming anything.
//
// Its life: lying -> collected and mounted (visible, stepped, seeking; lock-on flag on its
// target) -> launched (motor, trail, flight sound; incoming flag on its target) -> coasting
// after burn-out -> exploded -> home and hidden -> shown again.
//
// The match (or a test) calls seek once per frame with the players' root parts, and the
// craft's releaseMounted launches the last one mounted. A target is a root part of those
// candidates; a missile forgets, untouched, a target whose craft has left its physics
// scene (at its next step or seek). Owned by the scene's table; main thread only.

#include <ode/ode.h>

#include <memory>
#include <span>
#include <string>

#include "flight/aircraft/mounted_object.h"
#include "flight/weapons/pickup.h"
#include "world/collision/collision_model.h"

namespace flight {

inline constexpr const char* kMissileFlightSound = "rocket.wav";
inline constexpr const char* kMissileLaunchSound = "missileStart.wav";
inline constexpr const char* kMissileSmokeTexture = "missileSmoke.qxi";
// The lying form, as ".x" and else as the own mesh format.
inline constexpr const char* kMissileLyingMesh = "missilePickup.x";
inline constexpr const char* kMissileLyingMeshOwnFormat = "missilePickup.qxx";
// Below this height over ground or water, farther than kPullUpRangeM from its aim, a
// missile raises its aim by kPullUpPerM for every metre below.
inline constexpr float kPullUpHeightM = 10.0f;
inline constexpr float kPullUpRangeM = 50.0f;
inline constexpr float kPullUpPerM = 0.1f;

class Missile : public Pickup, public MountedObject {
public:
    explicit Missile(dWorldID world, const BodyGraphics& graphics = {});
    ~Missile() override;

    // ---- scene object operations ----
    // Nothing while hidden (waiting to return); carried or flying, the missile mesh;
    // lying, as a pickup with its sparkle ring.
    bool draw(world::DrawLayer& layer) override;
    // Lying and in view, the sparkle ring of a pickup, once per frame.
    void animate(float dtSeconds) override;
    // Every step: home at once after an explosion (hidden, still, its body asleep);
    // while shown, the body step; while lying, the pickup's claim, respawn and spin; the
    // flight sound plays while the motor burns. dt in s.
    void update(float dtSeconds) override;
    // False with a cannon round; otherwise as every body.
    [[nodiscard]] bool canCollideWith(const world::SceneObject& other) const override;
    // The shared record as "MISSILE", then DIFF and WAYPOINTS.
    void writeObjectRecord(world::RecordWriter& out) const override;
    // The MISSILE record after its type name: the shared record, DIFF and WAYPOINTS. Its
    // place becomes homePosition; the record's mesh is the flying form, colliding as the
    // record's collision model scaled by 0.2; the lying form "missilePickup.x" (else
    // ".qxx") is read from the scene's folder and collides as that mesh's model scaled to
    // the pickup radius. Without the lying mesh the record's mesh and collision model
    // serve both forms. The body weighs as a box of density 5 over the record mesh's
    // bounds (at least kMinMissileMassKg).
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, world::SceneServices& sceneServices,
                                          std::string& error) override;
    // The flight sound (the part sound, soundName "rocket.wav") and the launch sound
    // "missileStart.wav", both from soundFolder; a failed load leaves that sound out.
    void setBodySound(sound::SoundSystem* soundSystem) override;
    // The contact code's question: missileHitTest.
    [[nodiscard]] bool admitsContact(PhysicsBody* other) override;
    // The launch sound's volume, and the collect sound's (0..100).
    void setEffectsVolume(std::int32_t volume) override;
    // The body step of the three forms (see update); a missile's own physics.
    void bodyPhysicsStep(float dtSeconds) override;
    // The explosion: damage smoke, three blast puffs, no carrier, no shooter (ownerId -1),
    // no target, motor off, not flying, hidden until it returns home.
    void emitDamageSmoke() override;

    // ---- pickup operations ----
    // Collecting a lying missile: the craft mounts it when a mount point is free (it is
    // then carried, not hidden); either way the burst of sparkles and the collect sound.
    void collect(Aircraft& craft) override;

    // ---- mount operations (the craft calls them) ----
    [[nodiscard]] PhysicsBody& mountedBody() override { return *this; }
    // At `mountPoint` (craft coordinates) of a craft placed by `craftWorld`, turned with
    // it; a full motor, not launched, not flying.
    void setPose(d3dx::Vector3 mountPoint, const d3dx::Matrix& craftWorld) override;
    // Carried by `carrier`: its playerId becomes ownerId, the body wakes, the flying form.
    void mountedOn(Aircraft& carrier) override;
    // Motor on, flying, and the launch sound at the missile.
    void launch() override;
    // No carrier, no shooter, shown, falling; goes home on its first touch.
    void drop() override;
    // The angle (degrees) between the nose and the target; 180 without one.
    [[nodiscard]] float angleToTarget() const override;

    // ---- missile operations ----
    // Once per frame with the root parts of the players' aircraft: a lying or dropped
    // missile does nothing; a carried one that is not launched drops its target and looks
    // again every time; a target outside the cone (seekCone degrees) or whose craft is
    // dead is dropped; without a target the candidate nearest the nose, strictly inside
    // the cone and strictly between 5 m and 500 m, whose craft lives, is taken (the
    // earlier one on a tie). With a target: its distance (squared) goes into its
    // missileDistanceSq, its lock-on flag is set, and its incoming flag while flying.
    // A target that is not among the candidates is forgotten untouched.
    void seek(std::span<PhysicsBody* const> candidates);
    // The turning torque of one step toward the predicted place of the target, or
    // straight on without one, pulled up near the ground. Nothing before twice
    // launchDelay has passed since launch. dt in s.
    void steer(float dtSeconds);
    // The contact code's question for a touch of `other` (null: the ground or water):
    // false while hidden; lying, a part of a living craft makes the craft post 23 (10
    // when every mount point is taken) and, when accepted, become its touchedPickup;
    // carried and not flying, false; flying, another missile and a craft flown elsewhere
    // are ignored, a part of the carrier too, a part of any other craft breaks that craft
    // at its root (message 9, the shooter as attacker, hitByMissile this) and the missile
    // explodes, as it does on the ground or a loose body: true then. Dropped, any touch
    // sends it home: false.
    [[nodiscard]] bool missileHitTest(PhysicsBody* other);

    [[nodiscard]] bool isMounted() const { return carrier != nullptr; }
    [[nodiscard]] bool isFlying() const { return flying; }
    [[nodiscard]] bool isLockedOn() const { return target != nullptr; }
    [[nodiscard]] bool isDropped() const { return dropped; }
    [[nodiscard]] PhysicsBody* currentTarget() const { return target; }
    [[nodiscard]] Aircraft* currentCarrier() const { return carrier; }

    // ---- values ----
    bool motorOn = false;
    bool flying = false;
    bool exploded = false;
    bool dropped = false;
    float burnLeftS = 20.0f;
    float burnTimeS = 20.0f;
    float thrustN = 0.25f;  // along the missile's own +z
    // After launch the motor waits this long, the steering twice as long.
    float launchDelayS = 0.0f;
    float launchTimerS = 0.0f;
    float trailConeDeg = 0.1f;
    float trailLifeS = 2.6f;
    float trailStartScale = 0.2f;
    float trailEndScale = 0.8f;
    float steerGain = 0.005f;  // torque per degree of error
    float targetAngle = 180.0f;
    float maxRangeSq = 250000.0f;
    float minRangeSq = 25.0f;
    float targetDistSq = 0.0f;
    float seekCone = 45.0f;  // degrees
    d3dx::Vector3 trailVelocity{0.0f, 0.0f, -5.0f};
    d3dx::Vector3 trailPoint{0.0f, 0.0f, -0.2f};
    d3dx::Vector3 homePosition{};
    d3dx::Matrix homeRotation = d3dx::matrixIdentity();

    std::unique_ptr<world::ParticleEmitter> trailEmitter;
    std::unique_ptr<world::ParticleEmitter> blastEmitter;
    std::unique_ptr<PartSound> launchSound;
    std::string launchSoundName = kMissileLaunchSound;

private:
    void goHome();
    void useLyingForm();
    void useFlyingForm();
    void poweredStep(float dtSeconds);
    void emitTrail();
    void dropTarget();
    void flightSound();
    // False when the target is no longer the root part of one of its physics scene's
    // aircraft (true outside a physics scene).
    [[nodiscard]] bool targetInScene() const;
    // Below the lowest point of its scene (the bottom of the cull box).
    [[nodiscard]] bool belowScene() const;

    // Not owned: compared, never used once launched (the craft may be gone).
    Aircraft* carrier = nullptr;
    // Not owned: a root part among the last seek's candidates.
    PhysicsBody* target = nullptr;
    // The lying form's mesh and the flying form's, both the scene's.
    mesh::Mesh* lyingMesh = nullptr;
    mesh::Mesh* flyingMesh = nullptr;
    // The form not in use; the other is collisionModel.
    std::unique_ptr<world::CollisionModel> spareCollision;
    bool lyingForm = true;
};

// The least mass a missile weighs (kg), whatever its mesh.
inline constexpr float kMinMissileMassKg = 0.005f;

}  // namespace flight
