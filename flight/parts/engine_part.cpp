#include "flight/parts/engine_part.h"

#include <algorithm>
#include <cmath>

#include "flight/parts/fuel_tank_part.h"
#include "flight/pilot/pilot_base.h"

namespace flight {
namespace {

constexpr float kPi = 3.1415927f;
constexpr std::int32_t kEnginePartCode = 2;
constexpr std::int32_t kEngineSubCode = 8;

// The craft kind whose engines keep at least their idle speed and weigh by the
// propeller model; the rotor-disc craft kind caps the engine at its rated speed.
constexpr std::int32_t kPropellerCraft = 1;
constexpr std::int32_t kRotorCraft = 3;

constexpr float kKwPerHorsePower = 0.7457f;
// 1/60: revolutions per minute to per second, as the speed is derived.
constexpr float kMinutesPerSecond = 0.016666668f;
// The engine's own inertia per horsepower: (hp + 2) hp x the first on a propeller craft,
// hp x the second on any other; what a horsepower of 0 or less keeps.
constexpr float kPropellerInertiaFactor = 0.00004f;
constexpr float kOtherInertiaFactor = 0.0005f;
constexpr float kDefaultEngineInertia = 0.0002f;
// Every record's idle speed, whatever it says (rpm).
constexpr float kRecordIdleRpm = 1000.0f;

// The engine aims at this share above the throttle's share of its rated speed, and
// neither side turns faster.
constexpr float kOverspeed = 1.2f;
// The driven side loses this much speed each second (rad/s per s).
constexpr float kDrivenSpinDown = 10.0f;
// Above the rated speed the last power factor falls by this share per rad/s.
constexpr float kOverspeedPowerFall = 0.01f;

// An electric motor starts above and stops below this throttle; a running engine above
// the second one wakes its craft.
constexpr float kElectricSwitchThrottle = 0.1f;
constexpr float kWakeThrottle = 0.5f;
// A part this deep (m) in water drowns its engine.
constexpr float kDrowningDepthM = 0.0002f;
// A turbine's thrust grows with the air density over sea level's.
constexpr float kSeaLevelDensity = 1.225f;
constexpr float kTurbineThrustFactor = 5.0f;

constexpr float kSmokeSlowestShare = 0.1f;
constexpr d3dx::Vector3 kSmokeGravity{0.0f, 0.01f, 0.0f};

float ratedOmega(float rpmValue) { return rpmValue * kMinutesPerSecond * kPi * 2.0f; }

// Percent of the rated speed; nothing for an engine rated at 0.
float percentOf(float w, float rated) {
    if (rated == 0.0f) return 0.0f;
    const float p = w / (rated * 0.01f);
    return std::isfinite(p) ? p : 0.0f;
}

}  // namespace

EnginePart::EnginePart(dWorldID world, const BodyGraphics& graphics) : PhysicsBody(world, graphics), partGraphics(graphics) {
    kind = kKindEngine;
    partCode = kEnginePartCode;
    subCode = kEngineSubCode;
    inputCount = 1;
    inputChannel[0] = kThrottleChannel;
    inputWeight[0] = 1;
    maxOmega = ratedOmega(rpm);
}

EnginePart::~EnginePart() = default;

std::int32_t EnginePart::craftKind() const { return owner ? owner->craftKind : 0; }

// ---- power and speed ----

void EnginePart::setEnginePower(float horsePowerValue, float rpmValue) {
    horsePower = horsePowerValue;
    rpm = rpmValue;
    powerKw = horsePower * kKwPerHorsePower;
    maxOmega = ratedOmega(rpm);
    engineInertia = kDefaultEngineInertia;
    if (horsePower > 0.0f) {
        const float inertia = craftKind() == kPropellerCraft ? (horsePower + 2.0f) * horsePower * kPropellerInertiaFactor
                                                             : horsePower * kOtherInertiaFactor;
        // The speed model divides by it.
        if (std::isfinite(inertia) && inertia > 0.0f) engineInertia = inertia;
    }
    idleOmega = idleRpm * 360.0f * kPi / 10800.0f;
}

float EnginePart::throttle() const {
    float t = fixedThrottle;
    if (engineType != kEngineFixedThrottle) {
        const float v = inputValue(0);
        t = (v + 1.0f) * 0.5f * (1.0f - idleThrottle) + idleThrottle;
    }
    // An input weight or record value beyond full travel still gives a throttle.
    return std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
}

float EnginePart::enginePercent() const { return percentOf(omega, maxOmega); }

float EnginePart::drivenPercent() const { return percentOf(drivenOmega, maxOmega); }

void EnginePart::addEngineLoad(float torqueNm, float inertiaKgM2) {
    // A load that is not a number would take the engine's speed with it for good.
    if (!std::isfinite(torqueNm) || !std::isfinite(inertiaKgM2)) {
        return;
    }
    loadTorque += torqueNm;
    loadInertia += inertiaKgM2;
}

float EnginePart::powerCurveFactor(float w) const {
    if (w <= idleOmega) {
        return powerCurve[0];
    }
    if (w >= maxOmega) {
        return powerCurve[kPowerCurvePoints - 1] / ((w - maxOmega) * kOverspeedPowerFall + 1.0f);
    }
    // Between idle and the rated speed, so maxOmega is above 0 here.
    const float quarters = w / maxOmega * static_cast<float>(kPowerCurvePoints - 1);
    const int i = std::clamp(static_cast<int>(quarters), 0, kPowerCurvePoints - 2);
    const float s = quarters - static_cast<float>(i);
    const auto at = static_cast<std::size_t>(i);
    return powerCurve[at] + s * (powerCurve[at + 1] - powerCurve[at]);
}

void EnginePart::engineSpin(float dtSeconds, float thr) {
    if (!(dtSeconds > 0.0f)) {
        return;
    }
    float torque = 0.0f;
    if (running) {
        if (omega < idleOmega && craftKind() == kPropellerCraft) omega = idleOmega;
        torque = (thr * maxOmega * kOverspeed - omega) * engineInertia / dtSeconds;
        const float limit = std::fabs(powerCurveFactor(omega) * powerKw);
        torque = std::clamp(torque, -limit, limit);
    } else {
        // A stopped engine brakes; a record's negative power must not turn it.
        torque = -std::fabs(powerKw);
    }
    engineTorque = torque;
    const float drivenStart = drivenOmega - kDrivenSpinDown * dtSeconds;
    if (!(loadInertia > 0.0f)) {
        drivenOmega = 0.0f;
        omega += torque / engineInertia * dtSeconds;
    } else if (bearing) {
        // The driven side overruns freely while it turns faster than the engine would.
        const float free = omega + torque / engineInertia * dtSeconds;
        drivenOmega = drivenStart + loadTorque / loadInertia * dtSeconds;
        if (free < drivenOmega) {
            omega = free;
        } else {
            omega += (torque + loadTorque) / (loadInertia + engineInertia) * dtSeconds;
            drivenOmega = std::max(drivenOmega, omega);
        }
    } else {
        omega += (torque + loadTorque) / (engineInertia + loadInertia) * dtSeconds;
        drivenOmega = omega;
    }
    loadTorque = 0.0f;
    const float cap = kOverspeed * maxOmega;
    drivenOmega = std::min(std::max(drivenOmega, 0.0f), cap);
    omega = std::min(std::max(omega, 0.0f), cap);
    if (craftKind() == kRotorCraft) omega = std::min(omega, maxOmega);
    loadInertia = 0.0f;
    if (maxOmega != 0.0f) soundPitch = omega / maxOmega;
}

// ---- start and stop ----

FuelTankPart* EnginePart::feedingTank() const {
    if (!owner) return nullptr;
    PhysicsBody* part = owner->getPart(tankIndex);
    if (!part || part->kind != kKindFuelTank) return nullptr;
    return dynamic_cast<FuelTankPart*>(part);
}

void EnginePart::start() {
    if (destroyed) {
        return;
    }
    const bool refusesWhileMoving =
        engineType == kEngineFuel || engineType == kEngineFixedThrottle || engineType == kEngineTurbine;
    if (!running && refusesWhileMoving && vectorLength(bodyLinearVelocity()) > kEngineStartSpeedLimitMps) {
        if (owner) owner->postMessage(kMessageEngineStartWhileMoving);
        return;
    }
    running = true;
    startSound();
    if (smoke && smokeEmitter) smokeEmitter->scene = scene;
}

void EnginePart::stop() {
    const FuelTankPart* tank = feedingTank();
    const bool dry = tank && tank->isEmpty();
    // A failed throttle channel keeps the engine as it was, unless it has nothing to burn.
    if (!dry && owner && owner->controlBlock.channel(kThrottleChannel).locked) {
        return;
    }
    shutDown();
}

void EnginePart::shutDown() {
    running = false;
    stopSound();
}

// ---- the engine step ----

void EnginePart::emitExhaust(float thr) {
    if (!smoke || engineType == kEngineElectric || engineType == kEngineTurbine || !running || !smokeEmitter) {
        return;
    }
    const float f = 0.5f + 0.5f * thr;
    const d3dx::Vector3 v = d3dx::vec3TransformNormal(smokeDirBody * smokeVel - airVelocity, worldMatrix);
    const auto speed = static_cast<float>(vectorLength(v));
    world::ParticleEmitter& e = *smokeEmitter;
    e.setParticleSpeed(kSmokeSlowestShare * speed, speed);
    e.setEmitDirection(v, 0.0f, smokeCone);
    const d3dx::Vector3 inPart = d3dx::vec3TransformCoord(smokePos - offset, partRotationInverse);
    e.boundCentre = d3dx::vec3TransformCoord(inPart, worldMatrix);
    e.setParticleAge(f * smokeAge, f * smokeAge);
    e.startScaleMin = e.startScaleMax = f * smokeScale;
    e.endScaleMin = e.endScaleMax = f * smokeRate;
    e.spawnParticle();
}

void EnginePart::rocketStep(float dtSeconds) {
    if (FuelTankPart* tank = feedingTank()) {
        if (tank->burn(std::max(fuelUse, 0.0f), dtSeconds)) stop();
    }
    if (running) {
        dBodyEnable(assemblyBody());
        addForceAtRelPoint({0.0f, rocketThrust, 0.0f}, {});
    }
    soundPitch = 1.0f;
}

void EnginePart::turbineStep(float dtSeconds, float thr) {
    if (FuelTankPart* tank = feedingTank()) {
        if (tank->burn(std::max(thr * fuelUse, 0.0f), dtSeconds)) {
            stop();
            thr = 0.0f;
        }
    }
    // Without a spool time the turbine neither spools nor pushes.
    if (!(spoolTime > 0.0f)) {
        return;
    }
    const float maxChange = std::fabs(maxOmega / spoolTime * dtSeconds);
    omega += std::clamp(thr * maxOmega - omega, -maxChange, maxChange);
    dBodyEnable(assemblyBody());
    const float share = enginePercent() * 0.01f;
    const float thrust = airDensity / kSeaLevelDensity * share * share * jetThrust * kTurbineThrustFactor;
    addForceAtRelPoint({0.0f, thrust, 0.0f}, {});
    if (maxOmega != 0.0f) soundPitch = omega / maxOmega;
}

void EnginePart::bodyPhysicsStep(float dtSeconds) {
    PhysicsBody::bodyPhysicsStep(dtSeconds);
    if (passive) {
        return;
    }
    reaction = {};
    if (destroyed || brokenOff || !owner || assemblyPart() != owner->getPart(0)) {
        // Come off the craft (or drowned): it stops at once and drives nothing.
        if (running) shutDown();
        drivenOmega = 0.0f;
        return;
    }
    float thr = engineType == kEngineRocket ? 1.0f : throttle();
    emitExhaust(thr);
    if (running && engineType == kEngineRocket) {
        rocketStep(dtSeconds);
        return;
    }
    if (running && engineType == kEngineTurbine) {
        turbineStep(dtSeconds, thr);
        return;
    }
    FuelTankPart* tank = feedingTank();
    if (!tank) {
        stop();
        return;
    }
    if (running && tank->burn(thr, dtSeconds)) {
        stop();
    }
    if (engineType == kEngineElectric) {
        idleThrottle = 0.0f;
        if (!running && !tank->isEmpty() && thr > kElectricSwitchThrottle) {
            start();
        } else if (running && thr < kElectricSwitchThrottle) {
            stop();
        }
        thr *= tank->batteryFactor();
    }
    engineSpin(dtSeconds, thr);
    if (running && thr > kWakeThrottle) {
        if (PhysicsBody* root = owner->getPart(0)) dBodyEnable(root->body);
    }
}

void EnginePart::forceCheck() {
    if (destroyed || brokenOff) {
        // Nothing more can break; the contact records of the step still go.
        contactCount = 0;
        return;
    }
    PhysicsBody::forceCheck();
    if (waterDepth > kDrowningDepthM) {
        if (owner) owner->postMessage(kMessageHit);
        shutDown();
        destroyed = true;
    }
}

// ---- sound ----

void EnginePart::startSound() {
    if (running) PhysicsBody::startSound();
}

void EnginePart::setBodySound(sound::SoundSystem* soundSystem) {
    PhysicsBody::setBodySound(soundSystem);
    if (soundError == S_OK && partSound) {
        partSound->setFrequencyRange(soundFreqLow, soundFreqHigh);
    }
}

void EnginePart::updateSound() {
    if (soundError != S_OK || !partSound) {
        return;
    }
    if (!running) {
        stopSound();
        return;
    }
    if (soundPaused) {
        return;
    }
    const d3dx::Vector3 position{worldMatrix.m[3][0], worldMatrix.m[3][1], worldMatrix.m[3][2]};
    // The pitch is not held at the rated speed: above it the sound rises further, to what
    // the audio layer plays.
    partSound->updatePartSound(position, fromOde(dBodyGetLinearVel(assemblyBody())), soundPitch);
    soundPlaying = true;
}

// ---- state, records and defaults ----

void EnginePart::resetBodyState() {
    PhysicsBody::resetBodyState();
    omega = 0.0f;
    drivenOmega = 0.0f;
    engineTorque = 0.0f;
    loadTorque = 0.0f;
    destroyed = false;
}

void EnginePart::createSmokeEmitter() {
    smokeEmitter.reset();
    if (!smoke || !partGraphics.device || !partGraphics.textures) {
        return;
    }
    smokeEmitter = world::emitterCreate(*partGraphics.device, *partGraphics.textures);
    world::ParticleEmitter& e = *smokeEmitter;
    const char* texture = engineType == kEngineRocket ? "rocketSmoke.qxi" : "extrasmoke.qxi";
    // A texture that does not load leaves the smoke untextured, which is no reason to
    // refuse the engine.
    (void)e.buildBillboard(texture, partGraphics.folder);
    e.textureName = texture;
    e.scene = scene;
    e.intervalS = 0.0f;
    e.startScaleMin = e.startScaleMax = smokeScale;
    e.endScaleMin = e.endScaleMax = smokeRate;
    e.setParticleAge(smokeAge, smokeAge);
    e.fadeFraction = smokeFade;
    e.slowing = smokeDamping;
    e.setParticleSpeed(smokeVel, smokeVel);
    e.gravity = kSmokeGravity;
}

Status EnginePart::readPartRecord(sys::TokenReader& in, const PartAssets& assets, PilotBase& partOwner,
                                  std::string& error) {
    // The whole record is checked on a copy of the reader first, so that a refusal
    // leaves the engine exactly as it was.
    sys::TokenReader probe = in;
    PartRecord base = partRecord();
    EngineRecord engine = *this;
    if (!readPartRecordText(probe, base, error) || !readEngineRecordText(probe, engine, error)) {
        return E_FAIL;
    }
    const Status read = PhysicsBody::readPartRecord(in, assets, partOwner, error);
    if (read != S_OK) {
        return read;
    }
    if (!readEngineRecordText(in, engine, error)) {
        return E_FAIL;
    }
    static_cast<EngineRecord&>(*this) = engine;
    idleRpm = kRecordIdleRpm;
    setEnginePower(horsePower, rpm);
    smokeDirBody = d3dx::vec3TransformNormal(smokeDir, partRotationInverse);
    createSmokeEmitter();
    return S_OK;
}

Status EnginePart::writePartRecord(std::string& out, bool saveMesh) {
    const Status saved = PhysicsBody::writePartRecord(out, saveMesh);
    writeEngineRecordText(out, *this, engineInertia, loadInertia);
    return saved;
}

void EnginePart::storeBodyDefaults() {
    PhysicsBody::storeBodyDefaults();
    defRpm = rpm;
    defHorsePower = horsePower;
    defFuelUse = fuelUse;
    defRocketThrust = rocketThrust;
    defJetThrust = jetThrust;
    defSpoolTime = spoolTime;
    defIdleThrottle = idleThrottle;
    defPowerCurve = powerCurve;
}

void EnginePart::restoreBodyDefaults() {
    PhysicsBody::restoreBodyDefaults();
    rpm = defRpm;
    horsePower = defHorsePower;
    fuelUse = defFuelUse;
    rocketThrust = defRocketThrust;
    jetThrust = defJetThrust;
    spoolTime = defSpoolTime;
    idleThrottle = defIdleThrottle;
    powerCurve = defPowerCurve;
}

std::unique_ptr<PhysicsBody> EnginePart::cloneMirrored() {
    auto mirror = std::make_unique<EnginePart>(dBodyGetWorld(body), partGraphics);
    copyMirroredInto(*mirror);
    mirror->index = index;
    mirror->parentIndex = parentIndex;
    return mirror;
}

void EnginePart::copyMirroredInto(PhysicsBody& other) {
    PhysicsBody::copyMirroredInto(other);
    auto* engine = dynamic_cast<EnginePart*>(&other);
    if (!engine) {
        return;
    }
    engine->horsePower = horsePower;
    engine->rpm = rpm;
    engine->engineType = engineType;
    engine->fuelUse = fuelUse;
    engine->tankIndex = tankIndex;
    engine->bearing = bearing;
    engine->clutch = clutch;
    engine->rocketThrust = rocketThrust;
    engine->loadInertia = loadInertia;
    engine->smoke = smoke;
    engine->smokeScale = smokeScale;
    engine->smokeRate = smokeRate;
    engine->smokeAge = smokeAge;
    engine->smokeFade = smokeFade;
    engine->smokeDamping = smokeDamping;
    engine->smokeCone = smokeCone;
    engine->smokeVel = smokeVel;
    engine->smokeDir = smokeDir;
    engine->smokePos = {-smokePos.x, smokePos.y, smokePos.z};
    engine->powerCurve = powerCurve;
}

}  // namespace flight
