#pragma once
// The network play of a match on one end of its TCP star: what this machine sends when
// its sends are due (the host: inputs of its own and its computer-flown crafts, every
// craft's position, the scores; a client: its own input and position), what each received
// message does to the match and what the host relays to whom, silent players, the host's
// departure and the score exchange at the end of the match.
//
// It works on a peer it does not own: the match's end of the star, which calls its polls
// from the peer's hostPoll and clientPoll and hands it every message the peer has read.
// The match is reached through MatchNetworkHost.
//
// Sender rules: on the host a message speaks for the slot of the socket it came in on (the
// peer rewrites it) and a client's scores, start and player data are ignored; on a client,
// inputs and positions for its own craft are ignored. Every slot, object index, step stamp
// and clock from the wire is checked before it reaches the match. Main thread only.

#include <array>
#include <cstdint>
#include <string_view>

#include "game/match_network_catch_up.h"
#include "game/match_network_histories.h"
#include "game/match_network_host.h"
#include "game/match_network_smoothing.h"
#include "net/net_messages.h"
#include "net/net_peer.h"

namespace game {

inline constexpr std::int32_t kIntroMs = 12000;
inline constexpr std::int32_t kLostConnectionMs = 15000;
inline constexpr std::int32_t kInputSendPeriodMs = 50;
inline constexpr std::int32_t kPositionSendPeriodMs = 1000;
inline constexpr std::int32_t kScoreSendPeriodMs = 10000;
inline constexpr std::int32_t kAxisLimit = 1000;
// After its game over the host goes on reading its clients this long before it sends the
// closing scores; a client waits this long at most for them.
inline constexpr std::int32_t kHostClosingMs = 2000;
inline constexpr std::int32_t kClientClosingMs = 5000;

inline constexpr std::string_view kLeftTheGame = "Left the game.";
inline constexpr std::string_view kLostConnection = "Lost connection.";
inline constexpr std::string_view kReadError = "Read error!";
inline constexpr std::string_view kUnknownMessage = "NetMsg: Error does not match known messages.";

struct MatchNetworkSetup {
    int playerCount = 1;  // 1..6
    int humanCount = 1;   // slots 0..humanCount-1 are people
    std::int32_t matchLengthMs = 600000;
};

// What the match's timers make due in this frame.
struct DueSends {
    bool inputs = false;     // the 50 ms input timer ran out (the host's inputs)
    bool positions = false;  // the 1000 ms position timer ran out
    bool scores = false;     // the 10000 ms score timer ran out (host only)
};

class MatchNetworkPlay {
public:
    // `peer` is the match's end of the star; both must outlive this.
    MatchNetworkPlay(net::NetPeer& peer, MatchNetworkHost& host);

    void setup(const MatchNetworkSetup& setup);
    // A new frame: the catch-up budget is full again.
    void beginFrame() { catchUp.beginFrame(); }

    // ---- from the peer's polls and callbacks ----
    // Sends what is due (nothing after the game over), then reads the star.
    void hostPoll(const DueSends& due);
    void clientPoll(const DueSends& due);
    // A received message; null for one that did not decode or that the peer refused.
    void handleGameMessage(const net::NetMessage* message);
    // A connection ended or broke: `client` is the one being read on the host (-1 on a
    // client). It is closed at once and no longer read; the player is declared lost by
    // its silence.
    void onConnectionLost(int client);

    // ---- once per running frame ----
    // Silence of every other human slot counted; a slot silent past 15 s is declared lost
    // once: on a client the host's loss makes it play on as host, on the host a lost
    // client's socket is closed and its craft handed to a computer pilot.
    void checkSilence(std::int32_t frameMs);
    // Where a network-driven craft of `slot` is drawn, given its current root matrix.
    [[nodiscard]] d3dx::Matrix remoteDisplayPose(int slot, const d3dx::Matrix& current) const;
    // After each world step (debug flag only): the watched remote craft's position.
    void recordPositionHistory();

