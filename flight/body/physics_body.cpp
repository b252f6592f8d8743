#include "flight/body/physics_body.h"

#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

#include "flight/pilot/pilot_base.h"

namespace flight {
namespace {

// A body with distanceCull set is hidden beyond this squared eye distance over its
// squared bounding radius.
constexpr float kBodyCullRatio = 50000.0f;

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

// One damage-smoke emitter's settings; the rest keep the emitter's defaults. The emitter
// keeps its roll range in degrees, the smoke's is given in radians.
struct SmokeSettings {
    const char* texture;
    float speedMinMps, speedMaxMps;
    float lifeMinS, lifeMaxS, fadeFraction;
    float startScaleMin, startScaleMax, endScaleMin, endScaleMax;
    d3dx::Vector3 gravity;
};

constexpr SmokeSettings kBlackSmoke{"blackSmoke.qxi", 1.5f, 5.0f, 0.5f, 8.0f, 0.001f,
                                    0.2f, 0.5f, 4.5f, 8.0f, {0.0f, 0.05f, 0.0f}};
constexpr SmokeSettings kFireSmoke{"fireSmoke.qxi", 0.1f, 0.5f, 0.1f, 2.0f, 0.001f,
                                   0.9f, 1.5f, 2.5f, 5.5f, {0.0f, 0.0f, 0.0f}};
constexpr float kSmokeSlowing = 0.0001f;
constexpr float kSmokeSpinMinRad = 0.1f;
constexpr float kSmokeSpinMaxRad = 10.1f;

std::unique_ptr<world::ParticleEmitter> makeSmoke(const BodyGraphics& graphics, const SmokeSettings& s) {
    auto smoke = world::emitterCreate(*graphics.device, *graphics.textures);
    // A texture that does not load leaves the smoke untextured, which is no reason to
    // refuse the body.
    (void)smoke->buildBillboard(s.texture, graphics.folder);
    smoke->textureName = s.texture;
    smoke->setParticleSpeed(s.speedMinMps, s.speedMaxMps);
    smoke->setEmitDirection({0.0f, 0.0f, 1.0f}, 0.0f, 180.0f);
    smoke->setParticleAge(s.lifeMinS, s.lifeMaxS);
    smoke->fadeFraction = s.fadeFraction;
    smoke->startScaleMin = s.startScaleMin;
    smoke->startScaleMax = s.startScaleMax;
    smoke->endScaleMin = s.endScaleMin;
    smoke->endScaleMax = s.endScaleMax;
    smoke->intervalS = 0.0f;
    smoke->slowing = kSmokeSlowing;
    smoke->gravity = s.gravity;
    smoke->spinMinDeg = kSmokeSpinMinRad * kDegreesPerRadian;
    smoke->spinMaxDeg = kSmokeSpinMaxRad * kDegreesPerRadian;
    return smoke;
}

dWorldID gOpenWorld = nullptr;
std::int64_t gOpenWorldBodies = 0;

}  // namespace

void PhysicsBody::setOpenWorld(dWorldID world) {
    gOpenWorld = world;
    gOpenWorldBodies = 0;
}

dWorldID PhysicsBody::openWorld() { return gOpenWorld; }

std::int64_t PhysicsBody::openWorldBodyCount() { return gOpenWorldBodies; }

PhysicsBody::PhysicsBody(dWorldID world, const BodyGraphics& graphics) : smokeGraphics(graphics), bodyWorld(world) {
    type = world::ObjectType::Body;
    dynamic = true;
    collidable = true;
    alphaBlend = false;
    twoSided = false;
    specular = true;
    writesRecord = false;
    assert(world && "a physics body needs the ODE world of its scene");
    body = dBodyCreate(world);
    if (world == gOpenWorld) {
        ++gOpenWorldBodies;
    }
    dBodySetData(body, this);
    // An owner wakes the bodies of its parts when it is placed.
    dBodyDisable(body);
    createDamageSmoke();
}

void PhysicsBody::createDamageSmoke() {
    if (!smokeGraphics.device || !smokeGraphics.textures) {
        return;
    }
    blackSmoke = makeSmoke(smokeGraphics, kBlackSmoke);
    fireSmoke = makeSmoke(smokeGraphics, kFireSmoke);
}

PhysicsBody::~PhysicsBody() {
    stopSound();
    // Joints still attached go into ODE's limbo and are freed with the world; contact
    // joints of the step are emptied with their group.
    if (body && gOpenWorld && bodyWorld == gOpenWorld) {
        dBodyDestroy(body);
        body = nullptr;
        --gOpenWorldBodies;
    }
}

// ---- scene object operations ----

void PhysicsBody::projectShadows(world::DrawLayer& layer) {
    if (!hide && !owner) {
        SceneObject::projectShadows(layer);
    }
}

void PhysicsBody::animate(float /*dtSeconds*/) {
    shadowCentre = d3dx::vec3TransformCoord(localPivot, worldMatrix);
}

void PhysicsBody::updateDistanceKey(d3dx::Vector3 eye) {
    if (hidden) {
        visible = false;
        return;
    }
    distanceKey = d3dx::vec3LengthSq(boundCentre - eye);
    // A body of radius 0 has no size to be too small for: the ratio would call it
    // infinitely far.
    if (distanceCull && boundRadiusSq > 0.0f && distanceRatio() > kBodyCullRatio) {
        visible = false;
    }
}

void PhysicsBody::setModel(mesh::Mesh* model) {
    // The mesh drawn until now goes only after the base has let go of it.
    std::unique_ptr<mesh::Mesh> previous = ownedMesh.get() == model ? nullptr : std::move(ownedMesh);
    collisionModel.reset();
    SceneObject::setModel(model);
    if (model) {
        collisionModel = world::collisionModelFromMesh(meshBounds);
    }
}

void PhysicsBody::setOwnedModel(std::unique_ptr<mesh::Mesh> model) {
    mesh::Mesh* raw = model.get();
    setModel(raw);
    ownedMesh = std::move(model);
}

// ---- mirror partners ----

std::unique_ptr<PhysicsBody> PhysicsBody::cloneMirrored() {
    auto mirror = std::make_unique<PhysicsBody>(dBodyGetWorld(body), smokeGraphics);
    copyMirroredInto(*mirror);
    mirror->parentIndex = parentIndex;
    return mirror;
}

void PhysicsBody::copyMirroredInto(PhysicsBody& other) {
    other.offset = {-offset.x, offset.y, offset.z};
    other.orientPart(-di, inc, -sweep);
    other.placeFromOffset();
    other.area = area;
    other.passive = passive;
    other.dragCo = dragCo;
    other.liftCo = liftCo;
    other.maxDragCo = maxDragCo;
    other.hide = hide;
    other.partCode = partCode;
    other.linDamp = linDamp;
    other.angDamp = angDamp;
    other.mass = mass;
    other.inertia = inertia;
    other.inputCount = inputCount;
    other.subCode = subCode;
    other.surfaceVolume = surfaceVolume;
    other.maxForce = maxForce;
    other.maxTorque = maxTorque;
    // Channels only: each side keeps its own weights, so a mirrored aileron can move
    // the other way.
    other.inputChannel = inputChannel;
    other.floatVal = floatVal;
    other.material = material;
    other.engEffect = engEffect;
    other.mirrorIndex = index;
    mirrorIndex = other.index;
}

// ---- part sound ----

void PhysicsBody::pauseSound() {
    if (soundError != S_OK || !partSound || !soundPlaying) {
        return;
    }
    if (soundPaused) {
        startSound();
    } else {
        partSound->stopSoundBuffer();
        soundPaused = true;
    }
}

void PhysicsBody::startSound() {
    if (soundError != S_OK || !partSound) {
        return;
    }
    partSound->setFrequencyRatio(soundPitch);
    partSound->playSoundLoop();
    soundPlaying = true;
    soundPaused = false;
}

void PhysicsBody::stopSound() {
    if (soundError != S_OK || !partSound) {
        return;
    }
    partSound->stopSoundBuffer();
    soundPlaying = false;
    soundPaused = false;
}

void PhysicsBody::setBodySound(sound::SoundSystem* soundSystem) {
    if (!soundSystem || soundName == kNoSoundName) {
        return;
    }
    auto loaded = std::make_unique<PartSound>();
    soundError = loaded->load(soundName, soundSystem, partFolder);
    if (soundError != S_OK || !loaded->hasBuffer()) {
        partSound.reset();
        soundPlaying = false;
        soundPaused = false;
        return;
    }
    partSound = std::move(loaded);
}

void PhysicsBody::updateSound() {
    // A paused sound stays silent: the frame's update would otherwise start it again.
    if (soundError != S_OK || !partSound || !soundPlaying || soundPaused) {
        return;
    }
    const d3dx::Vector3 position{worldMatrix.m[3][0], worldMatrix.m[3][1], worldMatrix.m[3][2]};
    partSound->updatePartSound(position, fromOde(dBodyGetLinearVel(assemblyBody())), 1.0f);
}

void PhysicsBody::setSoundVolume(std::int32_t volume) {
    if (soundError != S_OK || !partSound) {
        return;
    }
    partSound->setPartSoundVolume(volume);
}

// ---- state ----

void PhysicsBody::resetBodyState() {
    brokenOff = false;
    setBodyPosition(modelPosition);
    setBodyRotation(partRotation);
    dBodySetLinearVel(body, 0, 0, 0);
    dBodySetAngularVel(body, 0, 0, 0);
    dBodySetForce(body, 0, 0, 0);
    dBodySetTorque(body, 0, 0, 0);
    for (std::int32_t i = 0; i < inputCount && i < kMaxPartInputs; ++i) {
        inputFailed[static_cast<std::size_t>(i)] = false;
    }
    contacts = {};
    contactCount = 0;
    forceSum = {};
    waterDepth = -1.0f;
}

void PhysicsBody::storeBodyDefaults() {
    ddi = di;
    dinc = inc;
    darea = area;
    ddensity = density;
    ddensityDist = densityDist;
    defMass = mass;
    defInertia = inertia;
    dlinDamp = linDamp;
    dangDamp = angDamp;
    dmaxForce = maxForce;
    dmaxTorque = maxTorque;
    defDragCo = dragCo;
    defMaxDragCo = maxDragCo;
    defLiftCo = liftCo;
    defCentreOffset = centreOffset;
    defEngEffect = engEffect;
}

void PhysicsBody::restoreBodyDefaults() {
    di = ddi;
    inc = dinc;
    area = darea;
    density = ddensity;
    densityDist = ddensityDist;
    mass = defMass;
    inertia = defInertia;
    linDamp = dlinDamp;
    angDamp = dangDamp;
    maxForce = dmaxForce;
    maxTorque = dmaxTorque;
    dragCo = defDragCo;
    maxDragCo = defMaxDragCo;
    liftCo = defLiftCo;
    centreOffset = defCentreOffset;
    engEffect = defEngEffect;
}

// ---- parent chain ----

void PhysicsBody::resolveParentPart() {
    if (parentIndex != index && owner) {
        parent = owner->getPart(parentIndex);
    }
}

const PhysicsBody* PhysicsBody::assemblyPart() const {
    const PhysicsBody* part = this;
    if (brokenOff) {
        return part;
    }
    // A model file can make parents name each other; the walk still ends.
    for (int link = 0; link < kMaxCraftParts; ++link) {
        if (part->useColl || !part->parent) {
            break;
        }
        part = part->parent;
        if (part->brokenOff) {
            break;
        }
    }
    return part;
}

PhysicsBody* PhysicsBody::assemblyPart() {
    // The walk only reads; the part reached is one of this part's own craft.
    return const_cast<PhysicsBody*>(std::as_const(*this).assemblyPart());
}

dBodyID PhysicsBody::assemblyBody() const {
    return assemblyPart()->body;
}

// ---- pose ----

d3dx::Vector3 PhysicsBody::bodyLinearVelocity() const {
    return fromOde(dBodyGetLinearVel(body));
}

d3dx::Vector3 PhysicsBody::bodyAngularVelocity() const {
    return fromOde(dBodyGetAngularVel(body));
}

d3dx::Vector3 PhysicsBody::bodyPosition() const {
    return fromOde(dBodyGetPosition(body));
}

void PhysicsBody::setBodyLinearVelocity(d3dx::Vector3 v) {
    dBodySetLinearVel(body, v.x, v.y, v.z);
}

void PhysicsBody::setBodyAngularVelocity(d3dx::Vector3 v) {
    dBodySetAngularVel(body, v.x, v.y, v.z);
}

void PhysicsBody::setBodyPosition(d3dx::Vector3 p) {
    brokenOffSteps = 0;
    const d3dx::Vector3 at = p + centreOffset;
    dBodySetPosition(body, at.x, at.y, at.z);
    worldMatrix.m[3][0] = at.x;
    worldMatrix.m[3][1] = at.y;
    worldMatrix.m[3][2] = at.z;
    bodyMatrix = worldMatrix;
}

void PhysicsBody::setBodyRotation(const d3dx::Matrix& m) {
    // ODE turns column vectors, the renderer row vectors: one is the other's transpose.
    dMatrix3 r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i * 4 + j] = m.m[j][i];
        }
    }
    dBodySetRotation(body, r);
}

