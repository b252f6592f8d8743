// What this machine sends, silent players, the host's departure and the end of the match.

#include "game/match_network_play.h"

#include <algorithm>

namespace game {

namespace {

// A control value outside the range is cut to the nearer limit before it is sent: 1200 goes out as
// 1000 and -1500 as -1000.
std::int32_t clampAxis(std::int32_t value) { return std::clamp(value, -kAxisLimit, kAxisLimit); }

}  // namespace

// The lambda handed to catchUp holds this object's address, so the object has to stay where it is
// for as long as catchUp can call it.
MatchNetworkPlay::MatchNetworkPlay(net::NetPeer& peer, MatchNetworkHost& host)
    : peer(peer), host(host), catchUp(host, [this] { recordPositionHistory(); }) {}

void MatchNetworkPlay::setup(const MatchNetworkSetup& setup) {
    // Players are settled first because the human count is bounded by them: a setup of 4 players
    // and 9 humans gives 4 and 4, and a count of 0 becomes 1.
    players = std::clamp(setup.playerCount, 1, kNetworkSlots);
    humans = std::clamp(setup.humanCount, 1, players);
    peer.humanPlayers = humans;
    // A world step lasts 20 ms here, so the default 600000 ms match ends at step 30000. A negative
    // length counts as 0.
    catchUp.setLastStep(std::max(0, setup.matchLengthMs) / 20);
}

// Game over stops the sends but not the read at the end, which closingFrame relies on while it
// waits for the other machines.
void MatchNetworkPlay::hostPoll(const DueSends& due) {
    if (!gameOver) {
        if (due.inputs) {
            for (int slot = 0; slot < players; ++slot) {
                if (slot == peer.ownSlot || host.isComputerPiloted(slot)) {
                    sendInputs(slot);
                }
            }
        }
        if (due.positions) {
            for (int slot = 0; slot < players; ++slot) {
                // The client that flies a craft knows where it is.
                const bool flownByClient = slot != peer.ownSlot && !host.isComputerPiloted(slot);
                // Client i plays slot i + 1, so the position of a craft in slot 3 is kept from
                // client 2. The -1 matches no client index, so that position goes to everyone.
                sendPosition(slot, flownByClient ? slot - 1 : -1);
            }
        }
        if (due.scores) {
            sendScores();
        }
    }
    peer.netPeerHostRead();
}

void MatchNetworkPlay::clientPoll(const DueSends& due) {
    if (!gameOver) {
        // A client sends its inputs at every poll and does not look at due.inputs; only its
        // position waits for a timer.
        sendInputs(peer.ownSlot);
        if (due.positions) {
            sendPosition(peer.ownSlot, -1);
        }
    }
    peer.netPeerClientRead();
}

// The star has one hop from a client, so it addresses connection 0, the host, while the host
// addresses every client. The send results are dropped: a failed send is not reported to the
// caller.
void MatchNetworkPlay::sendOriginated(const net::NetMessage& message) {
    if (peer.isHost) {
        (void)peer.netPeerSendAll(message);
    } else {
        (void)peer.netPeerSendTo(0, message);
    }
}

void MatchNetworkPlay::sendInputs(int slot) {
    const ControlAxes axes = host.sampledControls(slot);
    net::InputDataMsg input;
    input.slot = static_cast<std::uint8_t>(slot);
    input.time = host.worldStep();
    input.aileron = clampAxis(axes.aileron);
    input.elevator = clampAxis(axes.elevator);
    input.rudder = clampAxis(axes.rudder);
    input.throttle = clampAxis(axes.throttle);
    sendOriginated(input);
}

void MatchNetworkPlay::sendPosition(int slot, int skipClient) {
    const CraftState state = host.craftState(slot);
    net::PosDataMsg pos;
    // Slot names the sender and aircraftSlot the craft. They differ when the host reports another
    // craft: a host in slot 0 sending craft 3 writes 0 and 3.
    pos.slot = static_cast<std::uint8_t>(peer.ownSlot);
    pos.aircraftSlot = static_cast<std::int8_t>(slot);
    pos.time = host.worldStep();
    pos.position = state.position;
    pos.orientation = state.orientation;
    pos.linearVelocity = state.linearVelocity;
    pos.angularVelocity = state.angularVelocity;
    if (peer.isHost) {
        (void)peer.netPeerSendAllExcept(skipClient, pos);
    } else {
        (void)peer.netPeerSendTo(0, pos);
    }
}

void MatchNetworkPlay::sendScores() {
    net::ScoresMsg scores;
    scores.slot = static_cast<std::uint8_t>(peer.ownSlot);
    // Runs over every network slot and not just the players, so the whole table in the message is
    // filled from the match.
    for (int slot = 0; slot < kNetworkSlots; ++slot) {
        scores.scores[static_cast<std::size_t>(slot)] = host.playerScore(slot);
    }
    (void)peer.netPeerSendAll(scores);
}

void MatchNetworkPlay::sendFireWeapon(int slot, std::int8_t weapon) {
    net::FireWeaponMsg fire;
    fire.slot = static_cast<std::uint8_t>(slot);
    fire.time = host.worldStep();
    // Only the missile value passes as it is; every other weapon number is sent as a gun burst.
    fire.weapon = weapon == net::FireWeaponMsg::kMissile ? net::FireWeaponMsg::kMissile : net::FireWeaponMsg::kGunBurst;
    sendOriginated(fire);
}

void MatchNetworkPlay::sendChat(std::string_view text) {
    net::ChatMsg chat;
    chat.slot = static_cast<std::uint8_t>(peer.ownSlot);
    chat.setText(text);
    sendOriginated(chat);
}

void MatchNetworkPlay::sendPickup(int slot, std::int32_t objectIndex) {
    net::PickupMsg pickup;
    pickup.slot = static_cast<std::uint8_t>(slot);
    pickup.time = host.worldStep();
    pickup.objectIndex = objectIndex;
    sendOriginated(pickup);
}

void MatchNetworkPlay::sendCrashed(int slot, int ownerSlot, std::int32_t missileIndex) {
    net::CrashedMsg crashed;
    crashed.slot = static_cast<std::uint8_t>(slot);
    crashed.ownerSlot = static_cast<std::int8_t>(ownerSlot);
    crashed.missileIndex = missileIndex;
    sendOriginated(crashed);
}

void MatchNetworkPlay::sendRespawn(int slot, std::int8_t kind, int killerSlot) {
    net::RespawnMsg respawn;
    respawn.slot = static_cast<std::uint8_t>(slot);
    respawn.kind = kind;
    // The signed byte keeps the -1 that sendUnrestartedWrecks passes when nobody shot the craft
    // down.
    respawn.killerSlot = static_cast<std::int8_t>(killerSlot);
    sendOriginated(respawn);
}

void MatchNetworkPlay::sendSynch(std::int32_t clockMs) {
    net::SynchMsg synch;
    synch.slot = static_cast<std::uint8_t>(peer.ownSlot);
    // This stamp is a clock in milliseconds, unlike the input, position, fire and pickup messages,
    // whose time is a world step.
    synch.time = clockMs;
    sendOriginated(synch);
}

void MatchNetworkPlay::sendAvatarLine(int line) {
    // Checked before the cast to an unsigned byte, which would turn -1 into 255.
    if (line < 0 || line >= net::AvatarLineMsg::kLines) {
        return;
    }
    net::AvatarLineMsg avatar;
    avatar.slot = static_cast<std::uint8_t>(peer.ownSlot);
    avatar.lineNumber = static_cast<std::uint8_t>(line);
    avatar.pixels = host.ownAvatarLine(line);
    sendOriginated(avatar);
}

void MatchNetworkPlay::sendDisconnect() {
    if (disconnectSent) {
        return;
    }
    // Set before sending, so that several paths ending the match still produce one farewell.
    disconnectSent = true;
    net::DisconnectMsg bye;
    bye.slot = static_cast<std::uint8_t>(peer.ownSlot);
    sendOriginated(bye);
}

void MatchNetworkPlay::checkSilence(std::int32_t frameMs) {
    for (int slot = 0; slot < players; ++slot) {
        // These crafts are flown here and send nothing over the network, so their silence means
        // nothing.
        if (slot == peer.ownSlot || host.isComputerPiloted(slot)) {
            continue;
        }
        auto& quiet = silence[static_cast<std::size_t>(slot)];
        // Held just above the limit, so a long silence cannot overflow.
        quiet = static_cast<std::int32_t>(
            std::min<std::int64_t>(std::int64_t{quiet} + std::max(0, frameMs), kLostConnectionMs + 1));
        auto& declared = declaredLost[static_cast<std::size_t>(slot)];
        // The limit itself is still allowed: 14980 + 20 gives 15000 and the slot stays, while one
        // more millisecond gives 15001 and it is lost. The declared flag keeps the chat line and
        // the handover from repeating each frame.
        if (quiet <= kLostConnectionMs || declared) {
            continue;
        }
        declared = true;
        host.addChatLine(slot, kLostConnection);
        if (slot == 0 && !peer.isHost) {
            continueAsHost();
            // This machine is the host from here on and continueAsHost has handed over every other
            // craft, so the remaining slots must not go through the loop under the new role.
            return;
        }
        // On a client, the loss of another client brings only the chat line; closing the socket
        // and handing over the craft is the host's work.
        if (peer.isHost) {
            closeClient(slot - 1);
            host.handToComputerPilot(slot);
        }
    }
}

void MatchNetworkPlay::closeClient(int client) {
    // Lets callers pass -1 or an index past the table without a check. An already closed client is
    // left alone below, so a second call does nothing.
    if (client < 0 || client >= static_cast<int>(peer.clientSockets.size())) {
        return;
    }
    net::Socket& socket = peer.clientSockets[static_cast<std::size_t>(client)];
    if (socket != net::kInvalidSocket) {
        (void)net::nlClose(socket);
        // Kept in its place, so that client i still plays slot i + 1.
        socket = net::kInvalidSocket;
    }
}

void MatchNetworkPlay::onConnectionLost(int client) {
    if (host.debugFlag()) {
        host.setDebugLine(NetDebugLine::ReadError, kReadError);
    }
    // Closed at once and no longer read; the player is declared lost by its silence.
    if (peer.isHost) {
        closeClient(client);
    } else if (peer.hostConnection != net::kInvalidSocket) {
        (void)net::nlClose(peer.hostConnection);
        // Besides stopping a second close, the invalid value tells closingFrame on a client that
        // no closing scores can arrive any more.
        peer.hostConnection = net::kInvalidSocket;
    }
}

void MatchNetworkPlay::continueAsHost() {
    if (peer.hostConnection != net::kInvalidSocket) {
        (void)net::nlClose(peer.hostConnection);
        peer.hostConnection = net::kInvalidSocket;
    }
    // From here sendOriginated addresses clients instead of the host. The own slot stays what it
    // was, so a host need not sit in slot 0: with own slot 2 of 4, slots 0, 1 and 3 are handed
    // over.
    peer.isHost = true;
    for (int slot = 0; slot < players; ++slot) {
        if (slot != peer.ownSlot) {
            host.handToComputerPilot(slot);
        }
    }
}

void MatchNetworkPlay::beginGameOver() {
    if (gameOver) {
        return;
    }
    gameOver = true;
    closingMs = 0;
    // The role is remembered because continueAsHost can turn a client into a host while the match
    // is closing, and closingFrame must still follow the client's path.
    clientAtGameOver = !peer.isHost;
    sendUnrestartedWrecks();
}

void MatchNetworkPlay::sendUnrestartedWrecks() {
    for (int slot = 0; slot < players; ++slot) {
        // Each wreck is restarted, and so reported, by the one machine that flies it.
        if (slot != peer.ownSlot && !host.isComputerPiloted(slot)) {
            continue;
        }
        const Wreck wreck = host.wreckOf(slot);
        if (!wreck.lying) {
            continue;
        }
        // A shooter outside the match counts as none: with 4 players, shooter 2 is reported as the
        // killer, while -1 or 4 makes it a lone crash.
        if (slotInMatch(wreck.shooterSlot)) {
            sendRespawn(slot, net::RespawnMsg::kShotDown, wreck.shooterSlot);
        } else {
            sendRespawn(slot, net::RespawnMsg::kCrashedAlone, -1);
        }
    }
}

bool MatchNetworkPlay::closingFrame(std::int32_t frameMs) {
    if (!gameOver || closed) {
        return false;
    }
    // The cap is the longer of the two waits, so the sum stays small and can still reach the
    // host's 2000 ms.
    closingMs = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{closingMs} + std::max(0, frameMs), kClientClosingMs));
    if (clientAtGameOver) {
        // The host's farewell follows its closing scores and makes this machine a host.
        closed = peer.isHost || peer.hostConnection == net::kInvalidSocket || closingMs >= kClientClosingMs;
        return !closed;
    }
    const bool anyClient = std::any_of(peer.clientSockets.begin(), peer.clientSockets.end(),
                                       [](net::Socket s) { return s != net::kInvalidSocket; });
    // Without any open client there is nobody to wait for, so the host closes on its first call.
    if (!anyClient || closingMs >= kHostClosingMs) {
        // The scores must go before the disconnect, since a client stops waiting once the farewell
        // has made it a host.
        sendScores();
        sendDisconnect();
        closed = true;
    }
    return !closed;
}