    // ---- what the match originates (host: to all clients, client: to the host) ----
    void sendOriginated(const net::NetMessage& message);
    void sendFireWeapon(int slot, std::int8_t weapon);
    // `text` as it should travel (the match filters it first).
    void sendChat(std::string_view text);
    void sendPickup(int slot, std::int32_t objectIndex);
    void sendCrashed(int slot, int ownerSlot, std::int32_t missileIndex);
    void sendRespawn(int slot, std::int8_t kind, int killerSlot);
    void sendSynch(std::int32_t clockMs);
    void sendAvatarLine(int line);
    // Once per match, whichever path ends it.
    void sendDisconnect();

    // ---- the end of the match ----
    // The match's game over: the polls send nothing more, and the restart of every wreck
    // this machine flies that still lies goes out at once, so that a kill in the last
    // seconds is credited on the other machines (the host's closing scores carry it). The
    // match then, every frame, polls the peer (which reads and hands on as before) and
    // then calls closingFrame until it returns false: the host
    // reads its clients for 2 s, then sends the closing scores and its disconnect; a
    // client reads its host until the host has gone (its closing scores come first), its
    // connection has ended, or 5 s have passed.
    void beginGameOver();
    [[nodiscard]] bool closingFrame(std::int32_t frameMs);
    [[nodiscard]] bool isGameOver() const { return gameOver; }

    // The host has gone: play on alone as host, every other craft computer-flown.
    void continueAsHost();

    // ---- what the match and the debug display read ----
    [[nodiscard]] int playerCount() const { return players; }
    [[nodiscard]] int humanCount() const { return humans; }
    [[nodiscard]] std::int32_t lag() const { return lagSteps; }
    [[nodiscard]] std::int32_t silenceMs(int slot) const;
    [[nodiscard]] const StateHistory& inputHistory(int slot) const;
    [[nodiscard]] const PositionRecord& positionRecord() const { return debugPositions; }
    [[nodiscard]] const CorrectionPoses& correctionPoses(int slot) const;
    [[nodiscard]] WorldCatchUp& worldCatchUp() { return catchUp; }

private:
    // Message handling (match_network_messages.cpp).
    [[nodiscard]] bool slotInMatch(int slot) const { return slot >= 0 && slot < players; }
    [[nodiscard]] bool refusedFromSender(const net::NetMessage& message) const;
    void relay(const net::NetMessage& message, int senderSlot);
    void relayToAll(const net::NetMessage& message);
    void onDisconnect(int sender);
    void onInputData(const net::InputDataMsg& message);
    void onPosData(const net::PosDataMsg& message);
    void onChat(const net::ChatMsg& message);
    void onFireWeapon(const net::FireWeaponMsg& message);
    void onRespawn(const net::RespawnMsg& message);
    void onCrashed(const net::CrashedMsg& message);
    void onPickup(const net::PickupMsg& message);
    void onAvatarLine(const net::AvatarLineMsg& message);
    void onSynch(const net::SynchMsg& message);
    void onScores(const net::ScoresMsg& message);
    void addScore(int slot, std::int32_t change);
    void describe(const net::NetMessage& message, NetDebugLine line);

    // Sending (match_network_play.cpp).
    void sendInputs(int slot);
    void sendPosition(int slot, int skipClient);
    void sendScores();
    void closeClient(int client);
    void sendUnrestartedWrecks();
    [[nodiscard]] int watchedSlot() const { return peer.isHost ? 1 : 0; }

    net::NetPeer& peer;
    MatchNetworkHost& host;
    WorldCatchUp catchUp;
    int players = 1;
    int humans = 1;
    std::int32_t lagSteps = 0;
    std::array<std::int32_t, kNetworkSlots> silence{};
    // A silent slot is declared lost once, until it speaks again.
    std::array<bool, kNetworkSlots> declaredLost{};
    std::array<StateHistory, kNetworkSlots> histories;
    std::array<CorrectionPoses, kNetworkSlots> corrections{};
    PositionRecord debugPositions;
    bool gameOver = false;
    std::int32_t closingMs = 0;
    bool closed = false;
    bool clientAtGameOver = false;
    bool disconnectSent = false;
};

}  // namespace game