d3dx::Matrix PhysicsBody::bodyRotationMatrix() const {
    const dReal* r = dBodyGetRotation(body);
    d3dx::Matrix m = d3dx::matrixIdentity();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m.m[i][j] = static_cast<float>(r[j * 4 + i]);
        }
    }
    return m;
}

void PhysicsBody::orientPart(float diRad, float incRad, float sweepRad) {
    di = diRad;
    inc = incRad;
    sweep = sweepRad;
    partRotation = d3dx::matrixRotationY(sweep) * d3dx::matrixRotationZ(di) * d3dx::matrixRotationX(inc);
    upAxis = d3dx::vec3TransformNormal({0.0f, 1.0f, 0.0f}, partRotation);
    forwardAxis = d3dx::vec3TransformNormal({0.0f, 0.0f, 1.0f}, partRotation);
    sideAxis = d3dx::vec3Cross(upAxis, forwardAxis);
    // A rotation's inverse is its transpose; the general inverse only serves if rounding
    // ever left it singular.
    partRotationInverse = d3dx::matrixInverse(partRotation).value_or(d3dx::matrixTranspose(partRotation));
}

void PhysicsBody::placeFromOffset() {
    if (!owner) {
        return;
    }
    if (const PhysicsBody* root = owner->getPart(0)) {
        modelPosition = offset - root->centreOffset;
    }
}

