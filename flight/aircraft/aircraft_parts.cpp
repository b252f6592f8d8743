// What the craft asks of its engines, tanks and joints.

#include "flight/aircraft/aircraft.h"

#include <string>

#include "flight/parts/engine_part.h"
#include "flight/parts/fuel_tank_part.h"

namespace flight {

// The limit is the size of the table, not the part count; an index in range whose part has no
// joint also gives null.
PartJoint* Aircraft::getJoint(int index) {
    return index >= 0 && index < kMaxCraftParts ? joints_[static_cast<std::size_t>(index)].get() : nullptr;
}

// Reads a joint and keeps it only if it ties this child to its recorded parent; on a refusal the
// new joint is destroyed and the craft's table is unchanged.
int Aircraft::readJoint(std::int32_t type, int childIndex, sys::TokenReader& in, std::string& error) {
    PhysicsBody* child = getPart(childIndex);
    // The root is refused because it has no parent to be joined to.
    if (!child || childIndex == 0) {
        error = "no part " + std::to_string(childIndex) + " to hang on a joint";
        return kAircraftRefused;
    }
    auto joint = std::make_unique<PartJoint>(type);
    if (joint->readJoint(in, *this, error) != S_OK) {
        return kAircraftRefused;
    }
    // The joint must hang the part just read on the parent its record names, so that the
    // joints and the parent chain describe one tree.
    if (joint->bi2 != childIndex || joint->bi1 != child->parentIndex) {
        error = "hangs part " + std::to_string(joint->bi2) + " on part " + std::to_string(joint->bi1) + ", not part " +
                std::to_string(childIndex) + " on its parent " + std::to_string(child->parentIndex);
        return kAircraftRefused;
    }
    joint->owner = this;
    // Filed under the child: slot 4 ties part 4 to its parent. Slot 0 therefore stays empty, and
    // the loops over joints can start at 1.
    joints_[static_cast<std::size_t>(childIndex)] = std::move(joint);
    return 0;
}

void Aircraft::placeParts() {
    // In index order, so a parent, which always has the lower index, is placed before the parts
    // hanging on it.
    for (int i = 0; i < partCount_; ++i) {
        PhysicsBody& part = *parts_[static_cast<std::size_t>(i)];
        part.placeFromOffset();
        part.setBodyPosition(part.modelPosition);
    }
    // Every part at its model pose first: ODE takes the poses of now as the joints' zero.
    for (int i = 1; i < partCount_; ++i) {
        if (PartJoint* joint = joints_[static_cast<std::size_t>(i)].get()) joint->createJoint();
    }
}

void Aircraft::stepJoints(float dtSeconds, bool gearLive) {
    for (int i = 1; i < partCount_; ++i) {
        if (PartJoint* joint = joints_[static_cast<std::size_t>(i)].get()) joint->step(dtSeconds, gearLive);
    }
}

// Failed gear does not count even if its moving flag is still set, or it would seem to move for
// ever.
bool Aircraft::anyGearMoving() const {
    for (int i = 1; i < partCount_; ++i) {
        const PartJoint* joint = joints_[static_cast<std::size_t>(i)].get();
        if (joint && joint->gear && !joint->gearFailed && joint->gearMoving) return true;
    }
    return false;
}

// A part without a joint is passed over, so breakOff can call this for every part of a branch.
void Aircraft::breakJointOf(int partIndex) {
    if (PartJoint* joint = getJoint(partIndex)) joint->breakJoint();
}

// The bodies must be back in their reset state first, as resetCraft sees to.
void Aircraft::resetJoints() {
    for (int i = 1; i < partCount_; ++i) {
        if (PartJoint* joint = joints_[static_cast<std::size_t>(i)].get()) joint->rebuildJoint();
    }
}

// Fails one gear for each call, the first working one from the chosen end. With gear on parts 2
// and 3, fromTop takes 3 and a second such call takes 2; with none left nothing happens and no
// message is posted.
void Aircraft::failGear(bool fromTop) {
    for (int n = 0; n < partCount_; ++n) {
        // With 6 parts, fromTop turns n = 0..5 into 5..0.
        const int i = fromTop ? partCount_ - 1 - n : n;
        PartJoint* joint = joints_[static_cast<std::size_t>(i)].get();
        if (joint && joint->gear && !joint->gearFailed) {
            postMessage(kMessageGearFailure);
            joint->gearFailed = true;
            return;
        }
    }
}

namespace {

// The engine behind an engine slot: every part of kind 3 a model file makes is one.
EnginePart* asEngine(PhysicsBody* part) { return dynamic_cast<EnginePart*>(part); }

}  // namespace

// Adds up what the engines have gathered and clears it, so thrust is used once: a second call
// before they produce more gives zero.
d3dx::Vector3 Aircraft::takeEngineThrust() {
    d3dx::Vector3 sum{};
    for (int i = 0; i < engineCount_; ++i) {
        if (EnginePart* engine = asEngine(engines_[static_cast<std::size_t>(i)])) {
            sum += engine->reaction;
            engine->reaction = {};
        }
    }
    return sum;
}

// Stops one engine for good measure of both state and speed; a slot without an engine is ignored.
void Aircraft::failEngine(int engineIndex) {
    EnginePart* engine = asEngine(this->engine(engineIndex));
    if (!engine) return;
    // An engine that has broken off is still stopped, but its failure is not announced.
    if (!engine->brokenOff) postMessage(kMessageEngineFailure);
    engine->stop();
    engine->omega = 0.0f;
}

void Aircraft::startEngines() {
    for (int i = 0; i < engineCount_; ++i) {
        if (EnginePart* engine = asEngine(engines_[static_cast<std::size_t>(i)])) engine->start();
    }
}

// Tanks are reached through the engines they feed, so a tank feeding none is not refilled here,
// and one feeding two is refilled twice to no further effect.
void Aircraft::refuelCraft() {
    for (int i = 0; i < engineCount_; ++i) {
        const EnginePart* engine = asEngine(engines_[static_cast<std::size_t>(i)]);
        if (FuelTankPart* tank = engine ? engine->feedingTank() : nullptr) tank->refill();
    }
}

// An average over engines, not tanks: two engines on a full tank and one on a tank at 40 give (100
// + 100 + 40) / 3 = 80.
float Aircraft::averageTankFill() const {
    if (engineCount_ <= 0) return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < engineCount_; ++i) {
        const EnginePart* engine = dynamic_cast<const EnginePart*>(engines_[static_cast<std::size_t>(i)]);
        // An engine fed by no tank adds nothing.
        if (const FuelTankPart* tank = engine ? engine->feedingTank() : nullptr) sum += tank->fillPercent;
    }
    // Engines without a tank still count in the divisor, so one full tank and one unfed engine
    // give 50.
    return sum / static_cast<float>(engineCount_);
}

// A slot without an engine reads as 0, the same as an engine giving 0 percent.
float Aircraft::craftEngineRpm(int i) const {
    const EnginePart* engine = dynamic_cast<const EnginePart*>(this->engine(i));
    return engine ? engine->enginePercent() : 0.0f;
}

}  // namespace flight
