// What changes what a craft is: breaking parts off, random failures, resetting and
// refuelling, its extent, hiding a branch and the attitude probes.

#include <limits>

#include "engine/sys/rand15.h"
#include "flight/aircraft/aircraft.h"
#include "flight/scene/physics_scene.h"

namespace flight {
namespace {

// The random kick a scattered part gets: -30..29 sideways and forward, 0..19 up (m/s),
// the same values turned about for its spin (rad/s).
constexpr int kScatterSpread = 60;
// Shifts the draw of 0..59 to -30..29: a draw of 100 gives 100 % 60 = 40, so 10.
constexpr int kScatterHalf = 30;
constexpr int kScatterUp = 20;
// Failures are drawn once every this many steps.
constexpr std::int32_t kStepsPerFailureDraw = 100;
// A rate R fails a kind about once in kFailureScale / R draws.
constexpr int kFailureScale = 2000;
// Only channels 0..3 of the control block can lock by chance.
constexpr int kControlChannelsThatFail = 4;
// Stands for "no part has a mesh"; it lies above any height in use, so the first real point
// replaces it.
constexpr float kNoLowestPoint = 1e6f;

// Whether this draw fails a kind of rate `rate`; off for a rate of 0 or less. A rate
// above kFailureScale fails every draw rather than dividing by zero.
bool failureDrawn(int r, std::int32_t rate) {
    if (rate <= 0) return false;
    // Rate 50 gives 2000 / 50 = 40, so a draw of 80 fails and 81 does not. The division drops the
    // remainder, so any rate above 1000 already gives 1 and fails every draw.
    const int every = std::max(1, kFailureScale / rate);
    return r % every == 0;
}

// The position sits in the fourth row, because vectors are multiplied as rows from the left.
d3dx::Vector3 translationOf(const d3dx::Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

}  // namespace

// Breaks a part and all that subtreeParts lists with it loose from the craft. A part already
// broken off is left alone, but the loop never marks the root, so part 0 can be broken again and
// again.
void Aircraft::breakOff(int partIndex, int attacker) {
    PhysicsBody* broken = getPart(partIndex);
    PhysicsBody* root = rootBody();
    if (!broken || !root || broken->brokenOff) {
        return;
    }
    // The first attacker keeps the credit: later ones are not recorded until resetCraft puts -1
    // back.
    if (firstAttacker == -1) firstAttacker = attacker;
    // Read once before the loop, so that every part starts from the same motion of the craft and
    // differs only by its kick.
    const d3dx::Vector3 rootVelocity = root->bodyLinearVelocity();
    const d3dx::Vector3 rootSpin = root->bodyAngularVelocity();
    const std::unique_ptr<PartList> list = subtreeParts(partIndex);
    for (const PartList* node = list.get(); node; node = node->next.get()) {
        // Drawn for every part, scattered or not, so that the sequence does not depend on
        // what broke before.
        const auto a = static_cast<float>(sys::rand15() % kScatterSpread - kScatterHalf);
        const auto b = static_cast<float>(sys::rand15() % kScatterUp);
        const auto c = static_cast<float>(sys::rand15() % kScatterSpread - kScatterHalf);
        PhysicsBody& part = *node->value;
        // Parts that came off earlier keep their own motion, and the root flies on unkicked.
        if (!part.brokenOff && &part != root) {
            part.brokenOff = true;
            part.setBodyLinearVelocity(rootVelocity + d3dx::Vector3{a, b, c});
            part.setBodyAngularVelocity(rootSpin + d3dx::Vector3{c, b, a});
        }
        // Done for the parts skipped above too; a part without a joint, such as the root, is
        // passed over by breakJointOf.
        breakJointOf(part.index);
    }
    // Losing any part, however small, ends the craft's flight.
    dead = true;
    const d3dx::Vector3 at = root->bodyPosition();
    if (partIndex == 0) {
        // Since part 0 can be broken repeatedly, the count limits the smoke bursts until the next
        // resetCraft.
        if (wreckSmokeBursts < kMaxWreckSmokeBursts) {
            ++wreckSmokeBursts;
            root->emitDamageSmoke();
        }
        if (scene_) {
            scene_->playSoundAt(scene_->standardSoundIndices[static_cast<std::size_t>(world::StandardSound::Breakage)], at);
        }
    } else if (scene_) {
        scene_->playSoundAt(scene_->standardSoundIndices[static_cast<std::size_t>(world::StandardSound::MinorBreakage)],
                            at);
    }
    releaseAllMounts();
}

// Rolls for each kind of failure on every 100th call and returns at once on the 99 between. The
// rates are independent, so one call can fail several things.
void Aircraft::randomFailures() {
    if (++failureStepCounter < kStepsPerFailureDraw) {
        return;
    }
    failureStepCounter = 0;
    // Drawn even for a craft without engines, so that the number of draws does not depend on how
    // the craft is built. The gear's side below is the one draw made only on a failure.
    const int engineDraw = sys::rand15();
    if (engineCount_ > 0 && failureDrawn(engineDraw, engineFailureRate)) {
        failEngine(engineDraw % engineCount_);
    }
    const int partDraw = sys::rand15();
    // A craft of its root alone has no part to lose.
    if (partCount_ > 1 && failureDrawn(partDraw, partFailureRate)) {
        // The 1 keeps the root out: with 8 parts a draw of 80 gives 1 + 80 % 7 = 4, and the range
        // is 1..7.
        const int k = 1 + partDraw % (partCount_ - 1);
        // Asked before breakOff, which sets the flag; a part lost earlier brings no second
        // message.
        if (!parts_[static_cast<std::size_t>(k)]->brokenOff) postMessage(kMessagePartFailure);
        breakOff(k, kNoAttacker);
    }
    const int controlDraw = sys::rand15();
    if (failureDrawn(controlDraw, controlFailureRate)) {
        ControlChannel& channel = controlBlock.channel(controlDraw % kControlChannelsThatFail);
        // A channel locked before is no new failure and is not announced again.
        if (!channel.locked) {
            postMessage(kMessageControlFailure);
            channel.locked = true;
        }
    }
    const int gearDraw = sys::rand15();
    if (failureDrawn(gearDraw, gearFailureRate)) {
        // Maps the draw to 0..1: 16383 falls just below one half and searches from the first part,
        // 16384 just above and searches from the last.
        const float side = static_cast<float>(sys::rand15()) / 32767.0f;
        failGear(side >= 0.5f);
    }
}

// Makes the craft ready to fly again in place, with the same parts and joints objects. Loads on
// the mounts are dropped, not put back.
void Aircraft::resetCraft() {
    hitByMissile = nullptr;
    stopped = false;
    stoppedTime = 0.0f;
    pilotMode = kPilotModeFlying;
    dead = false;
    deadTime = 0.0f;
    firstAttacker = -1;
    wreckSmokeBursts = 0;
    refuelCraft();
    condition = 100.0f;
    controlBlock.resetControls();
    for (int i = 0; i < partCount_; ++i) {
        PhysicsBody& part = *parts_[static_cast<std::size_t>(i)];
        part.resetBodyState();
        // A disabled ODE body is not moved by the world step, so each one is woken.
        dBodyEnable(part.body);
    }
    // After the part loop, because a joint takes its zero from the poses its bodies have when it
    // is made.
    resetJoints();
    if (carriedCraft) carriedCraft->resetCraft();
    releaseAllMounts();
    // Ammunition comes back only through ammunition pickups.
    ammo = 0;
}

// Finds the sphere around all mesh vertices in two passes, since the radius needs the finished
// centre: x from -4 to 6 gives centre 1 and a reach of 5 along x. It reads the body matrices, so
// the parts must be placed first.
void Aircraft::craftBounds() {
    PhysicsBody* root = rootBody();
    if (!root) return;
    d3dx::Vector3 low{1e6f, 1e6f, 1e6f};
    d3dx::Vector3 high{-1e6f, -1e6f, -1e6f};
    bool anyVertex = false;
    const auto eachVertex = [this](auto visit) {
        for (int i = 0; i < partCount_; ++i) {
            const PhysicsBody& part = *parts_[static_cast<std::size_t>(i)];
            if (!part.mesh) continue;
            for (const d3dx::MeshVertex& v : part.mesh->meshInterface().vertices()) {
                visit(d3dx::vec3TransformCoord(v.position, part.bodyMatrix));
            }
        }
    };
    eachVertex([&](d3dx::Vector3 p) {
        low = d3dx::vec3Minimize(low, p);
        high = d3dx::vec3Maximize(high, p);
        anyVertex = true;
    });
    // Without a vertex the box is still inside out, so the root keeps its former values.
    if (!anyVertex) return;
    const d3dx::Vector3 centre = (low + high) * 0.5f;
    float radius = 0.0f;
    eachVertex([&](d3dx::Vector3 p) { radius = std::max(radius, d3dx::vec3Length(p - centre)); });
    root->shadowCentre = centre;
    // The offset from the root is measured along the world's axes.
    root->localPivot = centre - translationOf(root->bodyMatrix);
    root->shadowRadius = radius;
}

float Aircraft::lowestPoint() const {
    float lowest = kNoLowestPoint;
    for (int i = 0; i < partCount_; ++i) {
        const PhysicsBody& part = *parts_[static_cast<std::size_t>(i)];
        if (!part.mesh) continue;
        // Only the middle of the mesh's underside is tested, one point for each part, which is
        // cheaper than walking the vertices but an estimate when the part is tilted.
        const d3dx::Vector3 bottom{0.0f, part.mesh->boundsMin().y, 0.0f};
        lowest = std::min(lowest, d3dx::vec3TransformCoord(bottom, part.bodyMatrix).y);
    }
    return lowest;
}

void Aircraft::setSubtreeHidden(int partIndex, bool hidden) {
    const std::unique_ptr<PartList> list = subtreeParts(partIndex);
    for (const PartList* node = list.get(); node; node = node->next.get()) node->value->hide = hidden;
}

// Whole percent, rounded down: 1 of 3 gives 33. A craft without mount points counts as 0.
std::int32_t Aircraft::mountedPercent() const {
    return mountCount > 0 ? mountedCount * 100 / mountCount : 0;
}

// The angle comes back through the root's angleOfAttack, which this call overwrites;
// craftRollAngle uses the same field, so read each result before asking for the other.
float Aircraft::craftPitchAngle() {
    PhysicsBody* root = rootBody();
    if (!root) return 0.0f;
    dVector3 axis;
    dBodyVectorToWorld(root->body, 0, 0, 1, axis);
    const d3dx::Vector3 a = fromOde(axis);
    // The level part of the axis vanishes when the nose points straight up or down, hence the
    // guarded normalising.
    root->computeAngleOfAttack(-a, {0.0f, -1.0f, 0.0f}, normalizeSafe({a.x, 0.0f, a.z}));
    return root->angleOfAttack;
}

// As craftPitchAngle, but with the craft's sideways axis in place of its forward one.
float Aircraft::craftRollAngle() {
    PhysicsBody* root = rootBody();
    if (!root) return 0.0f;
    dVector3 axis;
    dBodyVectorToWorld(root->body, 1, 0, 0, axis);
    const d3dx::Vector3 a = fromOde(axis);
    root->computeAngleOfAttack(-a, {0.0f, -1.0f, 0.0f}, normalizeSafe({a.x, 0.0f, a.z}));
    return root->angleOfAttack;
}

}  // namespace flight
