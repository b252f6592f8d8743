#pragma once
// What the match's network play needs of the match it runs in: the world's step counters
// and physics step, the crafts by player slot, the scene's pickups and missiles, the
// scores, chat lines, avatar pictures and the debug display. The match screen implements
// it, forwarding the world and craft calls to a MatchNetworkScene over its physics scene;
// tests put a stub world behind it. The network play (MatchNetworkPlay) holds a reference
// and calls it from inside its polls and handlers, so every call comes on the main thread
// inside the match's frame.
//
// Slots given to a call are always below playerCount() (the scores' below six): the
// network play checks every slot that comes from the wire before it calls.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/match_network_smoothing.h"
#include "platform/d3dx/math.h"

namespace game {

inline constexpr int kNetworkSlots = 6;

// A craft root body's state as the network carries it: world-frame metres, metres per
// second and radians per second; the orientation is the quaternion of the root's rotation.
struct CraftState {
    d3dx::Vector3 position;
    d3dx::Quaternion orientation;
    d3dx::Vector3 linearVelocity;
    d3dx::Vector3 angularVelocity;
};

// Control deflections as setControlChannel takes them: full deflection is 1000, throttle
// 0..1000.
struct ControlAxes {
    std::int32_t aileron = 0;
    std::int32_t elevator = 0;
    std::int32_t rudder = 0;
    std::int32_t throttle = 0;
    bool operator==(const ControlAxes&) const = default;
};

// A scene object that a craft can take, as a received pickup message names it.
enum class TakeableKind { None, Pickup, Missile };
struct TakeableObject {
    TakeableKind kind = TakeableKind::None;
    // Pickup: not taken (shown). Missile: neither collected, launched nor locked on.
    bool available = false;
    // Pickup only: 1 fuel, 2 ammunition, 3 repair, 5 checkpoint, 7 medal.
    std::int32_t pickupType = 0;
};

// A craft that lies wrecked and has not been put back at its start yet, and who shot it
// down (-1: it came down by itself).
struct Wreck {
    bool lying = false;
    int shooterSlot = -1;
};

// The lines of the debug display that the network play writes (debug flag only).
enum class NetDebugLine { General, Input, Position, ReadError };

class MatchNetworkHost {
public:
    virtual ~MatchNetworkHost() = default;

    // ---- the match ----
    [[nodiscard]] virtual int playerCount() const = 0;  // 1..6
    // Milliseconds since the match began; the intro takes the first 12000.
    [[nodiscard]] virtual std::int32_t matchClockMs() const = 0;
    virtual void setMatchClockMs(std::int32_t clockMs) = 0;
    [[nodiscard]] virtual bool debugFlag() const = 0;
    virtual void setDebugLine(NetDebugLine line, std::string_view text) = 0;

    // ---- the world ----
    // The physics scene's world-step counter (one per 0.02 s step) and its newest
    // correction step.
    [[nodiscard]] virtual std::int32_t worldStep() const = 0;
    virtual void setWorldStep(std::int32_t step) = 0;
    [[nodiscard]] virtual std::int32_t newestCorrectionStep() const = 0;
    virtual void setNewestCorrectionStep(std::int32_t step) = 0;
    // One physics step of the whole scene (every awake body), of dtSeconds; the step
    // counter is the caller's.
    virtual void physicsStep(float dtSeconds) = 0;
    virtual void updateCameras() = 0;
    // A re-simulation of one craft: every body of the scene asleep (remembering which
    // were awake) but that craft's root, the craft marked to be woken, the scene's
    // re-simulation flag set. endResimulation clears the flag and wakes what was awake.
    virtual void beginResimulation(int slot) = 0;
    virtual void endResimulation() = 0;

    // ---- crafts by slot ----
    [[nodiscard]] virtual d3dx::Matrix craftRootMatrix(int slot) const = 0;
    [[nodiscard]] virtual CraftState craftState(int slot) const = 0;
    // Sets the root's state: a broken-up craft moves its root body alone, a whole one is
    // moved, turned and given the velocities as one (moveCraft, setCraftRotation, ...).
    // `rotation` is the orientation's matrix.
    virtual void setCraftState(int slot, const CraftState& state, const d3dx::Matrix& rotation) = 0;
    [[nodiscard]] virtual bool isComputerPiloted(int slot) const = 0;
    // From now on the host's computer pilot flies the craft: computer-piloted, not
    // network-driven.
    virtual void handToComputerPilot(int slot) = 0;
    // Channels 0 aileron, 1 elevator, 2 throttle, 3 rudder.
    virtual void setControlChannel(int slot, int channel, std::int32_t value) = 0;
    // The integers the match gave setControlChannel for this craft at its last 50 ms
    // sample: what the input messages carry, so that every machine flies the same craft.
    [[nodiscard]] virtual ControlAxes sampledControls(int slot) const = 0;
    virtual void placeCraftAtStart(int slot) = 0;
    [[nodiscard]] virtual Wreck wreckOf(int slot) const = 0;
    // The craft breaks up, `shooterSlot` (-1 none) taking the credit.
    virtual void breakUpCraft(int slot, int shooterSlot) = 0;
    // The craft releases its last mounted missile now (fireWeapon kind 1).
    virtual void fireMissile(int slot) = 0;
    // The craft's pending rounds become a full remote burst; the match fires them.
    virtual void startGunBurst(int slot) = 0;

    // ---- pickups and missiles of the scene, by scene object index ----
    // Kind None for an index that names no pickup or missile of this world.
    [[nodiscard]] virtual TakeableObject takeableObject(std::int32_t objectIndex) const = 0;
    virtual void collectPickup(std::int32_t objectIndex, int slot) = 0;
    virtual void mountMissile(std::int32_t objectIndex, int slot) = 0;
    virtual void explodeMissile(std::int32_t objectIndex) = 0;

    // ---- scores, chat, pictures ----
    // The scores of all six slots (those from playerCount() on included, as the score
    // messages carry them).
    [[nodiscard]] virtual std::int32_t playerScore(int slot) const = 0;
    virtual void setPlayerScore(int slot, std::int32_t score) = 0;
    // The own slot shot down `victimSlot`: kills, the spoon-holder flag and the
    // aircraft-type award.
    virtual void creditOwnKill(int victimSlot) = 0;
    virtual void addChatLine(int slot, std::string_view text) = 0;
    virtual void playChatSound() = 0;
    // Half a row of a slot's 64 x 64 avatar (line n is row n / 2, columns 0-31 or 32-63).
    virtual void storeAvatarLine(int slot, int line, std::span<const std::uint32_t, 32> pixels) = 0;
    [[nodiscard]] virtual std::array<std::uint32_t, 32> ownAvatarLine(int line) const = 0;

    // ---- for a match that keeps its own copy ----
    // A position correction was applied to the slot's craft, or (step 0) the craft was put
    // back at its start and has none. The network play keeps its own record either way.
    virtual void correctionChanged(int slot, const CorrectionPoses& poses) {
        (void)slot;
        (void)poses;
    }
};

}  // namespace game
