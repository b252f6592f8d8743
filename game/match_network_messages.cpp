// What each received message does to the match, and what the host relays to whom.

#include <algorithm>
#include <array>
#include <limits>

#include "game/match_network_play.h"

namespace game {

namespace {

// Wire quaternions come in 1/128 steps; one this short carries no rotation.
constexpr float kMinQuaternionLength = 0.01f;
constexpr std::size_t kDescribeBytes = 256;

// Score changes by cause. A kill is even: the victim's 50 lost are the shooter's 50 gained.
constexpr std::int32_t kRestartPenalty = -10;
constexpr std::int32_t kShotDownPenalty = -50;
constexpr std::int32_t kCrashPenalty = -15;
constexpr std::int32_t kKillReward = 50;
constexpr std::int32_t kMissileReward = 10;
constexpr std::int32_t kSupplyReward = 5;  // fuel and ammunition
constexpr std::int32_t kCheckpointReward = 2;
constexpr std::int32_t kMedalReward = 5;
// Values of TakeableObject::pickupType that score; repair, type 3, has no constant because it
// earns nothing.
constexpr std::int32_t kPickupFuel = 1;
constexpr std::int32_t kPickupAmmunition = 2;
constexpr std::int32_t kPickupCheckpoint = 5;
constexpr std::int32_t kPickupMedal = 7;

std::int32_t clampAxis(std::int32_t value) { return std::clamp(value, -kAxisLimit, kAxisLimit); }

}  // namespace

void MatchNetworkPlay::describe(const net::NetMessage& message, NetDebugLine line) {
    std::array<char, kDescribeBytes> text{};
    message.describe(text);
    host.setDebugLine(line, std::string_view(text.data()));
}

// Judges by the role of this machine: a host refuses what only a host may announce, a client
// refuses input and position data for the craft it flies itself.
bool MatchNetworkPlay::refusedFromSender(const net::NetMessage& message) const {
    using net::MessageType;
    const MessageType type = message.messageType();
    if (peer.isHost) {
        // Only the host speaks for the star's scores and its start.
        return type == MessageType::Scores || type == MessageType::StartGame || type == MessageType::InitPlayerData;
    }
    // Nobody else speaks for this machine's own craft.
    if (type == MessageType::InputData) {
        return message.slot == peer.ownSlot;
    }
    // Position data names its craft in a field of its own, apart from the sender's slot, so that
    // field is the one to compare.
    if (type == MessageType::PosData) {
        return static_cast<const net::PosDataMsg&>(message).aircraftSlot == peer.ownSlot;
    }
    return false;
}

// Does nothing on a client, so handlers can call it without asking for the role. Slot 0 is the
// host, hence connections are numbered one below slots: a message from slot 3 skips connection 2.
void MatchNetworkPlay::relay(const net::NetMessage& message, int senderSlot) {
    if (peer.isHost) {
        (void)peer.netPeerSendAllExcept(senderSlot - 1, message);
    }
}

// Leaves nobody out, for messages whose sender needs the answer too or is already disconnected.
void MatchNetworkPlay::relayToAll(const net::NetMessage& message) {
    if (peer.isHost) {
        (void)peer.netPeerSendAll(message);
    }
}

// Entry point for each message read during the match: it checks the sender, notes the sign of life
// and picks the handler. A null message only shows up on the debug display.
void MatchNetworkPlay::handleGameMessage(const net::NetMessage* message) {
    using net::MessageType;
    const bool debug = host.debugFlag();
    if (message == nullptr) {
        if (debug) host.setDebugLine(NetDebugLine::General, kUnknownMessage);
        return;
    }
    const MessageType type = message->messageType();
    // Input and position messages write debug lines of their own in their handlers, so their
    // steady flow does not overwrite the general line.
    if (debug && type != MessageType::InputData && type != MessageType::PosData) {
        describe(*message, NetDebugLine::General);
    }
    const int sender = message->slot;
    // Must come before the per-slot arrays are indexed. Handlers rely on it for message.slot, but
    // have to check any other slot a message carries, such as a killer or an owner.
    if (!slotInMatch(sender) || refusedFromSender(*message)) {
        return;
    }
    // An accepted message counts as a sign of life even if its handler then drops it.
    silence[static_cast<std::size_t>(sender)] = 0;
    declaredLost[static_cast<std::size_t>(sender)] = false;
    switch (type) {
        case MessageType::Disconnect: onDisconnect(sender); break;
        case MessageType::InputData: onInputData(static_cast<const net::InputDataMsg&>(*message)); break;
        case MessageType::PosData: onPosData(static_cast<const net::PosDataMsg&>(*message)); break;
        case MessageType::Chat: onChat(static_cast<const net::ChatMsg&>(*message)); break;
        case MessageType::FireWeapon: onFireWeapon(static_cast<const net::FireWeaponMsg&>(*message)); break;
        case MessageType::Respawn: onRespawn(static_cast<const net::RespawnMsg&>(*message)); break;
        case MessageType::Crashed: onCrashed(static_cast<const net::CrashedMsg&>(*message)); break;
        case MessageType::Pickup: onPickup(static_cast<const net::PickupMsg&>(*message)); break;
        case MessageType::AvatarLine: onAvatarLine(static_cast<const net::AvatarLineMsg&>(*message)); break;
        case MessageType::Synch: onSynch(static_cast<const net::SynchMsg&>(*message)); break;
        case MessageType::Scores: onScores(static_cast<const net::ScoresMsg&>(*message)); break;
        // These need no action during the match; their arrival has already reset the silence count
        // above.
        case MessageType::StartGame:
        case MessageType::InitPlayerData:
        case MessageType::TimeStamp: break;
    }
}

void MatchNetworkPlay::onDisconnect(int sender) {
    host.addChatLine(sender, kLeftTheGame);
    if (!peer.isHost) {
        // Only the host's leaving changes the role of this machine. When another client leaves,
        // the chat line is all, since the host takes over that craft.
        if (sender == 0) {
            continueAsHost();
            // What came behind the host's farewell is not for a host to handle.
            peer.holdMessages();
        }
        return;
    }
    // A fresh message carrying the leaver's slot, so the others name the right player.
    net::DisconnectMsg forwarded;
    forwarded.slot = static_cast<std::uint8_t>(sender);
    // The leaver's socket goes first, so the farewell reaches only those who stay.
    closeClient(sender - 1);
    relayToAll(forwarded);
    host.handToComputerPilot(sender);
}

// A refused stamp drops the whole message: no history entry, no control change, no relay.
void MatchNetworkPlay::onInputData(const net::InputDataMsg& message) {
    if (!catchUp.stampAllowed(message.time)) {
        return;
    }
    if (host.debugFlag()) describe(message, NetDebugLine::Input);
    // The clamped copy feeds the history, the controls and the relay alike, so the other machines
    // receive the same deflections as are flown here.
    net::InputDataMsg input = message;
    input.aileron = clampAxis(message.aileron);
    input.elevator = clampAxis(message.elevator);
    input.rudder = clampAxis(message.rudder);
    input.throttle = clampAxis(message.throttle);
    const int p = input.slot;
    histories[static_cast<std::size_t>(p)].addHistorySample(input.time, input.aileron, input.elevator, input.rudder,
                                                           input.throttle);
    // Set before the catch-up below, so the steps it runs are flown with the new deflections.
    // Throttle is channel 2 and rudder 3, the reverse of their order in the history call.
    host.setControlChannel(p, 0, input.aileron);
    host.setControlChannel(p, 1, input.elevator);
    host.setControlChannel(p, 3, input.rudder);
    host.setControlChannel(p, 2, input.throttle);
    // Taken before the catch-up, which would hide a lead: at world step 100 a stamp of 104 gives
    // -4, but afterwards it would give 0.
    lagSteps = host.worldStep() - input.time;
    (void)catchUp.catchUpToStep(input.time, kCatchUpChunkS);
    relay(input, p);
}

void MatchNetworkPlay::onPosData(const net::PosDataMsg& message) {
    const int craft = message.aircraftSlot;
    // The caller checked only the sender; the craft's slot is a separate field and indexes the
    // corrections below.
    if (!slotInMatch(craft) || !catchUp.stampAllowed(message.time)) {
        return;
    }
    if (host.debugFlag()) {
        describe(message, NetDebugLine::Position);
        // Measured before the correction is applied, against the position recorded here for the
        // same step.
        if (craft == watchedSlot()) debugPositions.measurePositionError(message.time, message.position);
        lagSteps = host.worldStep() - message.time;
    }
    CraftState state{message.position, message.orientation, message.linearVelocity, message.angularVelocity};
    // Normalising a quaternion of almost no length would divide by nearly zero, so the craft keeps
    // its present orientation and takes only the position and velocities.
    if (d3dx::quaternionLength(state.orientation) < kMinQuaternionLength) {
        state.orientation = host.craftState(craft).orientation;
    }
    state.orientation = d3dx::quaternionNormalize(state.orientation);
    // Step and pose are read first because applying the state can change both. The record then
    // pairs the old pose with the one reached after any re-simulation; an ignored or refused state
    // leaves the previous record standing.
    const std::int32_t stepBefore = host.worldStep();
    const d3dx::Matrix before = host.craftRootMatrix(craft);
    if (catchUp.applyRemoteState(craft, message.time, state) == CorrectionResult::Applied) {
        auto& poses = corrections[static_cast<std::size_t>(craft)];
        poses = CorrectionPoses{stepBefore, before, host.craftRootMatrix(craft)};
        host.correctionChanged(craft, poses);
    }
}

void MatchNetworkPlay::onChat(const net::ChatMsg& message) {
    host.playChatSound();
    host.addChatLine(message.slot, message.textView());
    relay(message, message.slot);
}

void MatchNetworkPlay::onFireWeapon(const net::FireWeaponMsg& message) {
    // Any weapon value other than the missile's is taken as a gun burst.
    if (message.weapon == net::FireWeaponMsg::kMissile) {
        host.fireMissile(message.slot);
    } else {
        host.startGunBurst(message.slot);
    }
    relay(message, message.slot);
}

void MatchNetworkPlay::onRespawn(const net::RespawnMsg& message) {
    const int p = message.slot;
    const int killer = message.killerSlot;
    // A negative killer means nobody and passes. A slot outside the match drops the message before
    // the craft is moved or a score changes.
    if (killer >= 0 && !slotInMatch(killer)) {
        return;
    }
    host.placeCraftAtStart(p);
    // Only the step is cleared, the old poses stay in the record; a reader must therefore take
    // step 0 as "no correction" before using them.
    corrections[static_cast<std::size_t>(p)].lastCorrectionStep = 0;
    host.correctionChanged(p, corrections[static_cast<std::size_t>(p)]);
    // A kind not listed costs the player nothing, yet a named killer is still rewarded below.
    switch (message.kind) {
        case net::RespawnMsg::kRestart: addScore(p, kRestartPenalty); break;
        case net::RespawnMsg::kShotDown: addScore(p, kShotDownPenalty); break;
        case net::RespawnMsg::kCrashedAlone: addScore(p, kCrashPenalty); break;
        default: break;
    }
    if (killer >= 0) {
        addScore(killer, kKillReward);
        // Each machine adds the points, but only the killer's own machine books the kill itself.
        if (killer == peer.ownSlot) host.creditOwnKill(p);
    }
    relay(message, p);
}

void MatchNetworkPlay::onCrashed(const net::CrashedMsg& message) {
    const int owner = message.ownerSlot;
    // As with a respawn, a negative slot stands for nobody.
    if (owner >= 0 && !slotInMatch(owner)) {
        return;
    }
    const bool byMissile = message.missileIndex >= 0;
    // An index that names something other than a missile drops the message before the craft breaks
    // up. A negative index is a crash without a missile: the craft breaks up and nothing explodes.
    if (byMissile && host.takeableObject(message.missileIndex).kind != TakeableKind::Missile) {
        return;
    }
    host.breakUpCraft(message.slot, owner);
    if (byMissile) host.explodeMissile(message.missileIndex);
    relay(message, message.slot);
}

// The host's world decides who gets an object: of two claims the first one handled wins, and the
// second finds the object unavailable. Clients run the same code on what the host sends on, so
// object and points are given in one place.
void MatchNetworkPlay::onPickup(const net::PickupMsg& message) {
    if (message.objectIndex < 0) {
        return;
    }
    const int p = message.slot;
    const TakeableObject object = host.takeableObject(message.objectIndex);
    if (!object.available) {
        // Taken already, or no pickup at all: nothing scores twice, nothing goes on.
        return;
    }
    if (object.kind == TakeableKind::Missile) {
        host.mountMissile(message.objectIndex, p);
        addScore(p, kMissileReward);
    } else if (object.kind == TakeableKind::Pickup) {
        host.collectPickup(message.objectIndex, p);
        // Types without a branch here, such as repair, are still collected and sent on but score
        // nothing.
        if (object.pickupType == kPickupFuel || object.pickupType == kPickupAmmunition) {
            addScore(p, kSupplyReward);
        } else if (object.pickupType == kPickupCheckpoint) {
            addScore(p, kCheckpointReward);
        } else if (object.pickupType == kPickupMedal && p < humans && p != peer.ownSlot) {
            // The taker added its medal itself; every other machine adds it here, so the
            // tables agree without waiting for the host's scores.
            addScore(p, kMedalReward);
        }
    } else {
        return;
    }
    // The sender too learns that the host gave it the object.
    relayToAll(message);
}

void MatchNetworkPlay::onAvatarLine(const net::AvatarLineMsg& message) {
    // A line past the picture's end is neither stored nor relayed.
    if (message.lineNumber >= net::AvatarLineMsg::kLines) {
        return;
    }
    host.storeAvatarLine(message.slot, message.lineNumber, message.pixels);
    relay(message, message.slot);
}

void MatchNetworkPlay::onSynch(const net::SynchMsg& message) {
    // A clock from the wire can end the intro at most.
    const std::int32_t clock = std::clamp(message.time, 0, kIntroMs);
    // The clock only moves forward: at 4000 ms a message of 3500 changes nothing, 4200 sets 4200
    // and 20000 sets 12000. The relayed message keeps its own time, and each receiver clamps it
    // again.
    if (clock > host.matchClockMs()) host.setMatchClockMs(clock);
    relay(message, message.slot);
}

// Reached on clients only, since a host refuses this message. It overwrites all six slots,
// including those without a player, so sums a client made with addScore last until the host's next
// table.
void MatchNetworkPlay::onScores(const net::ScoresMsg& message) {
    for (int slot = 0; slot < kNetworkSlots; ++slot) {
        host.setPlayerScore(slot, message.scores[static_cast<std::size_t>(slot)]);
    }
}

// Changes the local table only; nothing is sent from here.
void MatchNetworkPlay::addScore(int slot, std::int32_t change) {
    // Saturating: a flood of score changes cannot overflow.
    const std::int64_t sum = std::int64_t{host.playerScore(slot)} + change;
    // Both operands fit 32 bits, so the 64-bit sum cannot wrap: 2147483640 plus 50 is stored as
    // 2147483647.
    host.setPlayerScore(slot, static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                  sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
}

}  // namespace game
