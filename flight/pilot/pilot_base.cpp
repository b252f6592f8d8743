/*
 * Gives the body, part and joint calls defaults that do nothing or answer null, and keeps one
 * message record whose code can only rise until lapTimeStamp takes it.
 */
#include "flight/pilot/pilot_base.h"

#include <utility>

#include "engine/sys/clock.h"

namespace flight {

TimeStamp freshTimeStamp() { return TimeStamp{std::string{}, kMessageNone, sys::timeMs()}; }

PilotBase::PilotBase() = default;

PhysicsBody* PilotBase::rootBody() { return nullptr; }

void PilotBase::breakOff(int, int) {}

PhysicsBody* PilotBase::getPart(int) { return nullptr; }

PartJoint* PilotBase::getJoint(int) { return nullptr; }

void PilotBase::postMessage(std::int32_t code) {
    // An equal or lower code is dropped, so a repeated message keeps its first time.
    if (dead || code <= messageRecord.code) {
        return;
    }
    messageRecord.code = code;
    messageRecord.timeMs = sys::timeMs();
    if (code >= kMessageHit) {
        pilotMode = kPilotModeHit;
    }
}

void PilotBase::enableBodies() {}

void PilotBase::disableBodies() {}

bool PilotBase::isGearMoving() const { return gearMoving; }

TimeStamp PilotBase::lapTimeStamp() {
    TimeStamp taken = std::move(messageRecord);
    // Starts afresh, so lower codes are accepted again.
    messageRecord = freshTimeStamp();
    return taken;
}

}  // namespace flight