void PhysicsBody::moveCollisionShape() {
    if (collisionModel) {
        collisionModel->setTransform(bodyMatrix);
    }
}

// ---- mass ----

bool PhysicsBody::setBodyMass(float m, d3dx::Vector3 inertiaDiagonal) {
    dMass dm;
    dMassSetZero(&dm);
    dm.mass = m;
    dm.I[0] = inertiaDiagonal.x;
    dm.I[5] = inertiaDiagonal.y;
    dm.I[10] = inertiaDiagonal.z;
    // ODE aborts on a mass it cannot integrate; such a mass is never handed over.
    const bool positive = m > 0.0f && inertiaDiagonal.x > 0.0f && inertiaDiagonal.y > 0.0f && inertiaDiagonal.z > 0.0f;
    if (!positive || !std::isfinite(m) || !dMassCheck(&dm)) {
        return false;
    }
    mass = m;
    inertia = inertiaDiagonal;
    dBodySetMass(body, &dm);
    return true;
}

void PhysicsBody::readBackMass() {
    dMass dm;
    dBodyGetMass(body, &dm);
    mass = static_cast<float>(dm.mass);
    inertia = {static_cast<float>(dm.I[0]), static_cast<float>(dm.I[5]), static_cast<float>(dm.I[10])};
}

}  // namespace flight
