// What a physics body does with what touches it: the contact records of a step, the
// break test, the part's control inputs and which objects it may collide with.

#include <cmath>

#include "flight/body/physics_body.h"
#include "flight/pilot/pilot_base.h"

namespace flight {
namespace {

// Water at a contact: drag of 2 x speed^2 x mass x depth (N), five times that across the
// part, and a lift of 0.12 of the drag along it.
constexpr double kWaterDragFactor = 2.0;
constexpr float kWaterSideDragFactor = 5.0f;
constexpr float kWaterLiftFactor = 0.12f;

}  // namespace

void PhysicsBody::registerContactJoint(dJointID joint, int side) {
    if (contactCount >= kMaxContactRecords || (side != 1 && side != 2)) {
        return;
    }
    ContactRecord& record = contacts[static_cast<std::size_t>(contactCount)];
    record.side = side;
    record.feedback = {};
    // ODE writes the joint's forces here during the world step; the joint lives only
    // for that step, so it never writes into a record that has been reused.
    dJointSetFeedback(joint, &record.feedback);
    ++contactCount;
}

void PhysicsBody::breakPart() {
    if (owner) {
        owner->postMessage(kMessageHit);
        owner->breakOff(index, kBreakByForce);
    }
    stopSound();
}

void PhysicsBody::forceCheck() {
    if (brokenOff) {
        contactCount = 0;
        return;
    }
    d3dx::Vector3 force = forceSum * kBreakForceFactor;
    forceSum = {};
    d3dx::Vector3 torque{};
    for (std::int32_t i = 0; i < contactCount; ++i) {
        const ContactRecord& record = contacts[static_cast<std::size_t>(i)];
        const dJointFeedback& fb = record.feedback;
        force += fromOde(record.side == 1 ? fb.f1 : fb.f2);
        torque += fromOde(record.side == 1 ? fb.t1 : fb.t2);
    }
    force *= kBreakMargin;
    torque *= kBreakMargin;
    // Breaking once is enough: the second test below would only break the same part again.
    bool broken = false;
    if (vectorLength(force) > maxForce || vectorLength(torque) > maxTorque) {
        breakPart();
        broken = true;
    }
    contactCount = 0;
    if (!broken && (vectorLength(fromOde(dBodyGetForce(body))) > maxForce ||
                    vectorLength(fromOde(dBodyGetTorque(body))) > maxTorque)) {
        breakPart();
    }
}

void PhysicsBody::failInput(std::int32_t channel) {
    for (std::int32_t i = 0; i < inputCount && i < kMaxPartInputs; ++i) {
        if (inputChannel[static_cast<std::size_t>(i)] == channel) {
            inputFailed[static_cast<std::size_t>(i)] = true;
        }
    }
}

float PhysicsBody::inputValue(int i) const {
    if (!owner || i < 0 || i >= inputCount || i >= kMaxPartInputs) {
        return 0.0f;
    }
    const auto slot = static_cast<std::size_t>(i);
    // A failed input keeps working while the root still carries the part.
    if (inputFailed[slot] && assemblyPart() != owner->getPart(0)) {
        return 0.0f;
    }
    return static_cast<float>(inputWeight[slot]) * owner->controlBlock.output(inputChannel[slot]);
}

void PhysicsBody::applyContactDrag(float depthM, d3dx::Vector3 pointW, std::int32_t count) {
    if (count <= 0) {
        return;
    }
    dVector3 local;
    dBodyGetPosRelPoint(body, pointW.x, pointW.y, pointW.z, local);
    const d3dx::Vector3 p = fromOde(local);
    // The flow at the point: the part's own, without the share of the carrier's turn,
    // plus a fifth of the turn at the point.
    const d3dx::Vector3 flow = (airVelocity - spinVelocity) + d3dx::vec3Cross(localAngularVelocity * 0.2f, p);
    const double speedSq = vectorLength(airVelocity) * vectorLength(airVelocity);
    const double strengthN = kWaterDragFactor * speedSq * assemblyPart()->mass * depthM;
    d3dx::Vector3 force = normalizeSafe(-flow) * static_cast<float>(strengthN);
    force.x *= kWaterSideDragFactor;
    if (!isFinite(force) || !isFinite(p)) {
        return;
    }
    addForceAtRelPoint(force / static_cast<float>(count), p);
    // The planing lift is the whole for each contact of the batch.
    const float liftN = kWaterLiftFactor * std::fabs(force.z);
    if (std::isfinite(liftN) && isFinite(pointW)) {
        dBodyAddForceAtPos(assemblyBody(), 0.0, liftN, 0.0, pointW.x, pointW.y, pointW.z);
    }
}

bool PhysicsBody::admitsContact(PhysicsBody* /*other*/) { return true; }

void PhysicsBody::setEffectsVolume(std::int32_t /*volume*/) {}

bool PhysicsBody::canCollideWith(const world::SceneObject& other) const {
    if (noCollide || other.noCollide) {
        return false;
    }
    const auto* otherBody = dynamic_cast<const PhysicsBody*>(&other);
    if (other.type == world::ObjectType::Bullet && owner && otherBody && owner->playerId == otherBody->ownerId) {
        return false;
    }
    if ((other.type != world::ObjectType::Body && other.type != world::ObjectType::Missile) || !otherBody) {
        return true;
    }
    if (assemblyBody() == otherBody->assemblyBody()) {
        return false;
    }
    if (!dBodyIsEnabled(body) && !dBodyIsEnabled(otherBody->body)) {
        return false;
    }
    if (!brokenOff && owner && otherBody->owner == owner && !otherBody->brokenOff) {
        return false;
    }
    return true;
}

}  // namespace flight
