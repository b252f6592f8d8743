/*
 * Runs a collectable scene object from its text record through touch, collection and return.
 * Reading checks the whole record on a copy, then fills the members and places the body, its
 * bounds and its collision model. From then on the hide flag steers most of the behaviour: while
 * it is clear, update spins the body, animate adds ring sparkles and touches are answered; while
 * it is set, update just counts toward the return. A touch and a collection are separate steps:
 * pickupTouched posts a message and notes the index on the craft, and collect, called from
 * elsewhere, applies the effect and sets hide. soundFolder must be set before setBodySound, or
 * nothing is loaded.
 */
#include "flight/weapons/pickup.h"

#include <cmath>
#include <numbers>

#include "flight/aircraft/aircraft.h"
#include "flight/scene/physics_scene.h"
#include "world/objects/object_record.h"

namespace flight {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The pickup is tipped by this about X before it spins about Y.
constexpr float kTiltRad = kPi / 4.0f;
constexpr float kFullTurn = 360.0f;

// An emitter that only spawns when told.
struct SparkleSettings {
    float speedMinMps, speedMaxMps;
    float coneMaxDeg;
    float lifeMinS, lifeMaxS;
    float startScaleMin, startScaleMax, endScaleMin, endScaleMax;
    float fadeFraction;
    d3dx::Vector3 gravity;
};
// The values are positional and must follow the field order of SparkleSettings. These sparkles
// leave at 4 to 10 m/s within 35 degrees of straight up, live 1 to 5 seconds and are pulled down
// by gravity.
constexpr SparkleSettings kBurst{4.0f, 10.0f, 35.0f, 1.0f, 5.0f, 0.001f, 0.005f, 0.5f, 2.0f, 0.001f, {0, -9.81f, 0}};
// With no speed and no gravity a ring sparkle stays about where it was spawned, so the moving
// spawn points draw the ring as a short trail that fades within half a second.
constexpr SparkleSettings kRing{0.0f, 0.0f, 0.0f, 0.1f, 0.5f, 0.3f, 0.5f, 0.1f, 0.2f, 0.01f, {0, 0, 0}};
constexpr float kSparkleSlowing = 0.01f;

std::unique_ptr<world::ParticleEmitter> makeSparkles(const BodyGraphics& graphics, const SparkleSettings& s) {
    auto emitter = world::emitterCreate(*graphics.device, *graphics.textures);
    // Without its picture the sparkle is drawn untextured: no reason to refuse the pickup.
    (void)emitter->buildBillboard(kSparkleTexture, graphics.folder);
    emitter->textureName = kSparkleTexture;
    emitter->setParticleSpeed(s.speedMinMps, s.speedMaxMps);
    emitter->setEmitDirection({0.0f, 1.0f, 0.0f}, 0.0f, s.coneMaxDeg);
    emitter->setParticleAge(s.lifeMinS, s.lifeMaxS);
    emitter->startScaleMin = s.startScaleMin;
    emitter->startScaleMax = s.startScaleMax;
    emitter->endScaleMin = s.endScaleMin;
    emitter->endScaleMax = s.endScaleMax;
    emitter->fadeFraction = s.fadeFraction;
    emitter->gravity = s.gravity;
    emitter->slowing = kSparkleSlowing;
    emitter->intervalS = 0.0f;
    return emitter;
}

// The pilot message a touch of that pickup posts; 0 for none.
std::int32_t touchMessage(std::int32_t typ, std::int32_t medal) {
    // A medal number outside 1..kMedalCount gives no message, so touching such a pickup posts
    // nothing and it is not reported to the craft.
    switch (typ) {
        case kPickupFuel:
            return kMessageFuel;
        case kPickupAmmunition:
            return kMessageAmmunition;
        case kPickupRepair:
            return kMessageRepair;
        case kPickupCheckpoint:
            return kMessageCheckpoint;
        case kPickupMedal:
            return medal >= 1 && medal <= kMedalCount ? medalMessage(medal) : kMessageNone;
        default:
            return kMessageNone;
    }
}

// `out` may already hold the refused value when this fails, for instance an infinity, so callers
// read into scratch values and not into live members.
bool readFloat(sys::TokenReader& in, float& out, const char* what, std::string& error) {
    if (in.value(out) && std::isfinite(out)) return true;
    error = std::string("pickup record has no finite number for ") + what;
    return false;
}

// The number is read 64 bits wide so that one too large is refused and not cut down: 2147483648
// fails here instead of turning negative. `out` is written on success alone.
bool readInt(sys::TokenReader& in, std::int32_t& out, const char* what, std::string& error) {
    std::int64_t v = 0;
    if (in.value(v) && v >= INT32_MIN && v <= INT32_MAX) {
        out = static_cast<std::int32_t>(v);
        return true;
    }
    error = std::string("pickup record has no integer for ") + what;
    return false;
}

bool skipKeyword(sys::TokenReader& in, const char* what, std::string& error) {
    if (in.skip()) return true;
    error = std::string("pickup record ends before ") + what;
    return false;
}

}  // namespace

