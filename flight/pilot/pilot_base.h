#pragma once
// The base of everything that flies a craft: its control channels, the values of its
// model file's header, its state flags and its pending pilot message. The aircraft
// derives from it and overrides the part, joint and body operations; the computer
// pilot is no pilot of its own but writes the channels of one.
// Owned by the physics scene (through the aircraft); main thread only.

#include <cstdint>

#include "flight/pilot/control_block.h"
#include "flight/pilot/pilot_message.h"

namespace sound {
class SoundSystem;
}

namespace flight {

class PhysicsBody;
class PartJoint;
class Aircraft;

// The pilot's mode: flying until an accepted message of kMessageHit or higher, then hit
// until the craft is reset (the aircraft stops damping its yaw while hit).
inline constexpr std::int32_t kPilotModeFlying = 1;
inline constexpr std::int32_t kPilotModeHit = 2;

class PilotBase {
public:
    PilotBase();
    virtual ~PilotBase() = default;
    PilotBase(const PilotBase&) = delete;
    PilotBase& operator=(const PilotBase&) = delete;

    // The base pilot has no parts: null, null, null, and nothing to break or wake.
    [[nodiscard]] virtual PhysicsBody* rootBody();
    // attacker: the breaker's player slot, or a negative code for a break without one.
    virtual void breakOff(int partIndex, int attacker);
    [[nodiscard]] virtual PhysicsBody* getPart(int index);
    [[nodiscard]] virtual PartJoint* getJoint(int index);
    // Keeps `code` only when the pilot is not dead and the code is higher than the one
    // pending (signed): the record then holds the highest code posted since the last
    // take, stamped with the time of its first posting.
    virtual void postMessage(std::int32_t code);
    virtual void enableBodies();
    virtual void disableBodies();
    [[nodiscard]] virtual bool isGearMoving() const;

    // Hands out the pending record and leaves a fresh one (code 0, the current time).
    [[nodiscard]] TimeStamp lapTimeStamp();

    ControlBlock controlBlock;
    TimeStamp messageRecord = freshTimeStamp();
    std::int32_t pilotMode = kPilotModeFlying;
    // The three integers of the model file's header. The category (1, 2 or 3) chooses
    // the start-point list and the aircraft selection list.
    std::int32_t craftKind = 0;
    std::int32_t headerValue = 0;
    std::int32_t category = 1;
    // Set by the aircraft's step while a retractable gear moves.
    bool gearMoving = false;
    Aircraft* carriedCraft = nullptr;  // not owned
    std::int32_t carriedValue = 0;
    bool remote = false;         // driven from another machine
    bool startsOnWater = false;  // from the model file: chooses a water start
    bool dead = false;           // no message is accepted until the craft is reset
    bool awake = false;
    // The match's player slot of the craft, which its bullets and mounted missiles carry
    // as their ownerId; -1 for none.
    std::int32_t playerId = -1;
    // The sound system the craft was loaded with; null without sound. Not owned.
    sound::SoundSystem* soundSystem = nullptr;
};

}  // namespace flight
