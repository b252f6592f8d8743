// The part joint's ODE joints, its record, and breaking and rebuilding.

#include "flight/parts/part_joint.h"

#include "flight/body/body_vector.h"
#include "flight/body/physics_body.h"
#include "flight/pilot/pilot_base.h"

namespace flight {
namespace {

// Why `axisA` and `axisB` cannot carry an ODE joint of `type`, or null. ODE cannot turn
// about a zero axis, nor make a hinge-2 of two axes along one line.
const char* axisProblem(std::int32_t type, d3dx::Vector3 axisA, d3dx::Vector3 axisB) {
    // The other types pass without a look at their axes, so a ball or fixed joint may carry a zero
    // axis1.
    const bool usesAxis = type == kJointHinge || type == kJointSlider || type == kJointHinge2;
    const d3dx::Vector3 a = normalizeSafe(axisA);
    if (usesAxis && a == d3dx::Vector3{}) {
        return "axis1 has no direction";
    }
    if (type == kJointHinge2) {
        const d3dx::Vector3 b = normalizeSafe(axisB);
        if (b == d3dx::Vector3{}) {
            return "axis2 has no direction";
        }
        // Both vectors have unit length, so the length of their cross product is the sine of the
        // angle between them. It is near 0 for axes that point the same way and for opposite ones.
        if (vectorLength(d3dx::vec3Cross(a, b)) <= kDirectionThreshold) {
            return "axis2 runs along axis1";
        }
    }
    return nullptr;
}

}  // namespace

PartJoint::PartJoint(std::int32_t type) : jointType(type) {}

// The ODE joints go with their handles.
PartJoint::~PartJoint() = default;

// ---- record ----

JointRecord PartJoint::jointRecord() const {
    // Holds only what the model file stores. Running state such as angle, broken and the gear
    // timer stays out.
    JointRecord r;
    r.bi1 = bi1;
    r.bi2 = bi2;
    r.anchor = anchor;
    r.axis1 = axis1;
    r.axis2 = axis2;
    r.maxAngle = maxAngle;
    r.targetVel = targetVel;
    r.fMax = fMax;
    r.fudgeFactor = fudgeFactor;
    r.inputCount = inputCount;
    for (std::size_t i = 0; i < kMaxJointInputs; ++i) {
        // Copies every slot whatever inputCount says, so unused slots survive a round trip through
        // the record.
        r.inputs[i] = {inputChannels[i], inputWeights[i]};
    }
    r.springRate = springRate;
    r.springRate2 = springRate2;
    r.springOn = springOn;
    r.gear = gear;
    r.gearSpeed = gearSpeed;
    r.retractDelay = retractDelay;
    r.extendDelay = extendDelay;
    r.anchorFromPart = anchorFromPart;
    r.hideWhenRetracted = hideWhenRetracted;
    return r;
}

// Has to mirror jointRecord field for field: readJoint starts from that copy and ends here, so a
// field missing on either side would lose its value.
void PartJoint::applyJointRecord(const JointRecord& r) {
    bi1 = r.bi1;
    bi2 = r.bi2;
    anchor = r.anchor;
    axis1 = r.axis1;
    axis2 = r.axis2;
    maxAngle = r.maxAngle;
    targetVel = r.targetVel;
    fMax = r.fMax;
    fudgeFactor = r.fudgeFactor;
    inputCount = r.inputCount;
    for (std::size_t i = 0; i < kMaxJointInputs; ++i) {
        inputChannels[i] = r.inputs[i].channel;
        inputWeights[i] = r.inputs[i].weight;
    }
    springRate = r.springRate;
    springRate2 = r.springRate2;
    springOn = r.springOn;
    gear = r.gear;
    gearSpeed = r.gearSpeed;
    retractDelay = r.retractDelay;
    extendDelay = r.extendDelay;
    anchorFromPart = r.anchorFromPart;
    hideWhenRetracted = r.hideWhenRetracted;
}

Status PartJoint::readJoint(sys::TokenReader& in, PilotBase& craft, std::string& error) {
    // Everything up to applyJointRecord works on this copy, which is why the early returns leave
    // the joint unchanged.
    JointRecord r = jointRecord();
    if (!readJointRecordText(in, r, error)) {
        return E_FAIL;
    }
    PhysicsBody* first = craft.getPart(r.bi1);
    PhysicsBody* second = craft.getPart(r.bi2);
    if (!first || !second) {
        error = "joint record names part " + std::to_string(first ? r.bi2 : r.bi1) + ", which the craft does not hold";
        return E_FAIL;
    }
    // Replaces the anchor and axis1 just read. It comes before the normalising and the axis check
    // so that an axis taken from the part goes through both.
    if (r.anchorFromPart) {
        r.anchor = second->offset;
        r.axis1 = second->sideAxis;
    }
    // Only axis1 is stored normalised. axis2 is kept as read, since axisProblem normalises its own
    // copy.
    r.axis1 = normalizeSafe(r.axis1);
    if (const char* problem = axisProblem(jointType, r.axis1, r.axis2)) {
        error = "joint record of type " + std::to_string(jointType) + ": " + problem;
        return E_FAIL;
    }
    // Nothing can fail from here on. No ODE joint is made yet; that waits for createJoint, when
    // the parts stand at their model pose.
    applyJointRecord(r);
    owner = &craft;
    part1 = first;
    part2 = second;
    return S_OK;
}

void PartJoint::writeJoint(std::string& out) const { writeJointRecordText(out, jointType, jointRecord()); }

void PartJoint::springRateFromSecond() { springRate = springRate2; }

void PartJoint::secondFromSpringRate() { springRate2 = springRate; }

// ---- ODE joints ----

void PartJoint::takeParts(PhysicsBody& first, PhysicsBody& second, std::int32_t type) {
    // The old ODE joints go first, so a creator that then makes none does not leave one holding
    // the former bodies.
    releaseOdeJoints();
    part1 = &first;
    part2 = &second;
    jointType = type;
    // An owner set by readJoint is kept. rootShift looks up the root through the owner, so the
    // creators call takeParts before they compute odeAnchor.
    if (!owner) {
        owner = first.owner;
    }
}

d3dx::Vector3 PartJoint::rootShift() const {
    // Part 0 is the root. Without an owner or a root the shift is zero and odeAnchor equals
    // anchor.
    const PhysicsBody* root = owner ? owner->getPart(0) : nullptr;
    return root ? root->centreOffset : d3dx::Vector3{};
}

bool PartJoint::attach(OdeJoint& slot, dJointID joint, dBodyID a, dBodyID b) {
    // ODE refuses, by ending the process, a joint whose two bodies are one.
    if (a == b) {
        // The caller has already created the joint in the world, so it must be destroyed here or
        // it would remain there with no handle to free it.
        dJointDestroy(joint);
        return false;
    }
    dJointAttach(joint, a, b);
    // ODE keeps this bare pointer to the PartJoint, which must therefore stay at its address while
    // the ODE joint lives.
    dJointSetData(joint, this);
    slot.reset(joint);
    return true;
}

void PartJoint::releaseOdeJoints() {
    odeJoint.reset();
    motor.reset();
}

void PartJoint::createJoint() {
    if (!part1 || !part2) {
        return;
    }
    // Computed here as well as in the creators, so that it is also set for types that have no
    // creator.
    odeAnchor = anchor - rootShift();
    switch (jointType) {
        case kJointBall:
            // The vectors are passed by value, so the creator may overwrite the members they came
            // from.
            createBall(*part1, *part2, anchor);
            break;
        case kJointHinge:
            createHinge(*part1, *part2, anchor, axis1);
            break;
        case kJointSlider:
            createSlider(*part1, *part2, axis1);
            break;
        case kJointHinge2:
            createHinge2(*part1, *part2, anchor, axis1, axis2);
            break;
        case kJointFixed:
            createFixed(*part1, *part2);
            break;
        default:
            // Keeps part1 and part2, because a joint of another type still places its child.
            releaseOdeJoints();
            break;
    }
}

void PartJoint::createBall(PhysicsBody& first, PhysicsBody& second, d3dx::Vector3 anchorAt) {
    takeParts(first, second, kJointBall);
    anchor = anchorAt;
    odeAnchor = anchor - rootShift();
    const dWorldID world = dBodyGetWorld(second.body);
    if (attach(odeJoint, dJointCreateBall(world, nullptr), first.body, second.body)) {
        // ODE stores the anchor relative to the attached bodies at their current poses, so it can
        // be set only after the attach.
        dJointSetBallAnchor(odeJoint.get(), odeAnchor.x, odeAnchor.y, odeAnchor.z);
    }
    bi1 = first.index;
    bi2 = second.index;
}

void PartJoint::createHinge(PhysicsBody& first, PhysicsBody& second, d3dx::Vector3 anchorAt, d3dx::Vector3 axis) {
    takeParts(first, second, kJointHinge);
    anchor = anchorAt;
    axis1 = axis;
    odeAnchor = anchor - rootShift();
    const dWorldID world = dBodyGetWorld(second.body);
    // The axis test comes first, so a bad axis creates no ODE joint at all and the motor is
    // skipped too.
    if (!axisProblem(kJointHinge, axis1, axis2) &&
        attach(odeJoint, dJointCreateHinge(world, nullptr), first.assemblyBody(), second.body)) {
        dJointID hinge = odeJoint.get();
        dJointSetHingeAnchor(hinge, odeAnchor.x, odeAnchor.y, odeAnchor.z);
        dJointSetHingeAxis(hinge, axis1.x, axis1.y, axis1.z);
        // The motor joins the parts' own bodies, while the hinge uses the assembly body. If the
        // two own bodies are one, the hinge stays without a motor.
        if (attach(motor, dJointCreateAMotor(world, nullptr), first.body, second.body)) {
            dJointID m = motor.get();
            dJointSetAMotorMode(m, dAMotorUser);
            dJointSetAMotorNumAxes(m, 1);
            // The axis is given in world coordinates and kept relative to the first body.
            dJointSetAMotorAxis(m, 0, 1, axis1.x, axis1.y, axis1.z);
            dJointSetAMotorParam(m, dParamVel, targetVel);
            // With fMax at 0, the member's default, the motor applies no torque whatever targetVel
            // says.
            dJointSetAMotorParam(m, dParamFMax, fMax);
            dJointSetAMotorParam(m, dParamFudgeFactor, fudgeFactor);
        }
        // The range in degrees is handed over as it stands, as radians: a range beyond pi
        // leaves the hinge without stops, which the craft's models are tuned for.
        dJointSetHingeParam(hinge, dParamHiStop, maxAngle);
        // A maxAngle of 30 becomes 30 rad and sets no stop, whereas 3 would stop the hinge at 3
        // rad, about 172 degrees.
        dJointSetHingeParam(hinge, dParamLoStop, -maxAngle);
    }
    // Set even when no ODE joint was made, so that a record written later names the right parts.
    bi1 = first.index;
    bi2 = second.index;
}

void PartJoint::createSlider(PhysicsBody& first, PhysicsBody& second, d3dx::Vector3 axis) {
    takeParts(first, second, kJointSlider);
    axis1 = axis;
    // A slider is given no anchor and ODE needs none for it; the anchor already held is only
    // shifted again.
    odeAnchor = anchor - rootShift();
    const dWorldID world = dBodyGetWorld(second.body);
    if (!axisProblem(kJointSlider, axis1, axis2) &&
        attach(odeJoint, dJointCreateSlider(world, nullptr), first.body, second.body)) {
        dJointSetSliderAxis(odeJoint.get(), axis1.x, axis1.y, axis1.z);
    }
    bi1 = first.index;
    bi2 = second.index;
}

void PartJoint::createHinge2(PhysicsBody& first, PhysicsBody& second, d3dx::Vector3 anchorAt, d3dx::Vector3 axisA,
                             d3dx::Vector3 axisB) {
    takeParts(first, second, kJointHinge2);
    anchor = anchorAt;
    axis1 = axisA;
    axis2 = axisB;
    odeAnchor = anchor - rootShift();
    const dWorldID world = dBodyGetWorld(second.body);
    if (!axisProblem(kJointHinge2, axis1, axis2) &&
        attach(odeJoint, dJointCreateHinge2(world, nullptr), first.body, second.body)) {
        dJointID hinge2 = odeJoint.get();
        dJointSetHinge2Anchor(hinge2, odeAnchor.x, odeAnchor.y, odeAnchor.z);
        const dVector3 a{axis1.x, axis1.y, axis1.z, 0};
        const dVector3 b{axis2.x, axis2.y, axis2.z, 0};
        dJointSetHinge2Axes(hinge2, a, b);
    }
    bi1 = first.index;
    bi2 = second.index;
}

// useColl is tested before the child's body is asked for its world. Without it the parts, type and
// indices are still recorded and only the ODE joint is left out.
void PartJoint::createFixed(PhysicsBody& first, PhysicsBody& second) {
    takeParts(first, second, kJointFixed);
    odeAnchor = anchor - rootShift();
    // A child fused into its parent is held by the step's placing alone.
    if (second.useColl && attach(odeJoint, dJointCreateFixed(dBodyGetWorld(second.body), nullptr), first.body,
                                 second.body)) {
        // Fixes the bodies' present offset and rotation as the ones to hold, so it must follow the
        // attach and needs both parts already in place.
        dJointSetFixed(odeJoint.get());
    }
    bi1 = first.index;
    bi2 = second.index;
}

// ---- breaking ----

void PartJoint::breakJoint() {
    broken = true;
    odeJoint.reset();
    if (inputCount > 0 && part1) {
        // Only the first two channels are passed on; a third or fourth input is left alone.
        part1->failInput(inputChannels[0]);
        // A joint of one input has no second channel, and the unused slot's channel 0
        // must not fail part1's aileron inputs.
        if (inputCount > 1) {
            part1->failInput(inputChannels[1]);
        }
    }
    motor.reset();
}

void PartJoint::rebuildJoint() {
    // Also passes the input channels to part1's failInput, even for a joint that was whole. broken
    // is cleared afterwards because this call sets it.
    breakJoint();
    broken = false;
    // ODE takes the bodies' present poses as the hinge's zero, which is why angle is set to 0 next
    // and why the parts must be back at their model pose before this call.
    createJoint();
    angle = 0.0;
    gearFailed = false;
    gearTimer = 0.0f;
    // The gear counts as extended again, so its next move is a retraction.
    gearDir = 1;
    gearMoving = false;
    // Only a gear hides its branch; a part that its record hides stays hidden.
    if (gear && hideWhenRetracted) {
        setBranchHidden(false);
    }
}

}  // namespace flight