// The code pending before the post is compared too, because finding `code` there afterwards does
// not prove this call put it there. With 21 pending, posting 21 again gives false; posting 24
// gives true if the pilot stored it.
bool postAccepted(PilotBase& pilot, std::int32_t code) {
    const std::int32_t before = pilot.messageRecord.code;
    pilot.postMessage(code);
    return pilot.messageRecord.code == code && before < code;
}

// Without a device or textures both emitters stay null, and the sparkle methods test for that, so
// a pickup also works where nothing is drawn.
Pickup::Pickup(dWorldID world, const BodyGraphics& graphics) : PhysicsBody(world, graphics) {
    kind = kKindPickup;
    useColl = true;
    if (graphics.device && graphics.textures) {
        burstEmitter = makeSparkles(graphics, kBurst);
        ringEmitter = makeSparkles(graphics, kRing);
    }
}

Pickup::~Pickup() {
    if (collectSound) collectSound->stopSoundBuffer();
}

// ---- scene object operations ----

bool Pickup::draw(world::DrawLayer& layer) {
    if (hide) {
        return false;
    }
    alphaBlend = true;
    return PhysicsBody::draw(layer);
}

void Pickup::animate(float dtSeconds) {
    PhysicsBody::animate(dtSeconds);
    if (!hide && visible) ringSparkles();
}

void Pickup::ringSparkles() {
    if (!ringEmitter || !scene) {
        return;
    }
    // At the default spinRate of 3 this angle grows by about 5.24 radians a second, a little under
    // one turn. When spinAngle wraps at 360 the angle drops by 200 pi, exactly 100 turns, so the
    // ring shows no jump.
    const float a = kPi * spinAngle / 1.8f;
    const d3dx::Vector3 at = bodyPosition();
    ringEmitter->scene = scene;
    // One emitter serves both sparkles, so its centre is moved before each spawn. This point
    // circles level around the pickup, the next one upright in the YZ plane, both at distance
    // `radius`; at angle 0 they lie ahead on Z and straight above.
    ringEmitter->boundCentre = at + d3dx::vec3TransformNormal({0.0f, 0.0f, radius}, d3dx::matrixRotationY(a));
    ringEmitter->spawnParticle();
    ringEmitter->boundCentre = at + d3dx::vec3TransformNormal({0.0f, radius, 0.0f}, d3dx::matrixRotationX(a));
    ringEmitter->spawnParticle();
}

void Pickup::update(float dtSeconds) {
    // The claim is aged before the respawn test, so it also runs out while the pickup is hidden.
    if (claimed) {
        claimTimerS += dtSeconds;
        if (claimTimerS > kClaimLastsS) {
            claimed = false;
            claimTimerS = 0.0f;
        }
    }
    // True means still hidden, and the spin is skipped. In the step that brings the pickup back
    // the answer is false, so it turns in that same step.
    if (respawnTick(dtSeconds)) {
        return;
    }
    spin(dtSeconds);
}

void Pickup::spin(float dtSeconds) {
    spinAngle += dtSeconds * spinRate;
    if (spinAngle > kFullTurn) spinAngle -= kFullTurn;
    // The angle is taken as radians, so the pickup turns spinRate radians a second.
    setBodyRotation(d3dx::matrixRotationX(kTiltRad) * d3dx::matrixRotationY(spinAngle));
    bodyPostStep();
    moveCollisionShape();
}

bool Pickup::respawnTick(float dtSeconds) {
    if (!hide) {
        return false;
    }
    respawnTimerS += dtSeconds;
    // At exactly respawnTimeS the pickup is still hidden; with the default 30 seconds it returns
    // on the first step that takes the timer past 30.
    if (respawnTimerS <= respawnTimeS) {
        return true;
    }
    respawnTimerS = 0.0f;
    hide = false;
    return false;
}

// ---- records ----

void Pickup::writeWaypoints(world::RecordWriter& out) const {
    out.put("DIFF");
    out.putValue(diff);
    out.put(" \t");
    out.put("WAYPOINTS");
    out.putValue(waypointCount);
    // The second bound keeps the loop inside the arrays whatever waypointCount holds. Each point
    // goes out as a separator, x, y, z and the fourth value, the order readPickupFields expects.
    for (std::int32_t i = 0; i < waypointCount && i < kMaxWaypoints; ++i) {
        const auto k = static_cast<std::size_t>(i);
        out.put(" |");
        out.putValue(waypoints[k]);
        out.putValue(waypointW[k]);
    }
    out.put(" \t");
}

