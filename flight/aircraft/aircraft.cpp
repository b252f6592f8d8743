#include "flight/aircraft/aircraft.h"

#include <cmath>
#include <utility>

#include "flight/scene/physics_scene.h"
#include "world/shadows/shadow_raster_set.h"
#include "world/shadows/shadow_texture_set.h"

namespace flight {
namespace {

// Mount points sit this far below the craft origin until the mount file says otherwise.
constexpr d3dx::Vector3 kDefaultMountPoint{0.0f, -0.15f, 0.0f};
// The step the refresh after a move runs the joints with (s); the gear does not move then.
constexpr float kRefreshStepS = 0.01f;

// The gun smoke's settings; the rest keep the emitter's defaults.
void setUpGunSmoke(world::ParticleEmitter& smoke) {
    smoke.setParticleAge(0.1f, 0.1f);
    smoke.fadeFraction = 0.1f;
    smoke.startScaleMin = 0.3f;
    smoke.startScaleMax = 0.3f;
    smoke.endScaleMin = -0.2f;
    smoke.endScaleMax = -0.2f;
    smoke.gravity = {0.0f, 0.0f, 0.0f};
    // The emitter keeps its roll in degrees; the smoke's is 0.1 rad.
    smoke.spinMinDeg = 0.1f * 180.0f / 3.14159265f;
    smoke.spinMaxDeg = smoke.spinMinDeg;
    smoke.slowing = 0.0001f;
    smoke.intervalS = 0.0f;
}

}  // namespace

Aircraft::Aircraft(dWorldID world, const BodyGraphics& graphics) : world_(world) {
    mountPoints.fill(kDefaultMountPoint);
    mountJoints.fill(nullptr);
    // A craft steps from the start; only the scene's sleep around a remote craft's
    // catch-up stops it.
    awake = true;
    // A new craft rests with its throttle shut; channel 4 rests at -1 by itself.
    controlBlock.channel(kThrottleChannel).output = -1.0f;
    if (graphics.device && graphics.textures) {
        gunSmoke = world::emitterCreate(*graphics.device, *graphics.textures);
        setUpGunSmoke(*gunSmoke);
    }
}

Aircraft::~Aircraft() {
    releaseAllMounts();
    // The joints' ODE joints go first, while their bodies are still there.
    for (auto& joint : joints_) joint.reset();
    // Out of the scene first, so that nothing there points at a deleted part; the parts
    // the scene held are deleted as they come out.
    for (int i = 0; i < partCount_; ++i) {
        PhysicsBody* part = parts_[static_cast<std::size_t>(i)];
        if (scene_ && part && part->objectIndex >= 0 && scene_->object(part->objectIndex) == part) {
            std::unique_ptr<world::SceneObject> removed = scene_->removeObject(part->objectIndex);
        }
        parts_[static_cast<std::size_t>(i)] = nullptr;
    }
    for (auto& owned : ownedParts_) owned.reset();
}

// ---- pilot operations ----

PhysicsBody* Aircraft::rootBody() { return parts_[0]; }

PhysicsBody* Aircraft::getPart(int index) {
    return index >= 0 && index < kMaxCraftParts ? parts_[static_cast<std::size_t>(index)] : nullptr;
}

const PhysicsBody* Aircraft::getPart(int index) const {
    return index >= 0 && index < kMaxCraftParts ? parts_[static_cast<std::size_t>(index)] : nullptr;
}

PhysicsBody* Aircraft::engine(int i) const {
    return i >= 0 && i < engineCount_ ? engines_[static_cast<std::size_t>(i)] : nullptr;
}

void Aircraft::enableBodies() {
    for (int i = 0; i < partCount_; ++i) {
        PhysicsBody* part = parts_[static_cast<std::size_t>(i)];
        if (!part->brokenOff) dBodyEnable(part->body);
    }
}

void Aircraft::disableBodies() {
    for (int i = 0; i < partCount_; ++i) dBodyDisable(parts_[static_cast<std::size_t>(i)]->body);
}

// ---- parts ----

int Aircraft::addPart(std::unique_ptr<PhysicsBody>& part) {
    if (!part || partCount_ >= kMaxCraftParts) {
        return kAircraftRefused;
    }
    const bool isEngine = part->kind == kKindEngine;
    if (isEngine && engineCount_ >= kMaxEngines) {
        return kAircraftRefused;
    }
    PhysicsBody& added = *part;
    if (isEngine) engines_[static_cast<std::size_t>(engineCount_++)] = &added;
    const auto slot = static_cast<std::size_t>(partCount_);
    ownedParts_[slot] = std::move(part);
    parts_[slot] = &added;
    added.owner = this;
    added.index = partCount_;
    ++partCount_;
    added.resolveParentPart();
    return 0;
}

std::unique_ptr<PartList> Aircraft::subtreeParts(int index) {
    std::unique_ptr<PartList> list;
    if (getPart(index)) collectSubtree(index, list, 0);
    return list;
}

void Aircraft::collectSubtree(int index, std::unique_ptr<PartList>& list, int depth) {
    appendToList(list, parts_[static_cast<std::size_t>(index)]);
    // The loader lets a part hang only on an earlier one, so the walk goes down the
    // indices; the depth bound keeps a hand-made loop from running away.
    if (depth >= kMaxCraftParts) return;
    for (int child = 0; child < partCount_; ++child) {
        const PhysicsBody* part = parts_[static_cast<std::size_t>(child)];
        if (child != index && part->parentIndex == index && part->index != part->parentIndex) {
            collectSubtree(child, list, depth + 1);
        }
    }
}

// ---- the step ----

void Aircraft::craftStepUpdate(float dtSeconds, d3dx::Vector3 wind, float airDensity) {
    PhysicsBody* root = rootBody();
    if (!root || !awake) {
        return;
    }
    const d3dx::Vector3 v = craftVelocity();
    if (d3dx::vec3LengthSq(v) < kStoppedSpeedSq) {
        stoppedTime += dtSeconds;
        if (stoppedTime > kStoppedAfterS) stopped = true;
    } else {
        stoppedTime = 0.0f;
        stopped = false;
    }
    deadTime = dead ? deadTime + dtSeconds : 0.0f;
    controlBlock.stepControls(dtSeconds);
    const d3dx::Vector3 thrust = takeEngineThrust();
    for (int i = 0; i < partCount_; ++i) {
        PhysicsBody& part = *parts_[static_cast<std::size_t>(i)];
        part.craftThrust = thrust;
        part.airDensity = airDensity;
        part.wind = wind;
        part.bodyPhysicsStep(dtSeconds);
    }
    // The assembly sleeps and wakes as one: a woken root wakes every attached part.
    if (dBodyIsEnabled(root->body)) enableBodies();
    if (craftKind == kCraftKindRotorDisc) dampYaw();
    randomFailures();
    gearMoving = anyGearMoving();
}

void Aircraft::dampYaw() {
    if (pilotMode == kPilotModeHit) {
        return;
    }
    PhysicsBody& root = *rootBody();
    // Toward 0 by `by`, stopping there.
    const auto towardZero = [](float value, float by) {
        if (value > 0.0f) return by > value ? 0.0f : value - by;
        return -by < value ? 0.0f : value + by;
    };
    const dReal* w = dBodyGetAngularVel(root.body);
    dVector3 local;
    dBodyVectorFromWorld(root.body, w[0], w[1], w[2], local);
    local[1] = towardZero(static_cast<float>(local[1]), yawDamping * 10.0f);
    dVector3 back;
    dBodyVectorToWorld(root.body, local[0], local[1], local[2], back);
    dBodySetAngularVel(root.body, back[0], back[1], back[2]);
    const dReal* t = dBodyGetTorque(root.body);
    dBodyVectorFromWorld(root.body, t[0], t[1], t[2], local);
    local[1] = towardZero(static_cast<float>(local[1]), root.mass * yawDamping);
    dBodyVectorToWorld(root.body, local[0], local[1], local[2], back);
    dBodySetTorque(root.body, back[0], back[1], back[2]);
}

void Aircraft::checkPartForces() {
    for (int i = 0; i < partCount_; ++i) {
        PhysicsBody& part = *parts_[static_cast<std::size_t>(i)];
        if (remote) {
            part.contactCount = 0;
        } else {
            part.forceCheck();
        }
    }
}

void Aircraft::applyControls(float dtSeconds, bool gearLive) {
    PhysicsBody* root = rootBody();
    if (!root) return;
    root->bodyPostStep();
    stepJoints(dtSeconds, gearLive);
}

void Aircraft::aircraftPostStep() {
    for (int i = 0; i < partCount_; ++i) parts_[static_cast<std::size_t>(i)]->bodyPostStep();
    PhysicsBody* root = rootBody();
    if (root && root->shadowRasters) root->shadowRasters->levelCurrent.fill(false);
}

void Aircraft::moveCraftShapes() {
    for (int i = 0; i < partCount_; ++i) parts_[static_cast<std::size_t>(i)]->moveCollisionShape();
}

// ---- accessors ----

d3dx::Vector3 Aircraft::craftPosition() const {
    const PhysicsBody* root = getPart(0);
    return root ? root->bodyPosition() : d3dx::Vector3{};
}

d3dx::Vector3 Aircraft::craftLinearVelocity() const {
    const PhysicsBody* root = getPart(0);
    return root ? root->bodyLinearVelocity() : d3dx::Vector3{};
}

d3dx::Vector3 Aircraft::craftAngularVelocity() const {
    const PhysicsBody* root = getPart(0);
    return root ? root->bodyAngularVelocity() : d3dx::Vector3{};
}

void Aircraft::setCraftLinearVelocity(d3dx::Vector3 v) {
    if (PhysicsBody* root = rootBody()) root->setBodyLinearVelocity(v);
}

void Aircraft::setCraftAngularVelocity(d3dx::Vector3 w) {
    if (PhysicsBody* root = rootBody()) root->setBodyAngularVelocity(w);
}

// ---- whole-craft transforms ----

void Aircraft::refreshCraft() {
    applyControls(kRefreshStepS, false);
    aircraftPostStep();
    moveCraftShapes();
    // Twice: the joints place each part from its parent's pose of the pass before.
    aircraftPostStep();
    moveCraftShapes();
}

void Aircraft::setCraftRotation(const d3dx::Matrix& rotation) {
    for (int i = 0; i < partCount_; ++i) {
        PhysicsBody& part = *parts_[static_cast<std::size_t>(i)];
        part.setBodyRotation(part.partRotation * rotation);
    }
    refreshCraft();
    if (carriedCraft) carriedCraft->setCraftRotation(rotation);
}

void Aircraft::moveCraft(d3dx::Vector3 offset) {
    for (int i = 0; i < partCount_; ++i) {
        PhysicsBody& part = *parts_[static_cast<std::size_t>(i)];
        part.setBodyPosition(part.modelPosition + offset);
    }
    refreshCraft();
    PhysicsBody* root = rootBody();
    if (carriedCraft && root && carriedCraft->rootBody()) {
        carriedCraft->moveCraft(root->modelPosition + offset - carriedCraft->rootBody()->modelPosition);
    }
    if (!root) return;
    for (int i = 0; i < mountCount && i < kMaxMountPoints; ++i) {
        if (MountedObject* object = mounted[static_cast<std::size_t>(i)]) {
            object->setPose(mountPoints[static_cast<std::size_t>(i)], root->worldMatrix);
        }
    }
}

void Aircraft::setCraftDisplayMatrix(const d3dx::Matrix& display) {
    const int shown = dead ? std::min(partCount_, 1) : partCount_;
    for (int i = 0; i < shown; ++i) {
        PhysicsBody& part = *parts_[static_cast<std::size_t>(i)];
        part.worldMatrix = part.craftRelativeMatrix * display;
        if (part.mesh) {
            part.boundCentre = d3dx::vec3TransformCoord(part.mesh->boundingCentre(), part.worldMatrix);
            part.shadowCentre = d3dx::vec3TransformCoord(part.localPivot, part.worldMatrix);
        }
    }
}

void Aircraft::addCraftToScene(PhysicsScene& scene) {
    scene_ = &scene;
    PhysicsBody* root = rootBody();
    const std::int32_t size = scene.settings.shadowMapSize;
    if (root && size > 0 && scene.shadowsPossible()) {
        const image::DeviceContext& dc = scene.deviceContext();
        root->shadowRasters = world::createShadowRasters(size);
        if (root->shadowRasters) root->shadowRasters->setShadowDarkness(scene.shadowDarkness);
        root->shadowTextures = world::createShadowTextures(dc.system, dc.backBufferFormat, dc.device, size);
    }
    for (int i = 0; i < partCount_; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        PhysicsBody& part = *parts_[slot];
        part.scene = &scene;
        if (!ownedParts_[slot]) continue;
        std::unique_ptr<world::SceneObject> handed = std::move(ownedParts_[slot]);
        if (!scene.addObject(handed)) {
            // The table is full: the part stays the craft's, flying but unlisted.
            ownedParts_[slot].reset(static_cast<PhysicsBody*>(handed.release()));
        }
    }
    ++scene.startedCraftCount;
}

}  // namespace flight
