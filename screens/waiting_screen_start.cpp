// The start of the match: the host's player list and start message, the lobby game's
// removal from the service's list, the hand-over, the match's run and the closing after it.

#include <algorithm>
#include <cstdio>

#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/sound/sound_calls.h"
#include "engine/sys/names.h"
#include "game/pilot_stats.h"
#include "net/service_requests.h"
#include "screens/waiting_screen.h"

namespace screens {

namespace {

// After the match the menu music starts at this volume and fades to the volume in the settings.
constexpr int kMusicFadeFrom = 65;
constexpr int kMusicFadeMs = 3000;

// Changes a copy, so the sound switch is read anew from the settings at each call and the
// environment's own field stays as it is.
sound::SoundContext menuSounds() {
    sound::SoundContext sounds = app::screenEnvironment().sounds;
    sounds.soundOn = app::globalSettings().soundOn;
    return sounds;
}

}  // namespace

// Runs the whole match within this one call, from the last messages to the clients to the closing
// of the connections. The started flag makes a second call return at once; done is set only when
// everything is closed.
void WaitingScreen::startMultiplayerGame() {
    if (started) return;
    startPending = false;
    sound::stopSound(menuSounds(), app::startupData().menuMusic.get());
    if (network.isHost) {
        // A client whose data have not come is turned away; the others keep their order.
        dropClientsWithoutData(false);
        // Counted after the drop, so the start message and the hand-over name only the players who
        // remain.
        network.humanPlayers = 1 + network.clientCount;
        // The list goes out before the start message. The connections are streams and keep the
        // order, so a client has the places before it is told to start.
        sendPlayerList();
        // Only a named game in Host mode is removed. The request runs on its own thread, so the
        // match need not wait for it.
        if (config.mode == WaitingMode::Host && !config.gameName.empty()) startRemoval();
        consoleLine("\nSending Start Game message...");
        net::StartGameMsg start;
        start.slot = 0;
        start.humanCount = static_cast<std::int8_t>(network.humanPlayers);
        for (int client = 0; client < network.clientCount; ++client) {
            (void)network.netPeerSendTo(client, start, kSendLimitMs);
        }
        consoleLine("sent");
    }
    clearConsole();
    consoleLine("\nGame data...");
    for (int slot = 0; slot < playerCount; ++slot) {
        const Player& place = players[static_cast<std::size_t>(slot)];
        char line[96];
        // Places are counted from 0 and shown from 1. A line too long for the buffer is cut, not
        // overrun.
        std::snprintf(line, sizeof line, "\n%d: %s, %s", slot + 1, place.userName.c_str(), place.aircraftName.c_str());
        consoleLine(line);
    }
    char own[32];
    std::snprintf(own, sizeof own, "\nI am number %d.", network.ownSlot + 1);
    consoleLine(own, 3000);

    started = true;
    release();
    runMatch();
    (void)load();
    consoleLine("\nClosing connection...");
    // Has to come before closeNetwork: the request works on the room's start of the socket layer,
    // which the closing may end.
    finishRemoval();
    closeNetwork();
    consoleLine("disconnected");
    done = true;
    if (sound::Sound* music = app::startupData().menuMusic.get(); music != nullptr) {
        music->startVolumeFade(kMusicFadeFrom, app::globalSettings().musicVolume, kMusicFadeMs);
        sound::playSoundLooped(menuSounds(), music);
    }
}

// Every client gets every place, one message each. The flag marks the client's own entry: for
// client 1 it is true at slot 2 alone.
void WaitingScreen::sendPlayerList() {
    for (int client = 0; client < network.clientCount; ++client) {
        for (int slot = 0; slot < playerCount; ++slot) {
            (void)network.netPeerSendTo(client, entryFor(slot, slot == client + 1), kSendLimitMs);
        }
    }
}

void WaitingScreen::startRemoval() {
    const game::PilotStats& pilot = game::globalPilotStats();
    const std::optional<std::string> path = net::removeGameUrl(pilot.userName, pilot.password, config.gameName);
    auto request = std::make_unique<net::WebRequest>();
    // The room's own start of the socket layer serves the request.
    request->setStartLibrary(false);
    request->setRequestPort(services.service.port);
    request->setRequestTimeout(kRemovalTimeoutMs);
    // The chain stops at the first failure, so a missing path is never read and no thread starts
    // for an incomplete request.
    const bool running = path && request->setRequestTarget(services.service.host, *path) && request->startThread();
    consoleLine("\nRemoving game from list...", 500);
    if (!running) {
        consoleLine("error.");
        // removal stays null on this path, so finishRemoval has nothing to wait for.
        removalReported = true;
        return;
    }
    removal = std::move(request);
    // The request may have ended already. Its result is then written now, and finishRemoval does
    // not write it again.
    if (!removal->isThreadRunning()) {
        consoleLine(removal->requestFailed() ? "error." : "done.");
        removalReported = true;
    }
}

// Joins before asking for the result, so the answer is final. Without a request it returns at
// once.
void WaitingScreen::finishRemoval() {
    if (removal == nullptr) return;
    // Its time-out bounds the wait.
    removal->joinThread();
    if (!removalReported) consoleLine(removal->requestFailed() ? "\nGame removal: error." : "\nGame removal: done.");
    removal.reset();
}

// Gathers the room's state into one value for the match; the room itself is not changed.
MatchHandOver WaitingScreen::handOver() const {
    MatchHandOver out;
    out.network = MatchNetworkState{network.listeningSocket, network.hostConnection, network.clientSockets,
                                    network.clientCount,     network.ownSlot,        network.isHost,
                                    network.active};
    out.viewedSlot = network.ownSlot;
    out.humanCount = network.humanPlayers;
    out.playerCount = playerCount;
    const app::StartupData& data = app::startupData();
    // A negative result, for a name not in the list, becomes 0, the first landscape.
    out.landscapeIndex = std::max(0, sys::findName(data.landscapeNames, config.landscapeName));
    for (int slot = 0; slot < playerCount; ++slot) {
        const Player& place = players[static_cast<std::size_t>(slot)];
        MatchSlot& to = out.slots[static_cast<std::size_t>(slot)];
        // An aircraft this machine does not have is flown as its first one.
        to.aircraftIndex = std::max(0, sys::findName(data.aircraftNames, place.aircraftName));
        to.userName = place.userName;
        to.rank = place.rank;
    }
    out.matchLengthMs = config.mode == WaitingMode::Instant ? kInstantMatchLengthMs : kMatchLengthMs;
    return out;
}

void WaitingScreen::runMatch() {
    std::unique_ptr<MultiplayerMatch> match = services.matchFactory(handOver(), network);
    // Without a match the caller goes on to the closing, just as after one that was played.
    if (match == nullptr) return;
    (void)match->run();
    // Taken back only from a match that took them: otherwise the room still holds its own.
    if (!network.active) network.adoptConnections(match->network());
}

}  // namespace screens