std::int32_t MatchNetworkPlay::silenceMs(int slot) const {
    return slotInMatch(slot) ? silence[static_cast<std::size_t>(slot)] : 0;
}

const StateHistory& MatchNetworkPlay::inputHistory(int slot) const {
    // Clamped so that there is a history to refer to for any number: -1 gives that of slot 0.
    return histories[static_cast<std::size_t>(std::clamp(slot, 0, kNetworkSlots - 1))];
}

const CorrectionPoses& MatchNetworkPlay::correctionPoses(int slot) const {
    return corrections[static_cast<std::size_t>(std::clamp(slot, 0, kNetworkSlots - 1))];
}

d3dx::Matrix MatchNetworkPlay::remoteDisplayPose(int slot, const d3dx::Matrix& current) const {
    if (!slotInMatch(slot)) {
        return current;
    }
    return smoothedRemotePose(corrections[static_cast<std::size_t>(slot)], current, host.worldStep(),
                              kPositionSendPeriodMs);
}

void MatchNetworkPlay::recordPositionHistory() {
    const int watched = watchedSlot();
    // The watched slot is 1 on a host and 0 on a client, so a host playing alone has none in the
    // match and records nothing.
    if (host.debugFlag() && slotInMatch(watched)) {
        debugPositions.record(host.worldStep(), host.craftState(watched).position);
    }
}

}  // namespace game
