// What a physics body does with what touches it: the contact records of a step, the
// break test, the part's control inputs and which objects it may collide with.

#include "flight/body/physics_body.h"
#include "flight/pilot/pilot_base.h"

namespace flight {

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
