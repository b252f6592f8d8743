// The match's network frame: what this machine sends at which rate, the intro's avatar
// lines and clock, silent players, the host's departure and the end of the match.

#include "game/match_network.h"

#include <algorithm>

namespace game {

namespace {

// The intro sends the avatar two half rows a frame and the clock every 10th frame.
constexpr int kAvatarLinesPerFrame = 2;
constexpr std::int32_t kSynchEveryFrames = 10;

std::int32_t clampAxis(std::int32_t value) { return std::clamp(value, -kAxisLimit, kAxisLimit); }

}  // namespace

MatchNetwork::MatchNetwork(MatchNetworkHost& host)
    : host(host), catchUp(host, [this] { recordPositionHistory(); }) {}

MatchNetwork::~MatchNetwork() = default;

void MatchNetwork::startMatch(net::NetPeer& room, const MatchNetworkSetup& setup) {
    adoptConnections(room);
    players = std::clamp(setup.playerCount, 1, kMatchSlots);
    humans = std::clamp(setup.humanCount, 1, players);
    humanPlayers = humans;
    catchUp.setLastStep(std::max(0, setup.matchLengthMs) / 20);
}

bool MatchNetwork::inIntro() const { return host.matchClockMs() < kIntroMs; }

void MatchNetwork::networkFrame(std::int32_t frameMs) {
    catchUp.beginFrame();
    if (gameOver) {
        return;
    }
    const bool running = !inIntro();
    if (running) {
        inputTimerMs -= frameMs;
        positionTimerMs -= frameMs;
        scoreTimerMs -= frameMs;
    }
    netPeerPoll();
    if (inputTimerMs <= 0) {
        inputTimerMs = kInputPeriodMs;
    }
}

void MatchNetwork::introFrame() {
    for (int i = 0; i < kAvatarLinesPerFrame && avatarLinesSent < net::AvatarLineMsg::kLines; ++i) {
        net::AvatarLineMsg line;
        line.slot = static_cast<std::uint8_t>(ownSlot);
        line.lineNumber = static_cast<std::uint8_t>(avatarLinesSent);
        line.pixels = host.ownAvatarLine(avatarLinesSent);
        sendOriginated(line);
        ++avatarLinesSent;
    }
    if (introFrames % kSynchEveryFrames == 0) {
        net::SynchMsg synch;
        synch.slot = static_cast<std::uint8_t>(ownSlot);
        synch.time = host.matchClockMs();
        sendOriginated(synch);
    }
    ++introFrames;
}

void MatchNetwork::hostPoll() {
    if (!gameOver && inIntro()) {
        introFrame();
    } else if (!gameOver) {
        if (inputTimerMs <= 0) {
            for (int slot = 0; slot < players; ++slot) {
                if (slot == ownSlot || host.isComputerPiloted(slot)) {
                    sendInputs(slot);
                }
            }
        }
        if (positionTimerMs <= 0) {
            for (int slot = 0; slot < players; ++slot) {
                // The client that flies a craft knows where it is.
                const bool flownByClient = slot != ownSlot && !host.isComputerPiloted(slot);
                sendPosition(slot, flownByClient ? slot - 1 : -1);
            }
            positionTimerMs = kPositionPeriodMs;
        }
        if (scoreTimerMs <= 0) {
            sendScores();
            scoreTimerMs = kScorePeriodMs;
        }
    }
    netPeerHostRead();
}

void MatchNetwork::clientPoll() {
    if (!gameOver && inIntro()) {
        introFrame();
    } else if (!gameOver) {
        sendInputs(ownSlot);
        if (positionTimerMs <= 0) {
            sendPosition(ownSlot, -1);
            positionTimerMs = kPositionPeriodMs;
        }
    }
    netPeerClientRead();
}

void MatchNetwork::sendOriginated(const net::NetMessage& message) {
    if (isHost) {
        (void)netPeerSendAll(message);
    } else {
        (void)netPeerSendTo(0, message);
    }
}

void MatchNetwork::sendInputs(int slot) {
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

void MatchNetwork::sendPosition(int slot, int skipClient) {
    const CraftState state = host.craftState(slot);
    net::PosDataMsg pos;
    pos.slot = static_cast<std::uint8_t>(ownSlot);
    pos.aircraftSlot = static_cast<std::int8_t>(slot);
    pos.time = host.worldStep();
    pos.position = state.position;
    pos.orientation = state.orientation;
    pos.linearVelocity = state.linearVelocity;
    pos.angularVelocity = state.angularVelocity;
    if (isHost) {
        (void)netPeerSendAllExcept(skipClient, pos);
    } else {
        (void)netPeerSendTo(0, pos);
    }
}

void MatchNetwork::sendScores() {
    net::ScoresMsg scores;
    scores.slot = static_cast<std::uint8_t>(ownSlot);
    scores.scores = host.scores();
    (void)netPeerSendAll(scores);
}

void MatchNetwork::sendFireWeapon(int slot, std::int8_t weapon) {
    net::FireWeaponMsg fire;
    fire.slot = static_cast<std::uint8_t>(slot);
    fire.time = host.worldStep();
    fire.weapon = weapon == net::FireWeaponMsg::kMissile ? net::FireWeaponMsg::kMissile : net::FireWeaponMsg::kGunBurst;
    sendOriginated(fire);
}

void MatchNetwork::sendChat(std::string_view text) {
    net::ChatMsg chat;
    chat.slot = static_cast<std::uint8_t>(ownSlot);
    chat.setText(text);
    sendOriginated(chat);
}

void MatchNetwork::sendPickup(int slot, std::int32_t objectIndex) {
    net::PickupMsg pickup;
    pickup.slot = static_cast<std::uint8_t>(slot);
    pickup.time = host.worldStep();
    pickup.objectIndex = objectIndex;
    sendOriginated(pickup);
}

void MatchNetwork::sendCrashed(int slot, int ownerSlot, std::int32_t missileIndex) {
    net::CrashedMsg crashed;
    crashed.slot = static_cast<std::uint8_t>(slot);
    crashed.ownerSlot = static_cast<std::int8_t>(ownerSlot);
    crashed.missileIndex = missileIndex;
    sendOriginated(crashed);
}

void MatchNetwork::sendRespawn(int slot, std::int8_t kind, int killerSlot) {
    net::RespawnMsg respawn;
    respawn.slot = static_cast<std::uint8_t>(slot);
    respawn.kind = kind;
    respawn.killerSlot = static_cast<std::int8_t>(killerSlot);
    sendOriginated(respawn);
}

void MatchNetwork::sendDisconnect() {
    if (disconnectSent) {
        return;
    }
    disconnectSent = true;
    net::DisconnectMsg bye;
    bye.slot = static_cast<std::uint8_t>(ownSlot);
    sendOriginated(bye);
}

void MatchNetwork::checkSilence(std::int32_t frameMs) {
    for (int slot = 0; slot < players; ++slot) {
        if (slot == ownSlot || host.isComputerPiloted(slot)) {
            continue;
        }
        auto& quiet = silence[static_cast<std::size_t>(slot)];
        // Held just above the limit, so a long silence cannot overflow.
        quiet = std::min(quiet + std::max(0, frameMs), kLostConnectionMs + 1);
        auto& declared = declaredLost[static_cast<std::size_t>(slot)];
        if (quiet <= kLostConnectionMs || declared) {
            continue;
        }
        declared = true;
        host.addChatLine(slot, kLostConnection);
        if (slot == 0 && !isHost) {
            continueAsHost();
            return;
        }
        if (isHost) {
            closeClient(slot - 1);
            host.handToComputerPilot(slot);
        }
    }
}

void MatchNetwork::closeClient(int client) {
    if (client < 0 || client >= static_cast<int>(clientSockets.size())) {
        return;
    }
    net::Socket& socket = clientSockets[static_cast<std::size_t>(client)];
    if (socket != net::kInvalidSocket) {
        (void)net::nlClose(socket);
        // Kept in its place, so that client i still plays slot i + 1.
        socket = net::kInvalidSocket;
    }
}

void MatchNetwork::onConnectionLost() {
    if (host.debugFlag()) {
        host.setDebugLine(NetDebugLine::ReadError, kReadError);
    }
    // Closed at once and no longer read; the player is declared lost by its silence.
    if (isHost) {
        closeClient(clientBeingRead());
    } else if (hostConnection != net::kInvalidSocket) {
        (void)net::nlClose(hostConnection);
        hostConnection = net::kInvalidSocket;
    }
}

void MatchNetwork::continueAsHost() {
    if (hostConnection != net::kInvalidSocket) {
        (void)net::nlClose(hostConnection);
        hostConnection = net::kInvalidSocket;
    }
    isHost = true;
    for (int slot = 0; slot < players; ++slot) {
        if (slot != ownSlot) {
            host.handToComputerPilot(slot);
        }
    }
}

void MatchNetwork::beginGameOver() {
    gameOver = true;
    closingMs = 0;
}

bool MatchNetwork::closingFrame(std::int32_t frameMs) {
    if (!gameOver || closed) {
        return false;
    }
    catchUp.beginFrame();
    closingMs += std::max(0, frameMs);
    const bool wasClient = !isHost;
    netPeerPoll();
    if (isHost) {
        const bool anyClient =
            std::any_of(clientSockets.begin(), clientSockets.end(), [](net::Socket s) { return s != net::kInvalidSocket; });
        if (wasClient || !anyClient || closingMs >= kHostClosingMs) {
            // A client whose host has gone has nobody to tell.
            if (!wasClient) {
                sendScores();
                sendDisconnect();
            }
            closed = true;
        }
    } else if (closingMs >= kClientClosingMs || hostConnection == net::kInvalidSocket) {
        closed = true;
    }
    return !closed;
}

std::int32_t MatchNetwork::silenceMs(int slot) const {
    return slotInMatch(slot) ? silence[static_cast<std::size_t>(slot)] : 0;
}

const StateHistory& MatchNetwork::inputHistory(int slot) const {
    return histories[static_cast<std::size_t>(std::clamp(slot, 0, kMatchSlots - 1))];
}

const CorrectionPoses& MatchNetwork::correctionPoses(int slot) const {
    return corrections[static_cast<std::size_t>(std::clamp(slot, 0, kMatchSlots - 1))];
}

d3dx::Matrix MatchNetwork::remoteDisplayPose(int slot, const d3dx::Matrix& current) const {
    if (!slotInMatch(slot)) {
        return current;
    }
    return smoothedRemotePose(corrections[static_cast<std::size_t>(slot)], current, host.worldStep(),
                              kPositionPeriodMs);
}

void MatchNetwork::recordPositionHistory() {
    const int watched = watchedSlot();
    if (host.debugFlag() && slotInMatch(watched)) {
        debugPositions.record(host.worldStep(), host.craftState(watched).position);
    }
}

}  // namespace game
