/*
 * Drives a missile from lying in the landscape through being carried, launched and exploded back
 * to lying, with the state held in a few flags and the carrier pointer. Each update first finishes
 * an explosion by sending the missile home, then runs the body step, which picks its branch from
 * those flags; under power that step applies drag, thrust, steering and trail in turn. Seeking
 * runs separately and leaves a target that steering then reads. The contact test ends a flight or
 * a fall by setting flags, and the move home waits for the next update. The target and carrier
 * pointers are borrowed and can outlive their crafts, so which of them may be dereferenced, and
 * when, matters throughout.
 */
#include "flight/weapons/missile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "flight/aircraft/aircraft.h"
#include "flight/body/body_vector.h"
#include "flight/scene/physics_scene.h"
#include "world/objects/object_record.h"
#include "world/scene/scene.h"

namespace flight {
namespace {

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;
// The flying form collides as the record's model shrunk by this.
constexpr float kFlyingCollisionScale = 0.2f;
constexpr float kBoxDensity = 5.0f;
constexpr int kBlastPuffs = 3;
// Of its own velocity, what a powered missile loses per second.
constexpr float kPoweredDragPerS = 0.5f;
// The aim without a target (m ahead) and the farthest the target is led (m).
constexpr float kStraightAheadM = 1000.0f;
constexpr float kLeadRangeM = 100.0f;
// Each axis error is cut to this before the gain. With the default steerGain of 0.005 the torque
// therefore tops out at 0.0125 per axis, whether the aim is 3 or 170 degrees off.
constexpr float kMaxSteerErrorDeg = 2.5f;
// Lower bounds of the trail's ranges, as shares of their upper bounds.
constexpr float kTrailLowShare = 0.8f;

void zeroVelocities(dBodyID body) {
    dBodySetLinearVel(body, 0, 0, 0);
    dBodySetAngularVel(body, 0, 0, 0);
}

// Dereferences the device and the textures, so the caller has to check both first, as the
// constructor does.
std::unique_ptr<world::ParticleEmitter> makeSmoke(const BodyGraphics& graphics) {
    auto emitter = world::emitterCreate(*graphics.device, *graphics.textures);
    // Untextured smoke is no reason to refuse the missile.
    (void)emitter->buildBillboard(kMissileSmokeTexture, graphics.folder);
    emitter->textureName = kMissileSmokeTexture;
    emitter->intervalS = 0.0f;
    emitter->fadeFraction = 0.001f;
    return emitter;
}

// Rotation only, with no translation: right for directions and velocities, wrong for points. A
// point such as trailPoint goes through bodyMatrix instead.
d3dx::Vector3 toBody(dBodyID body, d3dx::Vector3 w) {
    dVector3 out;
    dBodyVectorFromWorld(body, w.x, w.y, w.z, out);
    return fromOde(out);
}

d3dx::Vector3 toWorld(dBodyID body, d3dx::Vector3 b) {
    dVector3 out;
    dBodyVectorToWorld(body, b.x, b.y, b.z, out);
    return fromOde(out);
}

// The signed angle (degrees) of v against two axes: the arcsine of v's share along
// axisA, turned to the far side (180 less it, or -180 less it) when v runs along axisB.
float signedAngleDeg(d3dx::Vector3 v, d3dx::Vector3 axisA, d3dx::Vector3 axisB) {
    const d3dx::Vector3 n = normalizeSafe(v);
    // The clamp keeps rounding from pushing the product past 1, where the arcsine would give NaN
    // and pass it on into the steering torque.
    const float a = std::asin(std::clamp(d3dx::vec3Dot(n, axisA), -1.0f, 1.0f)) * kDegreesPerRadian;
    if (d3dx::vec3Dot(n, axisB) > 0.0f) {
        // Without this a v straight along axisB would give 0, the same as one straight against it.
        // With a share of 0.1 along axisA the arcsine is 5.7 degrees, and the far side turns that
        // into 174.3.
        return a >= 0.0f ? 180.0f - a : -180.0f - a;
    }
    return a;
}

// A part without an owner counts as not alive, so loose bodies are neither sought as targets nor
// able to collect a missile.
bool craftAlive(const PhysicsBody& part) { return part.owner && !part.owner->dead; }

}  // namespace

Missile::Missile(dWorldID world, const BodyGraphics& graphics) : Pickup(world, graphics) {
    kind = kKindMissile;
    // Not used: a missile's touch is its hit test.
    typ = kPickupAmmunition;
    soundName = kMissileFlightSound;
    // Without graphics both emitters stay null, and the missile works on without smoke; code that
    // spawns particles has to test for that.
    if (graphics.device && graphics.textures) {
        blastEmitter = makeSmoke(graphics);
        blastEmitter->setParticleSpeed(0.1f, 1.0f);
        blastEmitter->setEmitDirection({0.0f, 0.0f, 1.0f}, 0.0f, 180.0f);
        blastEmitter->setParticleAge(1.0f, 10.0f);
        blastEmitter->startScaleMin = 1.0f;
        blastEmitter->startScaleMax = 3.0f;
        blastEmitter->endScaleMin = 1.0f;
        blastEmitter->endScaleMax = 3.0f;
        blastEmitter->slowing = 0.0001f;
        blastEmitter->gravity = {0.0f, 0.05f, 0.0f};
        trailEmitter = makeSmoke(graphics);
        // Only the constant settings are made here. Speed, direction, age and scales are filled in
        // by emitTrail before each particle, because they follow the missile's motion and its
        // trail values.
        trailEmitter->slowing = 0.005f;
        trailEmitter->gravity = {0.0f, 0.01f, 0.0f};
    }
}

Missile::~Missile() {
    if (launchSound) launchSound->stopSoundBuffer();
}

// ---- forms ----

void Missile::useLyingForm() {
    if (lyingForm) {
        return;
    }
    lyingForm = true;
    // The two models trade places, so the early return above matters: a second swap in the same
    // form would bring the wrong model back. lyingForm must match the model that collisionModel
    // holds.
    if (spareCollision) std::swap(collisionModel, spareCollision);
    if (lyingMesh) mesh = lyingMesh;
}

void Missile::useFlyingForm() {
    if (!lyingForm) {
        return;
    }
    lyingForm = false;
    if (spareCollision) std::swap(collisionModel, spareCollision);
    mesh = flyingMesh;
    // The swept test starts where the missile is now.
    moveCollisionShape();
    // The second call makes the earlier pose equal to the current one as well. With a single call
    // the sweep would still begin at the previous place.
    moveCollisionShape();
}

// ---- scene object operations ----

bool Missile::draw(world::DrawLayer& layer) {
    if (hide) {
        return false;
    }
    // A launched missile keeps its carrier pointer until it explodes, so this test covers flight
    // as well as riding on the craft.
    if (carrier || dropped) {
        alphaBlend = false;
        return PhysicsBody::draw(layer);
    }
    return Pickup::draw(layer);
}

void Missile::animate(float dtSeconds) {
    PhysicsBody::animate(dtSeconds);
    if (!hide && !carrier && !dropped && visible) ringSparkles();
}

void Missile::update(float dtSeconds) {
    // goHome leaves hide set, so the body step below is skipped, while the pickup update still
    // runs in this same step and can count the respawn time.
    if (exploded) {
        goHome();
    }
    if (!hide) {
        bodyPhysicsStep(dtSeconds);
    }
    if (!carrier && !dropped) {
        Pickup::update(dtSeconds);
    }
    flightSound();
}

void Missile::flightSound() {
    if (soundError != S_OK || !partSound) {
        return;
    }
    // Runs every step but acts only on a change. The sound ends at burn-out although the missile
    // is still flying.
    if (flying && motorOn) {
        if (!soundPlaying) startSound();
    } else if (soundPlaying) {
        stopSound();
    }
}

bool Missile::canCollideWith(const world::SceneObject& other) const {
    if (other.type == world::ObjectType::Bullet) {
        return false;
    }
    return PhysicsBody::canCollideWith(other);
}

bool Missile::belowScene() const {
    const auto* level = dynamic_cast<const world::Scene*>(scene);
    // Without a world scene there is no lowest point, and the missile never counts as having
    // fallen out.
    return level && bodyPosition().y < level->boxOrigin.y;
}

// ---- the body step ----

bool Missile::targetInScene() const {
    const auto* physics = dynamic_cast<const PhysicsScene*>(scene);
    if (!target || !physics) {
        return true;
    }
    for (int i = 0; i < physics->aircraftCount(); ++i) {
        // Only addresses are compared. The target may already be deleted here, so it must not be
        // read.
        if (physics->aircraft(i)->rootBody() == target) return true;
    }
    return false;
}

void Missile::bodyPhysicsStep(float dtSeconds) {
    // This comes first because the branches below write flags into the target.
    if (!targetInScene()) {
        // Its craft left the scene since the last seek: nothing of it may be touched.
        target = nullptr;
    }
    if (dropped) {
        // Falls as a loose body until it touches something or falls through the scene.
        if (belowScene()) {
            // The same ending as a touch while dropped: no blast, just hidden until the next
            // update takes it home. The dropped flag stays set until then.
            exploded = true;
            hide = true;
            respawnTimerS = 0.0f;
            return;
        }
        PhysicsBody::bodyPhysicsStep(dtSeconds);
        return;
    }
    if (!carrier) {
        useLyingForm();
        // Repeated every step while it lies, so that no speed picked up from gravity or a push can
        // build up.
        zeroVelocities(body);
        flying = false;
        target = nullptr;
        return;
    }
    useFlyingForm();
    // Leaving the scene downwards ends a flight just as an impact does. A mounted missile is not
    // tested, since its craft carries it.
    if (flying && belowScene()) {
        emitDamageSmoke();
        return;
    }
    if (!motorOn) {
        PhysicsBody::bodyPhysicsStep(dtSeconds);
        if (target) target->missileTracked = false;
        return;
    }
    poweredStep(dtSeconds);
}

void Missile::poweredStep(float dtSeconds) {
    if (target) target->missileTracked = true;
    const d3dx::Vector3 v = bodyLinearVelocity();
    // A share per second, applied step by step: at 100 m/s and a step of 0.01 s the missile loses
    // 0.5 m/s. A coasting missile does not get this drag.
    setBodyLinearVelocity(v - v * (kPoweredDragPerS * dtSeconds));
    launchTimerS += dtSeconds;
    // The burn time below runs during this delay too, so a delay of 2 s with a 20 s burn leaves
    // about 18 s of thrust. With the default delay of 0, thrust starts in the first step.
    if (launchTimerS > launchDelayS) {
        dBodyAddRelForce(body, 0, 0, thrustN);
        // Clearing the old spin before steering makes each step's turn come from that step's
        // torque alone, so the missile does not swing past its aim on stored rotation. The torque
        // added next is a force, not a velocity, and is kept for the world step.
        dBodySetAngularVel(body, 0, 0, 0);
        steer(dtSeconds);
        // Only the velocity along the nose is kept: the missile flies where it points.
        const d3dx::Vector3 local = toBody(body, bodyLinearVelocity());
        // Turning therefore costs speed: with the nose 10 degrees off the path, cos 10 = 0.985 of
        // it remains.
        setBodyLinearVelocity(toWorld(body, {0.0f, 0.0f, local.z}));
    }
    burnLeftS -= dtSeconds;
    if (burnLeftS <= 0.0f) {
        // flying stays set, so from the next step the missile coasts as an ordinary body without
        // steering, still able to hit.
        motorOn = false;
        burnLeftS = 0.0f;
    }
    emitTrail();
}

void Missile::emitTrail() {
    if (!trailEmitter || !scene) {
        return;
    }
    // The smoke inherits the missile's motion. At 30 m/s forward with the default 5 m/s backward
    // exhaust, it moves 25 m/s forward in the world, and the speeds drawn range from 20 to 25.
    const d3dx::Vector3 exhaust = toWorld(body, trailVelocity) + bodyLinearVelocity();
    const auto speed = static_cast<float>(vectorLength(exhaust));
    trailEmitter->scene = scene;
    trailEmitter->setParticleSpeed(kTrailLowShare * speed, speed);
    trailEmitter->setEmitDirection(normalizeSafe(exhaust), 0.0f, trailConeDeg);
    trailEmitter->boundCentre = d3dx::vec3TransformCoord(trailPoint, bodyMatrix);
    trailEmitter->setParticleAge(kTrailLowShare * trailLifeS, trailLifeS);
    trailEmitter->startScaleMin = kTrailLowShare * trailStartScale;
    trailEmitter->startScaleMax = trailStartScale;
    trailEmitter->endScaleMin = kTrailLowShare * trailEndScale;
    trailEmitter->endScaleMax = trailEndScale;
    trailEmitter->spawnParticle();
}

void Missile::steer(float /*dtSeconds*/) {
    if (launchTimerS < 2.0f * launchDelayS) {
        return;
    }
    const d3dx::Vector3 p = bodyPosition();
    const d3dx::Vector3 nose = normalizeSafe(toWorld(body, {0.0f, 0.0f, 1.0f}));
    // Without a target the aim lies on the nose's own line, so both errors are zero and only the
    // pull-up can turn the missile.
    d3dx::Vector3 aim = target ? target->bodyPosition() : p + nose * kStraightAheadM;
    const auto d = static_cast<float>(vectorLength(aim - p));
    // Metres here, seconds once divided by the relative speed. A target 400 m away at 50 m/s
    // relative gives 100 / 50 = 2 s, so one moving at 20 m/s is led by 40 m; at 25 m distance the
    // lead shrinks to 0.5 s and 10 m.
    float lead = std::min(d, kLeadRangeM);
    if (target) {
        const d3dx::Vector3 targetVelocity = target->bodyLinearVelocity();
        const auto closing = static_cast<float>(vectorLength(bodyLinearVelocity() - targetVelocity));
        if (closing != 0.0f) lead /= closing;
        aim = aim + targetVelocity * lead;
    }
    d3dx::Vector3 heading = normalizeSafe(aim - p);
    // Close to the aim the pull-up is left out, or a target near the ground could not be reached.
    // The distance is to the target itself, not to the led point.
    if (d >= kPullUpRangeM) {
        const auto* level = dynamic_cast<const world::Scene*>(scene);
        const float surface = level ? level->surfaceHeightAt(p.x, p.z) : 0.0f;
        const float height = p.y - surface;
        if (height < kPullUpHeightM) {
            // At 4 m height this adds 0.6 to the unit heading, which turns a level course into a
            // climb of about 31 degrees.
            heading.y += (kPullUpHeightM - height) * kPullUpPerM;
            heading = normalizeSafe(heading);
        }
    }
    const d3dx::Vector3 local = toBody(body, heading);
    // signedAngleDeg gives small angles for a vector running against axisB, hence the reversal. An
    // aim 1 degree above the nose yields a pitch of -1, and a negative torque about x lifts the
    // nose; an aim straight behind yields 180, cut to a full turn.
    const d3dx::Vector3 away = -local;
    const float pitch = std::clamp(signedAngleDeg(away, {0, 1, 0}, {0, 0, 1}), -kMaxSteerErrorDeg, kMaxSteerErrorDeg);
    const float yaw = std::clamp(signedAngleDeg(away, {-1, 0, 0}, {0, 0, 1}), -kMaxSteerErrorDeg, kMaxSteerErrorDeg);
    dBodyAddRelTorque(body, steerGain * pitch, steerGain * yaw, 0);
}

// ---- seeking ----

void Missile::dropTarget() {
    // Writes into the target, so it may be called only while that part is known to exist. Where
    // the craft may be gone, the pointer is set to null directly.
    if (target) {
        target->missileTracked = false;
        target->missileWarning = false;
    }
    target = nullptr;
}

void Missile::seek(std::span<PhysicsBody* const> candidates) {
    if (!flying && !carrier) {
        return;
    }
    if (target && std::find(candidates.begin(), candidates.end(), target) == candidates.end()) {
        // Its craft may be gone: forgotten without a touch.
        target = nullptr;
    }
    // Before launch the choice is made afresh each time, so the lock moves to whichever craft is
    // nearest the nose. After launch the missile holds on to its target. This must follow the
    // candidate check, because dropTarget writes to the target.
    if (carrier && !flying) {
        dropTarget();
    }
    const d3dx::Vector3 nose = normalizeSafe(toWorld(body, {0.0f, 0.0f, 1.0f}));
    const d3dx::Vector3 p = bodyPosition();
    // In double: a candidate exactly on the cone's edge must not slip inside by rounding.
    const auto angleTo = [&](const PhysicsBody& candidate) {
        const d3dx::Vector3 towards = normalizeSafe(candidate.bodyPosition() - p);
        const double cosine = std::clamp(static_cast<double>(d3dx::vec3Dot(towards, nose)), -1.0, 1.0);
        return static_cast<float>(std::acos(cosine) * (180.0 / std::numbers::pi));
    };
    if (target) {
        targetAngle = angleTo(*target);
        // Looser than the taking below: exactly on the cone's edge a target is kept but not taken,
        // and no range is checked, so a flying missile may keep one beyond maxRangeSq.
        if (targetAngle > seekCone || !craftAlive(*target)) dropTarget();
    }
    if (!target) {
        targetAngle = 180.0f;
        for (PhysicsBody* candidate : candidates) {
            if (!candidate || !craftAlive(*candidate) || candidate->owner == carrier) continue;
            const float angle = angleTo(*candidate);
            const float distanceSq = d3dx::vec3LengthSq(candidate->bodyPosition() - p);
            // Squared distances save the root: the defaults stand for 500 m and 5 m. Of one craft
            // at 20 degrees and 300 m and another at 10 degrees and 600 m, the first is taken,
            // because the second is out of range.
            if (angle < seekCone && angle < targetAngle && distanceSq < maxRangeSq && distanceSq > minRangeSq) {
                target = candidate;
                targetAngle = angle;
            }
        }
    }
    if (target) {
        targetDistSq = d3dx::vec3LengthSq(target->bodyPosition() - p);
        target->missileDistanceSq = targetDistSq;
        target->missileTracked = true;
        if (flying) target->missileWarning = true;
    }
}

// The angle is the one measured by the last seek, not worked out anew.
float Missile::angleToTarget() const { return target ? targetAngle : 180.0f; }

// ---- touching ----

bool Missile::admitsContact(PhysicsBody* other) { return missileHitTest(other); }

bool Missile::missileHitTest(PhysicsBody* other) {
    // One step can bring several contacts. The first explosion sets both flags, so later ones
    // cannot strike a craft twice.
    if (hide || exploded) {
        return false;
    }
    if (dropped) {
        // Parts of crafts (its old carrier's wreck among them) let it fall on.
        if (!other || !other->owner) {
            exploded = true;
            hide = true;
            respawnTimerS = 0.0f;
        }
        return false;
    }
    if (!carrier) {
        if (!other || !craftAlive(*other)) return false;
        auto* craft = dynamic_cast<Aircraft*>(other->owner);
        if (!craft) return false;
        // A craft that could not take it must not score it at every touch.
        const bool mountFree = craft->mountedCount < craft->mountCount;
        const std::int32_t code = mountFree ? kMessageMissile : kMessageNoFreeMount;
        // The post stands first so that the message about full mounts goes out too. The craft
        // remembers the missile by its index only if the message was accepted and a mount is free.
        if (postAccepted(*craft, code) && mountFree) craft->touchedPickup = objectIndex;
        return false;
    }
    if (!flying) {
        return false;
    }
    if (other) {
        // The missile starts amid its carrier's parts and has to pass through them. The carrier is
        // compared by address alone.
        if (other->kind == kKindMissile || (other->owner && other->owner == carrier)) return false;
        if (other->owner) {
            PilotBase& struck = *other->owner;
            if (struck.remote) return false;
            struck.postMessage(kMessageHit);
            if (auto* craft = dynamic_cast<Aircraft*>(&struck)) craft->hitByMissile = this;
            // Must come before emitDamageSmoke, which resets ownerId to -1 and would lose the
            // shooter.
            struck.breakOff(0, ownerId);
        }
    }
    emitDamageSmoke();
    return true;
}

void Missile::emitDamageSmoke() {
    PhysicsBody::emitDamageSmoke();
    exploded = true;
    if (blastEmitter && scene) {
        blastEmitter->scene = scene;
        blastEmitter->boundCentre = bodyPosition();
        for (int i = 0; i < kBlastPuffs; ++i) blastEmitter->spawnParticle();
    }
    carrier = nullptr;
    ownerId = -1;
    // Not a plain null: the target's tracked and warning flags have to go out with the missile.
    dropTarget();
    motorOn = false;
    flying = false;
    hide = true;
    respawnTimerS = 0.0f;
}

void Missile::goHome() {
    exploded = false;
    dropped = false;
    flying = false;
    motorOn = false;
    target = nullptr;
    // The form is changed before the move, so that the shape placed at home below is the lying
    // one.
    useLyingForm();
    setBodyPosition(homePosition);
    setBodyRotation(homeRotation);
    zeroVelocities(body);
    // Lying, it never falls.
    dBodyDisable(body);
    bodyPostStep();
    moveCollisionShape();
    moveCollisionShape();
    if (auto* level = dynamic_cast<world::Scene*>(scene); level && level->dynamicGrid) {
        // A sleeping body is not moved in the grid by the step: crafts find it at home.
        level->dynamicGrid->gridRemove(*this);
        level->dynamicGrid->gridInsert(*this);
    }
    flightSound();
}

// ---- pickup and mount operations ----

void Missile::collect(Aircraft& craft) {
    if (hide || carrier || dropped) {
        return;
    }
    (void)craft.mountObject(*this);
    collectEffects();
}

void Missile::setPose(d3dx::Vector3 mountPoint, const d3dx::Matrix& craftWorld) {
    setBodyPosition(d3dx::vec3TransformCoord(mountPoint, craftWorld));
    setBodyRotation(craftWorld);
    bodyPostStep();
    moveCollisionShape();
    moveCollisionShape();
    // launch does not refill the motor, so a missile that burned out on an earlier flight depends
    // on this.
    burnLeftS = burnTimeS;
    motorOn = false;
    flying = false;
    launchTimerS = 0.0f;
}

void Missile::mountedOn(Aircraft& craft) {
    carrier = &craft;
    ownerId = craft.playerId;
    dropped = false;
    hide = false;
    target = nullptr;
    // goHome put the body to sleep, and it has to be awake to move with the craft.
    dBodyEnable(body);
    setBodyLinearVelocity(craft.craftLinearVelocity());
    setBodyAngularVelocity({});
    useFlyingForm();
}

void Missile::launch() {
    // carrier and ownerId stay as they are: the hit test needs the first to let the own craft pass
    // and the second to name the shooter.
    motorOn = true;
    flying = true;
    dropped = false;
    launchTimerS = 0.0f;
    // Its carrier's island may have fallen asleep with it.
    dBodyEnable(body);
    if (launchSound) launchSound->playPartSoundAt(bodyPosition());
}

void Missile::drop() {
    carrier = nullptr;
    ownerId = -1;
    hide = false;
    // Tells a falling missile from a lying one, as both have no carrier; without it the next step
    // would freeze it in the air.
    dropped = true;
    motorOn = false;
    flying = false;
    // Forgotten untouched: the carrier drops its missiles while the crafts are deleted,
    // and the target's craft may be gone already.
    target = nullptr;
    dBodyEnable(body);
}

// ---- sounds ----

void Missile::setBodySound(sound::SoundSystem* soundSystem) {
    Pickup::setBodySound(soundSystem);
    loadEffectSound(soundSystem, launchSoundName, launchSound);
}

void Missile::setEffectsVolume(std::int32_t volume) {
    Pickup::setEffectsVolume(volume);
    if (launchSound) launchSound->setPartSoundVolume(volume);
}

// ---- records ----

void Missile::writeObjectRecord(world::RecordWriter& out) const {
    // Set by a successful readObjectRecord; with the flag unset nothing at all is written.
    if (!writesRecord) {
        return;
    }
    world::BaseRecord base = baseRecord();
    // The record names the flying form wherever the missile is now.
    base.position = homePosition;
    world::writeBaseRecord(out, "MISSILE", base);
    writeWaypoints(out);
}

Status Missile::readObjectRecord(sys::TokenReader& in, world::SceneServices& sceneServices, std::string& error) {
    if (!probeRecord(in, false, error)) {
        return E_FAIL;
    }
    const Status read = SceneObject::readObjectRecord(in, sceneServices, error);
    PickupFields fields = pickupFields();
    if (read != S_OK || !readPickupFields(in, false, fields, error)) {
        return read != S_OK ? read : E_FAIL;
    }
    applyPickupFields(fields);
    writesRecord = true;
    homePosition = position;
    homeRotation = rotationMatrix();
    // Only the turn is kept here, since the place is held in homePosition.
    homeRotation.m[3][0] = homeRotation.m[3][1] = homeRotation.m[3][2] = 0.0f;
    // Taken before the lying mesh replaces it below; useFlyingForm restores the mesh from this
    // pointer.
    flyingMesh = mesh;
    if (collisionModel) {
        collisionModel->scale({kFlyingCollisionScale, kFlyingCollisionScale, kFlyingCollisionScale});
    }
    const char* lyingName = kMissileLyingMesh;
    lyingMesh = sceneServices.getMesh(lyingName);
    if (!lyingMesh) {
        lyingName = kMissileLyingMeshOwnFormat;
        lyingMesh = sceneServices.getMesh(lyingName);
    }
    std::unique_ptr<world::CollisionModel> lying;
    if (lyingMesh) loadCollisionModel(lying, sceneServices.currentFolder(), lyingName, lyingMesh);
    if (lying) {
        if (lying->radius() > 0.0f) {
            // With a pickup radius of 1.5 and a model radius of 0.5 the model grows threefold. The
            // check above avoids dividing by zero.
            const float s = radius / lying->radius();
            lying->scale({s, s, s});
        }
        // The flying model has to move out before the lying one takes its place. If no lying model
        // loads, the spare stays empty and the later swaps are skipped.
        spareCollision = std::move(collisionModel);
        collisionModel = std::move(lying);
        mesh = lyingMesh;
    } else {
        // Without its lying form the missile lies as it flies.
        lyingMesh = nullptr;
    }
    lyingForm = true;
    boundRadius = radius;
    boundRadiusSq = radius * radius;
    type = world::ObjectType::Body;
    useColl = true;
    setBodyPosition(homePosition);
    setBodyRotation(homeRotation);
    bodyPostStep();
    moveCollisionShape();
    moveCollisionShape();
    if (spareCollision) {
        // The model not in use gets its place by hand, twice for the same reason as above, since
        // moveCollisionShape works on the active one.
        spareCollision->setTransform(bodyMatrix);
        spareCollision->setTransform(bodyMatrix);
    }
    dMass m;
    dMassSetZero(&m);
    if (flyingMesh) {
        const d3dx::Vector3 side = flyingMesh->boundsMax() - flyingMesh->boundsMin();
        dMassSetBox(&m, kBoxDensity, std::max(side.x, 0.01f), std::max(side.y, 0.01f), std::max(side.z, 0.01f));
    }
    // Written as a negation so that a NaN mass fails too. A box of 0.1 by 0.1 by 1 m weighs 0.05
    // kg and passes; without a mesh the mass is 0, and a small sphere of the least mass stands in.
    if (!(m.mass >= kMinMissileMassKg) || dMassCheck(&m) == 0) {
        dMassSetSphereTotal(&m, kMinMissileMassKg, 0.05);
    }
    dBodySetMass(body, &m);
    mass = static_cast<float>(m.mass);
    return S_OK;
}

}  // namespace flight
