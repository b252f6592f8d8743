// What the craft asks of its engines, tanks and joints.

#include "flight/aircraft/aircraft.h"

namespace flight {

int Aircraft::readJoint(std::int32_t type, int /*childIndex*/, sys::TokenReader& /*in*/, std::string& error) {
    error = "joints of type " + std::to_string(type) + " are not built into this program";
    return kAircraftRefused;
}

void Aircraft::placeParts() {
    for (int i = 0; i < partCount_; ++i) {
        PhysicsBody& part = *parts_[static_cast<std::size_t>(i)];
        part.placeFromOffset();
        part.setBodyPosition(part.modelPosition);
    }
}

d3dx::Vector3 Aircraft::takeEngineThrust() { return {}; }

void Aircraft::stepJoints(float /*dtSeconds*/, bool /*gearLive*/) {}

bool Aircraft::anyGearMoving() const { return false; }

void Aircraft::breakJointOf(int /*partIndex*/) {}

void Aircraft::resetJoints() {}

void Aircraft::failGear(bool /*fromTop*/) {}

void Aircraft::failEngine(int /*engineIndex*/) {}

void Aircraft::startEngines() {}

void Aircraft::refuelCraft() {}

float Aircraft::averageTankFill() const { return 0.0f; }

float Aircraft::craftEngineRpm(int /*i*/) const { return 0.0f; }

}  // namespace flight
