// What the waiting room makes of the messages that reach it before the start: on the host
// each client's own player data, on a client the host's player list and its start.

#include <algorithm>
#include <array>

#include "app/process_flags.h"
#include "screens/waiting_screen.h"

namespace screens {

namespace {
constexpr std::int32_t kMaxRank = 9;
}

void WaitingScreen::handleMessage(const net::NetMessage* message) {
    if (started || startPending) return;
    if (message == nullptr) {
        consoleLine("\nNetMsg: Error does not match known messages.");
        return;
    }
    if (app::loopFlags().debugOverlay) {
        std::array<char, 512> text{};
        message->describe(text);
        consoleLine("\n" + std::string(text.data()));
    }
    switch (message->messageType()) {
    case net::MessageType::InitPlayerData: {
        const auto& entry = static_cast<const net::InitPlayerDataMsg&>(*message);
        if (network.isHost) {
            takePlayerData(entry);
        } else {
            takeListEntry(entry);
        }
        return;
    }
    case net::MessageType::StartGame:
        // Only the host starts a match; a client's start message means nothing.
        if (!network.isHost) takeStart(static_cast<const net::StartGameMsg&>(*message));
        return;
    default: return;
    }
}

void WaitingScreen::takePlayerData(const net::InitPlayerDataMsg& entry) {
    // The peer has made the sender the slot of its socket: client c plays slot c + 1,
    // whatever place the message names.
    const int client = entry.slot - 1;
    if (client < 0 || client >= network.clientCount) return;
    Player& place = players[static_cast<std::size_t>(client + 1)];
    if (place.filled) return;
    place = Player{std::string(entry.userNameView()), std::string(entry.aircraftNameView()),
                   std::clamp<std::int32_t>(entry.rank, 0, kMaxRank), true};
}

void WaitingScreen::takeListEntry(const net::InitPlayerDataMsg& entry) {
    const int slot = entry.playerSlot;
    if (slot < 0 || slot >= playerCount) return;
    if (entry.ownSlot != 0) {
        // This machine is a client: never the host's place.
        if (slot < 1) return;
        network.ownSlot = slot;
        ownEntry = true;
    }
    players[static_cast<std::size_t>(slot)] = Player{std::string(entry.userNameView()),
                                                     std::string(entry.aircraftNameView()),
                                                     std::clamp<std::int32_t>(entry.rank, 0, kMaxRank), true};
}

void WaitingScreen::takeStart(const net::StartGameMsg& start) {
    const int humans = std::clamp<int>(start.humanCount, 1, playerCount);
    // A start before this machine's own entry, or one that leaves its place to a
    // computer pilot, cannot be played: the room waits on.
    if (!ownEntry || network.ownSlot < 1 || network.ownSlot >= humans) return;
    network.humanPlayers = humans;
    startPending = true;
    // What came behind the start is the match's: it stays queued for it.
    network.holdMessages();
}

net::InitPlayerDataMsg WaitingScreen::entryFor(int slot, bool own) const {
    const Player& place = players[static_cast<std::size_t>(slot)];
    net::InitPlayerDataMsg entry;
    entry.slot = static_cast<std::uint8_t>(network.ownSlot);
    entry.playerSlot = static_cast<std::int8_t>(slot);
    entry.ownSlot = own ? 1 : 0;
    entry.rank = static_cast<std::int8_t>(std::clamp<std::int32_t>(place.rank, 0, kMaxRank));
    entry.setUserName(place.userName);
    entry.setAircraftName(place.aircraftName);
    return entry;
}

}  // namespace screens
