#pragma once
// The joint that hangs a part of a craft (part2, the child) on another (part1). It does
// three things: it holds the two bodies together in the ODE world (ball, hinge with an
// angular motor, slider, hinge-2 or fixed); after every physics step it places the child
// exactly where part1, the anchor, axis1 and the joint's angle put it, so the assembly
// stays rigid while control surfaces, flaps and gear legs turn; and it drives that angle
// from control channels, from a retracting-gear sequence, or from the hinge's own
// measured angle with an optional spring. Main thread only, inside loading and the
// physics step.
//
// How a craft uses it:
// 1. Loading: the model loader reads a keyword and the joint type, constructs the joint
//    with that type and runs readJoint (stream, craft, error), which resolves bi1 and
//    bi2 through the craft's getPart: both parts must already be in the craft. The
//    joint hangs part2 (bi2, never the root) on part1 (bi1); the craft stores it under
//    bi2, which its loader may hold to the index of the part just read. Once every
//    part is placed at its model pose, createJoint makes the ODE joints; ODE takes the
//    bodies' poses at that moment as the hinge's zero angle.
// 2. After every physics step the craft runs step (dt, true) for every joint but the
//    root's, in part order, after the root part's bodyPostStep; when it moves or places
//    the craft it runs step (0.01, false). Only live steps move a gear.
// 3. breakJoint when the craft breaks the child's branch off; rebuildJoint for every
//    joint when the craft is restored (its parts back at their model pose first).
// 4. The craft reads gear, gearFailed and gearMoving for its gear-moving flag and its
//    random gear failure, which sets gearFailed.
// The joint reads through its owner (PilotBase): the control outputs, getPart (0) as the
// root part, getJoint over the part indexes to find the parts hanging below the child,
// and isGearMoving so that one gear moves at a time.
//
// The ODE joints are the joint's own and go with it, so a joint must be destroyed before
// its ODE world (the craft, which owns its joints, goes before the physics scene's world).

#include <ode/ode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/sys/token_reader.h"
#include "flight/parts/part_joint_record.h"
#include "platform/base/status.h"
#include "platform/d3dx/math.h"

namespace flight {

class PhysicsBody;
class PilotBase;

// Joint types as a model file numbers them; any other type makes no ODE joint but still
// places its child.
inline constexpr std::int32_t kJointNone = 0;
inline constexpr std::int32_t kJointBall = 1;
inline constexpr std::int32_t kJointHinge = 2;
inline constexpr std::int32_t kJointSlider = 3;
inline constexpr std::int32_t kJointHinge2 = 6;
inline constexpr std::int32_t kJointFixed = 7;

// A gear channel whose output lies beyond this, either way, moves the gear.
inline constexpr float kGearSwitchOutput = 0.2f;

// An ODE joint outside any joint group, destroyed with its handle.
struct OdeJointDeleter {
    void operator()(dxJoint* joint) const noexcept { dJointDestroy(joint); }
};
using OdeJoint = std::unique_ptr<dxJoint, OdeJointDeleter>;

class PartJoint {
public:
    explicit PartJoint(std::int32_t type = kJointNone);
    virtual ~PartJoint();
    PartJoint(const PartJoint&) = delete;
    PartJoint& operator=(const PartJoint&) = delete;

    // Nothing once broken. Otherwise, in order: a gear (with inputs, not jammed) moves in
    // live steps; a hinge that is no gear measures its angle from ODE and, with springOn,
    // pulls its child back; a joint with inputs (no gear) takes the negated weighted mean
    // of its channels' outputs times maxAngle, or 0 once the child no longer moves with
    // the root; then the child is placed. dt in s.
    virtual void step(float dtS, bool live);
    // The record from "bi1" on, for `owner`, whose parts bi1 and bi2 must be. With
    // anchorFromPart the anchor and axis1 come from part2's offset and side axis; axis1
    // is normalised. A record the reader refuses, parts the craft does not hold, or axes
    // the joint type cannot turn about (a zero axis1; for a hinge-2, an axis2 that is
    // zero or along axis1) give E_FAIL with the reason and leave the joint as it was.
    [[nodiscard]] virtual Status readJoint(sys::TokenReader& in, PilotBase& owner, std::string& error);
    // The type alone on a line, then the record; the model file's writer puts its
    // keyword before it, as its loader reads a keyword before the type.
    virtual void writeJoint(std::string& out) const;
    virtual void springRateFromSecond();
    virtual void secondFromSpringRate();
    // The ODE joints of jointType between part1 and part2; nothing without both parts or
    // for a type that makes none. Joints made before are destroyed first.
    virtual void createJoint();

