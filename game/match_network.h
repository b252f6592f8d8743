#pragma once
// The network side of a match: the match's end of the TCP star, taken over from the
// waiting room with what its connections have received. Each frame it sends what this
// machine speaks for at the match's rates (the host: inputs of its own and computer-flown
// crafts every 50 ms, every craft's position every second, the scores every 10 s; a
// client: its own inputs every frame and its position every second), reads the star,
// handles every received message for the match and relays on the host what the other
// clients must see. During the intro it sends the avatar picture and the match clock.
// It notices silent players, hands a lost client's craft to a computer pilot and plays on
// as host when the host has gone.
//
// Sender rules: on the host a message speaks for the slot of the socket it came in on
// (the peer rewrites it) and a client's scores, start and player data are ignored; on a
// client, inputs and positions for its own craft are ignored. Every slot, object index,
// step stamp and clock from the wire is checked before it reaches the match.
//
// The match owns it and implements MatchNetworkHost. Main thread only.

#include <array>
#include <cstdint>
#include <string_view>

#include "game/match_histories.h"
#include "game/match_network_host.h"
#include "game/remote_smoothing.h"
#include "game/world_catch_up.h"
#include "net/net_messages.h"
#include "net/net_peer.h"

namespace game {

inline constexpr std::int32_t kIntroMs = 12000;
inline constexpr std::int32_t kLostConnectionMs = 15000;
inline constexpr std::int32_t kInputPeriodMs = 50;
inline constexpr std::int32_t kPositionPeriodMs = 1000;
inline constexpr std::int32_t kScorePeriodMs = 10000;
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
    int playerCount = 1;   // 1..6
    int humanCount = 1;    // slots 0..humanCount-1 are people
    std::int32_t matchLengthMs = 600000;
};

class MatchNetwork : public net::NetPeer {
public:
    explicit MatchNetwork(MatchNetworkHost& host);
    ~MatchNetwork() override;

    // Takes over the room's star (its role, slots, sockets and what they have received)
    // and the match's figures. Without a network (the room inactive) the match plays
    // alone and every send reaches nobody.
    void startMatch(net::NetPeer& room, const MatchNetworkSetup& setup);

    // ---- once per frame, in the match's order ----
    // The frame's network: the timers lowered by the frame time; during the intro the
    // avatar lines, the clock every 10th frame and the reads, afterwards the polls.
    void networkFrame(std::int32_t frameMs);
    // Silence of every other human slot counted; a slot silent past 15 s is declared lost
    // once: on a client the host's loss makes it play on as host, on the host a lost
    // client's socket is closed and its craft handed to a computer pilot.
    void checkSilence(std::int32_t frameMs);
    // Where a network-driven craft of `slot` is drawn, given its current root matrix.
    [[nodiscard]] d3dx::Matrix remoteDisplayPose(int slot, const d3dx::Matrix& current) const;
    // After each world step (debug flag only): the watched remote craft's position.
    void recordPositionHistory();

    // ---- what the match originates (host: to all clients, client: to the host) ----
    void sendFireWeapon(int slot, std::int8_t weapon);
    // `text` as it should travel (the match filters it first).
    void sendChat(std::string_view text);
    void sendPickup(int slot, std::int32_t objectIndex);
    void sendCrashed(int slot, int ownerSlot, std::int32_t missileIndex);
    void sendRespawn(int slot, std::int8_t kind, int killerSlot);
    // Once per match, whichever path ends it.
    void sendDisconnect();

    // ---- the end of the match ----
    // The match's game over: its periodic sends stop. The match then sends the restarts
    // of its unrestarted wrecks and calls closingFrame every frame until it returns false:
    // the host reads its clients for 2 s, then sends the closing scores and its
    // disconnect; a client reads its host until the host has gone (its closing scores
    // come first) or 5 s have passed.
    void beginGameOver();
    [[nodiscard]] bool closingFrame(std::int32_t frameMs);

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
    [[nodiscard]] bool inIntro() const;

    // A received message as the polls hand it on (null: one that did not decode or that
    // the peer refused). Public for the tests' message tables.
    void handleGameMessage(const net::NetMessage* message);

protected:
    void hostPoll() override;
    void clientPoll() override;
    void handleMessage(const net::NetMessage* message) override { handleGameMessage(message); }
    void onConnectionLost() override;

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
    void describe(const net::NetMessage& message, NetDebugLine line);

    // Sending (match_network.cpp).
    void sendOriginated(const net::NetMessage& message);
    void sendInputs(int slot);
    void sendPosition(int slot, int skipClient);
    void sendScores();
    void introFrame();
    void closeClient(int client);
    [[nodiscard]] int watchedSlot() const { return isHost ? 1 : 0; }

    MatchNetworkHost& host;
    WorldCatchUp catchUp;
    int players = 1;
    int humans = 1;
    std::int32_t inputTimerMs = kInputPeriodMs;
    std::int32_t positionTimerMs = kPositionPeriodMs;
    std::int32_t scoreTimerMs = kScorePeriodMs;
    std::int32_t introFrames = 0;
    int avatarLinesSent = 0;
    std::int32_t lagSteps = 0;
    std::array<std::int32_t, kMatchSlots> silence{};
    // A silent slot is declared lost once, until it speaks again.
    std::array<bool, kMatchSlots> declaredLost{};
    std::array<StateHistory, kMatchSlots> histories;
    std::array<CorrectionPoses, kMatchSlots> corrections{};
    PositionRecord debugPositions;
    bool gameOver = false;
    std::int32_t closingMs = 0;
    bool closed = false;
    bool disconnectSent = false;
};

}  // namespace game