// The groups and their conditions must match readPickupFields, which skips keywords without
// comparing them: a POS written for another type would be read as the DIFF group.
void Pickup::writeObjectRecord(world::RecordWriter& out) const {
    if (!writesRecord) {
        return;
    }
    world::writeBaseRecord(out, "PICKUP", baseRecord());
    out.group("TYP", typ);
    if (typ == kPickupCheckpoint) out.group("POS", target);
    writeWaypoints(out);
    if (typ == kPickupMedal) {
        out.put("MEDAL");
        out.putValue(medal);
        out.put("\t");
    }
}

bool readPickupFields(sys::TokenReader& in, bool withType, PickupFields& out, std::string& error) {
    // Work starts from the caller's values, so groups that are not read, such as POS for a fuel
    // pickup, keep what they had. `out` is assigned at the very end, but `in` has moved even on
    // failure.
    PickupFields f = out;
    if (withType) {
        if (!skipKeyword(in, "TYP", error) || !readInt(in, f.typ, "TYP", error)) return false;
        if (f.typ == kPickupCheckpoint &&
            (!skipKeyword(in, "POS", error) || !readFloat(in, f.target.x, "POS", error) ||
             !readFloat(in, f.target.y, "POS", error) || !readFloat(in, f.target.z, "POS", error))) {
            return false;
        }
    }
    std::int32_t count = 0;
    if (!skipKeyword(in, "DIFF", error) || !readInt(in, f.diff, "DIFF", error) ||
        !skipKeyword(in, "WAYPOINTS", error) || !readInt(in, count, "WAYPOINTS", error)) {
        return false;
    }
    f.waypointCount = 0;
    // With a count of 5 and two points given, the third look finds no separator and stops with
    // `in` still before that word, so the next group reads normally. A zero or negative count
    // reads no points.
    for (std::int32_t i = 0; i < count; ++i) {
        // A point starts with its separator; where none follows the list has ended.
        sys::TokenReader probe = in;
        std::string separator;
        if (!probe.word(separator) || separator != "|") break;
        in = probe;
        d3dx::Vector3 p{};
        float fourth = 0.0f;
        if (!readFloat(in, p.x, "a waypoint", error) || !readFloat(in, p.y, "a waypoint", error) ||
            !readFloat(in, p.z, "a waypoint", error) || !readFloat(in, fourth, "a waypoint", error)) {
            return false;
        }
        // Points beyond the limit are still consumed, only not stored: of 20 points the first 16
        // are kept and the reader ends up after the last.
        if (f.waypointCount < kMaxWaypoints) {
            f.waypoints[static_cast<std::size_t>(f.waypointCount)] = p;
            f.waypointW[static_cast<std::size_t>(f.waypointCount)] = fourth;
            ++f.waypointCount;
        }
    }
    if (withType && f.typ == kPickupMedal &&
        (!skipKeyword(in, "MEDAL", error) || !readInt(in, f.medal, "MEDAL", error))) {
        return false;
    }
    out = f;
    return true;
}

// The list is positional and follows the order in PickupFields, which differs from the member
// order in Pickup. Swapping waypointCount and medal would still compile. A new field needs a place
// here and in applyPickupFields.
PickupFields Pickup::pickupFields() const { return {typ, target, diff, waypointCount, waypoints, waypointW, medal}; }

void Pickup::applyPickupFields(const PickupFields& f) {
    typ = f.typ;
    target = f.target;
    diff = f.diff;
    waypointCount = f.waypointCount;
    waypoints = f.waypoints;
    waypointW = f.waypointW;
    medal = f.medal;
}

bool Pickup::probeRecord(const sys::TokenReader& in, bool withType, std::string& error) const {
    // The whole record is checked on a copy of the reader first, so that a refusal leaves
    // the pickup exactly as it was.
    sys::TokenReader probe = in;
    world::BaseRecord base = baseRecord();
    PickupFields fields = pickupFields();
    return world::readBaseRecord(probe, base, error) && readPickupFields(probe, withType, fields, error);
}

