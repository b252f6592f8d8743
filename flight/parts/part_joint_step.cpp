// The part joint's step after the world step: gear, measured hinge angle and spring,
// control inputs, and placing the child.

#include <cmath>
#include <numbers>

#include "flight/body/body_vector.h"
#include "flight/body/physics_body.h"
#include "flight/parts/part_joint.h"
#include "flight/pilot/pilot_base.h"

namespace flight {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

bool matrixIsFinite(const d3dx::Matrix& m) {
    for (const auto& row : m.m) {
        for (const float v : row) {
            if (!std::isfinite(v)) return false;
        }
    }
    return true;
}

void addTranslation(d3dx::Matrix& m, d3dx::Vector3 t) {
    m.m[3][0] += t.x;
    m.m[3][1] += t.y;
    m.m[3][2] += t.z;
}

}  // namespace

void PartJoint::step(float dtS, bool live) {
    if (broken) {
        return;
    }
    if (gear && !gearFailed && inputCount > 0 && live) {
        stepGear(dtS);
    }
    if (jointType == kJointHinge && !gear) {
        measureHinge();
    }
    if (inputCount > 0 && !gear) {
        angleFromInputs();
    }
    placeChild();
}

float PartJoint::channelOutput(std::int32_t channel) const {
    return owner ? owner->controlBlock.output(channel) : 0.0f;
}

void PartJoint::stepGear(float dtS) {
    const double limit = maxAngle * kRadiansPerDegree;
    if (gearMoving) {
        gearTimer += dtS;
        if ((gearTimer > retractDelay && gearDir == 1) || (gearTimer > extendDelay && gearDir == -1)) {
            angle += static_cast<double>(inputWeights[0]) * gearSpeed * gearDir * dtS;
        }
    } else if (!owner || !owner->isGearMoving()) {
        // One gear of the craft moves at a time.
        const float command = channelOutput(inputChannels[0]);
        const bool retract = command > kGearSwitchOutput && angle < limit;
        const bool extend = !retract && command < -kGearSwitchOutput && angle > 0.0;
        if (retract || extend) {
            gearMoving = true;
            gearDir = retract ? 1 : -1;
            gearTimer = 0.0f;
            if (hideWhenRetracted) setBranchHidden(false);
        }
    }
    if (angle > limit) {
        angle = limit;
        gearMoving = false;
        if (hideWhenRetracted) setBranchHidden(true);
    }
    if (angle < 0.0) {
        angle = 0.0;
        gearMoving = false;
    }
}

void PartJoint::measureHinge() {
    if (!odeJoint || dJointGetType(odeJoint.get()) != dJointTypeHinge) {
        return;
    }
    // ODE counts the first body's turn against the second; the child's turn is the other
    // way round.
    angle = -dJointGetHingeAngle(odeJoint.get());
    if (springOn && part2) {
        const double torque = -(angle + maxAngle * kRadiansPerDegree) * springRate;
        if (std::isfinite(torque)) {
            dBodyAddRelTorque(part2->body, torque * axis1.x, torque * axis1.y, torque * axis1.z);
        }
    }
}

void PartJoint::angleFromInputs() {
    angle = 0.0;
    const PhysicsBody* root = owner ? owner->getPart(0) : nullptr;
    // A child that no longer moves with the root hangs still.
    if (root && part2 && part2->assemblyPart() == root) {
        for (std::int32_t i = 0; i < inputCount && i < kMaxJointInputs; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            angle -= static_cast<double>(channelOutput(inputChannels[slot])) * inputWeights[slot] * maxAngle *
                     kRadiansPerDegree;
        }
    }
    angle /= inputCount;
}

void PartJoint::placeChild() {
    if (!part1 || !part2) {
        return;
    }
    // The child's mesh frame, turned about the anchor by the angle, carried by part1.
    d3dx::Matrix m = part2->partRotation;
    addTranslation(m, part2->offset - anchor);
    m = m * d3dx::matrixRotationAxis(axis1, static_cast<float>(angle));
    addTranslation(m, anchor - part1->offset);
    m = m * part1->partRotationInverse * part1->bodyMatrix;
    // A body ODE could no longer integrate stays where it is rather than pass its
    // damage on.
    if (!matrixIsFinite(m)) {
        return;
    }
    part2->worldMatrix = m;
    part2->bodyMatrix = m;
    // The body goes where the matrix says, shifted by the child's centreOffset, which the
    // set-position operation also writes into both matrices.
    part2->setBodyPosition({m.m[3][0], m.m[3][1], m.m[3][2]});
    part2->setBodyRotation(m);
    if (const PhysicsBody* root = owner ? owner->getPart(0) : nullptr) {
        d3dx::Matrix rootRotation = root->bodyMatrix;
        rootRotation.m[3][0] = rootRotation.m[3][1] = rootRotation.m[3][2] = 0.0f;
        d3dx::Matrix relative = part2->bodyMatrix;
        addTranslation(relative, {-root->bodyMatrix.m[3][0], -root->bodyMatrix.m[3][1], -root->bodyMatrix.m[3][2]});
        part2->craftRelativeMatrix = relative * d3dx::matrixTranspose(rootRotation);
    }
}

void PartJoint::setBranchHidden(bool hidden) {
    if (!part2) {
        return;
    }
    // Breadth first over the joints whose parent part is already in the branch; a craft
    // whose joints loop still ends, as no part is taken twice.
    std::array<PhysicsBody*, kMaxCraftParts> branch{};
    int count = 0;
    branch[static_cast<std::size_t>(count++)] = part2;
    for (int next = 0; owner && next < count; ++next) {
        const PhysicsBody* parentPart = branch[static_cast<std::size_t>(next)];
        for (int i = 0; i < kMaxCraftParts && count < kMaxCraftParts; ++i) {
            const PartJoint* j = owner->getJoint(i);
            if (!j || j->part1 != parentPart || !j->part2) continue;
            bool taken = false;
            for (int k = 0; k < count; ++k) {
                taken = taken || branch[static_cast<std::size_t>(k)] == j->part2;
            }
            if (!taken) branch[static_cast<std::size_t>(count++)] = j->part2;
        }
    }
    for (int k = 0; k < count; ++k) {
        branch[static_cast<std::size_t>(k)]->hide = hidden;
    }
}

}  // namespace flight