    // Each stores the parts, the type, the anchor and axes it is given, makes its ODE
    // joint (at the anchor less the root part's centreOffset, where ODE's bodies are)
    // and sets bi1 and bi2 from the parts' indices. A hinge attaches to part1's assembly
    // body and adds an angular motor between the parts' own bodies, with stops at
    // +-maxAngle taken as they stand. A fixed joint is made only when part2 has a body
    // of its own (useColl). Bodies that would join themselves, or axes that cannot
    // carry the joint, make no ODE joint.
    void createBall(PhysicsBody& first, PhysicsBody& second, d3dx::Vector3 anchorAt);
    void createHinge(PhysicsBody& first, PhysicsBody& second, d3dx::Vector3 anchorAt, d3dx::Vector3 axis);
    void createSlider(PhysicsBody& first, PhysicsBody& second, d3dx::Vector3 axis);
    void createHinge2(PhysicsBody& first, PhysicsBody& second, d3dx::Vector3 anchorAt, d3dx::Vector3 axisA,
                      d3dx::Vector3 axisB);
    void createFixed(PhysicsBody& first, PhysicsBody& second);

    // Marks the joint broken and destroys its ODE joints; the inputs of part1 on the
    // joint's first two channels then read 0 once part1 no longer moves with the root.
    void breakJoint();
    // breakJoint, then whole again: the ODE joints made anew, angle 0, the gear extended,
    // at rest and no longer jammed, and the child's branch shown when the gear hides it.
    void rebuildJoint();

    // The record values as the joint holds them now, and back (parts not resolved).
    [[nodiscard]] JointRecord jointRecord() const;
    void applyJointRecord(const JointRecord& record);

    PilotBase* owner = nullptr;    // not owned
    PhysicsBody* part1 = nullptr;  // the part hung on; not owned
    PhysicsBody* part2 = nullptr;  // the part that hangs; not owned
    OdeJoint odeJoint;             // of jointType; none when none was made
    OdeJoint motor;                // a hinge's angular motor
    bool broken = false;
    bool springOn = false;
    bool gear = false;        // a retracting gear leg
    bool gearFailed = false;  // jammed by a random gear failure
    bool gearMoving = false;
    bool anchorFromPart = false;
    bool hideWhenRetracted = true;
    std::int32_t bi1 = 0;
    std::int32_t bi2 = 0;
    std::int32_t jointType = kJointNone;
    std::array<std::int32_t, kMaxJointInputs> inputChannels{};
    std::int32_t inputCount = 0;
    std::array<std::int32_t, kMaxJointInputs> inputWeights{1, 1, 1, 1};
    std::int32_t gearDir = 1;  // +1 retracting, -1 extending
    float maxAngle = 30.0f;    // degrees
    float targetVel = 0.0f;
    float fMax = 0.0f;
    float fudgeFactor = 0.1f;
    float springRate = 1.0f;
    float springRate2 = 1.0f;
    float gearSpeed = 1.0f;     // rad/s
    float gearTimer = 0.0f;     // s since the gear began to move
    float retractDelay = 0.0f;  // s
    float extendDelay = 0.0f;   // s
    d3dx::Vector3 anchor{};     // model-file coordinates
    d3dx::Vector3 odeAnchor{};  // anchor less the root part's centreOffset
    d3dx::Vector3 axis1{1.0f, 0.0f, 0.0f};
    d3dx::Vector3 axis2{0.0f, 1.0f, 0.0f};
    double angle = 0.0;  // rad, about axis1

private:
    void takeParts(PhysicsBody& first, PhysicsBody& second, std::int32_t type);
    [[nodiscard]] d3dx::Vector3 rootShift() const;
    // Makes `joint` this joint's, between two bodies; false (and no joint) when they are
    // one body.
    [[nodiscard]] bool attach(OdeJoint& slot, dJointID joint, dBodyID a, dBodyID b);
    void releaseOdeJoints();
    void stepGear(float dtS);
    void measureHinge();
    void angleFromInputs();
    void placeChild();
    // part2 and every part hanging below it through joints.
    void setBranchHidden(bool hidden);
    [[nodiscard]] float channelOutput(std::int32_t channel) const;
};

}  // namespace flight
