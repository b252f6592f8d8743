// The physics body's own step: sampling the airflow, damping, damage smoke and the pose
// after the world step.

#include <limits>

#include "engine/sys/rand15.h"
#include "flight/body/physics_body.h"
#include "flight/pilot/pilot_base.h"

namespace flight {
namespace {

// One in this many draws of the 15-bit generator lets a broken-off part puff black smoke.
constexpr int kBlackSmokeOdds = 10;
// Fire smoke rises every this many steps.
constexpr std::int32_t kFireSmokeEverySteps = 3;
// One burst of damage smoke.
constexpr int kDamageFireParticles = 4;
constexpr int kDamageBlackParticles = 2;

// v x (1 - rate x dt).
d3dx::Vector3 damped(d3dx::Vector3 v, float ratePerS, float dtSeconds) { return v - v * (ratePerS * dtSeconds); }

}  // namespace

void PhysicsBody::update(float dtSeconds) {
    if (!owner) {
        bodyPhysicsStep(dtSeconds);
    }
}

bool PhysicsBody::sampleVelocities() {
    const dBodyID carrier = assemblyBody();
    d3dx::Vector3 v = fromOde(dBodyGetLinearVel(carrier));
    d3dx::Vector3 w = fromOde(dBodyGetAngularVel(carrier));
    v = v - craftThrust * engEffect - wind;
    airVelocity = {};
    localAngularVelocity = {};
    spinVelocity = {};
    if (!isFinite(v) || !isFinite(w)) {
        return false;
    }
    // The clamp acts on the airflow, and the body then moves with the clamped airflow,
    // wind included.
    if (carrier == body) {
        if (vectorLength(v) > kMaxBodySpeedMps) {
            v = normalizeSafe(v) * kMaxBodySpeedMps;
            setBodyLinearVelocity(v);
        }
        if (vectorLength(w) > kMaxBodyAngularSpeedRadPerS) {
            w = normalizeSafe(w) * kMaxBodyAngularSpeedRadPerS;
            setBodyAngularVelocity(w);
        }
    }
    dVector3 local;
    dBodyVectorFromWorld(body, v.x, v.y, v.z, local);
    const d3dx::Vector3 air = fromOde(local);
    dBodyVectorFromWorld(body, w.x, w.y, w.z, local);
    const d3dx::Vector3 spin = fromOde(local);
    // The part's own motion about the assembly: its spin at its place in the craft.
    const d3dx::Vector3 share = brokenOff ? d3dx::Vector3{} : d3dx::vec3Cross(spin, modelPosition);
    if (!isFinite(air) || !isFinite(spin) || !isFinite(air + share)) {
        return false;
    }
    airVelocity = air + share;
    localAngularVelocity = spin;
    spinVelocity = share;
    return true;
}

void PhysicsBody::applyDamping(float dtSeconds) {
    // A damping rate can be any finite number; a velocity it would take beyond a float is
    // left as it was rather than handed to ODE.
    const d3dx::Vector3 v = damped(bodyLinearVelocity(), linDamp, dtSeconds);
    if (isFinite(v)) {
        setBodyLinearVelocity(v);
    }
    d3dx::Vector3 w = damped(bodyAngularVelocity(), angDamp, dtSeconds);
    // Then a fixed amount per step, so that a slow spin comes to rest.
    const float stepRadPerS = angDamp * dtSeconds;
    if (vectorLength(w) <= stepRadPerS) {
        w = {};
    } else {
        w = w - normalizeSafe(w) * stepRadPerS;
    }
    if (isFinite(w)) {
        setBodyAngularVelocity(w);
    }
}

void PhysicsBody::puffSmoke(world::ParticleEmitter& emitter) {
    emitter.scene = scene;
    emitter.boundCentre = bodyPosition();
    emitter.spawnParticle();
}

void PhysicsBody::emitDamageSmoke() {
    if (!scene) {
        return;
    }
    if (fireSmoke) {
        for (int i = 0; i < kDamageFireParticles; ++i) puffSmoke(*fireSmoke);
    }
    if (blackSmoke) {
        for (int i = 0; i < kDamageBlackParticles; ++i) puffSmoke(*blackSmoke);
    }
}

void PhysicsBody::bodyPhysicsStep(float dtSeconds) {
    if (!dBodyIsEnabled(assemblyBody())) {
        return;
    }
    const bool sampled = sampleVelocities();
    if (brokenOff) {
        if (brokenOffSteps < std::numeric_limits<std::int32_t>::max()) {
            ++brokenOffSteps;
        }
        if (index < kSmokingPartLimit) {
            // Drawn every step, smoke or not, so that the generator's sequence does not
            // depend on the emitters.
            const bool blackTurn = sys::rand15() % kBlackSmokeOdds == 0;
            if (blackTurn && brokenOffSteps < kBlackSmokeSteps && scene && blackSmoke) {
                puffSmoke(*blackSmoke);
            }
            if (brokenOffSteps % kFireSmokeEverySteps == 0 && brokenOffSteps < kFireSmokeSteps && scene && fireSmoke) {
                puffSmoke(*fireSmoke);
            }
        }
        applyDamping(dtSeconds);
    } else if (!owner || assemblyPart() != owner->getPart(0)) {
        applyDamping(dtSeconds);
    } else if (kind == kKindPlainBody && !passive && sampled) {
        plainBodyAero();
    }
    waterDepth = -1.0f;
}

void PhysicsBody::bodyPostStep() {
    const d3dx::Matrix rotation = bodyRotationMatrix();
    const d3dx::Vector3 p = bodyPosition();
    const bool root = owner && owner->getPart(0) == this;
    if (root) {
        // A mesh point q lands at (q - centreOffset) R + p.
        bodyMatrix = d3dx::matrixTranslation(-centreOffset.x, -centreOffset.y, -centreOffset.z) * rotation;
        bodyMatrix.m[3][0] += p.x;
        bodyMatrix.m[3][1] += p.y;
        bodyMatrix.m[3][2] += p.z;
        worldMatrix = bodyMatrix;
    } else if (!owner || brokenOff || useColl) {
        bodyMatrix = rotation;
        bodyMatrix.m[3][0] = p.x;
        bodyMatrix.m[3][1] = p.y;
        bodyMatrix.m[3][2] = p.z;
        worldMatrix = bodyMatrix;
    }
    // A part its root carries keeps the matrices its joint step wrote in this step.
    if (scaled) {
        worldMatrix = d3dx::matrixScaling(scale.x, scale.y, scale.z) * worldMatrix;
    }
    if (mesh) {
        boundCentre = d3dx::vec3TransformCoord(mesh->boundingCentre(), worldMatrix);
        shadowCentre = d3dx::vec3TransformCoord(localPivot, worldMatrix);
    }
}

}  // namespace flight