Status Pickup::readObjectRecord(sys::TokenReader& in, world::SceneServices& sceneServices, std::string& error) {
    if (!probeRecord(in, true, error)) {
        return E_FAIL;
    }
    // The real reader moves from here on. The probe has already accepted the text, so a failure
    // now comes from what the scene object does beyond parsing.
    const Status read = SceneObject::readObjectRecord(in, sceneServices, error);
    PickupFields fields = pickupFields();
    if (read != S_OK || !readPickupFields(in, true, fields, error)) {
        // `read` is S_OK when it was the pickup's own groups that failed, so E_FAIL is returned in
        // its place.
        return read != S_OK ? read : E_FAIL;
    }
    applyPickupFields(fields);
    writesRecord = true;
    // Drawn blended: sorted with the blended objects from the first frame on.
    alphaBlend = true;
    boundRadius = radius;
    boundRadiusSq = radius * radius;
    if (collisionModel && collisionModel->radius() > 0.0f) {
        // A model of radius 4.06 with the default 2.03 is scaled by 0.5 on every axis. The test
        // above keeps a model without extent from causing a division by zero.
        const float s = radius / collisionModel->radius();
        collisionModel->scale({s, s, s});
    }
    setBodyPosition(position);
    // The record's rotation holds until the first spin, which builds its own from the tilt and
    // spinAngle alone.
    setBodyRotation(rotationMatrix());
    bodyPostStep();
    moveCollisionShape();
    moveCollisionShape();
    useColl = true;
    // The contact code treats it as a body from now on.
    type = world::ObjectType::Body;
    return S_OK;
}

// ---- sounds ----

void Pickup::loadEffectSound(sound::SoundSystem* soundSystem, const std::string& name,
                             std::unique_ptr<PartSound>& out) {
    // The old sound is dropped first, so a failed load leaves none instead of the previous one.
    out.reset();
    if (!soundSystem || name == kNoSoundName) {
        return;
    }
    auto loaded = std::make_unique<PartSound>();
    if (loaded->load(name, soundSystem, soundFolder) == S_OK && loaded->hasBuffer()) {
        out = std::move(loaded);
    }
}

void Pickup::setBodySound(sound::SoundSystem* soundSystem) {
    // Never the process's own directory: without its folder a pickup stays silent.
    if (soundFolder.path().empty()) {
        return;
    }
    partFolder = soundFolder;
    PhysicsBody::setBodySound(soundSystem);
    loadEffectSound(soundSystem, collectSoundName, collectSound);
}

void Pickup::setEffectsVolume(std::int32_t volume) {
    // This reaches a sound that is already loaded; a volume set before setBodySound is not
    // remembered here.
    if (collectSound) collectSound->setPartSoundVolume(volume);
}

// ---- touching and collecting ----

bool Pickup::admitsContact(PhysicsBody* other) { return pickupTouched(other); }

bool Pickup::pickupTouched(PhysicsBody* other) {
    if (hide || !other || !other->owner) {
        return false;
    }
    auto* craft = dynamic_cast<Aircraft*>(other->owner);
    const std::int32_t code = touchMessage(typ, medal);
    if (!craft || code == kMessageNone) {
        return false;
    }
    // The index is stored only along with an accepted message, so the two belong together. If a
    // repair's 24 is pending and the craft touches fuel, 21 is refused and touchedPickup keeps its
    // value.
    if (postAccepted(*craft, code)) craft->touchedPickup = objectIndex;
    return false;
}

// hide is not tested here, so every call applies the effect again and, for the types that are
// taken, restarts the wait.
void Pickup::collect(Aircraft& craft) {
    bool taken = true;
    switch (typ) {
        case kPickupFuel:
            craft.refuelCraft();
            break;
        case kPickupAmmunition:
            craft.refillAmmo();
            break;
        case kPickupCheckpoint: {
            // The old position must be fetched before moveCraft, since the camera moves by the
            // same step as the craft. From (10, 50, 0) to (0, 100, 0) the chase eye shifts by
            // (-10, 50, 0) and keeps its offset.
            const d3dx::Vector3 from = craft.craftPosition();
            if (PhysicsScene* physics = craft.craftScene()) {
                for (int i = 0; i < physics->aircraftCount() && i < world::kPlayerCameraRecords; ++i) {
                    if (physics->aircraft(i) != &craft) continue;
                    physics->playerCameras[static_cast<std::size_t>(i)].chaseEye += target - from;
                }
            }
            craft.moveCraft(target);
            break;
        }
        case kPickupRepair:
        case kPickupMedal:
            break;
        default:
            // An unlisted type stays shown and can be touched again, yet still gets the burst and
            // the sound below.
            taken = false;
            break;
    }
    if (taken) {
        hide = true;
        respawnTimerS = 0.0f;
    }
    collectEffects();
}

void Pickup::collectEffects() {
    const d3dx::Vector3 at = bodyPosition();
    if (burstEmitter && scene) {
        burstEmitter->scene = scene;
        burstEmitter->boundCentre = at;
        for (int i = 0; i < kBurstSparkles; ++i) burstEmitter->spawnParticle();
    }
    if (collectSound) collectSound->playPartSoundAt(at);
}

}  // namespace flight
